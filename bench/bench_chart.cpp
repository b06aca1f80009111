// Intake chart "Verlauf" and CSV export over 200,000 intake records of five users.
#include "app/startup.h"
#include "bench/benchdata.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "platform/scripteddialogs.h"
#include "statistics/history.h"
#include "statistics/ui/verlauf.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <cstdio>

using namespace kostmo;

// Measures how long the intake chart and the CSV export take on a large, generated installation in
// a temporary folder. It fills the user database, starts the program's context on it with scripted
// services, and then times three stages: computing the chart series, filling and painting the
// window, and writing the CSV text. Each stage prints its figure, and selected ones go to the
// budgets object with a limit.
int main(int argc, char** argv)
{
    // Set before QApplication is built, which reads it to choose the platform plugin. A value
    // given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Budgets budgets;
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("programm"));
    const QString ini = tmp.filePath(QStringLiteral("ko20.ini"));
    if (!bench::installEmpty(dir, ini))
        return 1;
    constexpr int kRecords = 200000;
    // A fixed day, also given to the clock below, keeps the periods the same whenever the program
    // runs.
    const QDate today(2026, 12, 22);
    {
        // The handle lives only in this block, so it is released before runStartup() works with
        // the files.
        auto users = Database::open(dir + QStringLiteral("/kostat.mdb"));
        bench::addUsers(*users);
        // 50 records a day up to today.
        bench::addIntake(*users, kRecords, today.addDays(-kRecords / 50));
    }

    ScriptedDialogs dialogs;
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    FixedClock clock(today);
    AppContext ctx(Services{dialogs, help, reports, clock}, ini);
    if (runStartup(ctx).outcome != StartupResult::Outcome::MainWindow)
        return 1;
    std::printf("data: %d intake records of 5 users, 50 a day up to %s (current user %s)\n", kRecords,
                qPrintable(ctx.today), qPrintable(ctx.currentUser));

    for (int days : kChartPeriods) {
        IntakeChart chart;
        const double ms =
            bench::timed(15, [&] { chart = currentUserChart(ctx, ctx.intake(), Nutrient::Energy, days).value(); });
        std::printf("chart series, %3d days: median %.2f ms\n", days, ms);
        // Only the shortest and longest of these two named periods carry a limit, 2 ms and 20 ms;
        // other periods are just printed.
        if (days == 7)
            budgets.add("chart_7_days", ms, "ms", 2);
        else if (days == 365)
            budgets.add("chart_365_days", ms, "ms", 20);
    }

    Verlauf window(ctx, ctx.intake());
    window.resize(900, 560);
    window.show();
    // Chosen before the timing, so the runs measure the long period and not the change of
    // selection.
    window.findChild<QComboBox*>(QStringLiteral("Combo2"))->setCurrentIndex(3); // 365 days
    QApplication::processEvents();
    // repaint() paints at once, where update() would leave it to the event loop, outside the
    // measured time.
    const double fillMs = bench::timed(15, [&] {
        window.fill();
        window.repaint();
    });
    std::printf("Verlauf fill and paint, 365 days: median %.1f ms (budget 60 ms); %zu days\n", fillMs,
                window.shown().days.size());

    QByteArray csv;
    // Both ends count, so 364 days back to today makes 365 days; at 50 records a day that is about
    // 18,250 records.
    const double csvMs = bench::timed(7, [&] {
        // As the export dialog reads them: the period's records only.
        csv = intakeCsv(ctx.intake().records(ctx.currentUser, today.addDays(-364), today).value(), today.addDays(-364),
                        today, ctx.settings.units());
    });
    std::printf("CSV of 365 days: median %.1f ms (%lld bytes)\n", csvMs, static_cast<long long>(csv.size()));
    budgets.add("verlauf_365_days", fillMs, "ms", 60);
    budgets.add("csv_365_days", csvMs, "ms", 50);
    return 0;
}
