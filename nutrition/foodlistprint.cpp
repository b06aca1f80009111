// The food list print: nmdruck from the last food search, then nahdruck.rpt over it.
#include "nutrition/foodlistprint.h"

#include <utility>

namespace kostmo {

bool printFoodList(const RunState& run, FoodStore& foods, ReportOutput output)
{
    if (!foods.isOpen() || !foods.hasSearch())
        return false;
    Result<ReportTable> table = foods.writePrintTable();
    if (!table || table->rows.empty())
        return false;
    const PrintJob job{run.dataPath(QStringLiteral("nahdruck.rpt")), std::move(table).value(), run.printer,
                       run.clock().today()};
    return runReport(run.reports(), job, output);
}

} // namespace kostmo
