// The shared food search over kaltab.
#include "nutrition/foodsearch.h"

#include "nutrition/kaltab.h"

namespace kostmo {

Criterion foodNameCriterion(const QString& searchText, const Settings& settings)
{
    const QString pattern = settings.autojokerOn() ? QLatin1Char('*') + searchText + QLatin1Char('*') : searchText;
    return Criterion::like(QString::fromLatin1(kaltab::kNameField), pattern);
}

QStringList runFoodSearch(AppContext& ctx, const QString& searchText)
{
    std::optional<SortClause> sort;
    if (ctx.foodListSorted)
        sort = SortClause::parse(ctx.foodSortClause);
    return ctx.foods().search(foodNameCriterion(searchText, ctx.settings), sort);
}

} // namespace kostmo
