// Users: names in stored order, new-name checks, switching and deleting with the intake records.
#include "app/users.h"
#include "core/usertables.h"
#include "statistics/statistiktabelle.h"
#include "tests/testlib/contexttestaccess.h"
#include "tests/testlib/dbtestaccess.h"
#include "tests/testlib/tablerows.h"
#include "tests/testlib/testenv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kostmo;
using namespace Qt::StringLiterals;
using kostmo::test::TestEnv;

namespace {

// Gives one name per intake record, in the order of the table. It reads by the file's path and not
// through the context, so a test sees what has reached the database.
QStringList intakeUsers(TestEnv& env)
{
    return test::tableColumn(env.path(QStringLiteral("kostat.mdb")), statistiktabelle::kTable, statistiktabelle::User);
}

// The users are added in the order given, which the tests on stored order rely on. The current
// name has to be one of them, otherwise the start would end in the first start and not in Normal.
std::unique_ptr<AppContext> startWith(TestEnv& env, const QStringList& users, const QString& current)
{
    env.install();
    for (const QString& u : users)
        env.addUser(u, test::sampleReference());
    env.setCurrentUser(current);
    auto ctx = env.startContext();
    // An ASSERT cannot be used in a function that returns a value, so a wrong state is noted and
    // the test carries on.
    EXPECT_EQ(ctx->userState, UserState::Normal);
    return ctx;
}

int countCommit(void* counter)
{
    ++*static_cast<int*>(counter);
    // SQLite turns the commit into a rollback when the hook returns anything but 0, so the counter
    // must let it pass.
    return 0;
}

} // namespace

TEST(Users, NamesInStoredOrderAndRoomForFive)
{
    TestEnv env;
    // The names are sorted neither with nor without regard to case, so a list that came back
    // sorted would be noticed.
    auto ctx = startWith(env, {u"Zora"_s, u"anna"_s, u"Bert"_s, u"Cleo"_s}, u"Bert"_s);
    EXPECT_EQ(userNames(*ctx).value(), (QStringList{u"Zora"_s, u"anna"_s, u"Bert"_s, u"Cleo"_s}));
    EXPECT_EQ(userCount(*ctx).value(), 4);
    EXPECT_TRUE(roomForAnotherUser(*ctx).value());
    // Added behind the back of the running context. The count must be read afresh to reach 5, the
    // number at which there is no more room.
    env.addUser(u"Dora"_s, test::sampleReference());
    EXPECT_EQ(userCount(*ctx).value(), 5);
    EXPECT_FALSE(roomForAnotherUser(*ctx).value());
}

TEST(Users, NewNameChecks)
{
    // The limit is tested on both sides, 20 and 21 characters. Twenty umlauts take 40 bytes in
    // UTF-8 and still pass, and a single space counts as a name, so nothing is trimmed before the
    // check.
    const struct {
        QString name;
        NewNameCheck expected;
    } cases[] = {
        {QString(), NewNameCheck::Empty},
        {QString(20, QLatin1Char('a')), NewNameCheck::Ok},
        {QString(21, QLatin1Char('a')), NewNameCheck::TooLong},
        {QString(20, QChar(0x00FC)), NewNameCheck::Ok}, // umlauts count as one character each
        {QStringLiteral(" "), NewNameCheck::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkNewUserName(c.name), c.expected) << c.name.toStdString();
}

TEST(Users, DeleteRemovesTheUserAndEveryIntakeRecordInOneTransaction)
{
    TestEnv env;
    auto ctx = startWith(env, {u"Anna"_s, u"Bert"_s, u"Cleo"_s}, u"Anna"_s);
    for (const char* date : {"01-01-95", "15-06-26", "22-12-26"})
        env.addIntake(u"Bert"_s, QString::fromLatin1(date));
    env.addIntake(u"Anna"_s, u"22-12-26"_s);
    env.addIntake(u"BERT"_s, u"02-02-26"_s); // the store compares names without case
    // Begins with the name to be deleted but is another user, so the comparison must cover the
    // whole name.
    env.addIntake(u"Berta"_s, u"22-12-26"_s);

    int commits = 0;
    // The hook is set on the context's own connection, because that is where the deletion runs.
    sqlite3_commit_hook(DatabaseTestAccess::handle(AppContextTestAccess::userDatabase(*ctx)), countCommit, &commits);
    EXPECT_EQ(deleteUser(*ctx, u"bert"_s).value(), DeleteUserResult::Deleted);
    // Removed before the next deletion, which would otherwise add to the count through a pointer
    // to this test's local variable.
    sqlite3_commit_hook(DatabaseTestAccess::handle(AppContextTestAccess::userDatabase(*ctx)), nullptr, nullptr);

    // Four intake records, three of "Bert" and one of "BERT", and the user's own record go in a
    // single commit.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(userNames(*ctx).value(), (QStringList{u"Anna"_s, u"Cleo"_s}));
    EXPECT_EQ(intakeUsers(env), (QStringList{u"Anna"_s, u"Berta"_s}));
    EXPECT_EQ(ctx->currentUser, QStringLiteral("Anna"));

    // A user without intake records goes alone.
    EXPECT_EQ(deleteUser(*ctx, u"Cleo"_s).value(), DeleteUserResult::Deleted);
    EXPECT_EQ(userNames(*ctx).value(), QStringList{u"Anna"_s});
    EXPECT_EQ(intakeUsers(env), (QStringList{u"Anna"_s, u"Berta"_s}));
}

// The added owner fails when the intake records are already deleted. Their return afterwards shows
// that the owners and the user's record share one transaction.
TEST(Users, AFailingRecordOwnerRollsTheWholeDeletionBack)
{
    TestEnv env;
    auto ctx = startWith(env, {u"Anna"_s, u"Bert"_s}, u"Anna"_s);
    env.addIntake(u"Bert"_s, u"22-12-26"_s);
    // Runs after the intake store's owner has deleted Bert's records.
    ctx->users().addUserRecordOwner([](const QString&) -> Status {
        return Failure{DbErrorKind::ReadOnly, u"Datei schreibgeschützt"_s};
    });

    const Result<DeleteUserResult> result = deleteUser(*ctx, u"Bert"_s);
    ASSERT_FALSE(result.ok());
    // The owner's failure reaches the caller with its kind and text unchanged.
    EXPECT_EQ(result.failure(), (Failure{DbErrorKind::ReadOnly, u"Datei schreibgeschützt"_s}));
    EXPECT_EQ(userNames(*ctx).value(), (QStringList{u"Anna"_s, u"Bert"_s}));
    EXPECT_EQ(intakeUsers(env), QStringList{u"Bert"_s});
}

TEST(Users, DeleteRefusesTheCurrentUserAndUnknownNames)
{
    TestEnv env;
    auto ctx = startWith(env, {u"Anna"_s, u"Bert"_s}, u"Anna"_s);
    env.addIntake(u"Anna"_s, u"22-12-26"_s);
    // The current user is recognised regardless of case, while "Ann", a mere beginning of a stored
    // name, is not found.
    EXPECT_EQ(deleteUser(*ctx, u"ANNA"_s).value(), DeleteUserResult::IsCurrentUser);
    EXPECT_EQ(deleteUser(*ctx, u"Ann"_s).value(), DeleteUserResult::NotFound);
    EXPECT_EQ(deleteUser(*ctx, u""_s).value(), DeleteUserResult::NotFound);
    EXPECT_EQ(userNames(*ctx).value(), (QStringList{u"Anna"_s, u"Bert"_s}));
    EXPECT_EQ(intakeUsers(env), QStringList{u"Anna"_s});
}

TEST(Users, SwitchLoadsTheReferenceValuesAndRecordsTheUser)
{
    TestEnv env;
    env.install();
    env.addUser(u"Anna"_s, test::sampleReference());
    Naehrwerte bert = test::sampleReference();
    bert[Nutrient::Energy] = 3000;
    bert[Nutrient::Cholesterol] = 250;
    env.addUser(u"Bert"_s, bert);
    env.setCurrentUser(u"Anna"_s);
    auto ctx = env.startContext();

    ASSERT_TRUE(switchUser(*ctx, u"Bert"_s).ok());
    EXPECT_EQ(ctx->currentUser, QStringLiteral("Bert"));
    EXPECT_EQ(ctx->reference, bert);
    EXPECT_EQ(ctx->users().currentUserRecord().value()->value(kobenutzer::Name).toString(), QStringLiteral("Bert"));
    // Switching rewrites the existing current-user record; a second row would leave it open who is
    // current.
    EXPECT_EQ(test::tableRows(env.path(QStringLiteral("kostat.mdb")), kobenutzer::kTable).size(), 1);

    // A user whose record lacks a reference value: nothing changes.
    env.addUser(u"Cleo"_s, test::sampleReference());
    {
        auto db = Database::open(env.path(u"kostat.mdb"_s));
        auto t = db->openTable(QString::fromLatin1(userdaten::kTable));
        // Cleo was added last, so hers is the last record in the table.
        t->moveLast();
        t->edit();
        t->setValue(userdaten::Magnesium, QVariant());
        t->update();
    }
    const Status refused = switchUser(*ctx, u"Cleo"_s);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind, DbErrorKind::NullValue);
    // The reference values must be complete before the switch takes effect: the context and the
    // stored current user both still say Bert.
    EXPECT_EQ(ctx->currentUser, QStringLiteral("Bert"));
    EXPECT_EQ(ctx->reference, bert);
    EXPECT_EQ(ctx->users().currentUserRecord().value()->value(kobenutzer::Name).toString(), QStringLiteral("Bert"));
}
