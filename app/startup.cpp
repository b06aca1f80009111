// Start-up: settings, databases, record sets, current user and reference values.
#include "app/startup.h"

#include "app/backup.h"
#include "app/startupcheck.h"
#include "core/usertables.h"
#include "nutrition/kaltab.h"
#include "platform/profile.h"
#include "statistics/statistiktabelle.h"

#include <future>
#include <vector>

namespace kostmo {

namespace {

// Runs one step; a damaged database skips the step, every other failure propagates.
template <typename Step>
void step(Step&& run)
{
    try {
        run();
    } catch (const DbError& e) {
        if (e.kind() != DbErrorKind::Damaged)
            throw;
    }
}

} // namespace

QString mainWindowTitle(const QString& user)
{
    return QStringLiteral("Kostmo v2.0 [") + user + QLatin1Char(']');
}

void loadReferenceValues(AppContext& ctx, const QString& user)
{
    const std::optional<RowValues> users = ctx.users().findUser(user);
    if (!users)
        throw DbError(DbErrorKind::NoCurrentRecord, QStringLiteral("Kein Datensatz für %1 in userdaten").arg(user));
    Naehrwerte values;
    for (Nutrient n :
         {Nutrient::Energy, Nutrient::Fat, Nutrient::Cholesterol, Nutrient::Carbohydrates, Nutrient::Protein,
          Nutrient::VitaminC, Nutrient::VitaminE, Nutrient::Potassium, Nutrient::Calcium, Nutrient::Magnesium})
        values[n] = users->number(userdatenPosition(n));
    ctx.reference = values;
}

StartupResult runStartup(AppContext& ctx)
{
    StartupResult result;
    try {
        ctx.refreshToday();

        const QString& ini = ctx.iniFile();
        ctx.programDir = getProfileString(QString::fromLatin1(ini::kPathSection), QString::fromLatin1(ini::kPathKey),
                                          QString(), ini);
        ctx.settings = Settings::read(ini);
        // A restore cut off by a crash is finished (or dropped) before any file is opened.
        finishInterruptedRestore(ctx.programDir);

        // A missing, foreign or damaged file ends the start, naming the file and the cause.
        const std::pair<const char*, QStringList> files[] = {
            {"diaet.mdb", {QString::fromLatin1(kaltab::kTable)}},
            {"kostat.mdb",
             {QString::fromLatin1(kobenutzer::kTable), QString::fromLatin1(userdaten::kTable),
              QString::fromLatin1(statistiktabelle::kTable)}},
        };
        // The pages are checked unless the file is as a clean end of the last run left it.
        const CleanEnd cleanEnd(ctx.programDir);
        // A page check reads the whole file: the files are checked side by side, the problem of
        // the first in this order is the one reported.
        std::vector<std::future<QString>> checks;
        for (const auto& [name, tables] : files) {
            const QString file = QString::fromLatin1(name);
            const bool checkPages = !cleanEnd.unchanged(file);
            checks.push_back(std::async(checkPages ? std::launch::async : std::launch::deferred,
                                        [path = ctx.dataPath(file), tables = tables, checkPages] {
                                            return databaseFileProblem(path, tables, checkPages);
                                        }));
        }
        for (std::future<QString>& check : checks) {
            const QString problem = check.get();
            if (!problem.isEmpty())
                throw DbError(DbErrorKind::Other, problem);
        }

        step([&] { ctx.openMainDatabase(); });
        step([&] { ctx.openUserDatabase(); });

        step([&] { ctx.foods().openSearch(); });
        step([&] { ctx.foods().openTable(); });
        step([&] { ctx.intake().openSet(); });
        step([&] { ctx.users().openCurrentUserTable(); });
        step([&] { ctx.users().openUserTable(); });

        const std::optional<RowValues> current = ctx.users().currentUserRecord();
        if (!current)
            throw DbError(DbErrorKind::NoCurrentRecord, QStringLiteral("kobenutzer ist leer"));
        ctx.currentUser = current->text(kobenutzer::Name);
        const QVariant mm = current->value(kobenutzer::MealMaster);
        if (!mm.isNull() && !mm.toString().isEmpty())
            ctx.lastMealMaster = mm.toString();

        loadReferenceValues(ctx, ctx.currentUser);

        ctx.userState = UserState::Normal;
        result.outcome = StartupResult::Outcome::MainWindow;
    } catch (const DbError& e) {
        if (e.kind() == DbErrorKind::NoCurrentRecord) {
            result.outcome = StartupResult::Outcome::FirstStart;
        } else {
            result.outcome = StartupResult::Outcome::Failed;
            result.failure = e.message();
        }
    } catch (const std::exception& e) {
        result.outcome = StartupResult::Outcome::Failed;
        result.failure = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace kostmo
