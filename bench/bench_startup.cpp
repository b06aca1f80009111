// Start-up to the main window and the food search, with 10,000 foods and 200,000 intake records.
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "bench/benchdata.h"
#include "core/usertables.h"
#include "nutrition/foodsearch.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "platform/scripteddialogs.h"
#include "statistics/statistiktabelle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace kostmo;

// Installs the program into a temporary directory, fills it with generated foods and intake
// records, then starts the whole application seven times in one process. The last instance stays
// open, and six food searches run against its context, fifteen times each. Medians are printed as
// they come, while the figures handed to `budgets` appear when that object is destroyed on return.
// A missed budget does not change the exit code; only a failed installation or start returns 1.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value set by the caller is kept.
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
    {
        // The inner scope ends both handles before the program opens the same files.
        auto main = Database::open(dir + QStringLiteral("/diaet.mdb"));
        bench::addFoods(*main, 10000, 7);
        auto users = Database::open(dir + QStringLiteral("/kostat.mdb"));
        bench::addUsers(*users);
        // At 50 records a day this covers 4000 days, from 2015-01-02 to 2025-12-14.
        bench::addIntake(*users, 200000, QDate(2015, 1, 1));
    }
    std::printf("data: 10000 foods, 200000 intake records of 5 users (written in %.0f ms)\n",
                double(fillTimer.elapsed()));

    QString error;
    ScriptedDialogs dialogs;
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    SystemClock clock;
    std::vector<double> starts;
    // Declared after the services, so it is destroyed before them; Services holds only references.
    std::unique_ptr<KostmoApp> program;
    for (int run = 0; run < 7; ++run) {
        // Ends the previous instance before the timer starts, so its shutdown is not measured.
        program.reset();
        QElapsedTimer t;
        t.start();
        program = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini},
                                   Services{dialogs, help, reports, clock}, &error);
        if (!program || !program->mainWindow()) {
            std::fprintf(stderr, "start failed: %s\n", qPrintable(error));
            return 1;
        }
        // Still inside the measured span, so events queued during the start count too.
        QApplication::processEvents();
        starts.push_back(t.nsecsElapsed() / 1e6);
    }
    // The first start checks every page (the files were written outside a run); the others follow
    // a clean end and skip that check.
    const double first = starts.front();
    // Six times remain; median() then takes index 3 of the sorted list, the upper of the two
    // middle values.
    starts.erase(starts.begin());
    std::printf("start-up to main window: first (pages checked) %.1f ms, median of %zu after a clean end %.1f ms "
                "(budget 50 ms)\n",
                first, starts.size(), bench::median(starts));
    budgets.add("startup_pages_checked", first, "ms", 100);
    budgets.add("startup_clean", bench::median(starts), "ms", 50);

    AppContext& ctx = program->context();
    struct Query {
        const char* text;
        const char* autojoker;
        const char* sort;
    };
    for (const Query& q :
         {Query{"käse", "1", nullptr}, Query{"brot", "1", "[kcal] desc"}, Query{"", "1", nullptr},
          Query{"", "1", "[Nahrungsmittel] asc"}, Query{"Lachs frisch*", "0", nullptr}, Query{"xyz", "1", nullptr}}) {
        ctx.settings.autojoker = QString::fromLatin1(q.autojoker);
        ctx.foodListSorted = q.sort != nullptr;
        if (q.sort)
            ctx.foodSortClause = QString::fromLatin1(q.sort);
        std::vector<double> times;
        qsizetype hits = 0;
        for (int run = 0; run < 15; ++run) {
            QElapsedTimer t;
            t.start();
            // A failed search is replaced by an empty result and shows up as 0 hits.
            hits = runFoodSearch(ctx, ctx.foods(), QString::fromUtf8(q.text)).valueOr({}).size();
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("food search \"%s\" (Autojoker %s%s%s): %lld hits, median %.2f ms (budget 5 ms)\n", q.text,
                    q.autojoker, q.sort ? ", sorted " : "", q.sort ? q.sort : "", static_cast<long long>(hits),
                    bench::median(times));
        // Just the empty unsorted query, which lists all foods, gets a budget line.
        if (q.text[0] == 0 && !q.sort)
            budgets.add("food_search_all_10k", bench::median(times), "ms", 5);
    }
    return 0;
}
