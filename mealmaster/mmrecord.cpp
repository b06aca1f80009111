// MmRecord field access by position.
#include "mealmaster/mmrecord.h"

namespace kostmo {

// Gives access to a record by field position, so that callers can loop over the 54 table fields
// without naming the members. Reading and writing mirror each other: a null string or an unset
// yield becomes a null QVariant, and a null QVariant empties the field again. A position outside
// the table reads as null and is ignored on writing.
QVariant MmRecord::field(int pos) const
{
    switch (pos) {
    case mmrezepte::Titel:
        return title.isNull() ? QVariant() : QVariant(title);
    case mmrezepte::Kategorien:
        return categories.isNull() ? QVariant() : QVariant(categories);
    case mmrezepte::Personen:
        return servings ? QVariant(*servings) : QVariant();
    case mmrezepte::Zubereitung:
        return directions.isNull() ? QVariant() : QVariant(directions);
    default:
        if (pos >= mmrezepte::Zutat1 && pos < mmrezepte::kFieldCount) {
            const QString& s = ingredients[static_cast<size_t>(pos - mmrezepte::Zutat1)];
            return s.isNull() ? QVariant() : QVariant(s);
        }
        return {};
    }
}

void MmRecord::setField(int pos, const QVariant& value)
{
    const QString text = value.isNull() ? QString() : value.toString();
    switch (pos) {
    case mmrezepte::Titel:
        title = text;
        break;
    case mmrezepte::Kategorien:
        categories = text;
        break;
    case mmrezepte::Personen:
        if (value.isNull())
            servings.reset();
        else
            servings = value.toInt();
        break;
    case mmrezepte::Zubereitung:
        directions = text;
        break;
    default:
        if (pos >= mmrezepte::Zutat1 && pos < mmrezepte::kFieldCount)
            ingredients[static_cast<size_t>(pos - mmrezepte::Zutat1)] = text;
        break;
    }
}

// Stops at the first gap: with fields 1, 2 and 4 filled the count is 2.
int MmRecord::ingredientCount() const
{
    int n = 0;
    while (n < mmrezepte::kIngredientCount && !ingredients[static_cast<size_t>(n)].isEmpty())
        ++n;
    return n;
}

// Tests the exact first and last characters, so a trailing blank makes it an ordinary ingredient.
bool MmRecord::isHeading(const QString& ingredient)
{
    return ingredient.startsWith(QLatin1Char('(')) && ingredient.endsWith(QLatin1Char(')'));
}

} // namespace kostmo
