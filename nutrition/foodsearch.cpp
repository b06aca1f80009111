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
    if (!ctx.mainDb)
        throw DbError(DbErrorKind::Other, QStringLiteral("diaet.mdb ist nicht geöffnet"));
    std::optional<SortClause> sort;
    if (ctx.foodListSorted)
        sort = SortClause::parse(ctx.foodSortClause);
    ctx.foodSet.reset();
    ctx.foodSet = ctx.mainDb->openRecordset(QString::fromLatin1(kaltab::kTable),
                                            foodNameCriterion(searchText, ctx.settings), sort);
    QStringList names;
    const QList<QVariant> column = ctx.foodSet->column(kaltab::Nahrungsmittel);
    names.reserve(column.size());
    for (const QVariant& v : column)
        names << v.toString();
    return names;
}

} // namespace kostmo
