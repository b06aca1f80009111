// Typing a Meal-Master recipe.
#include "mealmaster/mmentry.h"

#include "mealmaster/mmrezepte.h"
#include "mealmaster/mmwrap.h"
#include "platform/numbers.h"

namespace kostmo::mmentry {

// Turns what is typed for a recipe into the texts that are stored, and stored directions back into
// text for display. Ingredients become lines of fixed columns, category boxes become one text, and
// directions change their line breaks in both directions. saveCheck() tests the required entries
// by itself and the other functions do not call it, so a caller has to ask it before storing.
QString ingredientLine(const QString& amount, const QString& unit, const QString& name)
{
    if (name.startsWith(QLatin1Char('(')))
        return name;
    // Padding does not cut, so a longer value would push the columns after it to the right.
    // IngredientLines::add() checks the lengths first.
    return amount.rightJustified(kMaxAmount) + QLatin1Char(' ') + unit.leftJustified(kMaxUnit) + QLatin1Char(' ') +
           name.leftJustified(kMaxName);
}

AddResult IngredientLines::add(const QString& amount, const QString& unit, const QString& name)
{
    if (name.size() > kMaxName)
        return AddResult::NameTooLong;
    // A name starting with "(" becomes the whole line, so amount and unit are dropped and their
    // lengths do not matter.
    if (!name.startsWith(QLatin1Char('('))) {
        if (amount.size() > kMaxAmount)
            return AddResult::AmountTooLong;
        if (unit.size() > kMaxUnit)
            return AddResult::UnitInvalid;
    }
    if (m_lines.size() >= kMaxLines)
        return AddResult::Full;
    m_lines << ingredientLine(amount, unit, name);
    return AddResult::Added;
}

// Changes the boxes themselves as well as returning the text: "Suppe" and "Eintopf" give "Suppe,
// Eintopf", and the first box then holds "Suppe, ".
QString joinCategories(std::array<QString, kCategoryBoxes>& boxes)
{
    for (int i = 0; i + 1 < kCategoryBoxes; ++i) {
        // A box joined by an earlier save already ends with the separator.
        if (!boxes[i].isEmpty() && !boxes[i + 1].isEmpty() && !boxes[i].endsWith(QLatin1String(", ")))
            boxes[i] += QLatin1String(", ");
    }
    QString joined;
    for (const QString& b : boxes)
        joined += b;
    return joined;
}

std::optional<QString> saveCheck(const QString& title, const QString& directions, const QString& servings,
                                 const QString& category1)
{
    // The first missing entry decides the message, so the order of the tests is the order in which
    // the user is asked.
    if (title.isEmpty())
        return QStringLiteral("Sie haben keinen Rezepttitel eingegeben");
    if (title.contains(QLatin1Char('\'')))
        return QStringLiteral("Unzulässige Zeichen im Rezeptnamen");
    if (directions.isEmpty())
        return QStringLiteral("Sie haben keine Zubereitung eingegeben");
    if (servings.isEmpty())
        return QStringLiteral("Sie haben die Anzahl der Portionen nicht eingegeben");
    if (category1.isEmpty())
        return QStringLiteral("Sie haben keine Kategorie eingegeben");
    return std::nullopt;
}

std::optional<double> servingsValue(const QString& text)
{
    // The locale is fixed, so a comma is the decimal sign whatever the system is set to.
    return typedAmount(text, QLocale(QLocale::German, QLocale::Germany));
}

QString directionsForDisplay(const QString& stored)
{
    QString s = stored;
    // Pairs must go first. Replacing single "\r" before them would turn each "\r\n" into two line
    // breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString directionsForStore(const QString& shown)
{
    // Bringing all breaks to "\n" first keeps a "\r\n" already in the text from becoming "\r\r\n".
    QString s = directionsForDisplay(shown);
    s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return wrapDirections(s);
}

QString withBreakMarks(const QString& shown)
{
    QString s = shown;
    // The mark follows the break, so it opens the next line: "a\nb" becomes "a\n¶b".
    s.replace(QLatin1String("\n"), QStringLiteral("\n\u00B6"));
    return s;
}

QString notWrittenMessage(const std::vector<int>& positions)
{
    QStringList names;
    for (int pos : positions)
        names << mmrezepte::definition().fields.at(std::size_t(pos)).name;
    return QStringLiteral("Diese Felder wurden nicht gespeichert, weil der Wert nicht hineinpasst: ") +
           names.join(QLatin1String(", "));
}

} // namespace kostmo::mmentry
