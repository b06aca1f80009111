// Per-person nutrient values.
#include "recipes/perperson.h"

#include "recipes/ingredientrules.h"

namespace kostmo {

// Adds up nutrient totals over the ingredients and divides them by the persons; the editor variant
// first turns its cell texts into amounts and then takes the same path. 200 g of a food with 50
// kcal per 100 g adds 100 kcal, which is 25 each for 4 persons.
Naehrwerte perPersonValues(const std::vector<AmountOf>& ingredients, double persons, const FoodValuesLookup& lookup)
{
    Naehrwerte sum;
    for (const AmountOf& ing : ingredients) {
        if (ing.food.isEmpty())
            continue;
        const std::optional<Naehrwerte> per100 = lookup(ing.food);
        if (!per100)
            continue;
        for (Nutrient n : kAllNutrients)
            sum[n] += ing.amount * (*per100)[n] / 100.0;
    }
    if (persons != 0)
        for (Nutrient n : kAllNutrients)
            sum[n] /= persons;
    return sum;
}

Naehrwerte perPersonFromEditor(const std::vector<EditorRowText>& rows, const QString& personsText,
                               const FoodValuesLookup& lookup, const QLocale& locale)
{
    std::vector<AmountOf> amounts;
    amounts.reserve(rows.size());
    // A row with an unreadable amount stays in the list and adds 0.
    for (const EditorRowText& r : rows)
        amounts.push_back({r.food, amountNumber(r.grams, locale).value_or(0)});
    return perPersonValues(amounts, amountNumber(personsText, locale).value_or(0), lookup);
}

} // namespace kostmo
