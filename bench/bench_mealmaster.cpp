// Meal-Master collections as whole processes: the command-line import against the bare
// reader-and-insert loop (real archives and synthetic files of 100,000 and, with --million,
// 1,000,000 recipes), peak memory, searches, export, the collection's size with its search index
// and the window's searches (through bench_mmwindow). Every figure ends as a BUDGET line.
//
//   bench_mealmaster [--million] [--dir DIR] [--runs N]
//
// DIR keeps the generated files and collections between runs (the 1,000,000-recipe file takes
// minutes to write); without it everything goes into a temporary folder.
#include "mealmaster/mmstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

// Runs the program's command-line tools as child processes and gathers their time, peak memory and
// output into figures with limits. main() reads the options, measures the real archives and then
// hands each synthetic size to syntheticFigures(), which generates the file, imports it and runs
// size, search, export and window measurements on the resulting collection. The import has to come
// first, because the later steps read the collection it leaves behind. budget() collects the
// figures in one list, which main() prints at the end.
struct Run {
    double seconds = 0;
    double peakMb = 0;
    int exitCode = -1;
    QByteArray out;
};

// Runs a program as a process of its own: wall time, its peak resident memory (as /usr/bin/time -v
// reports it) and its standard output.
Run runProcess(const QString& program, const QStringList& args)
{
    // Owns the argument texts; argv below only points into them, so this vector must live until
    // execv() has run.
    std::vector<QByteArray> bytes;
    bytes.push_back(QFile::encodeName(program));
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    // execv() finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    int pipeFd[2];
    // Without a pipe the caller gets the default Run: no time, no output, exit code -1.
    if (pipe(pipeFd) != 0)
        return {};
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child, standard output goes into the pipe and standard error is thrown away, so
        // that only results reach the parent.
        dup2(pipeFd[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(pipeFd[0]);
        execv(argv[0], argv.data());
        // Reached only when execv() failed. _exit() leaves out the exit handlers and stdio buffers
        // copied from the parent, which would otherwise print pending text twice; 127 is the
        // shell's code for a command not found.
        _exit(127);
    }
    // The parent must give up its own write end, or read() would never see the end of the output
    // and the loop would hang.
    close(pipeFd[1]);
    Run r;
    char buf[65536];
    // Reading goes on after 1 MB has been kept, because a child facing a full pipe would block and
    // spoil the timing; the rest is dropped.
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;)
        if (r.out.size() < 1 << 20)
            r.out.append(buf, static_cast<qsizetype>(n));
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    // Reports the usage of this one child. The peak among all finished children would hide a small
    // run behind an earlier large one.
    wait4(pid, &status, 0, &usage);
    r.seconds = t.nsecsElapsed() / 1e9;
    // Linux gives ru_maxrss in kilobytes, so 204,800 becomes 200 MB.
    r.peakMb = usage.ru_maxrss / 1024.0;
    // A child ended by a signal has no exit code and counts as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Takes a copy because it sorts. For an even number of values it returns the upper of the middle
// two, so 1, 2, 3, 4 gives 3; an empty list gives 0, which stands for "not measured" in the import
// figures.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Budget {
    QString name;
    double value;
    const char* unit;
    double budget;
};
// Filled from several functions and printed together at the end, so the BUDGET lines are not
// scattered among the progress text.
std::vector<Budget> g_budgets;

void budget(const QString& name, double value, const char* unit, double limit)
{
    g_budgets.push_back({name, value, unit, limit});
}

// The collection file without its search index, as older versions made them.
bool dropSearchIndex(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    // The statements are collected first and run after the query is finalized, because SQLite
    // refuses to drop a table while a query is still reading.
    std::vector<std::string> drops;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT type, name FROM sqlite_master WHERE name LIKE '%:suche%' AND type IN ('table', 'trigger')", -1, &st,
        nullptr);
    // The names contain a colon, so they need the double quotes in the DROP statement.
    while (sqlite3_step(st) == SQLITE_ROW)
        drops.push_back(std::string("DROP ") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + " \"" +
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + "\"");
    sqlite3_finalize(st);
    bool ok = true;
    for (const std::string& sql : drops)
        ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    return ok;
}

// The bytes of a database file's pages in use (its size less the free pages).
qint64 usedBytes(const QString& path)
{
    sqlite3* db = nullptr;
    qint64 pages = 0, free = 0, size = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (auto [sql, out] : {std::pair{"PRAGMA page_count", &pages}, std::pair{"PRAGMA freelist_count", &free},
                                std::pair{"PRAGMA page_size", &size}}) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                *out = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
    }
    // Also runs after a failed open, since SQLite may hand out a handle then that still has to be
    // closed.
    sqlite3_close(db);
    // Dropped tables leave free pages in the file, so its length alone would not show the
    // difference. With 1,000 pages, 200 of them free, and 4,096 bytes a page, the result is
    // 3,276,800.
    return (pages - free) * size;
}

const QString kProgram = QStringLiteral(KOSTMO_PROGRAM);
// Set at build time. When empty, there is no bare loop to compare with, and the ratios are left
// out.
const QString kBare = QStringLiteral(KOSTMO_BARE_LOOP);

// Medians over the runs; bareSeconds stays 0 when the bare loop was not run.
struct ImportRun {
    double seconds = 0;
    double peakMb = 0;
    double bareSeconds = 0;
};

// The command-line import of `files` into a new collection (option 2: every recipe stored, as
// the bare loop stores them) against the bare loop on `folder`, in turn, `runs` times each;
// the collection of the last run stays at `keep`.
ImportRun importAgainstBare(const QString& folder, const QStringList& files, const QString& keep, int runs)
{
    std::vector<double> ours;
    std::vector<double> bare;
    std::vector<double> peak;
    // An empty collection is made once and copied for each run, so that creating it does not count
    // as import time.
    const QString empty = keep + u".empty"_s;
    QFile::remove(empty);
    runProcess(kProgram, {u"mm-create"_s, empty});
    // The two programs alternate, so a change in the machine's load or file cache touches both and
    // not just one side of the ratio.
    for (int i = 0; i < runs; ++i) {
        if (!kBare.isEmpty()) {
            const Run b = runProcess(kBare, {folder, keep + u".bare"_s});
            bare.push_back(b.seconds);
            QFile::remove(keep + u".bare"_s);
        }
        // QFile::copy() does not overwrite, so the collection of the run before must go first.
        // Otherwise the import would add to a filled collection.
        QFile::remove(keep);
        QFile::copy(empty, keep);
        QStringList args = {u"mm-import"_s, u"--option"_s, u"2"_s, keep};
        args += files;
        const Run r = runProcess(kProgram, args);
        ours.push_back(r.seconds);
        peak.push_back(r.peakMb);
    }
    QFile::remove(empty);
    return {median(ours), median(peak), median(bare)};
}

// The figures of one synthetic file of `n` recipes.
void syntheticFigures(const QString& dir, int n, int runs)
{
    // Whole-number division: 100,000 gives "100k" and 1,000,000 gives "1m". The tag keeps the
    // files and the budget names of the sizes apart.
    const QString tag = n >= 1000000 ? u"%1m"_s.arg(n / 1000000) : u"%1k"_s.arg(n / 1000);
    const QString folder = dir + u"/gen-"_s + tag;
    const QString file = folder + u"/recipes.mmf"_s;
    QDir().mkpath(folder);
    // A file kept from an earlier run is used again as it is, which spares the long writing time.
    if (!QFileInfo::exists(file)) {
        std::printf("writing %d recipes with the generator ...\n", n);
        std::fflush(stdout);
        runProcess(u"/usr/bin/python3"_s,
                   {QStringLiteral(KOSTMO_SHARED_TOOLS) + u"/gen_mealmaster.py"_s, QString::number(n), file});
    }
    // The file itself is tested, not the generator's exit code; without it there is nothing to
    // measure for this size.
    if (!QFileInfo::exists(file)) {
        std::printf("%s: no generated file, skipped\n", qPrintable(tag));
        return;
    }
    const QString db = dir + u"/collection-"_s + tag + u".mdb"_s;
    const ImportRun imp = importAgainstBare(folder, {file}, db, runs);
    std::printf("%s (%.0f MB): import %.2f s, peak %.0f MB; bare loop %.2f s in the same run; ratio %.2f\n",
                qPrintable(tag), QFileInfo(file).size() / 1e6, imp.seconds, imp.peakMb, imp.bareSeconds,
                imp.seconds > 0 ? imp.bareSeconds / imp.seconds : 0);
    // Bare time over import time: 3 s against 4 s gives 0.75, and a faster import raises the
    // figure. Without a bare loop no such line is written.
    if (imp.bareSeconds > 0)
        budget(u"mm_import_ratio_"_s + tag, imp.bareSeconds / imp.seconds, "ratio", 0.6);
    budget(u"mm_import_peak_"_s + tag, imp.peakMb, "MB", 200);

    // The collection's pages in use with its index and without it: the index's share. (A collection
    // opened without the index gets it built, so an import into one would not do.)
    const QString plain = dir + u"/plain-"_s + tag + u".mdb"_s;
    QFile::remove(plain);
    QFile::copy(db, plain);
    // Done on the copy, because the searches below need the collection with its index.
    const bool dropped = dropSearchIndex(plain);
    const double with = double(usedBytes(db));
    const double without = double(usedBytes(plain));
    // The lower bound of 1 avoids a division by zero when the size could not be read.
    const double growth = with / std::max(1.0, without);
    std::printf("%s: collection %.0f MB in use with the search index, %.0f MB without it%s\n", qPrintable(tag),
                with / 1e6, without / 1e6, dropped ? "" : " (not dropped)");
    budget(u"mm_collection_growth_"_s + tag, growth, "ratio", 2.0);
    QFile::remove(plain);

    // The name becomes part of the budget's name, the arguments go to mm-search, and the limit is
    // in milliseconds.
    struct Search {
        const char* name;
        QStringList args;
        double limit;
    };
    const std::vector<Search> searches = {
        {"title", {u"--title"_s, u"Chicken"_s}, 50},         {"title_rare", {u"--title"_s, u"Xylophon"_s}, 50},
        {"directions", {u"--directions"_s, u"oven"_s}, 150}, {"directions_nohit", {u"--directions"_s, u"xyzzy"_s}, 50},
        {"category", {u"--category"_s, u"Desserts"_s}, 150},
    };
    for (const Search& s : searches) {
        std::vector<double> times;
        std::vector<double> peaks;
        int lines = 0;
        // At least five runs, even with --runs 1. Each is a new process, so the time includes
        // starting the program and opening the collection.
        for (int i = 0; i < std::max(5, runs); ++i) {
            const Run r = runProcess(kProgram, QStringList{u"mm-search"_s} + s.args + QStringList{db});
            times.push_back(r.seconds * 1000);
            peaks.push_back(r.peakMb);
            // One line of output counts as one title. As only the first part of long output is
            // kept, the count can be lower than the number of hits.
            lines = int(r.out.count('\n'));
        }
        std::printf("%s: mm-search %s: %d titles (at most 1 MB of output kept), %.0f ms, peak %.0f MB\n",
                    qPrintable(tag), qPrintable(s.args.join(u' ')), lines, median(times), median(peaks));
        budget(u"mm_search_"_s + QLatin1String(s.name) + u"_"_s + tag, median(times), "ms", s.limit);
        // Compares the whole name, so "directions_nohit" gets no memory budget.
        if (QLatin1String(s.name) == "directions"_L1)
            budget(u"mm_search_directions_peak_"_s + tag, median(peaks), "MB", 150);
    }

    std::vector<double> times;
    std::vector<double> peaks;
    for (int i = 0; i < runs; ++i) {
        const Run r = runProcess(kProgram, {u"mm-export"_s, db, dir + u"/export-"_s + tag + u".txt"_s});
        times.push_back(r.seconds);
        peaks.push_back(r.peakMb);
    }
    QFile::remove(dir + u"/export-"_s + tag + u".txt"_s);
    std::printf("%s: mm-export of every recipe %.2f s, peak %.0f MB (the import took %.2f s)\n", qPrintable(tag),
                median(times), median(peaks), imp.seconds);
    // The limit is no constant but the import time measured above for the same collection.
    budget(u"mm_export_"_s + tag, median(times), "s", imp.seconds);
    budget(u"mm_export_peak_"_s + tag, median(peaks), "MB", 150);

    // The window, in processes of its own.
    const Run all = runProcess(QStringLiteral(KOSTMO_WINDOW_BENCH), {u"--collection"_s, db, u"--all"_s});
    // Like the run before it, this starts the window program anew, so that its peak memory is not
    // raised by other searches.
    const Run oven =
        runProcess(QStringLiteral(KOSTMO_WINDOW_BENCH), {u"--collection"_s, db, u"--directions"_s, u"oven"_s});
    for (const Run* r : {&all, &oven}) {
        for (const QByteArray& line : r->out.split('\n')) {
            // A figure is a line of five words: FIGURE, name, value, unit, limit. "FIGURE x 12.5
            // ms 50" for the 100k file becomes the budget x_100k with 12.5 and 50; other lines
            // that are not empty are passed on with the tag in front.
            const QList<QByteArray> f = line.split(' ');
            // The unit is turned into a literal because Budget stores only a pointer, and the
            // split line is gone after this pass.
            if (f.size() == 5 && f[0] == "FIGURE")
                budget(QString::fromUtf8(f[1]) + u"_"_s + tag, f[2].toDouble(), f[3] == "ms" ? "ms" : "MB",
                       f[4].toDouble());
            else if (!line.isEmpty())
                std::printf("%s: %s\n", qPrintable(tag), line.constData());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool million = args.contains(u"--million"_s);
    // Removed with its contents when main() ends; a folder given with --dir is left in place.
    QTemporaryDir tmp;
    QString dir = tmp.path();
    int runs = 3;
    // Stops before the last argument, so args[i + 1] exists; an option at the very end without a
    // value is ignored. Text that is no number gives 0 for --runs, which is raised to 1.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--dir"_L1)
            dir = args[i + 1];
        else if (args[i] == "--runs"_L1)
            runs = std::max(1, args[i + 1].toInt());
    }
    QDir().mkpath(dir);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // The real archives: every file in one import run.
    const QString archives = QStringLiteral(KOSTMO_SHARED_DATA) + u"/mealmaster/archives"_s;
    const QStringList names = QDir(archives).entryList(QDir::Files, QDir::Name);
    // The real archives serve only the comparison, so both they and the bare loop are needed.
    if (!names.isEmpty() && !kBare.isEmpty()) {
        QStringList files;
        for (const QString& f : names)
            files << archives + u"/"_s + f;
        // At least five runs here, whatever --runs says.
        const ImportRun real = importAgainstBare(archives, files, dir + u"/real.mdb"_s, std::max(runs, 5));
        std::printf("real archives (%lld files): import %.2f s, peak %.0f MB; bare loop %.2f s in the same run\n",
                    static_cast<long long>(names.size()), real.seconds, real.peakMb, real.bareSeconds);
        budget(u"mm_import_ratio_real"_s, real.bareSeconds / real.seconds, "ratio", 0.6);
        QFile::remove(dir + u"/real.mdb"_s);
    } else {
        std::printf("no real archives or no bare loop: their import ratio skipped\n");
    }

    syntheticFigures(dir, 100000, runs);
    if (million)
        syntheticFigures(dir, 1000000, runs);
    else
        std::printf("1,000,000 recipes: run with --million (and --dir DIR to keep the generated file)\n");

    // Fewer decimals for larger values: 123.4 prints as 123, 12.34 as 12.3, 1.234 as 1.23 and
    // 0.1234 as 0.123.
    const auto number = [](double v) { return QString::number(v, 'f', v >= 100 ? 0 : v >= 10 ? 1 : v >= 1 ? 2 : 3); };
    // Prints name, value, unit and limit without comparing them; a figure beyond its limit does
    // not change the exit code.
    for (const Budget& b : g_budgets)
        std::printf("BUDGET %s %s %s %s\n", qPrintable(b.name), qPrintable(number(b.value)), b.unit,
                    qPrintable(number(b.budget)));
    return 0;
}
