// The nutrient set: positions in the tables, captions, display units and marking.
#include "core/naehrwerte.h"

#include "core/usertables.h"
#include "nutrition/kaltab.h"
#include "platform/numbers.h"
#include "statistics/statistiktabelle.h"

#include <gtest/gtest.h>
#include <set>

namespace kostmo {
namespace {

// The tests follow the nutrient set from its table columns through captions and unit conversion to
// the red or green marking of a sum. They loop over kAllNutrients and use index(n) as the row of
// their expected tables, so those tables must keep the same order as the index. Two unit sets
// recur: this one leaves values as stored, in kcal and grams, the other shows kJ and BE.
const DisplayUnits kStored = DisplayUnits::fromSettings(QStringLiteral("1"), QStringLiteral("0"));
// The two settings work in opposite directions: "0" in the first turns kilojoules on, while "1" in
// the second turns bread units on.
const DisplayUnits kKjBe = DisplayUnits::fromSettings(QStringLiteral("0"), QStringLiteral("1"));

TEST(Naehrwerte, PositionsInTheStoredTables)
{
    // kaltab, statistiktabelle, userdaten; canonical order.
    const int expected[kNutrientCount][3] = {
        {1, 1, 1}, {2, 2, 2}, {3, 4, 3}, {5, 5, 12},  {6, 6, 4},
        {7, 7, 5}, {8, 8, 6}, {9, 9, 7}, {10, 10, 8}, {12, 15, 13},
    };
    // The sets catch two nutrients sharing a column: a repeated position is stored once and leaves
    // the set smaller than kNutrientCount.
    std::set<int> kaltab, statistik, userdaten;
    for (Nutrient n : kAllNutrients) {
        // The three columns can differ for one nutrient: index 3 is at position 5 in kaltab and
        // statistiktabelle but at 12 in userdaten.
        EXPECT_EQ(kaltabPosition(n), expected[index(n)][0]) << index(n);
        EXPECT_EQ(statistikPosition(n), expected[index(n)][1]) << index(n);
        EXPECT_EQ(userdatenPosition(n), expected[index(n)][2]) << index(n);
        kaltab.insert(kaltabPosition(n));
        statistik.insert(statistikPosition(n));
        userdaten.insert(userdatenPosition(n));
    }
    EXPECT_EQ(kaltab.size(), size_t(kNutrientCount));
    EXPECT_EQ(statistik.size(), size_t(kNutrientCount));
    EXPECT_EQ(userdaten.size(), size_t(kNutrientCount));
}

TEST(Naehrwerte, DisplayUnitsFromTheSettings)
{
    // Only the exact texts "0" for kJ and "1" for BE switch a unit. Empty, unknown or longer texts
    // such as "00" and "11" fall back to the stored units.
    const struct {
        const char* kalorien;
        const char* be;
        bool kilojoule;
        bool breadUnits;
    } cases[] = {
        {"1", "0", false, false}, {"0", "1", true, true},   {"0", "0", true, false},    {"1", "1", false, true},
        {"", "", false, false},   {"2", "x", false, false}, {"00", "11", false, false},
    };
    for (const auto& c : cases) {
        const DisplayUnits u = DisplayUnits::fromSettings(QString::fromLatin1(c.kalorien), QString::fromLatin1(c.be));
        // The quotes keep an empty setting visible in a failure message.
        EXPECT_EQ(u.kilojoule, c.kilojoule) << '"' << c.kalorien << '"';
        EXPECT_EQ(u.breadUnits, c.breadUnits) << '"' << c.be << '"';
    }
}

TEST(Naehrwerte, Captions)
{
    const char* stored[kNutrientCount] = {
        "kcal",         "Fett in g",     "Kohleh. in g",    "Proteine in g",    "Vitamin C in mg", "Vitamin E in mg",
        "Kalium in mg", "Calcium in mg", "Magnesium in mg", "Cholesterin in mg"};
    for (Nutrient n : kAllNutrients) {
        EXPECT_EQ(nutrientCaption(n, kStored), QString::fromLatin1(stored[index(n)]));
        // Energy and carbohydrates are the only captions that depend on the units; their switched
        // forms are checked after the loop.
        if (n != Nutrient::Energy && n != Nutrient::Carbohydrates) {
            EXPECT_EQ(nutrientCaption(n, kKjBe), QString::fromLatin1(stored[index(n)]));
        }
    }
    EXPECT_EQ(nutrientCaption(Nutrient::Energy, kKjBe), QStringLiteral("kJ"));
    EXPECT_EQ(nutrientCaption(Nutrient::Carbohydrates, kKjBe), QStringLiteral("BE"));
    EXPECT_EQ(energyCaption(kStored), QStringLiteral("kcal"));
    EXPECT_EQ(carbohydrateCaption(kKjBe), QStringLiteral("BE"));
}

TEST(Naehrwerte, DisplayConversionAndBack)
{
    // 100 kcal are 414 kJ, 30 g are 2.5 BE; everything else keeps its stored unit.
    EXPECT_DOUBLE_EQ(toDisplay(Nutrient::Energy, 100, kKjBe), 414);
    // The factors follow from the numbers: 414 / 100 gives 4.14 kJ per kcal, and 30 / 2.5 gives 12
    // g per BE. toStored applies the inverse.
    EXPECT_DOUBLE_EQ(toStored(Nutrient::Energy, 414, kKjBe), 100);
    EXPECT_DOUBLE_EQ(toDisplay(Nutrient::Carbohydrates, 30, kKjBe), 2.5);
    EXPECT_DOUBLE_EQ(toStored(Nutrient::Carbohydrates, 2.5, kKjBe), 30);
    // The formatted texts use a decimal comma, and converting back must leave no rounding remnant
    // that a user would see in an input field.
    EXPECT_EQ(formatNumber(toDisplay(Nutrient::Energy, 100, kKjBe), QStringLiteral("0.0")), QStringLiteral("414,0"));
    EXPECT_EQ(formatNumber(toStored(Nutrient::Energy, 414, kKjBe), QStringLiteral("###0.0###")),
              QStringLiteral("100,0"));
    EXPECT_EQ(formatPlain(toStored(Nutrient::Energy, 414, kKjBe)), QStringLiteral("100"));
    for (Nutrient n : kAllNutrients) {
        EXPECT_DOUBLE_EQ(toDisplay(n, 37.5, kStored), 37.5);
        EXPECT_DOUBLE_EQ(toStored(n, 37.5, kStored), 37.5);
        // A round trip through the display units must return the stored value, whether or not the
        // nutrient is converted.
        EXPECT_DOUBLE_EQ(toStored(n, toDisplay(n, 123.456, kKjBe), kKjBe), 123.456);
        if (n != Nutrient::Energy && n != Nutrient::Carbohydrates) {
            EXPECT_DOUBLE_EQ(toDisplay(n, 37.5, kKjBe), 37.5);
        }
    }
}

TEST(Naehrwerte, MarkingAgainstTheReference)
{
    const DisplayUnits grams = kStored;
    // kcal together with BE, so that carbohydrates are the only nutrient whose treatment differs
    // from kStored.
    const DisplayUnits be = DisplayUnits::fromSettings(QStringLiteral("1"), QStringLiteral("1"));
    // Energy, fat and cholesterol turn red above the reference; protein, the vitamins and
    // magnesium turn red below it. Carbohydrates change sides with the unit: 250 against 300 is
    // too little in grams (red) but within the limit in BE (green), and 350 gives the reverse.
    // Zero is therefore green for cholesterol and red for magnesium.
    const struct {
        Nutrient n;
        double sum;
        double reference;
        DisplayUnits units;
        Mark expected;
    } cases[] = {
        {Nutrient::Carbohydrates, 250, 300, grams, Mark::Red},
        {Nutrient::Carbohydrates, 250, 300, be, Mark::Green},
        {Nutrient::Carbohydrates, 350, 300, grams, Mark::Green},
        {Nutrient::Carbohydrates, 350, 300, be, Mark::Red},
        {Nutrient::Energy, 2450, 2400, grams, Mark::Red},
        {Nutrient::Energy, 2350, 2400, kKjBe, Mark::Green},
        {Nutrient::Fat, 60, 54, grams, Mark::Red},
        {Nutrient::Cholesterol, 301, 300, grams, Mark::Red},
        {Nutrient::Cholesterol, 0, 300, grams, Mark::Green},
        {Nutrient::Protein, 40, 48, grams, Mark::Red},
        {Nutrient::Protein, 60, 48, grams, Mark::Green},
        {Nutrient::VitaminC, 80, 75, grams, Mark::Green},
        {Nutrient::VitaminE, 11.9, 12, grams, Mark::Red},
        {Nutrient::Magnesium, 0, 300, grams, Mark::Red},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mark(c.n, c.sum, c.reference, c.units), c.expected)
            << index(c.n) << ": " << c.sum << " vs " << c.reference;

    // Equal is green for every nutrient in every unit.
    for (Nutrient n : kAllNutrients)
        for (const DisplayUnits& u : {grams, be, kKjBe})
            EXPECT_EQ(mark(n, 123.4, 123.4, u), Mark::Green) << index(n);

    // The same flip asked for directly: the display unit, not the nutrient alone, decides whether
    // the reference is a target to reach or a limit to keep.
    EXPECT_EQ(limitKind(Nutrient::Carbohydrates, grams), LimitKind::LowerTarget);
    EXPECT_EQ(limitKind(Nutrient::Carbohydrates, be), LimitKind::Upper);
}

TEST(Naehrwerte, MarkColours)
{
    const Rgb red = markColour(Mark::Red);
    const Rgb green = markColour(Mark::Green);
    // Comparing tuples checks the three channels together.
    EXPECT_EQ(std::make_tuple(red.red, red.green, red.blue), std::make_tuple(128, 0, 0));
    EXPECT_EQ(std::make_tuple(green.red, green.green, green.blue), std::make_tuple(0, 128, 0));
}

TEST(Naehrwerte, SumsEveryValue)
{
    // No value is assigned before the first addition, so a new Naehrwerte has to start at zero in
    // each position.
    Naehrwerte total;
    Naehrwerte a;
    Naehrwerte b;
    for (Nutrient n : kAllNutrients) {
        // Each nutrient gets a different value, so adding into the wrong position shows up. At
        // index 3 the sum is 4 + 2 = 6, which is 1.5 * 4.
        a[n] = index(n) + 1;
        b[n] = 0.5 * (index(n) + 1);
    }
    total += a;
    total += b;
    for (Nutrient n : kAllNutrients)
        EXPECT_DOUBLE_EQ(total[n], 1.5 * (index(n) + 1)) << index(n);
}

} // namespace
} // namespace kostmo
