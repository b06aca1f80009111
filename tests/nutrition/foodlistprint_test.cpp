// The food list print: the work table nmdruck and the print job.
#include "nutrition/foodlistprint.h"
#include "nutrition/foodsearch.h"
#include "nutrition/kaltab.h"
#include "tests/testlib/testenv.h"

#include <gtest/gtest.h>

using namespace kostmo;
using kostmo::test::FoodRow;
using kostmo::test::TestEnv;

namespace {

// Checks that the food list print copies the foods of the current search into a work table and
// sends a job with the same rows to the report printer. The fixture stores three foods and opens
// the application context on them; the tests then run a search, print, and compare the recorded
// job with the table read back from the database file. The work table is built anew at each print,
// also when the search has found nothing. The functions answer with true or false, and no message
// box appears on either path.
FoodRow food(const QString& name, std::array<double, kNutrientCount> v, const char* category, double usual)
{
    FoodRow f;
    f.name = name;
    f.per100.values = v;
    f.category = QString::fromUtf8(category);
    f.unit = QStringLiteral("Liter");
    f.usual = usual;
    return f;
}

// A recipe copy's name of 63 characters, longer than nmdruck's name field.
const QString kLongName = QStringLiteral("(R)") + QString(60, QLatin1Char('x'));

class FoodListPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.install();
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
        // Canonical order: energy, fat, carbohydrates, protein, vitamin C, vitamin E, potassium,
        // calcium, magnesium, cholesterol.
        env.addFood(food(QStringLiteral("Apfelsaft"), {45, 0.1, 11, 0.2, 30, 0.3, 100, 7, 6, 0.5}, "Getränke", 200));
        env.addFood(food(QStringLiteral("Birne"), {55, 0.3, 12, 0.5, 5, 0.4, 130, 10, 8, 0}, "Obst", 150));
        env.addFood(food(kLongName, {300, 10, 40, 12, 1, 2, 300, 80, 40, 60}, "Rezept", 1));
        ctx = env.startContext();
        // The context already holds a search when it starts, which is what lets a print work
        // before the user has looked for anything. A fatal failure here keeps the test body from
        // running.
        ASSERT_TRUE(ctx->foods().isOpen() && ctx->foods().hasSearch());
    }

    // nmdruck as rows of its 13 fields.
    std::vector<std::vector<QVariant>> workTable()
    {
        auto db = Database::open(env.path(QStringLiteral("diaet.mdb")));
        auto t = db->openTable(QString::fromLatin1(nmdruck::kTable));
        std::vector<std::vector<QVariant>> rows;
        for (t->moveFirst(); !t->eof(); t->moveNext()) {
            std::vector<QVariant> row;
            for (int pos = 0; pos < t->fieldCount(); ++pos)
                row.push_back(t->value(pos));
            rows.push_back(row);
        }
        return rows;
    }

    TestEnv env;
    // Declared after env and therefore destroyed before it, so the context is gone by the time its
    // environment is taken down.
    std::unique_ptr<AppContext> ctx;
};

} // namespace

TEST_F(FoodListPrint, BeforeAnySearchPrintsTheWholeTable)
{
    env.clock.set(QDate(2031, 3, 4)); // the page is dated by the run's clock
    ASSERT_TRUE(printFoodList(*ctx, ctx->foods()));
    EXPECT_TRUE(env.dialogs.shown().empty());

    ASSERT_EQ(env.reports.printed().size(), 1u);
    const PrintJob& job = env.reports.printed()[0].job;
    EXPECT_EQ(job.layoutFile, ctx->dataPath(QStringLiteral("nahdruck.rpt")));
    EXPECT_EQ(job.table.definition.name, nmdruck::definition().name);
    EXPECT_EQ(env.reports.printed()[0].rows, 3);
    EXPECT_TRUE(env.reports.printed()[0].html.contains(QStringLiteral("Apfelsaft")));
    EXPECT_TRUE(env.reports.printed()[0].html.contains(QStringLiteral("Getränke")));
    EXPECT_TRUE(env.reports.printed()[0].html.contains(QStringLiteral("gedruckt am 04.03.2031")));

    auto db = Database::open(env.path(QStringLiteral("diaet.mdb")));
    const TableDef def = db->tableDefinition(QString::fromLatin1(nmdruck::kTable));
    // The name, ten nutrients, the category and the usual quantity make 13 fields.
    ASSERT_EQ(def.fieldCount(), 13);
    EXPECT_EQ(def.fields[nmdruck::Protein].name, QStringLiteral("Protein in g"));
    EXPECT_EQ(def.fields[nmdruck::Menge].name, QStringLiteral("Menge"));

    const auto rows = workTable();
    ASSERT_EQ(rows.size(), 3u);
    // The job prints the rows as the work table holds them.
    ASSERT_EQ(job.table.rows.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r)
        for (int pos = 0; pos < 13; ++pos)
            EXPECT_EQ(job.table.rows[r][pos].toString(), rows[r][pos].toString()) << r << "/" << pos;
    // The work table has its own order, not the canonical one used to store the food: the category
    // stands fifth, between carbohydrates and protein, and the usual quantity stands last. The
    // values are compared as text, so a number matches whichever numeric type it comes back with.
    const std::vector<QVariant> juice = {QStringLiteral("Apfelsaft"),
                                         45.0,
                                         0.1,
                                         11.0,
                                         QStringLiteral("Getränke"),
                                         0.2,
                                         30.0,
                                         0.3,
                                         100.0,
                                         7.0,
                                         6.0,
                                         0.5,
                                         200.0};
    for (int pos = 0; pos < 13; ++pos)
        EXPECT_EQ(rows[0][pos].toString(), juice[pos].toString()) << "position " << pos;
    EXPECT_EQ(rows[1][nmdruck::Nahrungsmittel].toString(), QStringLiteral("Birne"));
    EXPECT_DOUBLE_EQ(rows[1][nmdruck::Cholesterin].toDouble(), 0);
    // A name longer than the work table's field is printed with its first 50 characters.
    EXPECT_EQ(rows[2][nmdruck::Nahrungsmittel].toString(), kLongName.left(50));
    EXPECT_TRUE(env.reports.printed()[0].html.contains(kLongName.left(50)));
    EXPECT_EQ(rows[2][nmdruck::Kategorie].toString(), QStringLiteral("Rezept"));
    EXPECT_DOUBLE_EQ(rows[2][nmdruck::Cholesterin].toDouble(), 60);
    EXPECT_DOUBLE_EQ(rows[2][nmdruck::Menge].toDouble(), 1);
}

TEST_F(FoodListPrint, PrintsTheLastSearchAndNothingForAnEmptyOne)
{
    ASSERT_TRUE(printFoodList(*ctx, ctx->foods()));
    ASSERT_TRUE(runFoodSearch(*ctx, ctx->foods(), QStringLiteral("birne")).ok());
    ASSERT_TRUE(printFoodList(*ctx, ctx->foods()));
    ASSERT_EQ(env.reports.printed().size(), 2u);
    auto rows = workTable(); // created anew, not appended to
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][nmdruck::Nahrungsmittel].toString(), QStringLiteral("Birne"));

    ASSERT_TRUE(runFoodSearch(*ctx, ctx->foods(), QStringLiteral("gibtsnicht")).ok());
    // An empty search sends no job and gives false, but the work table has been renewed by then:
    // the Birne row from the print before is gone.
    EXPECT_FALSE(printFoodList(*ctx, ctx->foods()));
    EXPECT_EQ(env.reports.printed().size(), 2u);
    EXPECT_TRUE(workTable().empty());
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST_F(FoodListPrint, AFailingPrintIsReportedQuietly)
{
    env.reports.failNext(QStringLiteral("Kein Drucker"));
    EXPECT_FALSE(printFoodList(*ctx, ctx->foods()));
    EXPECT_TRUE(env.dialogs.shown().empty());
    // The failed job does not take the rows back out of the work table.
    EXPECT_EQ(workTable().size(), 3u);
}
