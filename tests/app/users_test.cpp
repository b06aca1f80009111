// Users: names in stored order, new-name checks, switching and deleting with the intake records.
#include "app/users.h"
#include "app/usertables.h"
#include "statistics/statistiktabelle.h"
#include "tests/testlib/tablerows.h"
#include "tests/testlib/testenv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kostmo;
using kostmo::test::TestEnv;

namespace {

void addIntake(TestEnv& env, const QString& user, const QString& date)
{
    auto db = Database::open(env.path(QStringLiteral("kostat.mdb")));
    auto t = db->openTable(QString::fromLatin1(statistiktabelle::kTable));
    t->addNew();
    t->setValue(statistiktabelle::Nahrungsmittel, QStringLiteral("Apfel  100 g"));
    t->setValue(statistiktabelle::User, user);
    t->setValue(statistiktabelle::Datum, date);
    t->update();
}

QStringList intakeUsers(TestEnv& env)
{
    auto db = Database::open(env.path(QStringLiteral("kostat.mdb")));
    QStringList users;
    for (const QVariant& v :
         db->openRecordset(QString::fromLatin1(statistiktabelle::kTable))->column(statistiktabelle::User))
        users << v.toString();
    return users;
}

std::unique_ptr<AppContext> startWith(TestEnv& env, const QStringList& users, const QString& current)
{
    env.install();
    for (const QString& u : users)
        env.addUser(u, test::sampleReference());
    env.setCurrentUser(current);
    auto ctx = env.startContext();
    EXPECT_EQ(ctx->userState, UserState::Normal);
    return ctx;
}

int countCommit(void* counter)
{
    ++*static_cast<int*>(counter);
    return 0;
}

} // namespace

TEST(Users, NamesInStoredOrderAndRoomForFive)
{
    TestEnv env;
    auto ctx = startWith(env, {"Zora", "anna", "Bert", "Cleo"}, "Bert");
    EXPECT_EQ(userNames(*ctx), (QStringList{"Zora", "anna", "Bert", "Cleo"}));
    EXPECT_EQ(userCount(*ctx), 4);
    EXPECT_TRUE(roomForAnotherUser(*ctx));
    env.addUser("Dora", test::sampleReference());
    EXPECT_EQ(userCount(*ctx), 5);
    EXPECT_FALSE(roomForAnotherUser(*ctx));
}

TEST(Users, NewNameChecks)
{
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
    auto ctx = startWith(env, {"Anna", "Bert", "Cleo"}, "Anna");
    for (const char* date : {"01-01-95", "15-06-26", "22-12-26"})
        addIntake(env, "Bert", date);
    addIntake(env, "Anna", "22-12-26");
    addIntake(env, "BERT", "02-02-26"); // the store compares names without case
    addIntake(env, "Berta", "22-12-26");

    int commits = 0;
    sqlite3_commit_hook(ctx->users().database()->handle(), countCommit, &commits);
    EXPECT_EQ(deleteUser(*ctx, "bert"), DeleteUserResult::Deleted);
    sqlite3_commit_hook(ctx->users().database()->handle(), nullptr, nullptr);

    EXPECT_EQ(commits, 1);
    EXPECT_EQ(userNames(*ctx), (QStringList{"Anna", "Cleo"}));
    EXPECT_EQ(intakeUsers(env), (QStringList{"Anna", "Berta"}));
    EXPECT_EQ(ctx->currentUser, QStringLiteral("Anna"));

    // A user without intake records goes alone.
    EXPECT_EQ(deleteUser(*ctx, "Cleo"), DeleteUserResult::Deleted);
    EXPECT_EQ(userNames(*ctx), QStringList{"Anna"});
    EXPECT_EQ(intakeUsers(env), (QStringList{"Anna", "Berta"}));
}

TEST(Users, DeleteRefusesTheCurrentUserAndUnknownNames)
{
    TestEnv env;
    auto ctx = startWith(env, {"Anna", "Bert"}, "Anna");
    addIntake(env, "Anna", "22-12-26");
    EXPECT_EQ(deleteUser(*ctx, "ANNA"), DeleteUserResult::IsCurrentUser);
    EXPECT_EQ(deleteUser(*ctx, "Ann"), DeleteUserResult::NotFound);
    EXPECT_EQ(deleteUser(*ctx, ""), DeleteUserResult::NotFound);
    EXPECT_EQ(userNames(*ctx), (QStringList{"Anna", "Bert"}));
    EXPECT_EQ(intakeUsers(env), QStringList{"Anna"});
}

TEST(Users, SwitchLoadsTheReferenceValuesAndRecordsTheUser)
{
    TestEnv env;
    env.install();
    env.addUser("Anna", test::sampleReference());
    Naehrwerte bert = test::sampleReference();
    bert[Nutrient::Energy] = 3000;
    bert[Nutrient::Cholesterol] = 250;
    env.addUser("Bert", bert);
    env.setCurrentUser("Anna");
    auto ctx = env.startContext();

    switchUser(*ctx, "Bert");
    EXPECT_EQ(ctx->currentUser, QStringLiteral("Bert"));
    EXPECT_EQ(ctx->reference, bert);
    EXPECT_EQ(ctx->users().currentUserRecord()->value(kobenutzer::Name).toString(), QStringLiteral("Bert"));
    EXPECT_EQ(test::tableRows(env.path(QStringLiteral("kostat.mdb")), kobenutzer::kTable).size(), 1);

    // A user whose record lacks a reference value: nothing changes.
    env.addUser("Cleo", test::sampleReference());
    {
        auto db = Database::open(env.path("kostat.mdb"));
        auto t = db->openTable(QString::fromLatin1(userdaten::kTable));
        t->moveLast();
        t->edit();
        t->setValue(userdaten::Magnesium, QVariant());
        t->update();
    }
    EXPECT_THROW(switchUser(*ctx, "Cleo"), DbError);
    EXPECT_EQ(ctx->currentUser, QStringLiteral("Bert"));
    EXPECT_EQ(ctx->reference, bert);
    EXPECT_EQ(ctx->users().currentUserRecord()->value(kobenutzer::Name).toString(), QStringLiteral("Bert"));
}
