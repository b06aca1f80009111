// Intake records of the run's current user: appending and today's totals.
#include "statistics/intake.h"

namespace kostmo {

void appendIntake(AppContext& ctx, const IntakeEntry& entry)
{
    ctx.intake().append(entry);
}

Naehrwerte todaysTotals(AppContext& ctx)
{
    return ctx.intake().totals(ctx.currentUser, ctx.today);
}

} // namespace kostmo
