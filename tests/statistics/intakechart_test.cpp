// Daily totals of one nutrient over a period: gaps, marking, display units.
#include "statistics/intakechart.h"
#include "statistics/intakestore.h"
#include "statistics/statistiktabelle.h"
#include "tests/testlib/contexttestaccess.h"
#include "tests/testlib/testenv.h"

#include <gtest/gtest.h>

using namespace kostmo;
using kostmo::test::TestEnv;
using namespace Qt::StringLiterals;

namespace {

// Records are appended to the intake table through the context's store, read back as one chart,
// and compared day by day. The fixture sets up two users, and chart() asks for Anna over a period
// ending on the fixed day below, so Bert's records and days outside the period must not show.
// Stored dates are dd-mm-yy text, and the conversion to and from QDate has its own test without a
// database. The axis label test also works from dates alone. Within a fixture test all eat() calls
// have to come before chart(), because the chart is a snapshot of the table.
const QDate kToday(2026, 12, 22);

class IntakeChartTest : public ::testing::Test {
protected:
    // Both users and the current user are set before startContext(), so the context starts with
    // Anna selected. A fatal failure here makes GoogleTest skip the test body, which would
    // otherwise run without an open user database.
    void SetUp() override
    {
        env.install();
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.addUser(QStringLiteral("Bert"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
        ctx = env.startContext();
        ASSERT_TRUE(ctx->users().isOpen());
    }

    // ASSERT_TRUE returns from this helper alone: a failed append marks the test as failed, but
    // the calling test carries on.
    void eat(const char* user, const char* date, double kcal, double carbohydrates = 0)
    {
        Naehrwerte v;
        v[Nutrient::Energy] = kcal;
        v[Nutrient::Carbohydrates] = carbohydrates;
        ASSERT_TRUE(ctx->intake()
                        .append(IntakeEntry{QStringLiteral("Brot  100 g"), v, QStringLiteral("Stück"),
                                            QStringLiteral("100"), QString::fromUtf8(user), QString::fromUtf8(date)})
                        .ok());
    }

    // The reference is passed in the stored unit (kcal or grams) whatever the display units are.
    // Converting it together with the totals is left to intakeChart().
    IntakeChart chart(Nutrient n, int days, DisplayUnits units = {})
    {
        ChartRequest request{n, days, kToday, test::sampleReference()[n], units};
        return intakeChart(AppContextTestAccess::userDatabase(*ctx), QStringLiteral("Anna"), request);
    }

    // Members are destroyed in reverse order, so the context goes before the environment it was
    // started from.
    TestEnv env;
    std::unique_ptr<AppContext> ctx;
};

TEST_F(IntakeChartTest, DaysWithoutRecordsAreGapsAndTotalsAreMarked)
{
    eat("Anna", "15-12-26", 5000); // the day before the period
    eat("Anna", "16-12-26", 1500);
    eat("Bert", "17-12-26", 900); // another user's day stays a gap
    eat("Anna", "18-12-26", 1800);
    // Neither 1500 nor 700 exceeds the reference of 2000, but their sum of 2200 does, so the first
    // day turns red only if both records are added.
    eat("Anna", "16-12-26", 700); // a second run of the same day counts to it
    eat("Anna", "20-12-26", 0);   // a record without energy is a zero, not a gap
    eat("Anna", "22-12-26", 2000);
    eat("Anna", "23-12-26", 5000); // after today

    const IntakeChart c = chart(Nutrient::Energy, 7);
    EXPECT_EQ(c.caption, QStringLiteral("kcal"));
    EXPECT_DOUBLE_EQ(c.reference, 2000);
    ASSERT_EQ(c.days.size(), 7u);
    EXPECT_EQ(c.days.front().date, QDate(2026, 12, 16));
    EXPECT_EQ(c.days.back().date, kToday);

    struct Expect {
        std::optional<double> total;
        Mark mark;
    };
    // One row for each day from 16 to 22 December. The mark beside a nullopt is a filler and is
    // not compared.
    const Expect expected[] = {
        {2200, Mark::Red}, {std::nullopt, Mark::Green}, {1800, Mark::Green}, {std::nullopt, Mark::Green},
        {0, Mark::Green},  {std::nullopt, Mark::Green}, {2000, Mark::Green}, // equal to the reference is green
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(c.days[i].date.toString(Qt::ISODate).toStdString());
        // Comparing the optionals themselves keeps a missing total apart from a total of 0.
        EXPECT_EQ(c.days[i].total, expected[i].total);
        if (expected[i].total) {
            EXPECT_EQ(c.days[i].mark, expected[i].mark);
        }
    }
}

TEST_F(IntakeChartTest, DisplayUnitsConvertTotalsAndReferenceAndKeepTheMarking)
{
    eat("Anna", "21-12-26", 2200, 250);
    eat("Anna", "22-12-26", 1900, 300);
    // The first flag switches energy from kcal to kJ, the second switches carbohydrates from grams
    // to bread units.
    const DisplayUnits kcalGrams{false, false}, kJ{true, false}, breadUnits{false, true};

    struct Case {
        const char* what;
        Nutrient n;
        DisplayUnits units;
        const char* caption;
        double reference;
        double yesterday, today;
        Mark yesterdayMark, todayMark;
    };
    // One bread unit is 12 g, so the reference of 268 g becomes about 22.3: 250 g (20.8) stays
    // below it and 300 g (25) goes above. The same two amounts therefore swap their colours
    // between the last two cases.
    const Case cases[] = {
        {"kJ", Nutrient::Energy, kJ, "kJ", 2000 * 4.14, 2200 * 4.14, 1900 * 4.14, Mark::Red, Mark::Green},
        // Carbohydrates are a lower target in grams and an upper limit in bread units.
        {"grams", Nutrient::Carbohydrates, kcalGrams, "Kohleh. in g", 268, 250, 300, Mark::Red, Mark::Green},
        {"bread units", Nutrient::Carbohydrates, breadUnits, "BE", 268 / 12.0, 250 / 12.0, 300 / 12.0, Mark::Green,
         Mark::Red},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const IntakeChart c = chart(k.n, 7, k.units);
        EXPECT_EQ(c.caption, QString::fromUtf8(k.caption));
        EXPECT_NEAR(c.reference, k.reference, 1e-9);
        ASSERT_EQ(c.days.size(), 7u);
        // Indices 5 and 6 are 21 and 22 December. Both totals must exist before they are
        // dereferenced below.
        ASSERT_TRUE(c.days[5].total && c.days[6].total);
        EXPECT_NEAR(*c.days[5].total, k.yesterday, 1e-9);
        EXPECT_NEAR(*c.days[6].total, k.today, 1e-9);
        EXPECT_EQ(c.days[5].mark, k.yesterdayMark);
        EXPECT_EQ(c.days[6].mark, k.todayMark);
    }
}

TEST_F(IntakeChartTest, AYearReachesBackOverTheTurnOfTheYear)
{
    eat("Anna", "23-12-25", 100); // the first day of 365
    eat("Anna", "22-12-25", 100); // one day too early
    eat("Anna", "01-01-26", 100);
    const IntakeChart c = chart(Nutrient::Energy, 365);
    ASSERT_EQ(c.days.size(), 365u);
    EXPECT_EQ(c.days.front().date, QDate(2025, 12, 23));
    EXPECT_EQ(c.days.front().total, 100.0);
    // Index 0 is 23 December, so index 9 is 1 January.
    EXPECT_EQ(c.days[9].date, QDate(2026, 1, 1));
    EXPECT_EQ(c.days[9].total, 100.0);
    EXPECT_EQ(std::count_if(c.days.begin(), c.days.end(), [](const ChartDay& d) { return d.total.has_value(); }), 2);
}

TEST(IntakeDate, StoredTextAndBack)
{
    // The two-digit year is placed in a century: 98 gives 1998, while 28 gives 2028.
    EXPECT_EQ(intakeDate(QStringLiteral("05-03-98")), QDate(1998, 3, 5));
    EXPECT_EQ(intakeDate(QStringLiteral("29-02-28")), QDate(2028, 2, 29));
    EXPECT_EQ(intakeDateText(QDate(2001, 1, 9)), QStringLiteral("09-01-01"));
    // "31-02-26" has the right shape but names no real day; the other strings already fail on
    // their shape.
    for (const char* bad : {"", "5-3-98", "05.03.98", "31-02-26", "xx-03-98", "05-03-1998"})
        EXPECT_FALSE(intakeDate(QString::fromLatin1(bad)).isValid()) << bad;
}

} // namespace

TEST(ChartAxis, LabelsCountBackFromTheLastDayOrStandAtMonthStarts)
{
    const QDate last(2026, 12, 22);
    const auto noon = [](QDate d) { return d.startOfDay().addSecs(12 * 3600); };
    const auto texts = [](const std::vector<ChartAxisLabel>& labels) {
        QStringList t;
        for (const ChartAxisLabel& l : labels)
            t << l.text;
        return t;
    };

    const std::vector<ChartAxisLabel> week = chartAxisLabels(last.addDays(-6), last);
    EXPECT_EQ(texts(week),
              (QStringList{u"16.12."_s, u"17.12."_s, u"18.12."_s, u"19.12."_s, u"20.12."_s, u"21.12."_s, u"22.12."_s}));
    EXPECT_EQ(week.back().at, noon(last));

    // Thirty days get a label every third day, counted back from the last: nine steps reach 25
    // November, and a tenth would fall before the first day, 23 November.
    const std::vector<ChartAxisLabel> month = chartAxisLabels(last.addDays(-29), last);
    EXPECT_EQ(texts(month), (QStringList{u"25.11."_s, u"28.11."_s, u"01.12."_s, u"04.12."_s, u"07.12."_s, u"10.12."_s,
                                         u"13.12."_s, u"16.12."_s, u"19.12."_s, u"22.12."_s}));
    EXPECT_EQ(month.back().at, noon(last));

    // Ninety days use steps of 14: six steps back give 29 September, and a seventh would leave the
    // period.
    EXPECT_EQ(texts(chartAxisLabels(last.addDays(-89), last)),
              (QStringList{u"29.09."_s, u"13.10."_s, u"27.10."_s, u"10.11."_s, u"24.11."_s, u"08.12."_s, u"22.12."_s}));

    // A year: the starts of the months after the first day, across the turn of the year.
    const std::vector<ChartAxisLabel> year = chartAxisLabels(QDate(2025, 6, 1), QDate(2026, 5, 31));
    // The period begins on 1 June, yet "Jun" is not expected, which leaves eleven labels.
    EXPECT_EQ(texts(year), (QStringList{u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Okt"_s, u"Nov"_s, u"Dez"_s, u"Jan"_s, u"Feb"_s,
                                        u"Mär"_s, u"Apr"_s, u"Mai"_s}));
    EXPECT_EQ(year.front().at, QDate(2025, 7, 1).startOfDay());
    EXPECT_EQ(year.back().at, QDate(2026, 5, 1).startOfDay());
}
