// The current user's intake chart and records, read with the run state.
#pragma once

#include "core/runstate.h"
#include "statistics/intakechart.h"
#include "statistics/intakecsv.h"
#include "statistics/intakestore.h"

namespace kostmo {

// Today as `today` holds it ("dd-mm-yy"); the clock's date when that is no such text.
QDate currentDay(const QString& today, const Clock& clock);

// The chart of `n` over the `days` days up to today, against the current user's reference.
Result<IntakeChart> currentUserChart(const RunState& run, IntakeStore& intake, Nutrient n, int days);

// The user's records in stored order.
Result<std::vector<IntakeRecord>> currentUserRecords(IntakeStore& intake, const QString& user);

} // namespace kostmo
