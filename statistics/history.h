// The current user's intake chart and records, read with the shared state of the run.
#pragma once

#include "app/appcontext.h"
#include "statistics/intakechart.h"
#include "statistics/intakecsv.h"

namespace kostmo {

// Today as the shared state holds it; the clock's date when that is no "dd-mm-yy" text.
QDate currentDay(const AppContext& ctx);

// The chart of `n` over the `days` days up to today, against the current user's reference.
IntakeChart currentUserChart(AppContext& ctx, Nutrient n, int days);

// The current user's records in stored order.
std::vector<IntakeRecord> currentUserRecords(AppContext& ctx);

} // namespace kostmo
