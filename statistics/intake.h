// Intake records: appending, today's and a day's totals, runs of dates, deleting entries and months.
#pragma once

#include "app/appcontext.h"
#include "core/naehrwerte.h"
#include "statistics/intakestore.h"

#include <QStringList>

namespace kostmo {

// Appends one record to statistiktabelle through the intake store.
void appendIntake(AppContext& ctx, const IntakeEntry& entry);

// Sum of the current user's records dated ctx.today.
Naehrwerte todaysTotals(AppContext& ctx);


} // namespace kostmo
