// The current user's intake chart and records.
#include "statistics/history.h"

namespace kostmo {

namespace {

Database& userDatabase(AppContext& ctx)
{
    Database* db = ctx.users().database();
    if (!db)
        throw DbError(DbErrorKind::Other, QStringLiteral("kostat.mdb ist nicht geöffnet"));
    return *db;
}

} // namespace

QDate currentDay(const AppContext& ctx)
{
    const QDate day = intakeDate(ctx.today);
    return day.isValid() ? day : ctx.clock().today();
}

IntakeChart currentUserChart(AppContext& ctx, Nutrient n, int days)
{
    const ChartRequest request{n, days, currentDay(ctx), ctx.reference[n], ctx.settings.units()};
    return intakeChart(userDatabase(ctx), ctx.currentUser, request);
}

std::vector<IntakeRecord> currentUserRecords(AppContext& ctx)
{
    return readIntakeRecords(userDatabase(ctx), ctx.currentUser);
}

} // namespace kostmo
