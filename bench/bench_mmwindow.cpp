// The Meal-Master window with 100,000 recipes: "Suchen" with empty criteria until Combo1 holds
// every title and the first recipe is shown, choosing a title, and the memory of the listed
// collection. With the real archives at hand also the whole-file import through the window: its
// rate beside the bare reader-and-insert loop, and the longest pause of the event loop meanwhile.
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "bench/benchdata.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/ui/mm.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "platform/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <random>

using namespace kostmo;

namespace {

// Resident memory of this process in MB.
// A line of /proc/self/status in MB ("VmRSS:", "RssAnon:", ...).
double statusMb(const char* key)
{
    // The kernel gives each entry as a name, a colon, blanks and a count in kB. A file that cannot
    // be opened yields -1, which callers print as it is.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read to its end in one go and then
    // split, without relying on the size.
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The key must include its colon, because just its own length is cut off. "VmRSS:   204800
        // kB" leaves "204800 kB" after trimming, the first word is 204800, and dividing by 1024
        // gives 200.0 MB.
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    // No line began with the key; -1 cannot be mistaken for a real size.
    return -1;
}

// Resident memory of this process in MB.
double residentMb()
{
    return statusMb("VmRSS:");
}

// `count` recipes of a typical size: 12 ingredient lines, a heading, 8 lines of directions.
void fillCollection(MmStore& store, int count)
{
    // The title loop draws its index with % 24, so the number of words here and that divisor must
    // change together.
    static const char* words[] = {"Apfel", "Birnen", "Bohnen", "Brot",  "Chili", "Curry",  "Eier",    "Erbsen",
                                  "Fisch", "Huhn",   "Kaese",  "Kohl",  "Lamm",  "Linsen", "Nudeln",  "Reis",
                                  "Rind",  "Salat",  "Suppe",  "Torte", "Wild",  "Zimt",   "Zwiebel", "Kuchen"};
    // A fixed seed gives repeated runs of one build the same titles, which keeps their figures
    // comparable.
    std::mt19937 rng(7);
    // One record serves for every insert. The loop changes nothing but its title, so the time goes
    // into storing and not into building recipes.
    MmRecord r;
    r.categories = QStringLiteral("Hauptspeise, Einfach");
    r.servings = 4;
    QString directions;
    for (int l = 0; l < 8; ++l)
        directions += QStringLiteral("Alles gut verruehren und bei mittlerer Hitze zwanzig Minuten garen, dann "
                                     "abschmecken.\r\n");
    r.directions = directions;
    // Slot 3, for example, becomes "    103 g  Zutat Nummer 3".
    for (int k = 0; k < 12; ++k)
        r.ingredients[size_t(k)] = QStringLiteral("    %1 g  Zutat Nummer %2").arg(100 + k).arg(k);
    // This replaces the text just put into slot 6, so the twelve used slots end up as eleven
    // amounts and one heading.
    r.ingredients[6] = QStringLiteral("(SAUCE)");
    // All inserts share a single transaction, so the fill does not pay for a commit per recipe. A
    // failing insert throws out of the loop through orThrow.
    orThrow(store.transaction([&] {
        for (int i = 0; i < count; ++i) {
            // Two words out of 24 give only 576 pairs, so the running number is what keeps the
            // titles distinct.
            r.title = QStringLiteral("%1 %2 %3")
                          .arg(QString::fromLatin1(words[rng() % 24]), QString::fromLatin1(words[rng() % 24]))
                          .arg(i);
            orThrow(store.insert(r));
        }
    }));
}

// Figures of one import through the window. All times are milliseconds counted from the click.
struct ImportRun {
    double ms = 0;
    // Taken from the text of the last message; 0 if there was none or it does not begin with a
    // number.
    int counted = 0;
    double longestGap = 0;
    // Start of the longest gap, not its end: a gap from 45 to 160 ms is noted as 45.
    double gapAt = 0;
    double firstTick = -1; // the first turn of the event loop after the click (the start's pause)
    double lastTick = 0;   // the last turn before the click returned
    int labelChanges = 0;
};

// "Import" of a whole file through the window, with a timer that fires whenever the event loop
// gets a turn and notes what Label4 shows meanwhile.
ImportRun windowImport(Mm& mm, ScriptedDialogs& dialogs, const QString& file)
{
    ImportRun run;
    auto* label = mm.findChild<QLabel*>(QStringLiteral("Label4"));
    // Stays invalid until just before the click. The ticker is already running by then, and its
    // handler drops any tick that comes earlier.
    QElapsedTimer clockTicks;
    double lastTick = 0;
    QString lastLabel;
    QTimer ticker;
    // The interval limits the resolution: gaps of about 5 ms are normal, and two label changes
    // between two ticks count as one.
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!clockTicks.isValid())
            return;
        const double now = clockTicks.nsecsElapsed() / 1e6;
        // Ticks at 40, 45 and 160 ms give gaps of 40, 5 and 115, so longestGap becomes 115 and
        // gapAt 45. The first gap is measured from the click itself. The stretch after the last
        // tick is not part of this; the callers print it separately as ms minus lastTick.
        if (now - lastTick > run.longestGap) {
            run.longestGap = now - lastTick;
            run.gapAt = lastTick;
        }
        lastTick = now;
        if (run.firstTick < 0)
            run.firstTick = now;
        run.lastTick = now;
        // lastLabel starts empty, so a text already standing in the label at the first tick counts
        // as one change.
        if (label->text() != lastLabel) {
            lastLabel = label->text();
            ++run.labelChanges;
        }
    });
    ticker.start();
    // The recipe count is read from the last message afterwards, so messages of earlier steps must
    // not be left in the list.
    dialogs.clearShown();
    // The answers have to be lined up before the click, since click() runs the import in this same
    // call and there is no chance to reply in between.
    dialogs.answerMessage(MsgResult::No);
    dialogs.answerOpenFile(file, 0);
    dialogs.answerMessage(MsgResult::Ok);
    QElapsedTimer t;
    t.start();
    clockTicks.start();
    // click() calls the connected slots directly and comes back when they are done. The ticker can
    // only fire in between if the import itself lets the event loop run.
    mm.findChild<QPushButton*>(QStringLiteral("Command3D5"))->click();
    run.ms = t.nsecsElapsed() / 1e6;
    ticker.stop();
    // Without a single tick the whole call was one pause. lastTick is still 0 then, so ms minus
    // lastTick also gives the full duration.
    if (run.firstTick < 0)
        run.firstTick = run.ms;
    // The counter of the final message: every recipe read (duplicates are left out by the option).
    const QStringList messages = dialogs.messages();
    // A message starting with "1234 " gives section "1234" and so 1234. toInt returns 0 for
    // anything that is not a plain number.
    run.counted = messages.isEmpty() ? 0 : messages.last().trimmed().section(u' ', 0, 0).toInt();
    return run;
}

// The whole-file import of every real archive (as one file) through the window's "Import".
void importArchives(const QString& tmp)
{
    const QString archives = QStringLiteral(KOSTMO_SHARED_DATA) + QStringLiteral("/mealmaster/archives");
    // Sorting by name fixes the order in which the archives are joined, and with it the content of
    // the import file.
    const QStringList files = QDir(archives).entryList({QStringLiteral("*.mmf")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::printf("window import: no archives at %s, skipped\n", qPrintable(archives));
        return;
    }
    QByteArray all;
    // The added newline keeps the last line of one archive from running into the first line of the
    // next when it has no line end of its own. A file that cannot be opened is left out.
    for (const QString& f : files) {
        QFile in(archives + QLatin1Char('/') + f);
        if (in.open(QIODevice::ReadOnly))
            all += in.readAll() + '\n';
    }
    const QString joined = tmp + QStringLiteral("/archives.txt");
    {
        // The inner block closes the file, and so flushes it, before the window is told to read
        // it.
        QFile out(joined);
        if (!out.open(QIODevice::WriteOnly))
            return;
        out.write(all);
    }

    // The bare loop, run on the same files in the same run.
    double bareRate = 0;
    // With an empty path bareRate stays 0, and the comparison further down is not printed.
    const QString bare = QStringLiteral(KOSTMO_BARE_LOOP);
    if (!bare.isEmpty()) {
        QProcess run;
        // The loop gets the archive directory and a database file of its own, apart from the one
        // the window fills.
        run.start(bare, {archives, tmp + QStringLiteral("/bare.db")});
        // Waits two minutes at the most. Without a matching output line the rate stays 0, as if no
        // loop had been given.
        run.waitForFinished(120000);
        const QString line = QString::fromUtf8(run.readAllStandardOutput()).trimmed();
        static const QRegularExpression rate(QStringLiteral("([0-9.]+) recipes/s"));
        const QRegularExpressionMatch m = rate.match(line);
        if (m.hasMatch())
            bareRate = m.captured(1).toDouble();
        std::printf("bare loop: %s\n", qPrintable(line));
    }

    // The names differ from those in main, because both installations lie in the same temporary
    // directory.
    const QString ini = tmp + QStringLiteral("/ko20i.ini");
    const QString dir = tmp + QStringLiteral("/programm-import");
    if (!bench::installEmpty(dir, ini))
        return;
    {
        // The block ends the connection to the user database before the program starts on the same
        // directory.
        auto users = Database::open(dir + QStringLiteral("/kostat.mdb"));
        bench::addUsers(*users);
    }
    const QString path = tmp + QStringLiteral("/import.mdb");
    MmStore::create(path);
    FixedClock clock(QDate::currentDate());
    // Services takes these objects and the code below goes on using them, so they are declared
    // before the program and destroyed after it.
    ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString& why) { std::fprintf(stderr, "dialog: %s\n", qPrintable(why)); });
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    auto program = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini},
                                    Services{dialogs, help, reports, clock}, nullptr);
    if (!program || !program->mainWindow())
        return;
    MDIForm1& main = *program->mainWindow();
    main.show();
    auto* mm = dynamic_cast<Mm*>(main.showModule(Module::MealMaster));
    if (!mm)
        return;
    // The reply must be waiting before the action is triggered, as the action asks for the file
    // while it runs.
    dialogs.answerOpenFile(path);
    mm->findChild<QAction*>(QStringLiteral("dböffnen"))->trigger();
    // Lets pending layout and painting finish here, so that they are not charged to the import.
    QApplication::processEvents();

    const ImportRun whole = windowImport(*mm, dialogs, joined);
    // 12,000 recipes in 4,000 ms, for example, are 3,000 recipes a second.
    const double windowRate = whole.counted / (whole.ms / 1000.0);
    std::printf("window import of %lld files (%.1f MB) as one file: %d recipes in %.0f ms, %.0f recipes/s\n",
                (long long)files.size(), all.size() / 1e6, whole.counted, whole.ms, windowRate);
    if (bareRate > 0)
        std::printf("window import against the bare loop: %.0f %% (target at least 60 %%)\n",
                    100.0 * windowRate / bareRate);
    std::printf("longest pause of the event loop during that import: %.0f ms, from %.0f ms after the click; Label4 "
                "changed %d times (target: at least every 100 ms)\n",
                whole.longestGap, whole.gapAt, whole.labelChanges);
    std::printf("  first turn of the event loop %.0f ms after the click; last one %.0f ms before the click returned "
                "(commit, final message and refresh)\n",
                whole.firstTick, whole.ms - whole.lastTick);

    // The largest single archive, into a new collection.
    const QString single = tmp + QStringLiteral("/single.mdb");
    // This archive was part of the joined file. In the first collection its recipes would meet
    // their own copies, hence an empty one.
    MmStore::create(single);
    dialogs.answerOpenFile(single);
    mm->findChild<QAction*>(QStringLiteral("dböffnen"))->trigger();
    QString largest = files.front();
    for (const QString& f : files) {
        // Only a strictly larger file takes over, so among equals the first by name stays.
        if (QFileInfo(archives + QLatin1Char('/') + f).size() > QFileInfo(archives + QLatin1Char('/') + largest).size())
            largest = f;
    }
    const ImportRun one = windowImport(*mm, dialogs, archives + QLatin1Char('/') + largest);
    std::printf("window import of %s (%.1f MB): %d recipes in %.0f ms; longest pause of the event loop %.0f ms "
                "from %.0f ms after the click, Label4 changed %d times\n",
                qPrintable(largest), QFileInfo(archives + QLatin1Char('/') + largest).size() / 1e6, one.counted, one.ms,
                one.longestGap, one.gapAt, one.labelChanges);
    std::printf("  first turn of the event loop %.0f ms after the click; last one %.0f ms before the click returned\n",
                one.firstTick, one.ms - one.lastTick);
    main.closeModule(Module::MealMaster);
}

// For bench_mealmaster: the window on an existing collection, "Suchen" with empty criteria three
// times (--all) or with "Zutat" = TEXT (--directions TEXT), each figure as one line
// "FIGURE name value unit budget".
int windowFigures(const QString& collection, const QString& directions)
{
    // Holds the installation only and is removed on return. The collection passed in is opened
    // where it lies.
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("programm"));
    const QString ini = tmp.filePath(QStringLiteral("ko20.ini"));
    if (!bench::installEmpty(dir, ini))
        return 1;
    {
        auto users = Database::open(dir + QStringLiteral("/kostat.mdb"));
        bench::addUsers(*users);
    }
    FixedClock clock(QDate::currentDate());
    ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString& why) { std::fprintf(stderr, "dialog: %s\n", qPrintable(why)); });
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    auto program = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini},
                                    Services{dialogs, help, reports, clock}, nullptr);
    if (!program || !program->mainWindow())
        return 1;
    MDIForm1& main = *program->mainWindow();
    // The same size as in main, so both modes lay out and paint a window of equal area.
    main.resize(1200, 900);
    main.show();
    auto* mm = dynamic_cast<Mm*>(main.showModule(Module::MealMaster));
    if (!mm)
        return 1;
    QApplication::processEvents();
    dialogs.answerOpenFile(collection);
    mm->findChild<QAction*>(QStringLiteral("dböffnen"))->trigger();
    QApplication::processEvents();
    auto* titles = mm->findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* search = mm->findChild<QPushButton*>(QStringLiteral("Command3D2"));
    // The events are processed inside the measured time, so repainting that the search has merely
    // posted is included.
    const auto timedSearch = [&] {
        QElapsedTimer t;
        t.start();
        search->click();
        QApplication::processEvents();
        return t.nsecsElapsed() / 1e6;
    };
    if (directions.isEmpty()) {
        std::vector<double> times;
        std::vector<double> memory;
        // Three rounds show whether memory grows with repetition: the resident size is noted after
        // each one.
        for (int i = 0; i < 3; ++i) {
            times.push_back(timedSearch());
            memory.push_back(residentMb());
            std::printf("\"Suchen\" with empty criteria, %d titles listed: %.0f ms, resident memory %.0f MB (%.0f MB "
                        "of it heap and stacks, %.0f MB file pages)\n",
                        titles->count(), times.back(), memory.back(), statusMb("RssAnon:"), statusMb("RssFile:"));
        }
        // The slowest of the three runs is held against the budget, not the median.
        std::printf("FIGURE mm_window_search_all %.1f ms 500\n", *std::max_element(times.begin(), times.end()));
        // The last field is the budget, here the memory after the first search. With 150, 152 and
        // 149 MB the line reads 149 against 150, so a third search is expected to need no more
        // than the first.
        std::printf("FIGURE mm_window_memory_after_three %.0f MB %.0f\n", memory.back(), memory.front());
    } else {
        // Box and text are set before timedSearch starts its clock, so only the search is
        // measured.
        mm->findChild<QCheckBox*>(QStringLiteral("checkzutat"))->setChecked(true);
        mm->findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(directions);
        const double ms = timedSearch();
        const double mb = residentMb();
        std::printf("\"Zutat\" = \"%s\", %d titles listed: %.0f ms, resident memory %.0f MB\n", qPrintable(directions),
                    titles->count(), ms, mb);
        std::printf("FIGURE mm_window_directions %.1f ms 200\n", ms);
        std::printf("FIGURE mm_window_directions_memory %.0f MB 300\n", mb);
    }
    main.closeModule(Module::MealMaster);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable must be set
    // before that. A value given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // With line buffering each result appears as soon as it is known, even when the output goes
    // into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList args = QApplication::arguments();
    // indexOf gives -1 for a missing option, and index 0 is the program name. The second test
    // makes sure that a value follows. In this mode nothing of the large benchmark below runs.
    if (const qsizetype at = args.indexOf(QStringLiteral("--collection")); at > 0 && at + 1 < args.size()) {
        const qsizetype d = args.indexOf(QStringLiteral("--directions"));
        // Without a usable --directions the text is empty, which windowFigures takes as the
        // request for the search with empty criteria.
        return windowFigures(args[at + 1], d > 0 && d + 1 < args.size() ? args[d + 1] : QString());
    }
    // The number must be above zero, since choosing titles later takes a remainder by it.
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
        // The store lives in this block only, so the collection is closed before the window opens
        // the same file.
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
    // Taken after the program has started but before the module exists, so the difference from the
    // later figure covers the module and the listed collection.
    const double before = residentMb();
    MDIForm1& main = *program->mainWindow();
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
        // Checked in every round, after the time was taken: a search that lists too few titles or
        // shows no recipe would give a fast but meaningless figure.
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
        // The large step avoids neighbouring rows. With 100,000 titles the rows are 1973, 3946 and
        // so on, and the 51st step goes from 98650 to 623. The row has to change each time,
        // because setting the current index again emits no signal and would load nothing.
        titles->setCurrentIndex(row = (row + 1973) % count);
        QApplication::processEvents();
    });
    std::printf("choosing a title and showing its recipe: median %.2f ms\n", choose);

    // Showing and hiding are timed together, each with its events, so the figure covers filling
    // and painting the popup.
    const double popup = bench::timed(5, [&] {
        titles->showPopup();
        QApplication::processEvents();
        titles->hidePopup();
        QApplication::processEvents();
    });
    std::printf("opening and closing the list of %d titles: median %.1f ms\n", titles->count(), popup);

    // Read while the module is still open, as closing it could release what is to be measured.
    const double after = residentMb();
    std::printf("resident memory with the collection open and listed: %.0f MB (%.0f MB before opening; budget "
                "200 MB)\n",
                after, before);
    // Messages do not stop the run, so they are printed here to make an unexpected one visible.
    if (!dialogs.messages().isEmpty())
        std::printf("messages: %s\n", qPrintable(dialogs.messages().join(QStringLiteral(" | "))));
    main.closeModule(Module::MealMaster);
    // The first program must be gone before importArchives starts its own, so that two never run
    // side by side.
    program.reset();
    importArchives(tmp.path());
    return 0;
}
