// The food browser's everyday path with 10,000 foods and 200,000 intake records: opening, a search
// that lists every food, showing a food, typing a quantity and eating.
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "bench/benchdata.h"
#include "core/usertables.h"
#include "nutrition/foodsearch.h"
#include "nutrition/kaltab.h"
#include "nutrition/ui/nahrungsmittel.h"
#include "platform/database.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "platform/scripteddialogs.h"
#include "statistics/statistiktabelle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace kostmo;

namespace {

// Times what a user does most in the food browser, on a generated installation started through the
// real program object with scripted dialogs. Each action goes through measure(), which also
// processes the pending events, so work that a click merely queues counts too, and returns the
// median in milliseconds. The stages share one browser window and build on each other: the list
// must be filled before foods are selected, and eating comes last because it adds records. Most
// figures are only printed; the full listing also has a budget.
double measure(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        QApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Budgets budgets;
    // Line buffering makes each figure appear as soon as it is known, even when the output goes to
    // a file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Code that uses the default locale then treats numbers the German way on whatever machine
    // this runs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("programm"));
    const QString ini = tmp.filePath(QStringLiteral("ko20.ini"));
    if (!bench::installEmpty(dir, ini))
        return 1;
    FixedClock clock(QDate::currentDate());
    {
        // Both handles end with this block, before the program starts on the same files.
        auto main = Database::open(dir + QStringLiteral("/diaet.mdb"));
        bench::addFoods(*main, 10000, 11);
        auto users = Database::open(dir + QStringLiteral("/kostat.mdb"));
        bench::addUsers(*users);
        // About eleven years of records, 50 a day; the last day is today.
        bench::addIntake(*users, 200000, clock.today().addDays(-4000));
    }

    ScriptedDialogs dialogs;
    // Goes to stderr, to keep the figures on stdout apart.
    dialogs.setFailureHandler([](const QString& why) { std::fprintf(stderr, "dialog: %s\n", qPrintable(why)); });
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    QString error;
    auto program = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini},
                                    Services{dialogs, help, reports, clock}, &error);
    // The program object can exist without a main window, so both are tested before the window is
    // used.
    if (!program || !program->mainWindow()) {
        std::fprintf(stderr, "start failed: %s\n", qPrintable(error));
        return 1;
    }
    MDIForm1& main = *program->mainWindow();
    Nahrungsmittel* browser = nullptr;
    // Each run closes the module first, so opening is measured anew and not just the raising of an
    // open window. The pointer is replaced each time; only the last one is used below.
    const double open = measure(7, [&] {
        main.closeModule(Module::FoodBrowser);
        browser = dynamic_cast<Nahrungsmittel*>(main.showModule(Module::FoodBrowser));
    });
    std::printf("open the browser (reference values, today's totals over 200000 records): median %.1f ms\n", open);

    // Looked up after the last reopening, so the widgets belong to the window that stays.
    auto* list = browser->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* quantity = browser->findChild<QLineEdit*>(QStringLiteral("Text6"));
    AppContext& ctx = program->context();
    // The bare search, to compare with the next figure, which adds filling the list and showing a
    // food.
    const double query = measure(9, [&] { (void)runFoodSearch(ctx, ctx.foods(), QString()); });
    std::printf("food search alone, all foods: median %.1f ms\n", query);
    browser->setSearchText(QString());
    const double all = measure(9, [&] { browser->searchByButton(); });
    std::printf("search listing all %d foods and showing the first: median %.1f ms\n", list->count(), all);
    budgets.add("food_search_listed_10k", all, "ms", 5);

    browser->setSearchText(QStringLiteral("käse"));
    const double some = measure(9, [&] { browser->searchByButton(); });
    std::printf("search \"käse\" (%d foods): median %.1f ms\n", list->count(), some);

    // Fills the list with all foods again after the narrower search, outside the timing.
    browser->setSearchText(QString());
    browser->searchByButton();
    int row = 0;
    // A different row each time, because selecting the current row again would signal no change.
    // With 10,000 foods the rows run 197, 394 and so on, and the 51st step wraps from 10,047 to
    // 47. The list must not be empty, since its count is the divisor.
    const double show = measure(51, [&] { list->setCurrentRow(row = (row + 197) % list->count()); });
    std::printf("show a selected food: median %.2f ms\n", show);

    // The number grows with each run, because setting the same text again would signal no change
    // and nothing would be recomputed.
    const double type = measure(51, [&] { quantity->setText(QString::number(row++ % 500)); });
    std::printf("recompute for a typed quantity: median %.3f ms\n", type);

    // Each call is meant to append a record, so this runs after the other figures, which then all
    // see the same data.
    const double eat = measure(21, [&] { browser->eat(); });
    std::printf("eat (append a record, today's totals again): median %.1f ms\n", eat);
    // A message raised along the way shows up here, a hint that a figure may have measured an
    // error path.
    if (!dialogs.messages().isEmpty())
        std::printf("messages: %s\n", qPrintable(dialogs.messages().join(QStringLiteral(" | "))));
    main.closeModule(Module::FoodBrowser);
    return 0;
}
