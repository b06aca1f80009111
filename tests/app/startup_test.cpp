// Start-up: the failure table, the first start and the whole program start.
#include "app/install.h"
#include "app/programlock.h"
#include "app/startup.h"
#include "app/startupcheck.h"
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "app/ui/start.h"
#include "core/usertables.h"
#include "nutrition/foodlistprint.h"
#include "platform/profile.h"
#include "tests/testlib/dbtestaccess.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/testfiles.h"
#include "tests/testlib/widgets.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kostmo;
using namespace Qt::StringLiterals;
using kostmo::test::TestEnv;

namespace {

// Nulls one column of the record the table stands on right after opening, without going through
// the program's own user code. No record is searched for, so it suits tables holding a single
// record, as in the failure table, where one user is added before the call.
void clearField(const QString& db, const char* table, int pos)
{
    auto d = Database::open(db);
    auto t = d->openTable(QString::fromLatin1(table));
    t->edit();
    t->setValue(pos, QVariant());
    t->update();
}

} // namespace

TEST(Startup, LoadsCurrentUserAndReferenceValues)
{
    TestEnv env;
    env.install();
    Naehrwerte ref = test::sampleReference();
    // Changes one value of the sample set, so that the comparison of ctx.reference with ref also
    // covers a value that was set for this user and had to be read back from her record.
    ref[Nutrient::Cholesterol] = 250;
    env.addUser(QStringLiteral("Anna"), ref);
    // The user was stored as "Anna" but is made current as "anna". The start has to find her
    // reference values regardless of case, and ctx.currentUser keeps the spelling of the
    // current-user record, not that of the user's own record.
    env.setCurrentUser(QStringLiteral("anna"));

    AppContext ctx(env.services(), env.iniFile());
    const StartupResult r = runStartup(ctx);
    ASSERT_EQ(r.outcome, StartupResult::Outcome::MainWindow) << r.failure.toStdString();
    EXPECT_EQ(ctx.currentUser, QStringLiteral("anna")); // as stored in kobenutzer
    EXPECT_EQ(ctx.reference, ref);
    EXPECT_EQ(ctx.userState, UserState::Normal);
    EXPECT_EQ(ctx.today, QStringLiteral("22-12-26"));
    EXPECT_EQ(ctx.settings.autojoker, QStringLiteral("1"));
    EXPECT_EQ(ctx.settings.importoptionen, QStringLiteral("3"));
    EXPECT_TRUE(ctx.foods().hasSearch() && ctx.foods().hasTable() && ctx.intake().isOpen() &&
                ctx.users().hasCurrentUserTable() && ctx.users().hasUserTable());
    EXPECT_EQ(mainWindowTitle(ctx.currentUser), QStringLiteral("Kostmo v2.0 [anna]"));
}

// Calls runStartup directly, without KostmoApp around it, so the outcome and the failure text can
// be checked apart from how they are shown. Having no usable current user is a normal first start,
// while a broken record or file is a failure.
TEST(Startup, FailureTable)
{
    struct Case {
        const char* name;
        // Runs after the installation and before the AppContext is built, so whatever it changes
        // is already on disk when the start reads the files.
        std::function<void(TestEnv&)> prepare;
        StartupResult::Outcome expected;
    };
    const Case cases[] = {
        {"no current user", [](TestEnv&) {}, StartupResult::Outcome::FirstStart},
        {"current user without userdaten", [](TestEnv& e) { e.setCurrentUser(QStringLiteral("Bert")); },
         StartupResult::Outcome::FirstStart},
        {"empty user name",
         [](TestEnv& e) {
             e.addUser(QStringLiteral("Anna"), test::sampleReference());
             e.setCurrentUser(QStringLiteral("Anna"));
             // A current-user record whose name is null ends in Failed. That differs from the
             // first row, where no current user was set at all and the first start follows.
             clearField(e.path(QStringLiteral("kostat.mdb")), kobenutzer::kTable, kobenutzer::Name);
         },
         StartupResult::Outcome::Failed},
        {"empty reference value",
         [](TestEnv& e) {
             e.addUser(QStringLiteral("Anna"), test::sampleReference());
             e.setCurrentUser(QStringLiteral("Anna"));
             // A single null nutrient is enough to refuse the start; the value is not replaced by
             // a zero or a default.
             clearField(e.path(QStringLiteral("kostat.mdb")), userdaten::kTable, userdaten::Proteine);
         },
         StartupResult::Outcome::Failed},
        {"missing diaet.mdb", [](TestEnv& e) { QFile::remove(e.path(QStringLiteral("diaet.mdb"))); },
         StartupResult::Outcome::Failed},
        {"kostat.mdb is no database",
         [](TestEnv& e) {
             QFile f(e.path(QStringLiteral("kostat.mdb")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("this is not a database at all, just text\n");
         },
         StartupResult::Outcome::Failed},
        {"Pfad points nowhere",
         [](TestEnv& e) { e.setIni(QStringLiteral("Programmpfad"), QStringLiteral("Pfad"), e.path(u"nowhere/"_s)); },
         StartupResult::Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own environment, so a file spoiled by one row cannot influence the
        // next.
        TestEnv env;
        env.install();
        c.prepare(env);
        AppContext ctx(env.services(), env.iniFile());
        const StartupResult r = runStartup(ctx);
        EXPECT_EQ(r.outcome, c.expected) << r.failure.toStdString();
        if (c.expected == StartupResult::Outcome::Failed) {
            EXPECT_FALSE(r.failure.isEmpty());
        }
        // runStartup hands the failure back as text and opens no dialog. Showing it is left to the
        // caller, which the ProgramStart tests cover through KostmoApp::start.
        EXPECT_TRUE(env.dialogs.shown().empty());
    }
}

// SQLite creates an absent database file by default when it is opened. A wrong Pfad must therefore
// not leave an empty diaet.mdb behind, nor the folder that was to hold it, because a later start
// would then find a file without content.
TEST(Startup, MissingFilesAreNeverCreated)
{
    TestEnv env;
    env.install();
    env.setIni(QStringLiteral("Programmpfad"), QStringLiteral("Pfad"), env.path(u"nowhere/"_s));
    AppContext ctx(env.services(), env.iniFile());
    EXPECT_EQ(runStartup(ctx).outcome, StartupResult::Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(env.path(u"nowhere/diaet.mdb"_s)));
    EXPECT_FALSE(QFileInfo::exists(env.path(u"nowhere"_s)));
}

// With an empty Pfad the file names stay relative and resolve against the current directory of the
// process, which the test moves to the program directory before starting.
TEST(Startup, EmptyPfadOpensFilesInTheCurrentDirectory)
{
    TestEnv env;
    env.install();
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    env.setIni(QStringLiteral("Programmpfad"), QStringLiteral("Pfad"), QString());
    const QString before = QDir::currentPath();
    // If this fails, the current directory has not changed, so leaving the test here needs no
    // restoring.
    ASSERT_TRUE(QDir::setCurrent(env.programDir()));
    AppContext ctx(env.services(), env.iniFile());
    const StartupResult r = runStartup(ctx);
    // The current directory belongs to the whole process. It is set back right after the start and
    // before the expectations, so later tests find it as it was.
    QDir::setCurrent(before);
    EXPECT_EQ(r.outcome, StartupResult::Outcome::MainWindow) << r.failure.toStdString();
    EXPECT_TRUE(ctx.programDir.isEmpty());
}

TEST(Startup, RemembersLastMealMasterCollection)
{
    TestEnv env;
    env.install();
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    {
        // Writes the path straight into the current-user record. The enclosing block lets go of
        // the table and the database before startContext opens the same file.
        auto db = Database::open(env.path(QStringLiteral("kostat.mdb")));
        auto t = db->openTable(QString::fromLatin1(kobenutzer::kTable));
        t->edit();
        t->setValue(kobenutzer::MealMaster, QStringLiteral("/rezepte/kuchen.mdb"));
        t->update();
    }
    auto ctx = env.startContext();
    EXPECT_EQ(ctx->lastMealMaster, QStringLiteral("/rezepte/kuchen.mdb"));
}

// Goes through a whole first run: install, refuse a name that is too long, accept one of the
// greatest length and change from the dialog to the main window. env.install() is not called, so
// the files checked here come from the --install option.
TEST(ProgramStart, FreshInstallShowsTheFirstStartDialog)
{
    TestEnv env;
    const QString ini = env.path(QStringLiteral("config/ko20.ini"));
    const QString dir = env.path(QStringLiteral("programm"));
    QString failure;
    auto app =
        KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini, QStringLiteral("--install"), dir},
                         env.services(), &failure);
    ASSERT_TRUE(app) << failure.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/diaet.mdb")));
    // Section and key are asked for in a different case from the "Programmpfad" and "Pfad" used
    // elsewhere, so the lookup has to ignore case. cleanPath on both sides removes a closing slash
    // that one of the paths may have.
    EXPECT_EQ(QDir::cleanPath(getProfileString(QStringLiteral("programmpfad"), QStringLiteral("PFAD"), {}, ini)),
              QDir::cleanPath(dir));
    EXPECT_EQ(app->mainWindow(), nullptr);
    Start* start = app->startDialog();
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(start->windowTitle(), QStringLiteral("Erster Programmaufruf"));

    auto* name = start->findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* ok = start->findChild<QPushButton*>(QStringLiteral("Command3D1"));
    ASSERT_TRUE(name && ok);

    // 21 characters are one more than allowed. The name must be refused with a message while the
    // dialog stays open, and no main window may appear.
    test::typeInto(name, QString(21, QLatin1Char('x')));
    // The answer is queued before the click because the message box is asked for while the click
    // is being handled.
    env.dialogs.answerMessage(MsgResult::Ok);
    test::click(ok);
    ASSERT_EQ(env.dialogs.messages(), QStringList{QStringLiteral("Der Username darf maximal 20 Zeichen lang sein")});
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(app->mainWindow(), nullptr);

    // The limit itself is accepted: 7 + 1 + 7 + 1 + 4 characters make 20.
    test::typeInto(name, QStringLiteral("Zwanzig Zeichen Name")); // exactly 20
    // Return in the name field has to do the same as a click on the button.
    test::pressKey(name, Qt::Key_Return);
    ASSERT_TRUE(app->mainWindow());
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->mainWindow()->windowTitle(), QStringLiteral("Kostmo v2.0 [Zwanzig Zeichen Name]"));
    // The state stays FirstStart although the main window is open; a start with a known user gives
    // Normal instead.
    EXPECT_EQ(app->context().userState, UserState::FirstStart);
    // A widget released with deleteLater is destroyed when its DeferredDelete event is handled. No
    // event loop runs in the test, so the event is delivered by hand before the dialog pointer is
    // expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->startDialog(), nullptr); // closed and gone
}

// Confirming without a name gives up the first start: the dialog goes away and no main window
// takes its place. The deferred deletion has to be delivered here too before the pointer can be
// checked.
TEST(ProgramStart, EmptyNameClosesTheFirstStartDialog)
{
    TestEnv env;
    env.install();
    auto app = env.startProgram();
    ASSERT_TRUE(app && app->startDialog());
    test::click(app->startDialog(), "Command3D1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->startDialog(), nullptr);
    EXPECT_EQ(app->mainWindow(), nullptr);
}

TEST(ProgramStart, KnownUserGetsTheMainWindow)
{
    TestEnv env;
    env.install();
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    auto app = env.startProgram();
    ASSERT_TRUE(app && app->mainWindow());
    EXPECT_EQ(app->mainWindow()->windowTitle(), QStringLiteral("Kostmo v2.0 [Anna]"));
    EXPECT_EQ(app->mainWindow()->objectName(), QStringLiteral("MDIForm1"));
}

namespace {

// Overwrites `count` pages from page `first` (1 is the header page) with garbage.
void damagePages(const QString& path, int first, int count)
{
    QFile f(path);
    // ReadWrite keeps the existing content; opening with WriteOnly alone would truncate the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray head = f.read(18);
    // The SQLite header stores the page size as two bytes at offset 16, high byte first, so
    // reading 18 bytes is enough. Bytes 0x10 and 0x00 give 4096. The casts to uchar keep a byte of
    // 0x80 or more from becoming negative.
    int pageSize = (static_cast<uchar>(head[16]) << 8) | static_cast<uchar>(head[17]);
    // 65536 does not fit into two bytes, so the SQLite format writes 1 for it.
    if (pageSize == 1)
        pageSize = 65536;
    // The last page to be damaged must lie wholly inside the file, otherwise the write would
    // lengthen it and the size would change as well.
    ASSERT_GE(f.size(), qint64(first + count - 1) * pageSize) << "too few pages";
    // Pages count from 1, so page 20 begins after 19 pages: at 4096 bytes each, that is offset
    // 77824.
    ASSERT_TRUE(f.seek(qint64(first - 1) * pageSize));
    f.write(QByteArray(count * pageSize, '\x5a'));
}

// A new file in place of what stood at `path` (a link or a read-only file included).
void replaceFile(const QString& path, const QByteArray& bytes)
{
    // Writing through a link would change its target, and a read-only file might not open for
    // writing. Removing the entry first avoids both.
    QFile::remove(path);
    test::writeFile(path, bytes);
}

} // namespace

// Every failure ends the start with a stop box and the same line for standard error, naming the
// file, its place and the cause.
TEST(ProgramStart, FailuresAreShownNamingFilePlaceAndCause)
{
    struct Case {
        const char* file;
        // Receives the full path of the file named in the row and brings it into the state whose
        // cause the message has to give.
        std::function<void(const QString& path)> spoil;
        const char* cause;
    };
    // The rows separate causes that lie close together. SQLite itself takes a file of zero length
    // for an empty database, yet the start must call it damaged. 4096 bytes of other content, a
    // directory and a valid database with a foreign table are each reported as no Kostmo database.
    const Case cases[] = {
        {"diaet.mdb", [](const QString& p) { QFile::remove(p); }, "fehlt"},
        {"kostat.mdb", [](const QString& p) { QFile::remove(p); }, "fehlt"},
        {"diaet.mdb", [](const QString& p) { replaceFile(p, {}); }, "ist beschädigt"},
        {"diaet.mdb", [](const QString& p) { replaceFile(p, QByteArray(4096, '\x17')); }, "ist keine Kostmo-Datenbank"},
        {"diaet.mdb",
         [](const QString& p) {
             QFile::remove(p);
             // A directory stands under the expected name, so the path exists and the cause must
             // not be "fehlt".
             QDir().mkdir(p);
         },
         "ist keine Kostmo-Datenbank"},
        {"kostat.mdb",
         [](const QString& p) {
             QFile::remove(p);
             Database::create(p)->createTable(
                 TableDef{QStringLiteral("fremd"), {FieldDef{QStringLiteral("x"), FieldType::Text, 10}}, {}});
         },
         "ist keine Kostmo-Datenbank"},
        // Damage inside the file is found by the quick check at start.
        {"diaet.mdb", [](const QString& p) { damagePages(p, 20, 3); }, "ist beschädigt"},
        {"kostat.mdb", [](const QString& p) { damagePages(p, 2, 3); }, "ist beschädigt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.cause);
        TestEnv env;
        env.install(true);
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
        const QString path = env.path(QString::fromLatin1(c.file));
        c.spoil(path);
        // An ASSERT that fails inside spoil leaves that function but not the test. Without this
        // check the start would run on a file that was not spoiled as intended.
        if (::testing::Test::HasFatalFailure())
            return;
        // With automatic confirming switched off, the box has to use the one queued answer. The
        // pending count of 0 at the end of the loop then shows that it was really asked for.
        env.dialogs.setAutoConfirmOk(false);
        env.dialogs.answerMessage(MsgResult::Ok);

        QString failure;
        auto app = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), env.iniFile()}, env.services(),
                                    &failure);
        EXPECT_FALSE(app);
        // The three texts are filled in by one call of arg, which replaces the markers in a single
        // pass. A percent sign in the directory name is therefore not taken for another marker.
        const QString expected =
            QStringLiteral("Die Datei %1 in %2 %3.")
                .arg(QString::fromLatin1(c.file), QDir::toNativeSeparators(QFileInfo(path).absolutePath()),
                     QString::fromUtf8(c.cause));
        EXPECT_EQ(failure, expected);
        ASSERT_EQ(env.dialogs.messages(), QStringList{expected});
        EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Datenbankfehler"));
        EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);
        EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
    }
}

// A data file another program keeps locked past the busy timeout is named as in use, not as
// damaged.
TEST(ProgramStart, AFileAnotherProgramHoldsIsNamedInUse)
{
    // The timeout is set through a static function and outlives this test. The destructor puts it
    // back to 5000 even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { DatabaseTestAccess::setBusyTimeout(5000); }
    } restore;
    // The start waits out the whole timeout before it gives up, so a short one keeps the test
    // quick.
    DatabaseTestAccess::setBusyTimeout(200);
    TestEnv env;
    env.install(true);
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    const QString path = env.path(QStringLiteral("diaet.mdb"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // A plain BEGIN takes no lock until the first access. EXCLUSIVE takes it at once and, with a
    // rollback journal, also keeps other connections from reading. A second connection counts as
    // another user of the file even within the same process.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    env.dialogs.setAutoConfirmOk(false);
    env.dialogs.answerMessage(MsgResult::Ok);
    QString failure;
    auto app =
        KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), env.iniFile()}, env.services(), &failure);
    // The lock has to last until start has returned; it is released before the expectations, so
    // none of them can leave it behind.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(app);
    EXPECT_EQ(failure, QStringLiteral("Die Datei diaet.mdb in %1 wird gerade von einem anderen Programm verwendet.")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())))
        << failure.toStdString();
    EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
}

// A clean end records the files; the next start checks the pages only of a file changed since.
TEST(ProgramStart, PagesAreCheckedUnlessTheFileIsAsTheLastCleanEndLeftIt)
{
    TestEnv env;
    env.install(true);
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    const QString diaet = env.path(QStringLiteral("diaet.mdb"));
    const CleanEnd cleanEnd(env.programDir());
    // Without a recorded end a file counts as changed, so the very first start checks its pages.
    EXPECT_FALSE(cleanEnd.unchanged(QStringLiteral("diaet.mdb")));

    // A run in which the database layer met a damaged page records nothing.
    auto app = env.startProgram();
    ASSERT_TRUE(app && app->mainWindow());
    // Creating the error object is enough to mark the run; it is neither thrown nor passed on.
    const DbError damaged(DbErrorKind::Damaged, QStringLiteral("database disk image is malformed"));
    // Destroying the app is the end of the program, and this is the point at which a clean run
    // records its files.
    app.reset();
    EXPECT_FALSE(QFile::exists(CleanEnd::stampFilePath(env.programDir())));

    // The mark belongs to the run before. This one meets no damage and must record both files.
    app = env.startProgram();
    ASSERT_TRUE(app && app->mainWindow());
    app.reset();
    EXPECT_TRUE(cleanEnd.unchanged(QStringLiteral("diaet.mdb")));
    EXPECT_TRUE(cleanEnd.unchanged(QStringLiteral("kostat.mdb")));
    // Taken after the end of the run, so the time includes everything the program itself wrote.
    const QDateTime recorded = QFileInfo(diaet).lastModified();

    // Damage the start does not read: with the recorded time it goes unnoticed, as it must for
    // the check to be skipped at all.
    damagePages(diaet, 20, 3);
    {
        QFile f(diaet);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The overwritten pages left the size as it was, so the changed time is the remaining
        // outward sign. Setting it back makes the file look exactly as recorded.
        ASSERT_TRUE(f.setFileTime(recorded, QFileDevice::FileModificationTime));
    }
    app = env.startProgram();
    EXPECT_TRUE(app && app->mainWindow());
    // This run has to end before the next start, since a program directory serves one running
    // program at a time.
    app.reset();

    // Changed since: checked and refused.
    {
        QFile f(diaet);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The content is the same that the previous start accepted; just the time moves on by five
        // seconds. That alone must bring the page check back, which then finds the damage.
        ASSERT_TRUE(f.setFileTime(recorded.addSecs(5), QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(cleanEnd.unchanged(QStringLiteral("diaet.mdb")));
    // Kept for comparison after the refused start, which must leave the recorded state byte for
    // byte as it was.
    const QByteArray stamps = test::fileBytes(CleanEnd::stampFilePath(env.programDir()));
    env.dialogs.setAutoConfirmOk(false);
    env.dialogs.answerMessage(MsgResult::Ok);
    QString failure;
    app =
        KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), env.iniFile()}, env.services(), &failure);
    EXPECT_FALSE(app);
    EXPECT_TRUE(failure.endsWith(QStringLiteral("ist beschädigt."))) << failure.toStdString();
    // A failed start records nothing.
    EXPECT_EQ(test::fileBytes(CleanEnd::stampFilePath(env.programDir())), stamps);
}

// One program directory serves one running program; a lock left by a crashed run does not count.
TEST(ProgramStart, ASecondProgramOnTheSameDirectoryStops)
{
    TestEnv env;
    env.install();
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    env.dialogs.setAutoConfirmOk(false);
    auto first = env.startProgram();
    ASSERT_TRUE(first && first->mainWindow());
    // Held however long the first run lasts.
    const QString lockFile = ProgramLock::lockFilePath(env.programDir());
    {
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Makes the lock look three hours old (3 * 3600 = 10800 seconds). A lock judged by age
        // alone would now be taken over, although its holder is still running.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
    }

    env.dialogs.answerMessage(MsgResult::Ok);
    QString failure;
    auto second =
        KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), env.iniFile()}, env.services(), &failure);
    EXPECT_FALSE(second);
    const QString expected = QStringLiteral("Das Programmverzeichnis %1 wird schon von einem anderen laufenden Kostmo "
                                            "benutzt. Beenden Sie es zuerst.")
                                 .arg(QDir::toNativeSeparators(QDir(env.programDir()).absolutePath()));
    EXPECT_EQ(failure, expected);
    ASSERT_EQ(env.dialogs.messages(), QStringList{expected});
    // The title differs from the "Datenbankfehler" of the file failures because no database is at
    // fault here.
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Fehler"));
    EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);

    first.reset();
    // A normal end removes the lock file, so what the next step finds there is what the test
    // itself puts in its place.
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    // A crashed run's lock: its process is gone.
    replaceFile(lockFile, "2147483646\nkostmo\n" + QSysInfo::machineHostName().toLocal8Bit() + "\n");
    // The lock just written names this machine, so its process number can be looked up here.
    // 2147483646 lies far above the largest number Linux gives to a process (4194304), so no such
    // process exists and the lock must give way.
    auto again = env.startProgram();
    EXPECT_TRUE(again && again->mainWindow());
    // Still the one message of the refused second program: taking over the old lock happens
    // without asking.
    EXPECT_EQ(env.dialogs.messages().size(), 1);
}

TEST(ProgramStart, StatusLineSaysWhereAPrintIntoAFileWent)
{
    TestEnv env;
    env.install(true);
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    env.dialogs.setAutoConfirmOk(false);
    auto app = env.startProgram();
    ASSERT_TRUE(app && app->mainWindow());
    // Sends the print into a file, so no printer is needed and the status line has a path to name.
    app->context().printer.pdfFile = env.path(QStringLiteral("liste.pdf"));
    ASSERT_TRUE(printFoodList(app->context(), app->context().foods()));
    EXPECT_EQ(app->mainWindow()->statusText(),
              QStringLiteral("Gedruckt in die Datei %1")
                  .arg(QDir::toNativeSeparators(env.path(QStringLiteral("liste.pdf")))));
}

// A crash left kostat.mdb with an unfinished change that a write-protected file cannot undo.
TEST(ProgramStart, AWriteProtectedFileThatNeedsARollbackIsNamed)
{
    TestEnv env;
    // No user is added, because the start has to stop at the file before it matters who is
    // current.
    env.install();
    const QString path = env.path(QStringLiteral("kostat.mdb"));
    // A separate process is needed to imitate the crash: it can vanish in the middle of a
    // transaction while the test goes on.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child must end with _exit. That skips destructors and exit handlers, so the open
        // transaction is left as it stands and the child does not go on with the rest of the test.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // With room for one page in the cache, SQLite has to write changed pages into the file
        // before the commit. The journal then holds the old pages that are needed to undo them.
        sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; CREATE TABLE ballast(x);", nullptr, nullptr, nullptr);
        // 200 rows of 4000 random bytes are about 800000 bytes, far more than the cache holds.
        for (int i = 0; i < 200; ++i)
            sqlite3_exec(db, "INSERT INTO ballast VALUES (randomblob(4000))", nullptr, nullptr, nullptr);
        ::_exit(0); // no commit, no rollback
    }
    int status = 0;
    // Waiting makes sure that the child has written everything and that its file locks are gone
    // before the file is looked at.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The journal left beside the file is what makes the next opening attempt a rollback. Without
    // it the start would not have to write, and the test would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-journal")));
    // Write protection that binds every user: the immutable attribute.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
        GTEST_SKIP() << "chattr +i is not possible here";
    env.dialogs.setAutoConfirmOk(false);
    env.dialogs.answerMessage(MsgResult::Ok);
    QString failure;
    auto app =
        KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), env.iniFile()}, env.services(), &failure);
    // Taken off before the expectations, because an immutable file cannot be deleted, not even by
    // root, and the test directory could not be cleared away.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    EXPECT_FALSE(app);
    EXPECT_EQ(failure, QStringLiteral("Die Datei kostat.mdb in %1 ist schreibgeschützt.")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    EXPECT_EQ(env.dialogs.messages(), QStringList{failure});
}
