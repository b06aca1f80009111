// The shared food search over kaltab.
#include "nutrition/foodsearch.h"

#include "nutrition/kaltab.h"

namespace kostmo {

// Builds the name pattern and runs the kaltab search with it: with Autojoker on, "kohl" becomes
// "*kohl*", otherwise the text is used unchanged.
Criterion foodNameCriterion(const QString& searchText, const Settings& settings)
{
    const QString pattern = settings.autojokerOn() ? QLatin1Char('*') + searchText + QLatin1Char('*') : searchText;
    return Criterion::like(QString::fromLatin1(kaltab::kNameField), pattern);
}

Result<QStringList> runFoodSearch(const RunState& run, FoodStore& foods, const QString& searchText)
{
    // Stays empty while sorting is off, so the search gets no order.
    std::optional<SortClause> sort;
    if (run.foodListSorted)
        sort = SortClause::parse(run.foodSortClause);
    return foods.search(foodNameCriterion(searchText, run.settings), sort);
}

} // namespace kostmo
