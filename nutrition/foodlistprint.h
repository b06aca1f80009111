// The food list print: copies the last food search into nmdruck and prints nahdruck.rpt over it.
#pragma once

#include "app/appcontext.h"

namespace kostmo {

// Recreates nmdruck in diaet.mdb from ctx.foodSet and prints it (or shows it in the print
// preview); false (no message) when the print stops, e.g. for an empty search result.
bool printFoodList(AppContext& ctx, ReportOutput output = ReportOutput::Printer);

} // namespace kostmo
