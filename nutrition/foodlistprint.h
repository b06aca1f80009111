// The food list print: copies the last food search into nmdruck and prints nahdruck.rpt over it.
#pragma once

#include "core/runstate.h"
#include "nutrition/foodstore.h"

namespace kostmo {

// Recreates nmdruck in diaet.mdb from the last food search and prints it (or shows it in the
// print preview); false (no message) when the print stops, e.g. for an empty search result.
bool printFoodList(const RunState& run, FoodStore& foods, ReportOutput output = ReportOutput::Printer);

} // namespace kostmo
