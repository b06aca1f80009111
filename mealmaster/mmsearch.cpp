// Building the Meal-Master search conditions.
#include "mealmaster/mmsearch.h"

#include "mealmaster/mmrezepte.h"

namespace kostmo {

// Turns the search form's values into one criterion on title, categories and directions. An empty
// title sets no condition, whereas a category or directions text counts as soon as it is set, even
// if empty.
bool MmSearch::wholeTable() const
{
    if (!title.isEmpty() || directions)
        return false;
    for (const auto& c : categories)
        if (c)
            return false;
    return true;
}

Criterion MmSearch::criterion() const
{
    Criterion c;
    if (wholeTable())
        return c;
    const bool anywhere = autojoker == QLatin1String("1");
    // Any other setting leaves the criterion without conditions, as for the whole table.
    if (!anywhere && autojoker != QLatin1String("0"))
        return c;
    const auto pattern = [anywhere](const QString& text) {
        // With "1", "Kuchen" becomes "*Kuchen*"; with "0" the text stays as typed.
        return anywhere ? QLatin1Char('*') + text + QLatin1Char('*') : text;
    };
    c.andLike(QString::fromLatin1(mmrezepte::kTitleField), pattern(title));
    for (const auto& cat : categories)
        if (cat)
            c.andLike(QString::fromLatin1(mmrezepte::kCategoriesField), pattern(*cat));
    if (directions)
        c.andLike(QString::fromLatin1(mmrezepte::kDirectionsField), pattern(*directions));
    return c;
}

} // namespace kostmo
