// The headless mm-* commands: output lines, problems on stderr, exit codes.
#include "mealmaster/mmcli.h"
#include "mealmaster/mmstore.h"
#include "mmtestutil.h"
#include "platform/database.h"
#include "tests/testlib/dbtestaccess.h"
#include "tests/testlib/fulldisk.h"
#include "tests/testlib/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

// Exit code and the text of both streams from one command, kept apart so that a test can tell an
// output line from a problem reported on stderr.
struct Outcome {
    int code;
    QString out;
    QString err;
};

// Commands run inside the test process through runMealMasterCommand, on a collection in a
// temporary folder that belongs to one test alone. Two tests go further and let another process or
// a bare SQLite connection compete for the same file.
class MmCliTest : public ::testing::Test {
protected:
    // The path set here names a file that does not exist yet, so built-in defaults apply until a
    // test writes ko20.ini at that place, as CreateImportSearchExport does near its end.
    void SetUp() override
    {
        // No ko20.ini of the machine's user may decide the defaults.
        qputenv("KOSTMO_INI", dir.filePath(u"ko20.ini"_s).toLocal8Bit());
        // Just a path: nothing creates the collection here, which is why the tests begin with
        // mm-create.
        db = dir.filePath(u"mm.mdb"_s);
    }
    // The environment belongs to the whole process; left set, it would point later tests at a
    // folder that is deleted with this fixture.
    void TearDown() override { qunsetenv("KOSTMO_INI"); }

    // Passes the arguments as a command line would, starting with the command name, and captures
    // what would have gone to the console.
    Outcome run(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = runMealMasterCommand(args, o, e);
        // A QTextStream over a QString appends to that string directly, so out and err are
        // complete here without a flush.
        return {code, out, err};
    }

    // Creates or replaces a file in the temporary folder and returns its full path. The file is
    // closed when f goes out of scope, so the bytes are on disk before a command gets the path.
    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }

    QTemporaryDir dir;
    QString db;
};

// One complete recipe of seven lines, header and closing MMMMM included, as long as directions is
// a single line. Tests that expect a line number in a message count on this length.
QByteArray recipe(const QString& title, const QString& categories, const QString& directions)
{
    return (u"MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n      Title: "_s + title + u"\r\n Categories: "_s +
            categories + u"\r\n      Yield: 2\r\n      1 c  Milk\r\n"_s + directions + u"\r\nMMMMM\r\n"_s)
        .toUtf8();
}

} // namespace

TEST_F(MmCliTest, ExportOnAFullDiskFailsAndKeepsTheOldFile)
{
    test::FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    // The collection lies in the fixture's folder and not on the small disk, so filling that disk
    // hits the export and leaves reading the recipes alone.
    ASSERT_EQ(run({u"mm-create"_s, db}).code, 0);
    const QString in = write(u"a.txt"_s, recipe(u"Zwiebelsuppe"_s, u"Suppen"_s, u"Zwiebeln schmoren."_s));
    ASSERT_EQ(run({u"mm-import"_s, db, in}).code, 0);
    const QString out = disk.path(u"mmexp.txt"_s);
    // An export file from before, which the failed export must not truncate or replace.
    test::writeFile(out, "alte Rezepte\r\n");
    disk.fill();

    const Outcome ex = run({u"mm-export"_s, db, out});
    EXPECT_NE(ex.code, 0);
    // No success line may appear once writing has failed; the reason goes to stderr with the path
    // in front.
    EXPECT_EQ(ex.out, QString());
    EXPECT_EQ(ex.err, out + u" kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr frei.\n"_s);
    EXPECT_EQ(test::fileBytes(out), QByteArray("alte Rezepte\r\n"));
    // The folder holds the old file and nothing else, so an attempt that went through a temporary
    // file has to remove it on failure.
    EXPECT_EQ(test::filesIn(disk.path(QString())), QStringList{u"mmexp.txt"_s});

    disk.unfill();
    // The same command succeeds once there is room again, so the failure left nothing behind that
    // blocks a retry. One recipe takes the singular wording, unlike the export of two in the next
    // test.
    EXPECT_EQ(run({u"mm-export"_s, db, out}).out, u"Es wurde  1   Rezept exportiert\n"_s);
    EXPECT_TRUE(test::fileBytes(out).contains("Zwiebelsuppe"));
}

TEST_F(MmCliTest, CreateImportSearchExport)
{
    EXPECT_EQ(run({u"mm-create"_s, db}).code, 0);
    // Creating over an existing collection is refused with 2, and the recipes that may be in it
    // are not at risk.
    const Outcome again = run({u"mm-create"_s, db});
    EXPECT_EQ(again.code, 2);
    EXPECT_EQ(again.err, db + u": Diese Datenbank kann nicht neu angelegt werden, sie existiert bereits!\n"_s);

    const QString a = write(u"a.txt"_s, recipe(u"Zwiebelsuppe"_s, u"Suppen"_s, u"Zwiebeln schmoren."_s) +
                                            recipe(u"Apfelkuchen"_s, u"Kuchen"_s, u"Äpfel schälen."_s));
    // The first recipe repeats a title of a.txt, the second has a title but no closing line, so
    // this one file covers both a duplicate and a damaged archive.
    const QString b = write(u"b.txt"_s, recipe(u"Zwiebelsuppe"_s, u"Suppen"_s, u"Noch einmal."_s) +
                                            "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n      Title: Rest\r\n");
    Outcome imp = run({u"mm-import"_s, db, a, b});
    EXPECT_EQ(imp.code, 1); // b is damaged
    // One message per file, in argument order. The counter includes recipes that were not stored:
    // Zwiebelsuppe of b.txt is skipped as a duplicate, yet its line says 2, while the search below
    // lists three titles for the four counted.
    EXPECT_EQ(imp.out,
              u" 2  Rezepte wurden importiert !\n 2  Rezepte wurden importiert !"_s + QString(59, u' ') +
                  u"Einige Rezepte konnten nicht korrekt importiert werden, da das Archiv fehlerhaft war!\n"_s);
    EXPECT_EQ(imp.err,
              b + u":9: Rest: Das Rezept endet ohne Schlusszeile mit dem Dateiende; gespeichert wie gelesen\n"_s);

    // Default option 3 kept the first Zwiebelsuppe; option 2 adds a copy.
    EXPECT_EQ(run({u"mm-search"_s, db}).out, u"Apfelkuchen\nRest\nZwiebelsuppe\n"_s);
    EXPECT_EQ(run({u"mm-import"_s, u"--option"_s, u"2"_s, db, a}).code, 0);
    EXPECT_EQ(run({u"mm-search"_s, u"--title"_s, u"zwiebel"_s, db}).out, u"(D)Zwiebelsuppe\nZwiebelsuppe\n"_s);
    // Case is ignored for umlauts too: ÄPFEL finds "Äpfel schälen." in the recipe and in its copy.
    EXPECT_EQ(run({u"mm-search"_s, u"--directions"_s, u"ÄPFEL"_s, db}).out, u"(D)Apfelkuchen\nApfelkuchen\n"_s);
    // With autojoker 0 the text is taken as the whole pattern, and "Supp" is not equal to
    // "Suppen". Finding nothing gives empty output.
    EXPECT_EQ(run({u"mm-search"_s, u"--category"_s, u"Supp"_s, u"--autojoker"_s, u"0"_s, db}).out, u""_s);
    // Apart from the star these characters mean themselves. No title holds them in this order, so
    // the result is empty; a quote that broke the query would show up as a failure elsewhere than
    // in out.
    EXPECT_EQ(run({u"mm-search"_s, u"--title"_s, u"*'%_[*"_s, db}).out, u""_s);

    const QString out = dir.filePath(u"mmexp.txt"_s);
    // The category picks Apfelkuchen and its copy. "(" sorts before the letters, so the file has
    // to begin with "(D)Apfelkuchen".
    const Outcome ex = run({u"mm-export"_s, u"--category"_s, u"Kuchen"_s, db, out});
    EXPECT_EQ(ex.code, 0);
    EXPECT_EQ(ex.out, u"Es wurden  2   Rezepte exportiert\n"_s);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(
        "----- Meal-Master (tm) Rezept exportiert mit Kostmo\r\n\r\n      Title: (D)Apfelkuchen"));
    EXPECT_EQ(run({u"mm-export"_s, u"--title"_s, u"nichts"_s, db, out}).out, u"Sie haben kein Rezept ausgewählt\n"_s);

    // Importoptionen of ko20.ini is the default.
    write(u"ko20.ini"_s, "[Meal-Master]\r\nImportoptionen=1\r\n");
    // Still 1, because b.txt remains cut off. Option 1 replaces a stored recipe of the same title;
    // had option 2 applied, the search below would list one more "(D)Zwiebelsuppe".
    EXPECT_EQ(run({u"mm-import"_s, db, b}).code, 1);
    EXPECT_EQ(run({u"mm-search"_s, u"--title"_s, u"zwiebelsuppe"_s, db}).out, u"(D)Zwiebelsuppe\nZwiebelsuppe\n"_s);
}

TEST_F(MmCliTest, UsageAndFailures)
{
    ASSERT_EQ(run({u"mm-create"_s, db}).code, 0);
    const QString notDb = write(u"x.mdb"_s, "hello");
    // Arguments, the expected exit code and the beginning of the stderr text; the wording after
    // that beginning is left open.
    struct Case {
        QStringList args;
        int code;
        QString errStart;
    };
    // Mistakes in the arguments are reported under "kostmo" and the command name, problems with a
    // file under the path of that file. Where db appears twice, the second one merely fills the
    // place of the import file.
    for (
        const Case& c : {
            Case{{u"mm-import"_s, db}, 2, u"kostmo mm-import: "_s},
            Case{{u"mm-import"_s, u"--option"_s, u"4"_s, db, db}, 2, u"kostmo mm-import: --option"_s},
            Case{{u"mm-import"_s, u"--encoding"_s, u"latin9"_s, db, db}, 2, u"kostmo mm-import: --encoding"_s},
            Case{{u"mm-import"_s, db, dir.filePath(u"missing.txt"_s)}, 2, dir.filePath(u"missing.txt"_s)},
            Case{
                {u"mm-import"_s, notDb, db},
                2,
                notDb +
                    u": Dies ist keine Access Datenbank. Meal-Master Rezepte werden nur im Access Format gespeichert"_s},
            Case{{u"mm-search"_s, u"--autojoker"_s, u"2"_s, db}, 2, u"kostmo mm-search: --autojoker"_s},
            Case{{u"mm-search"_s, u"--bogus"_s, db}, 2, u"kostmo mm-search: "_s},
            Case{{u"mm-search"_s, u"--category"_s, u"a"_s, u"--category"_s, u"b"_s, u"--category"_s, u"c"_s,
                  u"--category"_s, u"d"_s, db},
                 2,
                 u"kostmo mm-search: höchstens drei"_s},
            Case{{u"mm-export"_s, db}, 2, u"kostmo mm-export: "_s},
            Case{{u"mm-create"_s}, 2, u"kostmo mm-create: "_s},
        }) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.startsWith(c.errStart)) << r.err.toStdString();
    }
    for (const QString& cmd : {u"mm-create"_s, u"mm-import"_s, u"mm-export"_s, u"mm-search"_s}) {
        const Outcome r = run({cmd, u"--help"_s});
        // Help that was asked for is a success and goes to the normal output; the same command
        // called wrongly ends with 2 on stderr.
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.out.startsWith(u"Aufruf: kostmo "_s + cmd)) << r.out.toStdString();
    }
    EXPECT_TRUE(isMealMasterCommand(u"mm-import"_s));
    EXPECT_FALSE(isMealMasterCommand(u"mm-foo"_s));
}

// A collection with an overwritten page: every command that opens it stops with 1 and names the
// file, whichever pages it would have read; nothing is written.
TEST_F(MmCliTest, ADamagedCollectionIsReportedAndLeftAsItIs)
{
    ASSERT_EQ(run({u"mm-create"_s, db}).code, 0);
    {
        MmStore store;
        ASSERT_TRUE(store.open(db).ok());
        // Forty recipes with long directions spread the data over many pages. Number 20 alone
        // carries ZIELMARKE, which lets the helper find one page to overwrite while the other
        // recipes stay readable.
        for (int i = 0; i < 40; ++i) {
            MmRecord r;
            r.title = u"Rezept %1"_s.arg(i, 2, 10, QChar(u'0'));
            r.servings = 2;
            r.directions = (i == 20 ? u"ZIELMARKE "_s : u"Kochen "_s).repeated(60) + u"\r\n"_s;
            orThrow(store.insert(r));
        }
    }
    // A collection that passed the check once is checked again once it has changed.
    ASSERT_EQ(run({u"mm-search"_s, u"--title"_s, u"Rezept 2*"_s, db}).code, 0);
    test::overwritePageHolding(db, "ZIELMARKE");
    // A fatal assertion inside the helper leaves only the helper; this line ends the test when the
    // page was not overwritten.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Taken after the damage, as the state that no command may change.
    const QByteArray before = test::fileBytes(db);
    const QString file = write(u"neu.txt"_s, recipe(u"Neu"_s, u"Suppen"_s, u"Rühren."_s));
    const QString out = dir.filePath(u"mmexp.txt"_s);
    // arg() belongs to the literal alone and runs before the + joins it to db, so a percent sign
    // in the path cannot be mistaken for a placeholder.
    const QString expected = db + u": Die Datei mm.mdb in %1 ist beschädigt.\n"_s.arg(
                                      QDir::toNativeSeparators(QFileInfo(db).absolutePath()));
    for (const QStringList& args : {
             QStringList{u"mm-search"_s, db},
             QStringList{u"mm-search"_s, u"--title"_s, u"Rezept 2*"_s, db},
             QStringList{u"mm-search"_s, u"--directions"_s, u"Kochen"_s, db},
             QStringList{u"mm-export"_s, db, out},
             QStringList{u"mm-import"_s, u"--option"_s, u"2"_s, db, file},
         }) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Outcome r = run(args);
        // Damage ends with 1, whereas a file in use or a wrong argument ends with 2.
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, expected);
    }
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(test::fileBytes(db), before);
}

// A second writer waits for the first: an import by another process while this one holds the
// collection for a second is stored once the first has committed.
TEST_F(MmCliTest, AnImportByAnotherProcessWaitsForTheWriterBeforeIt)
{
    ASSERT_EQ(run({u"mm-create"_s, db}).code, 0);
    const QString file = write(u"zweiter.txt"_s, recipe(u"Zweiter"_s, u"Suppen"_s, u"Rühren."_s));
    // Declared outside the block so that the process outlives the first store, whose release it is
    // waiting for.
    QProcess second;
    {
        MmStore first;
        ASSERT_TRUE(first.open(db).ok());
        orThrow(first.transaction([&] {
            MmRecord r;
            r.title = u"Erster"_s;
            // The insert comes before the process starts, so this transaction already holds the
            // write lock when the import arrives.
            orThrow(first.insert(r));
            second.start(QString::fromUtf8(KOSTMO_EXECUTABLE), {u"mm-import"_s, db, file});
            ASSERT_TRUE(second.waitForStarted(5000));
            // Gives the import time to reach the locked collection. One second stays well below
            // the 5000 ms that the next test puts back as the busy timeout.
            QThread::msleep(1000);
        }));
    }
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardError()), QString());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()), u" 1  Rezepte wurden importiert !\n"_s);
    EXPECT_EQ(run({u"mm-search"_s, db}).out, u"Erster\nZweiter\n"_s);
}

// Past the busy timeout every command says in German which collection another program holds,
// exits 2 and changes nothing.
TEST_F(MmCliTest, ACollectionHeldPastTheTimeoutIsReportedInUse)
{
    // The timeout is shared by the whole process. The destructor puts it back even when an ASSERT
    // leaves the test early.
    struct Restore {
        ~Restore() { DatabaseTestAccess::setBusyTimeout(5000); }
    } restore;
    DatabaseTestAccess::setBusyTimeout(200);
    ASSERT_EQ(run({u"mm-create"_s, db}).code, 0);
    const QString file = write(u"neu.txt"_s, recipe(u"Neu"_s, u"Suppen"_s, u"Rühren."_s));
    const QString expected = db + u": Die Datei mm.mdb in %1 wird gerade von einem anderen Programm verwendet.\n"_s.arg(
                                      QDir::toNativeSeparators(QFileInfo(db).absolutePath()));
    {
        // Another import is writing.
        MmStore first;
        ASSERT_TRUE(first.open(db).ok());
        orThrow(first.transaction([&] {
            MmRecord r0;
            r0.title = u"Erster"_s;
            orThrow(first.insert(r0));
            // Runs while the outer transaction is open, through a store of its own, so it meets
            // the lock just as a separate program would.
            const Outcome r = run({u"mm-import"_s, db, file});
            EXPECT_EQ(r.code, 2);
            EXPECT_EQ(r.out, QString());
            EXPECT_EQ(r.err, expected);
        }));
    }
    // Another program is committing: readers wait too.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &other), SQLITE_OK);
    // An exclusive lock keeps readers out as well, so mm-search and mm-export have to fail here,
    // not just the import.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const QStringList& args :
         {QStringList{u"mm-search"_s, db}, QStringList{u"mm-export"_s, db, dir.filePath(u"mmexp.txt"_s)},
          QStringList{u"mm-import"_s, db, file}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Outcome r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, expected);
    }
    // The lock must be gone before the last search, which otherwise would report the file as in
    // use again.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"mmexp.txt"_s)));
    EXPECT_EQ(run({u"mm-search"_s, db}).out, u"Erster\n"_s);
}

// A file that cannot be read (missing, a folder) among several: nothing is imported, the lines
// name every such file, the exit code is 2.
TEST_F(MmCliTest, AnUnreadableFileAmongSeveralImportsNothing)
{
    ASSERT_EQ(run({u"mm-create"_s, db}).code, 0);
    const QString good = write(u"gut.txt"_s, recipe(u"Gut"_s, u"Suppen"_s, u"Rühren."_s));
    const QString missing = dir.filePath(u"fehlt.txt"_s);
    const QString folder = dir.filePath(u"ordner"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    // The readable file stands once at the front and once in the middle. An import that stored
    // files one by one before checking the rest would leave "Gut" behind.
    for (const QStringList& files : {QStringList{good, missing}, QStringList{missing, good, folder}}) {
        SCOPED_TRACE(files.join(u' ').toStdString());
        const Outcome r = run(QStringList{u"mm-import"_s, db} + files);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, QString());
        QStringList lines = r.err.split(u'\n');
        // The text ends in a newline, so split gives an empty last element, which has to come off
        // before the closing line can be compared.
        EXPECT_EQ(lines.takeLast(), QString());
        EXPECT_EQ(lines.takeLast(), db + u": Es wurde nichts importiert."_s);
        QStringList named;
        for (const QString& line : lines) {
            EXPECT_TRUE(line.contains(u": Die Datei kann nicht gelesen werden: "_s)) << line.toStdString();
            named << line.section(u": "_s, 0, 0);
        }
        QStringList bad = files;
        // What remains are the unreadable paths in the order of the arguments, and the messages
        // must name them in that same order.
        bad.removeAll(good);
        EXPECT_EQ(named, bad);
        EXPECT_EQ(run({u"mm-search"_s, db}).out, QString());
    }
    EXPECT_EQ(run({u"mm-import"_s, db, good}).code, 0);
    EXPECT_EQ(run({u"mm-search"_s, db}).out, u"Gut\n"_s);
}

// A collection of an older version gets its search index the first time a command opens it.
TEST_F(MmCliTest, AnOlderCollectionGetsItsIndex)
{
    ASSERT_EQ(run({u"mm-create"_s, db}).code, 0);
    const QString a = write(u"a.txt"_s, recipe(u"Zwiebelsuppe"_s, u"Suppen"_s, u"Zwiebeln schmoren."_s) +
                                            recipe(u"Apfelkuchen"_s, u"Kuchen"_s, u"Äpfel schälen."_s));
    ASSERT_EQ(run({u"mm-import"_s, db, a}).code, 0);
    ASSERT_TRUE(dropSearchIndex(db));
    // The very command that finds the index missing also has to give the right result.
    EXPECT_EQ(run({u"mm-search"_s, u"--directions"_s, u"äpfel"_s, db}).out, u"Apfelkuchen\n"_s);
    // Opened again through a new store, so readiness is read from the file and not from the memory
    // of the command before.
    MmStore store;
    ASSERT_TRUE(store.open(db).ok());
    EXPECT_TRUE(store.searchIndexReady());
}
