// The nutrient calculator: results by sex, age and activity, reading them back, saving by user state.
#include "app/startup.h"
#include "core/usertables.h"
#include "nutrition/calculator.h"
#include "tests/testlib/testenv.h"

#include <gtest/gtest.h>

using namespace kostmo;
using namespace kostmo::calculator;
using kostmo::test::TestEnv;

namespace {

using Texts = std::array<QString, kNutrientCount>;

// Puts a whole row of result texts into one string for the failure message of the table test, so a
// wrong row can be read at a glance: "2000", "54", "268" becomes "2000 | 54 | 268".
std::string joined(const Texts& t)
{
    QStringList l(t.begin(), t.end());
    return l.join(QLatin1String(" | ")).toStdString();
}

// Fills the array in the order given, which must be the order of index(Nutrient), since compute
// and storedValues use the same positions. Pass at most kNutrientCount values, because the length
// is not checked; with fewer, the remaining texts stay null.
Texts texts(std::initializer_list<const char*> values)
{
    Texts t;
    int i = 0;
    for (const char* v : values)
        t[i++] = QString::fromUtf8(v);
    return t;
}

// Sets both flags by position: units(true, false) shows kJ and grams, units(false, true) shows
// kcal and bread units. A default DisplayUnits stands for kcal and grams in the tests below.
DisplayUnits units(bool kilojoule, bool breadUnits)
{
    DisplayUnits u;
    u.kilojoule = kilojoule;
    u.breadUnits = breadUnits;
    return u;
}

// Reads the table through a database object of its own and not through the context under test, so
// the save tests see what reached the file and not what the context holds in memory. Rows come in
// the order the table delivers them; the checks on users[0] and users[1] rely on that being the
// order of adding.
std::vector<QVariantList> rows(const QString& dbFile, const char* table)
{
    auto db = Database::open(dbFile);
    auto t = db->openTable(QString::fromLatin1(table));
    std::vector<QVariantList> out;
    for (t->moveFirst(); !t->eof(); t->moveNext()) {
        QVariantList r;
        for (int i = 0; i < t->fieldCount(); ++i)
            r << t->value(i);
        out.push_back(r);
    }
    return out;
}

// Expects a userdaten row: name, the ten values in stored units, activity, age and sex texts.
void expectUserRow(const QVariantList& row, const QString& name, const Naehrwerte& values, const QString& activity,
                   const QString& age, const QString& sex)
{
    EXPECT_EQ(row[userdaten::Name].toString(), name);
    // userdatenPosition gives the column of a nutrient, so the column order of the table may
    // differ from the order of Nutrient. The tolerance allows for rounding in unit conversions.
    for (Nutrient n : kAllNutrients)
        EXPECT_NEAR(row[userdatenPosition(n)].toDouble(), values[n], 1e-9) << "nutrient " << index(n);
    EXPECT_EQ(row[userdaten::Taetigkeit].toString(), activity);
    EXPECT_EQ(row[userdaten::Alter].toString(), age);
    EXPECT_EQ(row[userdaten::Geschlecht].toString(), sex);
}

// Same order and same limit as texts(): the numbers land in Naehrwerte by position, and more than
// the array holds must not be passed.
Naehrwerte values(std::initializer_list<double> v)
{
    Naehrwerte n;
    int i = 0;
    for (double x : v)
        n.values[i++] = x;
    return n;
}

} // namespace

// Each row is a full result, so a change to one table value or to the rounding shows up here. Rows
// two and three differ only in units: 3000 kcal times 4.14 is 12420 kJ, and 402 g divided by 12 is
// 33.5 bread units, shown as the whole number 34. The other eight texts do not depend on the
// units.
TEST(Calculator, ResultsBySexAgeActivityAndUnits)
{
    // The age is text because that is what compute receives from the age box. The table therefore
    // includes " 1" with its leading blank and "45 Jahre", where the number in front counts and
    // the word after it is ignored.
    struct Case {
        Sex sex;
        const char* age;
        Activity activity;
        DisplayUnits units;
        Texts expected; // energy, fat, carbohydrates, protein, vit C, vit E, K, Ca, Mg, cholesterol
    };
    // Ages 30 and 45 share a bracket, so the two female rows with Leicht and Schwerst show what
    // activity changes: energy goes from 2000 to 3600, fat and carbohydrates rise with it, and
    // protein, vitamins and minerals stay the same.
    const Case cases[] = {
        {Sex::Female, "30", Activity::Leicht, units(false, false),
         texts({"2000", "54", "268", "48", "75", "12", "2000", "900", "300", "300"})},
        {Sex::Male, "30", Activity::Mittel, units(false, false),
         texts({"3000", "81", "402", "59", "75", "12", "2000", "900", "350", "300"})},
        {Sex::Male, "30", Activity::Mittel, units(true, true),
         texts({"12420", "81", "34", "59", "75", "12", "2000", "900", "350", "300"})},
        // No activity chosen: no supplement. The first bracket follows the bread-unit setting.
        {Sex::Female, " 1", Activity::None, units(false, true),
         texts({"1300", "42", "15", "16", "55", "6", "1000", "600", "80", "300"})},
        {Sex::Female, "45 Jahre", Activity::Schwerst, units(false, false),
         texts({"3600", "97", "483", "48", "75", "12", "2000", "900", "300", "300"})},
        {Sex::Male, "16", Activity::Schwer, units(true, false),
         texts({"17388", "135", "563", "60", "75", "12", "2000", "1200", "400", "300"})},
        {Sex::Male, "11", Activity::None, units(false, false),
         texts({"2250", "73", "302", "38", "70", "10", "1700", "900", "230", "300"})},
        {Sex::Female, "90", Activity::Leicht, units(false, false),
         texts({"1700", "46", "228", "47", "75", "12", "2000", "800", "300", "300"})},
    };
    // The age is streamed into each message because the loop shares its expectations among all
    // cases, and a bare failure would not tell which row was wrong.
    for (const Case& c : cases) {
        const calculator::Result r = compute(c.sex, QString::fromUtf8(c.age), c.activity, c.units);
        EXPECT_TRUE(r.inBracket) << c.age;
        EXPECT_EQ(r.texts, c.expected) << c.age << ": " << joined(r.texts);
    }
}

// The brackets join without gaps, also for fractions: 3 is still in bracket 0 and 3.5 is already
// in bracket 1. Whoever moves a limit has to move both neighbours, for example 18 in bracket 5 and
// 19 in bracket 6. The last bracket starts above 64 and still holds 120.
TEST(Calculator, BracketBoundaries)
{
    // lower < age <= upper
    const std::pair<double, int> cases[] = {{0.5, 0}, {3, 0},  {3.5, 1}, {4, 1},  {6, 1},  {7, 2},  {9, 2},
                                            {10, 3},  {12, 3}, {13, 4},  {14, 4}, {15, 5}, {18, 5}, {19, 6},
                                            {24, 6},  {25, 7}, {50, 7},  {51, 8}, {64, 8}, {65, 9}, {120, 9}};
    for (auto [age, expected] : cases)
        EXPECT_EQ(bracketOf(age), std::optional<int>(expected)) << age;
    // Zero is the excluded lower limit of the first bracket, so it has no bracket at all, just
    // like a negative age. The optional is empty then; no index is returned that could be used by
    // mistake.
    for (double none : {0.0, -1.0})
        EXPECT_EQ(bracketOf(none), std::nullopt) << none;

    // The boundaries reach the shown results: age 3 (bracket 1) and 4 (bracket 2), 64 and 65.
    const DisplayUnits kcal;
    // Activity::None keeps the supplement out, so the energy is the plain bracket value and a
    // change from 1300 to 1800 can come only from the bracket.
    EXPECT_EQ(compute(Sex::Female, QStringLiteral("3"), Activity::None, kcal).texts[index(Nutrient::Energy)],
              QStringLiteral("1300"));
    EXPECT_EQ(compute(Sex::Female, QStringLiteral("4"), Activity::None, kcal).texts[index(Nutrient::Energy)],
              QStringLiteral("1800"));
    EXPECT_EQ(compute(Sex::Male, QStringLiteral("64"), Activity::None, kcal).texts[index(Nutrient::Energy)],
              QStringLiteral("2200"));
    EXPECT_EQ(compute(Sex::Male, QStringLiteral("65"), Activity::None, kcal).texts[index(Nutrient::Energy)],
              QStringLiteral("1900"));
}

// A result without a bracket is not an empty result: applyTo overwrites the carbohydrates with
// "k.A." and leaves the other texts of the array as they were. This is why applyTo works on the
// texts already shown and does not return a new set.
TEST(Calculator, AgeOutsideEveryBracketKeepsOtherResults)
{
    const Texts before = texts({"2000", "54", "268", "48", "75", "12", "2000", "900", "300", "300"});
    // Text without a number, empty text, blanks, zero and a negative number all take the same
    // path. Mittel is passed on purpose, since a supplement must not turn such an age into a
    // usable result.
    for (const char* age : {"abc", "", "0", "-4", "  "}) {
        const calculator::Result r = compute(Sex::Female, QString::fromUtf8(age), Activity::Mittel, DisplayUnits{});
        EXPECT_FALSE(r.inBracket) << age;
        Texts shown = before;
        r.applyTo(shown);
        Texts expected = before;
        expected[index(Nutrient::Carbohydrates)] = QStringLiteral("k.A.");
        EXPECT_EQ(shown, expected) << age;
    }
    // A computed result replaces every row.
    Texts shown = texts({"k.A.", "", "", "", "", "", "", "", "", ""});
    // Starting from "k.A." and empty texts shows that nothing of an earlier failed age survives
    // the next valid one.
    compute(Sex::Female, QStringLiteral("30"), Activity::Leicht, DisplayUnits{}).applyTo(shown);
    EXPECT_EQ(shown, before);
}

// The activity is stored as text in userdaten, so activityText and activityFromText must be exact
// inverses, or a stored user would come back with another activity. None takes part as the empty
// text.
TEST(Calculator, ActivityTexts)
{
    for (Activity a : {Activity::None, Activity::Leicht, Activity::Mittel, Activity::Schwer, Activity::Schwerst})
        EXPECT_EQ(activityFromText(activityText(a)), a);
    EXPECT_EQ(activityText(Activity::Mittel), QStringLiteral("Mittelschwerarbeiter"));
    EXPECT_EQ(activityText(Activity::None), QString());
    // The comparison respects letter case: a text that differs only in its first letter is
    // unknown, and unknown texts become None without an error.
    EXPECT_EQ(activityFromText(QStringLiteral("leichtarbeiter")), Activity::None);
    EXPECT_EQ(sexText(Sex::Male), QStringLiteral("maennlich"));
}

// storedValues reverses the display conversion but works on the rounded texts, so the way there
// and back is not exact for bread units: 402 g is shown as 34, and 34 times 12 gives 408 g.
TEST(Calculator, ShownTextsBackToStoredUnits)
{
    // 34 BE are 408 g, 12420 kJ are 3000 kcal; German decimal sign.
    const auto kjBe =
        storedValues(texts({"12420", "81", "34", "59", "75", "12", "2000", "900", "350", "300"}), units(true, true));
    ASSERT_TRUE(kjBe);
    // Going from kJ to kcal involves the factor 4.14, which has no exact binary form, hence a
    // tolerance here and the stricter comparison for the other values.
    EXPECT_NEAR((*kjBe)[Nutrient::Energy], 3000, 1e-9);
    EXPECT_DOUBLE_EQ((*kjBe)[Nutrient::Carbohydrates], 408);
    EXPECT_DOUBLE_EQ((*kjBe)[Nutrient::Fat], 81);
    EXPECT_DOUBLE_EQ((*kjBe)[Nutrient::Magnesium], 350);
    EXPECT_DOUBLE_EQ((*kjBe)[Nutrient::Cholesterol], 300);

    const auto half =
        storedValues(texts({"2000", "", "2,5", "48", "75", "12", "2000", "900", "300", "300"}), units(false, true));
    ASSERT_TRUE(half);
    // "2,5" times 12 g is 30 g. The empty fat text in the same call is read as 0 and does not make
    // the call fail.
    EXPECT_DOUBLE_EQ((*half)[Nutrient::Carbohydrates], 30);
    EXPECT_DOUBLE_EQ((*half)[Nutrient::Energy], 2000);
    EXPECT_DOUBLE_EQ((*half)[Nutrient::Fat], 0);

    // Energy alone decides whether there is anything to store: empty, zero or unreadable energy
    // gives an empty optional, even though the nine other texts are valid.
    for (const char* energy : {"", "0", "abc"})
        EXPECT_FALSE(
            storedValues(texts({energy, "54", "268", "48", "75", "12", "2000", "900", "300", "300"}), DisplayUnits{}))
            << energy;
}

// Each test gets its own TestEnv, installed before the body runs, so users added in one test are
// not seen by the next. Tests must add users and set the current one before startContext, which
// derives the user state from the tables.
class CalculatorSave : public ::testing::Test {
protected:
    void SetUp() override { env.install(); }
    QString kostat() const { return env.path(QStringLiteral("kostat.mdb")); }
    TestEnv env;
    const Naehrwerte male30 = values({3000, 81, 402, 59, 75, 12, 2000, 900, 350, 300});
};

// saveReference takes the name from ctx->currentUser and chooses by ctx->userState whether to add
// or edit, so both must be right before the call. On success it also moves the state to Normal and
// puts the saved values into ctx->reference.
TEST_F(CalculatorSave, FirstStartAddsUserAndCurrentUser)
{
    auto ctx = env.startContext();
    ASSERT_EQ(ctx->userState, UserState::FirstStart);
    ctx->currentUser = QStringLiteral("Anna");

    // The person's fields are activity, age and sex, in this order. Nothing is recomputed from
    // them: age " 1" is stored with its blank beside values that belong to a man of 30.
    ASSERT_TRUE(
        saveReference(*ctx, ctx->users(), male30,
                      {QStringLiteral("Mittelschwerarbeiter"), QStringLiteral(" 1"), QStringLiteral("maennlich")})
            .ok());

    const auto users = rows(kostat(), userdaten::kTable);
    ASSERT_EQ(users.size(), 1u);
    expectUserRow(users[0], QStringLiteral("Anna"), male30, QStringLiteral("Mittelschwerarbeiter"),
                  QStringLiteral(" 1"), QStringLiteral("maennlich"));
    const auto current = rows(kostat(), kobenutzer::kTable);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0][kobenutzer::Name].toString(), QStringLiteral("Anna"));
    EXPECT_EQ(ctx->userState, UserState::Normal);
    EXPECT_EQ(ctx->reference, male30);

    // The next start finds the new user.
    auto next = env.startContext();
    EXPECT_EQ(next->userState, UserState::Normal);
    EXPECT_EQ(next->currentUser, QStringLiteral("Anna"));
    EXPECT_EQ(next->reference, male30);
}

// The name in kobenutzer has to be replaced, not joined by a second row. With "Geist" left in the
// table, the next start would again find a current user without a record.
TEST_F(CalculatorSave, FirstStartReplacesNameWithoutRecord)
{
    // kobenutzer names a user that has no userdaten record: start-up leads to the first start.
    env.setCurrentUser(QStringLiteral("Geist"));
    auto ctx = env.startContext();
    ASSERT_EQ(ctx->userState, UserState::FirstStart);
    ctx->currentUser = QStringLiteral("Anna");

    ASSERT_TRUE(
        saveReference(*ctx, ctx->users(), male30, {QString(), QStringLiteral("30"), QStringLiteral("weiblich")}).ok());

    const auto current = rows(kostat(), kobenutzer::kTable);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0][kobenutzer::Name].toString(), QStringLiteral("Anna"));
    const auto users = rows(kostat(), userdaten::kTable);
    ASSERT_EQ(users.size(), 1u);
    expectUserRow(users[0], QStringLiteral("Anna"), male30, QString(), QStringLiteral("30"),
                  QStringLiteral("weiblich"));
    EXPECT_EQ(env.startContext()->currentUser, QStringLiteral("Anna"));
}

// Setting the name and AddingUser by hand stands in for the menu command. Bob's record must
// survive unchanged, while the single row of kobenutzer changes from Bob to Carla.
TEST_F(CalculatorSave, AddingUserAddsRecordAndBecomesCurrent)
{
    env.addUser(QStringLiteral("Bob"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Bob"));
    auto ctx = env.startContext();
    ASSERT_EQ(ctx->userState, UserState::Normal);
    ctx->currentUser = QStringLiteral("Carla");
    ctx->userState = UserState::AddingUser;

    ASSERT_TRUE(saveReference(*ctx, ctx->users(), male30,
                              {QStringLiteral("Schwerarbeiter"), QStringLiteral("41"), QStringLiteral("maennlich")})
                    .ok());

    const auto users = rows(kostat(), userdaten::kTable);
    ASSERT_EQ(users.size(), 2u);
    expectUserRow(users[0], QStringLiteral("Bob"), test::sampleReference(), QStringLiteral("Leichtarbeiter"),
                  QStringLiteral("30"), QStringLiteral("weiblich"));
    expectUserRow(users[1], QStringLiteral("Carla"), male30, QStringLiteral("Schwerarbeiter"), QStringLiteral("41"),
                  QStringLiteral("maennlich"));
    const auto current = rows(kostat(), kobenutzer::kTable);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0][kobenutzer::Name].toString(), QStringLiteral("Carla"));
    EXPECT_EQ(ctx->userState, UserState::Normal);
    EXPECT_EQ(ctx->reference, male30);
}

// Anna is added second so that the current user is not the first record; a save that edited the
// record the table happens to stand on would change Bob and be noticed.
TEST_F(CalculatorSave, NormalEditsOnlyTheCurrentUser)
{
    env.addUser(QStringLiteral("Bob"), test::sampleReference());
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    auto ctx = env.startContext();
    ASSERT_EQ(ctx->userState, UserState::Normal);

    ASSERT_TRUE(
        saveReference(*ctx, ctx->users(), male30,
                      {QStringLiteral("Mittelschwerarbeiter"), QStringLiteral("30"), QStringLiteral("maennlich")})
            .ok());

    const auto users = rows(kostat(), userdaten::kTable);
    ASSERT_EQ(users.size(), 2u);
    expectUserRow(users[0], QStringLiteral("Bob"), test::sampleReference(), QStringLiteral("Leichtarbeiter"),
                  QStringLiteral("30"), QStringLiteral("weiblich"));
    expectUserRow(users[1], QStringLiteral("Anna"), male30, QStringLiteral("Mittelschwerarbeiter"),
                  QStringLiteral("30"), QStringLiteral("maennlich"));
    const auto current = rows(kostat(), kobenutzer::kTable);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0][kobenutzer::Name].toString(), QStringLiteral("Anna"));
    EXPECT_EQ(ctx->reference, male30);
}

// saveManualReference takes no personal data, so activity, age and sex in the record must remain.
// Anna gets values here that differ from the addUser defaults, or a reset to the defaults would go
// unnoticed.
TEST_F(CalculatorSave, ManualValuesKeepPersonalData)
{
    env.addUser(QStringLiteral("Anna"), test::sampleReference(), QStringLiteral("Schwerarbeiter"), QStringLiteral("52"),
                QStringLiteral("maennlich"));
    env.setCurrentUser(QStringLiteral("Anna"));
    auto ctx = env.startContext();

    // The name is found regardless of letter case: "anna" finds "Anna".
    const auto before = readUserRecord(ctx->users(), QStringLiteral("anna"));
    ASSERT_TRUE(before.ok());
    ASSERT_TRUE(*before);
    EXPECT_EQ((*before)->values, test::sampleReference());
    EXPECT_EQ((*before)->person.age, QStringLiteral("52"));
    // Reading an unknown user succeeds with an empty optional, so callers must check both the
    // status and the optional. Saving for an unknown user, further down, is an error instead.
    const auto nobody = readUserRecord(ctx->users(), QStringLiteral("Niemand"));
    ASSERT_TRUE(nobody.ok());
    EXPECT_FALSE(*nobody);

    ASSERT_TRUE(saveManualReference(*ctx, ctx->users(), male30).ok());
    const auto users = rows(kostat(), userdaten::kTable);
    ASSERT_EQ(users.size(), 1u);
    expectUserRow(users[0], QStringLiteral("Anna"), male30, QStringLiteral("Schwerarbeiter"), QStringLiteral("52"),
                  QStringLiteral("maennlich"));
    EXPECT_EQ(ctx->reference, male30);

    ctx->currentUser = QStringLiteral("Niemand");
    // Sample values are passed because they differ from male30; the last check can then tell
    // whether the failed save touched ctx->reference.
    const Status missing = saveManualReference(*ctx, ctx->users(), test::sampleReference());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().kind, DbErrorKind::NoCurrentRecord);
    EXPECT_EQ(ctx->reference, male30);
}

TEST_F(CalculatorSave, FailedSaveKeepsReferenceAndState)
{
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    auto ctx = env.startContext();
    ASSERT_EQ(ctx->userState, UserState::Normal);
    const Naehrwerte shown = ctx->reference;
    // A current user whose record is gone: nothing is written, the shown values stay.
    ctx->currentUser = QStringLiteral("Niemand");

    // In the Normal state a missing record is an error and not a reason to add one, so the table
    // still has only Anna's row afterwards.
    const Status saved =
        saveReference(*ctx, ctx->users(), male30, {QString(), QStringLiteral("30"), QStringLiteral("weiblich")});

    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.failure().kind, DbErrorKind::NoCurrentRecord);
    EXPECT_EQ(saved.failure().cause, QStringLiteral("Kein Datensatz für Niemand in userdaten"));
    EXPECT_EQ(ctx->reference, shown);
    const auto users = rows(kostat(), userdaten::kTable);
    ASSERT_EQ(users.size(), 1u);
    expectUserRow(users[0], QStringLiteral("Anna"), test::sampleReference(), QStringLiteral("Leichtarbeiter"),
                  QStringLiteral("30"), QStringLiteral("weiblich"));
}
