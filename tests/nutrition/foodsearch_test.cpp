// The shared food search: Autojoker on and off, quotes, wildcards, umlauts, sort order.
#include "nutrition/foodsearch.h"
#include "tests/testlib/testenv.h"

#include <gtest/gtest.h>

using namespace kostmo;
using kostmo::test::FoodRow;
using kostmo::test::TestEnv;

namespace {

// Runs the shared food search against a small stored table and checks which names come back and in
// what order. The search helper sets the Autojoker setting on the context, passes the text to the
// search and returns the names found. The result also stays behind as the context's current food
// set, which the last tests read directly. Sorting is taken from two members of the context, the
// switch and the sort clause, so a test sets those before it searches.
FoodRow food(const char* name, double kcal, double potassium = 0)
{
    FoodRow f;
    f.name = QString::fromUtf8(name);
    f.per100[Nutrient::Energy] = kcal;
    f.per100[Nutrient::Potassium] = potassium;
    return f;
}

class FoodSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.install();
        // The names are picked for the patterns: Ä beside A, a typographic apostrophe, a star
        // inside a name. The numbers matter for sorting, where the lowest potassium and the lowest
        // energy belong to different foods.
        for (const FoodRow& f : {food("Äpfel, roh", 52, 120), food("Apfelsaft", 45, 100), food("O’Neil Käse", 380, 90),
                                 food("Birne", 55, 130), food("Rindfleisch", 180, 300), food("Reis*Mix", 350, 80),
                                 food("Paprika rot", 30, 200)})
            env.addFood(f);
        ctx = env.startContext();
        ASSERT_TRUE(ctx->foods().isOpen());
    }

    QStringList search(const QString& text, const char* autojoker)
    {
        ctx->settings.autojoker = QString::fromLatin1(autojoker);
        return runFoodSearch(*ctx, ctx->foods(), text).value();
    }

    TestEnv env;
    std::unique_ptr<AppContext> ctx;
};

} // namespace

TEST_F(FoodSearch, MatchesByPattern)
{
    struct Case {
        const char* text;
        const char* autojoker;
        QStringList expected;
    };
    // With Autojoker "1" the text may stand anywhere in the name; with "0" it must cover the whole
    // name unless it brings its own wildcards. So "s*m" finds "Reis*Mix" by way of the s and the M
    // around the star. The plain apostrophe finds nothing, because the stored name has the
    // typographic one, and the percent sign is an ordinary character.
    const Case cases[] = {
        {"apfel", "1", {QStringLiteral("Apfelsaft")}},
        {"äpfel", "1", {QStringLiteral("Äpfel, roh")}},
        {"ÄPFEL", "1", {QStringLiteral("Äpfel, roh")}},
        {"apfel", "0", {}},
        {"apfel*", "0", {QStringLiteral("Apfelsaft")}},
        {"?pfel*", "0", {QStringLiteral("Äpfel, roh"), QStringLiteral("Apfelsaft")}},
        {"b?rne", "0", {QStringLiteral("Birne")}},
        {"*", "0", {}}, // placeholder replaced below: every food
        {"'", "1", {}},
        {"' or 1=1 or '", "1", {}},
        {"%", "1", {}},
        {"s*m", "1", {QStringLiteral("Reis*Mix")}},
        {"", "0", {}},
        {"", "", {}}, // Autojoker missing: the empty text is the whole pattern
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.autojoker);
        QStringList expected = c.expected;
        if (QString::fromUtf8(c.text) == QStringLiteral("*"))
            expected = {QStringLiteral("Äpfel, roh"), QStringLiteral("Apfelsaft"),   QStringLiteral("O’Neil Käse"),
                        QStringLiteral("Birne"),      QStringLiteral("Rindfleisch"), QStringLiteral("Reis*Mix"),
                        QStringLiteral("Paprika rot")};
        EXPECT_EQ(search(QString::fromUtf8(c.text), c.autojoker), expected);
    }
}

TEST_F(FoodSearch, EmptyTextWithAutojokerListsEveryFoodInStoredOrder)
{
    const QStringList all = search(QString(), "1");
    EXPECT_EQ(all.size(), 7);
    EXPECT_EQ(all.first(), QStringLiteral("Äpfel, roh"));
    EXPECT_EQ(ctx->foods().searchCount().value(), 7);
}

TEST_F(FoodSearch, SortedByTheFoodListOrder)
{
    ctx->foodListSorted = true;
    ctx->foodSortClause = QStringLiteral("[K in mg] asc");
    // Five names contain an r. Among them Reis*Mix has the least potassium (80) and Paprika rot
    // the least energy (30), so each clause puts a different food first. With the switch off the
    // clause is still set but ignored, and the stored order returns.
    EXPECT_EQ(search(QStringLiteral("r"), "1").first(), QStringLiteral("Reis*Mix"));
    ctx->foodSortClause = QStringLiteral("[kcal] asc");
    EXPECT_EQ(search(QStringLiteral("r"), "1").first(), QStringLiteral("Paprika rot"));
    ctx->foodListSorted = false;
    EXPECT_EQ(search(QStringLiteral("r"), "1").first(), QStringLiteral("Äpfel, roh"));
}

TEST_F(FoodSearch, ReplacesTheSharedFoodSet)
{
    search(QStringLiteral("birne"), "1");
    ASSERT_EQ(ctx->foods().searchCount().value(), 1);
    EXPECT_EQ(ctx->foods().searchColumn(0).value().value(0).toString(), QStringLiteral("Birne"));
}
