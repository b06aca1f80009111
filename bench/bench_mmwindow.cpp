// The Meal-Master window with 100,000 recipes: "Suchen" with empty criteria until Combo1 holds
// every title and the first recipe is shown, choosing a title, and the memory of the listed
// collection.
#include "app/ui/kostmoapp.h"
#include "app/ui/mainwindow.h"
#include "bench/benchdata.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/ui/mm.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "platform/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

using namespace kostmo;

namespace {

// Resident memory of this process in MB.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

// `count` recipes of a typical size: 12 ingredient lines, a heading, 8 lines of directions.
void fillCollection(MmStore& store, int count)
{
    static const char* words[] = {"Apfel", "Birnen", "Bohnen", "Brot",  "Chili", "Curry", "Eier",   "Erbsen",
                                  "Fisch", "Huhn",   "Kaese",  "Kohl",  "Lamm",  "Linsen", "Nudeln", "Reis",
                                  "Rind",  "Salat",  "Suppe",  "Torte", "Wild",  "Zimt",  "Zwiebel", "Kuchen"};
    std::mt19937 rng(7);
    MmRecord r;
    r.categories = QStringLiteral("Hauptspeise, Einfach");
    r.servings = 4;
    QString directions;
    for (int l = 0; l < 8; ++l)
        directions += QStringLiteral("Alles gut verruehren und bei mittlerer Hitze zwanzig Minuten garen, dann "
                                     "abschmecken.\r\n");
    r.directions = directions;
    for (int k = 0; k < 12; ++k)
        r.ingredients[size_t(k)] = QStringLiteral("    %1 g  Zutat Nummer %2").arg(100 + k).arg(k);
    r.ingredients[6] = QStringLiteral("(SAUCE)");
    store.transaction([&] {
        for (int i = 0; i < count; ++i) {
            r.title = QStringLiteral("%1 %2 %3")
                          .arg(QString::fromLatin1(words[rng() % 24]), QString::fromLatin1(words[rng() % 24]))
                          .arg(i);
            store.insert(r);
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("programm"));
    const QString ini = tmp.filePath(QStringLiteral("ko20.ini"));
    if (!bench::installEmpty(dir, ini))
        return 1;
    {
        auto users = Database::open(dir + QStringLiteral("/kostat.mdb"));
        bench::addUsers(*users);
    }
    const QString path = tmp.filePath(QStringLiteral("rezepte.mdb"));
    {
        if (!MmStore::create(path).ok())
            return 1;
        MmStore store;
        if (!store.open(path).ok())
            return 1;
        QElapsedTimer t;
        t.start();
        fillCollection(store, count);
        std::printf("collection of %d recipes written in %.0f ms\n", count, t.nsecsElapsed() / 1e6);
    }

    FixedClock clock(QDate::currentDate());
    ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString& why) { std::fprintf(stderr, "dialog: %s\n", qPrintable(why)); });
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    QString error;
    auto program = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini},
                                    Services{dialogs, help, reports, clock}, &error);
    if (!program || !program->mainWindow()) {
        std::fprintf(stderr, "start failed: %s\n", qPrintable(error));
        return 1;
    }
    const double before = residentMb();
    MainWindow& main = *program->mainWindow();
    main.resize(1200, 900);
    main.show();
    dialogs.answerOpenFile(path);
    auto* mm = dynamic_cast<Mm*>(main.showModule(Module::MealMaster));
    if (!mm)
        return 1;
    QApplication::processEvents();
    mm->findChild<QAction*>(QStringLiteral("dböffnen"))->trigger();
    auto* titles = mm->findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* ingredients = mm->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* search = mm->findChild<QPushButton*>(QStringLiteral("Command3D2"));

    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        search->click();
        QApplication::processEvents();
        runs.push_back(t.nsecsElapsed() / 1e6);
        if (titles->count() != count || ingredients->count() == 0) {
            std::fprintf(stderr, "listed %d titles, %d ingredient lines\n", titles->count(), ingredients->count());
            return 1;
        }
    }
    std::printf("\"Suchen\" with empty criteria, %d titles listed and the first recipe shown: median %.1f ms, "
                "first %.1f ms (budget 300 ms)\n",
                count, bench::median(runs), runs.front());

    int row = 0;
    const double choose = bench::timed(51, [&] {
        titles->setCurrentIndex(row = (row + 1973) % count);
        QApplication::processEvents();
    });
    std::printf("choosing a title and showing its recipe: median %.2f ms\n", choose);

    const double after = residentMb();
    std::printf("resident memory with the collection open and listed: %.0f MB (%.0f MB before opening; budget "
                "200 MB)\n",
                after, before);
    if (!dialogs.messages().isEmpty())
        std::printf("messages: %s\n", qPrintable(dialogs.messages().join(QStringLiteral(" | "))));
    main.closeModule(Module::MealMaster);
    return 0;
}
