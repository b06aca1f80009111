// Compaction: which file is which, the failures and what they leave behind.
#include "app/compaction.h"
#include "core/usertables.h"
#include "nutrition/kaltab.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/testfiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace Qt::StringLiterals;
using kostmo::test::TestEnv;

namespace {

// Runs compactions on the databases of a TestEnv and checks the outcome, the message for the user,
// the file's bytes and which handles of the running context are open afterwards. This helper
// prepares the files first and starts the context last, so that the context opens a directory that
// already has a current user and one food. The tests then pass a path to compactChosenDatabase,
// after putting an obstacle in its way where a failure is wanted. The test of the targets works on
// paths alone and needs no installed files.
std::unique_ptr<AppContext> started(TestEnv& env)
{
    env.install();
    env.addUser(u"Anna"_s, test::sampleReference());
    env.setCurrentUser(u"Anna"_s);
    env.addFood({QStringLiteral("Apfel"), {}});
    return env.startContext();
}

} // namespace

TEST(Compaction, TargetByPathIgnoringCase)
{
    TestEnv env;
    // Built directly and not started, because the decision is tested on paths that need not exist;
    // only the program directory is varied.
    AppContext ctx(env.services(), env.iniFile());
    ctx.programDir = QStringLiteral("/Daten/Kostmo/");
    // Case may differ on either side, a closing slash may be absent, and doubled slashes or "."
    // are cleaned away. The name alone does not decide: kostat.mdb in another folder counts as a
    // Meal-Master file, as does any other name in the program directory.
    const struct {
        const char* programDir;
        const char* path;
        CompactionTarget expected;
    } cases[] = {
        {"/Daten/Kostmo/", "/Daten/Kostmo/kostat.mdb", CompactionTarget::UserDatabase},
        {"/Daten/Kostmo/", "/DATEN/KOSTMO/KOSTAT.MDB", CompactionTarget::UserDatabase},
        {"/DATEN/KOSTMO/", "/Daten/Kostmo/kostat.mdb", CompactionTarget::UserDatabase},
        {"/Daten/Kostmo/", "/Daten/Kostmo/Diaet.mdb", CompactionTarget::MainDatabase},
        {"/Daten/Kostmo/", "/Daten//Kostmo/./diaet.mdb", CompactionTarget::MainDatabase},
        {"/Daten/Kostmo", "/Daten/Kostmo/diaet.mdb", CompactionTarget::MainDatabase},
        {"/Daten/Kostmo/", "/Daten/Kostmo/sammlung.mdb", CompactionTarget::MealMaster},
        {"/Daten/Kostmo/", "/Daten/Andere/kostat.mdb", CompactionTarget::MealMaster},
        {"/Daten/Kostmo/", "/Daten/Kostmo/kostat.mdb.bak", CompactionTarget::MealMaster},
    };
    for (const auto& c : cases) {
        ctx.programDir = QString::fromUtf8(c.programDir);
        EXPECT_EQ(compactionTarget(ctx, QString::fromUtf8(c.path)), c.expected) << c.programDir << " " << c.path;
    }
    // An empty program directory means the current directory.
    ctx.programDir.clear();
    EXPECT_EQ(compactionTarget(ctx, QDir::current().absoluteFilePath(QStringLiteral("KOSTAT.mdb"))),
              CompactionTarget::UserDatabase);
}

TEST(Compaction, MainDatabaseClosesItsHandlesAndKeepsTheData)
{
    TestEnv env;
    auto ctx = started(env);
    const CompactionOutcome out = compactChosenDatabase(*ctx, env.path(u"diaet.mdb"_s));
    EXPECT_EQ(out.result, CompactionResult::Done) << out.detail.toStdString();
    // The negation covers all three, so a single food handle still open fails the test. The user
    // and intake handles checked next belong to the other database and must stay open.
    EXPECT_FALSE(ctx->foods().isOpen() || ctx->foods().hasSearch() || ctx->foods().hasTable());
    EXPECT_TRUE(ctx->users().isOpen() && ctx->users().hasCurrentUserTable() && ctx->users().hasUserTable() &&
                ctx->intake().isOpen());
    // The temporary copy must not outlive a successful compaction.
    EXPECT_FALSE(QFile::exists(env.path(u"sichern.mdb"_s)));

    // The context's food handles are closed by now, so the file is opened afresh to show that its
    // one row survived.
    auto db = Database::open(env.path(u"diaet.mdb"_s));
    auto foods = db->openRecordset(QString::fromLatin1(kaltab::kTable));
    ASSERT_EQ(foods->recordCount(), 1);
    EXPECT_EQ(foods->value(kaltab::Nahrungsmittel).toString(), QStringLiteral("Apfel"));
}

TEST(Compaction, FailuresLeaveTheFileAndTheHandles)
{
    struct Case {
        const char* name;
        QByteArray content;
        CompactionResult expected;
        QString message;
    };
    QByteArray jet(2048, '\0');
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: 4 bytes and 15 letters and spaces make 19. Replacing 19 bytes by 19 keeps the size at
    // 2048.
    jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    const Case cases[] = {
        {"text file", "Rezepte, nur als Text\n", CompactionResult::NotADatabase,
         QStringLiteral("Die gewählte Datei ist keine Access Datenbank !")},
        {"empty file", "", CompactionResult::NotADatabase,
         QStringLiteral("Die gewählte Datei ist keine Access Datenbank !")},
        {"Access file", jet, CompactionResult::OtherVersion,
         QStringLiteral("Diese Datenbank hat ein inkompatibles Format !")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each case, so that no handle or file left by one failure can
        // affect the next.
        TestEnv env;
        auto ctx = started(env);
        const QString path = env.path(u"fremd.mdb"_s);
        test::writeFile(path, c.content);
        const CompactionOutcome out = compactChosenDatabase(*ctx, path);
        EXPECT_EQ(out.result, c.expected) << out.detail.toStdString();
        EXPECT_EQ(compactionMessage(out), c.message);
        // Compared byte by byte: a refused file must not even be rewritten with equal content in
        // another form.
        EXPECT_EQ(test::fileBytes(path), c.content);
        EXPECT_FALSE(QFile::exists(env.path(u"sichern.mdb"_s)));
        // The chosen file is neither of the program's databases, so its failure must leave both
        // with their handles usable.
        EXPECT_TRUE(ctx->foods().isOpen() && ctx->users().isOpen() && ctx->foods().hasSearch() &&
                    ctx->users().hasCurrentUserTable());
    }
}

TEST(Compaction, RefusesACollectionOpenedInThisRun)
{
    TestEnv env;
    auto ctx = started(env);
    const QString mm = env.path(u"sammlung.mdb"_s);
    ASSERT_TRUE(Database::create(mm));
    const QByteArray before = test::fileBytes(mm);

    // Remembered under another spelling than the file on disk, so the refusal also shows that
    // names are compared without regard to case.
    ctx->mealMasterOpened << env.path(u"Sammlung.MDB"_s);
    CompactionOutcome out = compactChosenDatabase(*ctx, mm);
    EXPECT_EQ(out.result, CompactionResult::InUse);
    EXPECT_EQ(compactionMessage(out),
              QStringLiteral("Meal-Master Datenbanken können nur direkt nach dem Programmstart komprimiert werden !"));
    EXPECT_EQ(test::fileBytes(mm), before);

    // Still open (not only remembered): the database layer refuses as well.
    ctx->mealMasterOpened.clear();
    auto open = Database::open(mm);
    out = compactChosenDatabase(*ctx, mm);
    EXPECT_EQ(out.result, CompactionResult::InUse);
    open.reset();

    // The same file succeeds once both obstacles are gone, so the refusals above were due to them
    // and not to the file.
    out = compactChosenDatabase(*ctx, mm);
    EXPECT_EQ(out.result, CompactionResult::Done) << out.detail.toStdString();
}

TEST(Compaction, AFailedCompactionOfTheUserDatabaseOpensItAgain)
{
    TestEnv env;
    auto ctx = started(env);
    const QByteArray before = test::fileBytes(env.path(u"kostat.mdb"_s));
    // The temporary copy cannot be written: a folder of that name is in the way.
    ASSERT_TRUE(QDir(env.programDir()).mkdir(u"sichern.mdb"_s));
    // A file inside keeps the folder from being removed by a plain delete, which works only on
    // empty folders.
    QFile blocker(env.path(u"sichern.mdb/inhalt"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const CompactionOutcome out = compactChosenDatabase(*ctx, env.path(u"kostat.mdb"_s));
    EXPECT_EQ(out.result, CompactionResult::Failed);
    EXPECT_FALSE(compactionMessage(out).isEmpty());
    EXPECT_EQ(test::fileBytes(env.path(u"kostat.mdb"_s)), before);
    // The intake handle is checked along with the user tables, since a failure must leave the
    // program able to go on with both.
    ASSERT_TRUE(ctx->users().isOpen() && ctx->users().hasCurrentUserTable() && ctx->users().hasUserTable() &&
                ctx->intake().isOpen());
    // A real query shows that the reopened handle answers; the lower-case name also finds the user
    // stored as Anna.
    EXPECT_TRUE(ctx->users().findUser(QStringLiteral("anna")).value().has_value());
}
