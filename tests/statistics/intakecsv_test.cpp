// CSV export of intake records: the exact bytes, the period, the display units, the safe write.
#include "statistics/intakecsv.h"
#include "statistics/intakestore.h"
#include "tests/testlib/contexttestaccess.h"
#include "tests/testlib/testenv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kostmo;
using kostmo::test::TestEnv;

namespace {

// Six records of two users are stored, Anna's are read back, and the export made from them is
// compared byte by byte. The export picks the period out of the records it is given, groups them
// by day and closes each day with a total line. The order of the eat() calls in SetUp() matters,
// because records of one day keep their stored order. Reading with a period and reading everything
// may return different sequences, but both have to lead to the same export.
Naehrwerte values(std::array<double, kNutrientCount> v)
{
    Naehrwerte n;
    n.values = v;
    return n;
}

class IntakeCsv : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.install();
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
        ctx = env.startContext();
        ASSERT_TRUE(ctx->users().isOpen());
        // The records of 21 December are interrupted by one of 22 December, so the export has to
        // group by day instead of copying the stored sequence.
        eat("Käse  30 g", "30", "Stück", "Anna", "21-12-26", {120.5, 9.25, 0, 7.5, 0, 0.1, 30, 200, 10, 27});
        // A recipe: one portion, whatever the quantity box held.
        eat("(R)Müsli; \"Früchte\"", "0", "", "Anna", "22-12-26", {350, 6, 60, 10, 2, 1, 300, 50, 80, 0});
        eat("Äpfel  150 g", "150", "Stück", "Anna", "21-12-26", {78, 0.5, 21, 0.45, 9, 0.75, 160, 9, 7.5, 0});
        eat("Milch  250 g", "0,25", "Liter", "Anna", "21-12-26", {160, 8.75, 12, 8.25, 2.5, 0.25, 375, 300, 30, 30});
        eat("Brot  50 g", "50", "Stück", "Anna", "20-12-26", {120, 1, 24, 4, 0, 0, 100, 10, 20, 0}); // too early
        eat("Wurst  50 g", "50", "Stück", "Bert", "21-12-26", {150, 12, 0, 8, 0, 0, 100, 5, 8, 40}); // another user
    }

    // The array follows the column order of the export, from energy and fat to cholesterol. The
    // amount is stored apart from the text, and "Menge" is taken from it: the milk reads "250 g"
    // in its text but is exported as 0,25 l.
    void eat(const char* text, const char* amount, const char* unit, const char* user, const char* date,
             std::array<double, kNutrientCount> v)
    {
        ASSERT_TRUE(
            ctx->intake()
                .append(IntakeEntry{QString::fromUtf8(text), values(v), QString::fromUtf8(unit),
                                    QString::fromUtf8(amount), QString::fromUtf8(user), QString::fromUtf8(date)})
                .ok());
    }

    TestEnv env;
    std::unique_ptr<AppContext> ctx;
};

TEST_F(IntakeCsv, BytesOfAPeriod)
{
    const auto records = readIntakeRecords(AppContextTestAccess::userDatabase(*ctx), QStringLiteral("Anna"));
    // Anna has five records; the bread of 20 December lies outside the period, which leaves four.
    ASSERT_EQ(records.size(), 5u);
    const QDate from(2026, 12, 21), to(2026, 12, 22);
    EXPECT_EQ(recordsInPeriod(records, from, to), 4);

    // "Einheit" is the unit of "Menge": grams, litres for a food measured in litres, one
    // portion of a recipe.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "Datum;Eintrag;Menge;Einheit;kcal;Fett in g;Kohleh. in g;Proteine in g;"
        "Vitamin C in mg;Vitamin E in mg;Kalium in mg;Calcium in mg;Magnesium in mg;"
        "Cholesterin in mg\r\n"
        "21.12.2026;K\xC3\xA4se  30 g;30;g;120,50;9,25;0,00;7,50;0,00;0,10;30,00;200,00;10,00;27,00\r\n"
        "21.12.2026;\xC3\x84pfel  150 g;150;g;78,00;0,50;21,00;0,45;9,00;0,75;160,00;9,00;7,50;0,00\r\n"
        "21.12.2026;Milch  250 g;0,25;l;160,00;8,75;12,00;8,25;2,50;0,25;375,00;300,00;30,00;30,00\r\n"
        "21.12.2026;Tagessumme;;;358,50;18,50;33,00;16,20;11,50;1,10;565,00;509,00;47,50;57,00\r\n"
        "22.12.2026;\"(R)M\xC3\xBCsli; \"\"Fr\xC3\xBC"
        "chte\"\"\";1;Portion;350,00;6,00;60,00;10,00;2,00;1,00;300,00;50,00;80,00;0,00\r\n"
        "22.12.2026;Tagessumme;;;350,00;6,00;60,00;10,00;2,00;1,00;300,00;50,00;80,00;0,00\r\n";
    // The literal is broken after \xBF and \xBC because "D" and "c" are hex digits and would
    // otherwise be read as part of the escape. The entry with a semicolon and quotes is expected
    // in quotes with its inner quotes doubled. The energy total of the first day is 120.5 + 78 +
    // 160 = 358.5.
    const QByteArray csv = intakeCsv(records, from, to, DisplayUnits{});
    EXPECT_EQ(csv, expected) << csv.toStdString();
}

TEST_F(IntakeCsv, ThePeriodsRecordsAloneGiveTheSameBytes)
{
    Database& db = AppContextTestAccess::userDatabase(*ctx);
    const auto all = readIntakeRecords(db, QStringLiteral("Anna"));
    struct Case {
        QDate from, to;
        std::vector<const char*> texts; // day by day, each day's in stored order
    };
    const Case cases[] = {
        {QDate(2026, 12, 21),
         QDate(2026, 12, 22),
         {"Käse  30 g", "Äpfel  150 g", "Milch  250 g", "(R)Müsli; \"Früchte\""}},
        {QDate(2026, 12, 22), QDate(2026, 12, 22), {"(R)Müsli; \"Früchte\""}},
        {QDate(2026, 12, 23), QDate(2027, 1, 5), {}},
        // A period of many years is read in one pass over the user's records.
        {QDate(2020, 1, 1),
         QDate(2030, 1, 1),
         {"Käse  30 g", "(R)Müsli; \"Früchte\"", "Äpfel  150 g", "Milch  250 g", "Brot  50 g"}},
    };
    for (const Case& c : cases) {
        // The user is stored as "Anna" but asked for as "anna", so the lookup has to ignore case.
        const auto period = readIntakeRecords(db, QStringLiteral("anna"), c.from, c.to);
        QStringList texts;
        for (const IntakeRecord& r : period)
            texts << r.text;
        QStringList expected;
        for (const char* t : c.texts)
            expected << QString::fromUtf8(t);
        EXPECT_EQ(texts, expected) << c.from.toString().toStdString();
        EXPECT_EQ(recordsInPeriod(period, c.from, c.to), recordsInPeriod(all, c.from, c.to));
        // In the last case the records arrive in stored order, not by day, and the export must
        // still match the one made from the full list.
        EXPECT_EQ(intakeCsv(period, c.from, c.to, DisplayUnits{}), intakeCsv(all, c.from, c.to, DisplayUnits{}));
    }
    // The store's own query includes both ends of the period: with the same day as start and end
    // it still finds cheese, apples and milk.
    EXPECT_EQ(ctx->intake().records(QStringLiteral("Anna"), QDate(2026, 12, 21), QDate(2026, 12, 21)).value().size(),
              3u);
}

TEST_F(IntakeCsv, DisplayUnitsNameTheColumnsAndConvertTheValues)
{
    const auto records = readIntakeRecords(AppContextTestAccess::userDatabase(*ctx), QStringLiteral("Anna"));
    const QDate day(2026, 12, 22);
    // Splitting at LF leaves the CR at the end of each line, and the final CRLF produces the empty
    // fourth piece.
    const QList<QByteArray> lines = intakeCsv(records, day, day, DisplayUnits{true, true}).split('\n');
    ASSERT_EQ(lines.size(), 4); // header, one record, the day total, and nothing after the last CRLF
    EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF"
                                    "Datum;Eintrag;Menge;Einheit;kJ;Fett in g;BE;"));
    // 350 kcal = 1449 kJ, 60 g = 5 BE.
    EXPECT_TRUE(lines[1].contains(";Portion;1449,00;6,00;5,00;10,00;")) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].isEmpty());

    // A period without records is the header alone.
    EXPECT_EQ(intakeCsv(records, QDate(2027, 1, 1), QDate(2027, 1, 31), DisplayUnits{}).count("\r\n"), 1);
}

} // namespace
