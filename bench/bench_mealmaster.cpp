// Meal-Master collections: whole-file import of the real archives against the bare reader-and-insert
// loop, the command-line import, search in 100,000 recipes and memory with them listed.
#include "benchdata.h"
#include "mealmaster/mmimport.h"
#include "mealmaster/mmstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

const char* kAdj[] = {"Spicy", "Creamy", "Easy", "Quick", "Hearty", "Savory", "Sweet", "Tangy", "Crispy", "Baked"};
const char* kMain[] = {"Chicken", "Beef", "Pork", "Turkey", "Salmon", "Shrimp", "Tofu", "Mushroom", "Potato", "Apple"};
const char* kDish[] = {"Casserole", "Soup", "Stew", "Salad", "Pie", "Bread", "Cake", "Muffins", "Curry", "Chili"};
const char* kWords[] = {"add",   "the",   "and",    "stir",   "until", "heat",    "pan",    "bowl",  "mix",
                        "well",  "bake",  "minutes", "oven",  "cool",  "serve",   "with",   "cover", "simmer",
                        "boil",  "water", "sugar",  "flour",  "butter", "salt",   "pepper", "onion", "garlic",
                        "sauce", "cream", "cheese", "chopped", "sliced", "large", "small",  "over",  "medium"};

long statusKb(const char* key)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

QString words(std::mt19937& rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        if (i)
            s += i % 12 ? u" "_s : u"\r\n"_s;
        s += QLatin1String(kWords[rng() % std::size(kWords)]);
    }
    return s + u"\r\n"_s;
}

struct Rate {
    int recipes = 0;
    double seconds = 0;
    double perSecond() const { return seconds > 0 ? recipes / seconds : 0; }
};

// The bare loop on the archive folder; the best of `runs`.
Rate bareLoop(const QString& folder, const QString& out, int runs)
{
    Rate best;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(QStringLiteral(KOSTMO_BARE_LOOP), {folder, out});
        p.waitForFinished(-1);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression re(u"(\\d+) recipes; read [\\d.]+ s; total ([\\d.]+) s"_s);
        const auto m = re.match(text);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "bare loop: unexpected output: %s\n", qPrintable(text));
            return {};
        }
        const Rate r{m.captured(1).toInt(), m.captured(2).toDouble()};
        if (best.seconds == 0 || r.seconds < best.seconds)
            best = r;
    }
    return best;
}

// Whole-file import of every file of the folder into a new collection, file read and reader
// included; the best of `runs`. One import run is one transaction (as mm-import does it); file by
// file, each file is its own import and transaction (as the window does it).
Rate importAll(const QString& folder, const QString& dir, bool oneRun, int runs)
{
    Rate best;
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (int i = 0; i < runs; ++i) {
        const QString path = dir + u"/import-%1-%2.mdb"_s.arg(oneRun).arg(i);
        QFile::remove(path);
        QElapsedTimer t;
        t.start();
        MmStore::create(path);
        MmStore store;
        store.open(path);
        MmImportOptions options;
        options.option = u"3"_s;
        options.progress = [](const MmImportProgress&) { return true; };
        Rate r;
        const auto all = [&] {
            for (const QString& f : files)
                r.recipes += orThrow(importMealMasterFile(store, folder + u"/"_s + f, options)).counter;
        };
        if (oneRun)
            orThrow(store.transaction(all));
        else
            all();
        r.seconds = t.nsecsElapsed() / 1e9;
        if (best.seconds == 0 || r.seconds < best.seconds)
            best = r;
    }
    return best;
}

Rate commandLineImport(const QString& folder, const QString& dir)
{
    QStringList args = {u"mm-import"_s, u"--option"_s, u"3"_s, dir + u"/cli.mdb"_s};
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name))
        args << folder + u"/"_s + f;
    QFile::remove(dir + u"/cli.mdb"_s);
    QProcess create;
    create.start(QStringLiteral(KOSTMO_PROGRAM), {u"mm-create"_s, dir + u"/cli.mdb"_s});
    create.waitForFinished(-1);
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral(KOSTMO_PROGRAM), args);
    p.waitForFinished(-1);
    Rate r;
    r.seconds = t.nsecsElapsed() / 1e9;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        r.recipes += line.trimmed().split(' ').value(0).toInt();
    return r;
}

void fill(MmStore& store, int count)
{
    std::mt19937 rng(11);
    orThrow(store.transaction([&] {
        for (int i = 0; i < count; ++i) {
            MmRecord r;
            r.title = u"%1 %2 %3 %4"_s.arg(QLatin1String(kAdj[rng() % std::size(kAdj)]),
                                           QLatin1String(kMain[rng() % std::size(kMain)]),
                                           QLatin1String(kDish[rng() % std::size(kDish)]))
                          .arg(i);
            r.categories = u"Main dish, %1"_s.arg(QLatin1String(kMain[rng() % std::size(kMain)]));
            r.servings = 2 + static_cast<int>(rng() % 8);
            r.directions = words(rng, 60 + static_cast<int>(rng() % 90));
            const int n = 6 + static_cast<int>(rng() % 10);
            for (int k = 0; k < n; ++k)
                r.ingredients[static_cast<size_t>(k)] =
                    u"%1 c  %2"_s.arg(1 + rng() % 4, 7).arg(words(rng, 2).trimmed());
            orThrow(store.insert(r));
        }
    }));
}

// In a fresh process: open the collection, list every title, show the first recipe.
int memoryRun(const QString& path)
{
    MmStore store;
    if (!store.open(path).ok())
        return 1;
    const MmTitleList all = orThrow(store.search({}));
    const std::optional<MmRecord> first = orThrow(store.record(all.ids.front()));
    std::printf("memory, %d-recipe collection open, all titles listed, first recipe read: VmRSS %ld MB, peak VmHWM "
                "%ld MB (budget 200 MB)\n",
                all.size(), statusKb("VmRSS:") / 1024, statusKb("VmHWM:") / 1024);
    MmSearch directions;
    directions.directions = u"simmer"_s;
    const int hits = orThrow(store.search(directions)).size();
    std::printf("memory after a directions search as well (%d hits): VmRSS %ld MB, peak VmHWM %ld MB\n", hits,
                statusKb("VmRSS:") / 1024, statusKb("VmHWM:") / 1024);
    return first ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "--memory"_L1)
        return memoryRun(args[2]);

    QTemporaryDir tmp;
    // "bench_mealmaster DIR" keeps the generated collections in DIR (an existing 100,000-recipe
    // collection there is searched again instead of being refilled).
    const QString dir = args.size() == 2 ? args[1] : tmp.path();
    const QString archives = QStringLiteral(KOSTMO_SHARED_DATA) + u"/mealmaster/archives"_s;
    if (QDir(archives).exists() && !QStringLiteral(KOSTMO_BARE_LOOP).isEmpty()) {
        const Rate bare = bareLoop(archives, dir + u"/bare.db"_s, 3);
        const Rate ours = importAll(archives, dir, true, 3);
        const Rate perFile = importAll(archives, dir, false, 3);
        const Rate cli = commandLineImport(archives, dir);
        std::printf("bare reader-and-insert loop: %d recipes in %.3f s, %.0f recipes/s\n", bare.recipes, bare.seconds,
                    bare.perSecond());
        std::printf("whole-file import of all archives, one import run, new collection: %d recipes in %.3f s, %.0f "
                    "recipes/s, %.0f %% of the bare loop (target >= 60 %%)\n",
                    ours.recipes, ours.seconds, ours.perSecond(), 100.0 * ours.perSecond() / bare.perSecond());
        std::printf("whole-file import file by file, one transaction each (the window's way): %d recipes in %.3f s, "
                    "%.0f recipes/s, %.0f %% of the bare loop\n",
                    perFile.recipes, perFile.seconds, perFile.perSecond(), 100.0 * perFile.perSecond() / bare.perSecond());
        // The window imports one file at a time: the largest archive alone, against the bare loop on it alone.
        QFileInfoList bySize = QDir(archives).entryInfoList(QDir::Files, QDir::Size);
        const QString single = dir + u"/single"_s;
        QDir().mkpath(single);
        QFile::copy(bySize.front().filePath(), single + u"/"_s + bySize.front().fileName());
        const Rate bareOne = bareLoop(single, dir + u"/bare1.db"_s, 5);
        const Rate oneFile = importAll(single, dir, false, 5);
        std::printf("the largest file alone (%s, %d recipes): import %.0f recipes/s, bare loop %.0f recipes/s, %.0f %%\n",
                    qPrintable(bySize.front().fileName()), oneFile.recipes, oneFile.perSecond(), bareOne.perSecond(),
                    100.0 * oneFile.perSecond() / bareOne.perSecond());
        std::printf("command line mm-import (process start included): %d recipes in %.3f s, %.0f recipes/s, %.0f %% "
                    "of the bare loop\n",
                    cli.recipes, cli.seconds, cli.perSecond(), 100.0 * cli.perSecond() / bare.perSecond());
    } else {
        std::printf("no real archives: import rates skipped\n");
    }

    const QString big = dir + u"/big.mdb"_s;
    const bool fresh = MmStore::create(big).ok();
    {
        MmStore store;
        store.open(big);
        QElapsedTimer t;
        t.start();
        if (fresh) {
            fill(store, 100000);
            std::printf("100000 recipes inserted in %.0f ms\n", double(t.elapsed()));
        }
        struct Case {
            const char* name;
            MmSearch search;
            const char* budget;
        };
        MmSearch title;
        title.title = u"chicken"_s;
        MmSearch directions;
        directions.directions = u"simmer"_s;
        MmSearch rare;
        rare.directions = u"xyzzy"_s;
        MmSearch all;
        for (const Case& c : {Case{"title *chicken*", title, "30"}, Case{"directions *simmer*", directions, "150"},
                              Case{"directions *xyzzy* (no hit)", rare, "150"}, Case{"whole table", all, "-"}}) {
            int hits = 0;
            const double ms = bench::timed(7, [&] { hits = orThrow(store.search(c.search)).size(); });
            std::printf("  search %s: %d hits, %.1f ms (budget %s ms)\n", c.name, hits, ms, c.budget);
        }
    }
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(app.applicationFilePath(), {u"--memory"_s, big});
    child.waitForFinished(-1);
    return child.exitCode();
}
