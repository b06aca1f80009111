// The current user's intake chart and records.
#include "statistics/history.h"

namespace kostmo {

// Reads the current user's chart and records through the intake store; the chart period ends on
// the day parsed from the run state's text, or on the clock's date when that does not parse.
QDate currentDay(const QString& today, const Clock& clock)
{
    const QDate day = intakeDate(today);
    return day.isValid() ? day : clock.today();
}

Result<IntakeChart> currentUserChart(const RunState& run, IntakeStore& intake, Nutrient n, int days)
{
    const ChartRequest request{n, days, currentDay(run.today, run.clock()), run.reference[n], run.settings.units()};
    return intake.chart(run.currentUser, request);
}

Result<std::vector<IntakeRecord>> currentUserRecords(IntakeStore& intake, const QString& user)
{
    return intake.records(user);
}

} // namespace kostmo
