// Per-person values: both computations against hand-computed sums.
#include "recipes/ingredientrules.h"
#include "recipes/perperson.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <map>

using namespace kostmo;

namespace {

// Nutrients without a parameter keep the default of Naehrwerte, which the sums expect to be 0.
Naehrwerte per100(double kcal, double fat = 0, double cholesterol = 0)
{
    Naehrwerte v;
    v[Nutrient::Energy] = kcal;
    v[Nutrient::Fat] = fat;
    v[Nutrient::Cholesterol] = cholesterol;
    return v;
}

// The lambda holds its own copy of the map, so the lookup stays valid after the argument is gone.
// An unknown name gives nullopt, which differs from a known food whose values are all zero. Names
// must match exactly, including case.
FoodValuesLookup table(std::map<QString, Naehrwerte> foods)
{
    return [foods](const QString& name) -> std::optional<Naehrwerte> {
        auto it = foods.find(name);
        if (it == foods.end())
            return std::nullopt;
        return it->second;
    };
}

const FoodValuesLookup kFoods = table({{QStringLiteral("Kartoffel"), per100(50, 1, 0)},
                                       {QStringLiteral("Speck"), per100(300, 30, 60)},
                                       {QStringLiteral("Saft"), per100(40)}});

} // namespace

TEST(PerPerson, SumsAmountTimesValuePerHundredAndDividesByThePersons)
{
    struct Case {
        std::vector<AmountOf> ingredients;
        double persons;
        double kcal, fat, cholesterol;
    };
    // Fat and cholesterol follow the same sum. In the first case fat is 200 × 1/100 + 100 × 30/100
    // = 32, for two persons 16, and only Speck adds cholesterol, 60 / 2 = 30.
    const Case cases[] = {
        // 200 g × 50/100 + 100 g × 300/100 = 400 kcal, for two: 200.
        {{{QStringLiteral("Kartoffel"), 200}, {QStringLiteral("Speck"), 100}}, 2, 200, 16, 30},
        // Persons 0 keep the totals.
        {{{QStringLiteral("Kartoffel"), 200}, {QStringLiteral("Speck"), 100}}, 0, 400, 32, 60},
        // A food no longer in the table adds nothing; empty slots neither.
        {{{QStringLiteral("Gelöscht"), 500}, {QString(), 100}, {QStringLiteral("Speck"), 100}}, 3, 100, 10, 20},
        // 250 ml of a drink with 40 kcal per 100 ml.
        {{{QStringLiteral("Saft"), 250}}, 1, 100, 0, 0},
        {{}, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Naehrwerte v = perPersonValues(c.ingredients, c.persons, kFoods);
        EXPECT_DOUBLE_EQ(v[Nutrient::Energy], c.kcal);
        EXPECT_DOUBLE_EQ(v[Nutrient::Fat], c.fat);
        EXPECT_DOUBLE_EQ(v[Nutrient::Cholesterol], c.cholesterol);
        // No food of the table has protein, so any other value would have leaked in from another
        // nutrient.
        EXPECT_DOUBLE_EQ(v[Nutrient::Protein], 0);
    }
}

TEST(PerPerson, FromTheEditorTableReadsTheCellTexts)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    // The editor hands over all 25 rows, most of them empty here, and the filled ones need not be
    // adjacent.
    std::vector<EditorRowText> rows(25);
    rows[0] = {QStringLiteral("Kartoffel"), QStringLiteral("200")};
    rows[3] = {QStringLiteral("Speck"), QStringLiteral("12,5")};
    rows[4] = {QStringLiteral("Saft"), QStringLiteral("abc")}; // no number: counts 0
    // (200 × 50 + 12.5 × 300) / 100 = 137.5, for two persons 68.75
    EXPECT_DOUBLE_EQ(perPersonFromEditor(rows, QStringLiteral("2"), kFoods, de)[Nutrient::Energy], 68.75);
    // Persons of "0" or an empty text leave the total undivided instead of dividing by zero.
    EXPECT_DOUBLE_EQ(perPersonFromEditor(rows, QStringLiteral("0"), kFoods, de)[Nutrient::Energy], 137.5);
    EXPECT_DOUBLE_EQ(perPersonFromEditor(rows, QString(), kFoods, de)[Nutrient::Energy], 137.5);
}

TEST(IngredientRules, AmountsGramsAndUnitTexts)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(amountNumber(QStringLiteral("12,5"), de), 12.5);
    // The point form is the text that the amount spinner writes when it reaches zero.
    EXPECT_EQ(amountNumber(QStringLiteral("0.0"), de), 0.0);
    EXPECT_EQ(amountNumber(QStringLiteral("abc"), de), std::nullopt);
    // The largest double is about 1.8e308, so this overflows and must count as no number, not as
    // infinity.
    EXPECT_EQ(amountNumber(QStringLiteral("1e309"), de), std::nullopt);
    EXPECT_EQ(amountNumber(QString(), de), std::nullopt);
    // The flag marks litres, which are converted to millilitres: 0.33 × 1000 = 330. Without it the
    // number is only formatted.
    EXPECT_EQ(gramsText(0.33, true, de), QStringLiteral("330"));
    EXPECT_EQ(gramsText(12.5, false, de), QStringLiteral("12,5"));
}
