// Start-up: settings, databases, record sets, current user and reference values.
#include "app/startup.h"

#include "app/backup.h"
#include "app/startupcheck.h"
#include "core/usertables.h"
#include "nutrition/kaltab.h"
#include "platform/profile.h"
#include "statistics/statistiktabelle.h"

#include <functional>
#include <future>
#include <vector>

namespace kostmo {

namespace {

// Runs one step, a store's (returning its Status) or one that throws DbError; a damaged database
// skips the step, every other failure is returned.
template <typename Step>
Status step(Step&& run)
{
    Status done;
    if constexpr (std::is_same_v<std::invoke_result_t<Step>, Status>)
        done = run();
    else
        done = guarded(std::forward<Step>(run));
    if (!done && done.failure().kind == DbErrorKind::Damaged)
        return {};
    return done;
}

// A missing record leads to the first start; every other failure ends it.
StartupResult endedBy(const Failure& failure)
{
    if (failure.kind == DbErrorKind::NoCurrentRecord)
        return {StartupResult::Outcome::FirstStart, {}};
    return {StartupResult::Outcome::Failed, failure.cause};
}

} // namespace

QString mainWindowTitle(const QString& user)
{
    return QStringLiteral("Kostmo v2.0 [") + user + QLatin1Char(']');
}

Status loadReferenceValues(AppContext& ctx, const QString& user)
{
    const Result<std::optional<RowValues>> found = ctx.users().findUser(user);
    if (!found)
        return found.failure();
    if (!found.value())
        return Failure{DbErrorKind::NoCurrentRecord, QStringLiteral("Kein Datensatz für %1 in userdaten").arg(user)};
    const RowValues& record = *found.value();
    // number() refuses an empty value.
    return guarded([&] {
        Naehrwerte values;
        for (Nutrient n :
             {Nutrient::Energy, Nutrient::Fat, Nutrient::Cholesterol, Nutrient::Carbohydrates, Nutrient::Protein,
              Nutrient::VitaminC, Nutrient::VitaminE, Nutrient::Potassium, Nutrient::Calcium, Nutrient::Magnesium})
            values[n] = record.number(userdatenPosition(n));
        ctx.reference = values;
    });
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
                return endedBy(Failure{DbErrorKind::Other, problem});
        }

        const std::function<Status()> steps[] = {
            [&] { return step([&] { ctx.openMainDatabase(); }); },
            [&] { return step([&] { ctx.openUserDatabase(); }); },
            [&] { return step([&] { return ctx.foods().openSearch(); }); },
            [&] { return step([&] { return ctx.foods().openTable(); }); },
            [&] { return step([&] { return ctx.intake().openSet(); }); },
            [&] { return step([&] { return ctx.users().openCurrentUserTable(); }); },
            [&] { return step([&] { return ctx.users().openUserTable(); }); },
        };
        for (const auto& run : steps) {
            if (const Status done = run(); !done)
                return endedBy(done.failure());
        }

        const Result<std::optional<RowValues>> current = ctx.users().currentUserRecord();
        if (!current)
            return endedBy(current.failure());
        if (!current.value())
            return endedBy(Failure{DbErrorKind::NoCurrentRecord, QStringLiteral("kobenutzer ist leer")});
        ctx.currentUser = current.value()->text(kobenutzer::Name);
        const QVariant mm = current.value()->value(kobenutzer::MealMaster);
        if (!mm.isNull() && !mm.toString().isEmpty())
            ctx.lastMealMaster = mm.toString();

        if (const Status loaded = loadReferenceValues(ctx, ctx.currentUser); !loaded)
            return endedBy(loaded.failure());

        ctx.userState = UserState::Normal;
        result.outcome = StartupResult::Outcome::MainWindow;
    } catch (const DbError& e) {
        // Opening the databases and the food store's record sets; an empty current user name.
        result = endedBy(Failure::from(e));
    } catch (const std::exception& e) {
        result.outcome = StartupResult::Outcome::Failed;
        result.failure = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace kostmo
