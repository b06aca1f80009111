// Statistics window fill and today's totals with 200,000 intake records of five users.
#include "app/startup.h"
#include "bench/benchdata.h"
#include "core/usertables.h"
#include "platform/database.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "platform/scripteddialogs.h"
#include "statistics/intakestore.h"
#include "statistics/statistics.h"
#include "statistics/statistiktabelle.h"
#include "statistics/ui/statistik.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace kostmo;

namespace {

// Measures the statistics window and the queries behind it on a generated intake table. fill()
// writes the records and returns the date of the last day; main then runs the start-up on those
// files and makes that date the current day, so the totals have records to add up. Each figure is
// the median of repeated calls in the same process, with the data unchanged between them. Two of
// them also go to `budgets`, which prints its lines when main returns.
constexpr int kRecords = 200000;
// The literals are read as UTF-8, and the draw `rng() % 10` relies on there being ten of them.
const char* kFoods[] = {"Apfel", "Brot", "Käse", "Milch", "Reis", "Nudeln", "Huhn", "Lachs", "Tomate", "Joghurt"};

// Ten records per user and day, the users' meals interleaved as they are eaten; returns the last date.
QString fill(const QString& dir)
{
    auto users = Database::open(dir + QStringLiteral("/kostat.mdb"));
    bench::addUsers(*users);
    // addUsers has committed its own transaction by now; this one covers the intake records alone.
    Transaction tx(*users);
    auto intake = users->openTable(QString::fromLatin1(statistiktabelle::kTable));
    // A fixed seed gives the same sequence of draws on every run, so timings are taken on equal
    // data.
    std::mt19937 rng(11);
    QDate day(2014, 1, 1);
    QString date;
    for (int i = 0; i < kRecords; ++i) {
        // The day also advances at i = 0, so the first date is 02-01-14; 200000 / 50 = 4000 steps
        // end at 14-12-24.
        if (i % 50 == 0) {
            day = day.addDays(1);
            date = day.toString(QStringLiteral("dd-MM-yy"));
        }
        intake->addNew();
        // The weight in the text runs from 50 to 249 g, independently of the fixed Menge below.
        intake->setValue(statistiktabelle::Nahrungsmittel,
                         QStringLiteral("%1  %2 g").arg(QString::fromUtf8(kFoods[rng() % 10])).arg(50 + rng() % 200));
        for (Nutrient n : kAllNutrients)
            intake->setValue(statistikPosition(n), double(rng() % 1000) / 10.0);
        intake->setValue(statistiktabelle::Einheit, QStringLiteral("Portion"));
        intake->setValue(statistiktabelle::Menge, QStringLiteral("150"));
        // Users are drawn at random, so ten records per user and day is an average, not an exact
        // count.
        intake->setValue(statistiktabelle::User, bench::kUsers[int(rng() % 5)]);
        intake->setValue(statistiktabelle::Datum, date);
        intake->update();
    }
    tx.commit();
    // The file as the program keeps it: its indexes there before the records came.
    IntakeStore().attach(users.get());
    return date;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Budgets budgets;
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("programm"));
    const QString ini = tmp.filePath(QStringLiteral("ko20.ini"));
    if (!bench::installEmpty(dir, ini))
        return 1;
    QElapsedTimer fillTimer;
    fillTimer.start();
    // Has to finish before runStartup opens the directory; `users` is released when fill()
    // returns.
    const QString lastDate = fill(dir);
    std::printf("data: %d intake records of %lld users (written in %.0f ms)\n", kRecords,
                static_cast<long long>(bench::kUsers.size()), double(fillTimer.elapsed()));

    ScriptedDialogs dialogs;
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    SystemClock clock;
    AppContext ctx(Services{dialogs, help, reports, clock}, ini);
    const StartupResult started = runStartup(ctx);
    if (started.outcome != StartupResult::Outcome::MainWindow) {
        std::fprintf(stderr, "start failed: %s\n", qPrintable(started.failure));
        return 1;
    }
    // Set after the start-up so that nothing done there can replace it. With the real date, the
    // totals would be asked for a day outside the generated range.
    ctx.today = lastDate;

    Statistik window(ctx, ctx.intake());
    window.resize(760, 360);
    // Processing events inside the timed call includes work the fill has only queued. The median
    // of 15 runs is the eighth smallest.
    const double fillMs = bench::timed(15, [&] {
        window.fill();
        QApplication::processEvents();
    });
    // findChild looks up the object name and returns null when nothing matches, so these strings
    // must stay equal to the names the window gives its lists.
    const int dates = window.findChild<QListWidget*>(QStringLiteral("List1"))->count();
    const int entries = window.findChild<QListWidget*>(QStringLiteral("List2"))->count();
    std::printf("statistics window fill: median %.1f ms (budget 20 ms); %d dates, %d entries on the last\n", fillMs,
                dates, entries);

    QStringList runs;
    const double runsMs = bench::timed(15, [&] { runs = dateRuns(ctx.intake(), ctx.currentUser).value(); });
    std::printf("  date runs of the current user: median %.1f ms (%lld runs)\n", runsMs,
                static_cast<long long>(runs.size()));
    const double viewMs =
        bench::timed(15, [&] { static_cast<void>(statisticsView(ctx.intake(), ctx.currentUser).value()); });
    std::printf("  date runs with the last day's totals: median %.1f ms\n", viewMs);
    const double dayMs =
        bench::timed(15, [&] { static_cast<void>(dayTotals(ctx.intake(), ctx.currentUser, lastDate).value()); });
    std::printf("day totals of a chosen date (List1 click): median %.1f ms\n", dayMs);
    // Asks for the same user and date as the day totals above, since `today` is `lastDate`, so the
    // two figures can be compared.
    const double todayMs =
        bench::timed(15, [&] { static_cast<void>(ctx.intake().totals(ctx.currentUser, ctx.today).value()); });
    std::printf("today's totals: median %.1f ms\n", todayMs);
    QStringList years;
    // No user is passed, so the records of all five count. They span 2014 to 2024, eleven calendar
    // years.
    const double yearsMs = bench::timed(7, [&] { years = storedYears(ctx.intake()).value(); });
    std::printf("years of every record (group dialog): median %.1f ms (%lld years)\n", yearsMs,
                static_cast<long long>(years.size()));
    budgets.add("statistics_fill_200k", fillMs, "ms", 20);
    budgets.add("stored_years_200k", yearsMs, "ms", 10);
    return 0;
}
