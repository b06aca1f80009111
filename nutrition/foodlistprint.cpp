// The food list print: nmdruck from the last food search, then nahdruck.rpt over it.
#include "nutrition/foodlistprint.h"

#include <utility>

namespace kostmo {

bool printFoodList(AppContext& ctx, ReportOutput output)
{
    try {
        FoodStore& foods = ctx.foods();
        if (!foods.isOpen() || !foods.hasSearch())
            return false;
        ReportTable table = foods.writePrintTable();
        if (table.rows.empty())
            return false;
        const PrintJob job{ctx.dataPath(QStringLiteral("nahdruck.rpt")), std::move(table), ctx.printer};
        return runReport(ctx.reports(), job, output);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace kostmo
