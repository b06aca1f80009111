// The browser's shown values, spin rule, entry text and the values taken back for an intake record.
#include "nutrition/foodview.h"

#include <gtest/gtest.h>

using namespace kostmo;

namespace {

// The working values are held in display units, so energy and carbohydrates pass through toDisplay
// with the units under test. Protein is put in directly as a third per 100 g.
ShownFood food(double kcal, const DisplayUnits& units, bool litre = false, double carbs = 0)
{
    ShownFood f;
    f.name = QStringLiteral("Apfel");
    f.litre = litre;
    f.unit = litre ? QStringLiteral("Liter") : QStringLiteral("Stück");
    f.working[index(Nutrient::Energy)] = toDisplay(Nutrient::Energy, kcal, units);
    f.working[index(Nutrient::Carbohydrates)] = toDisplay(Nutrient::Carbohydrates, carbs, units);
    f.working[index(Nutrient::Protein)] = 1.0 / 3;
    return f;
}

const DisplayUnits kcalGrams{false, false};
const DisplayUnits kjBread{true, true};

} // namespace

TEST(FoodView, ChosenValuesScaleWithTheQuantity)
{
    struct Case {
        double kcal;
        DisplayUnits units;
        bool litre;
        const char* quantity;
        const char* energy;
    };
    // Pieces are weighed in grams, so the factor is quantity / 100: 52 × 12.345 = 641.94, shown as
    // 641,9. Litres count as 1000 ml, so 0,25 gives 64 × 2.5 = 160. The quantity may use a comma
    // or a point.
    const Case cases[] = {
        {52, kcalGrams, false, "150,0", "78,0"}, {52, kjBread, false, "150,0", "322,9"}, // 52 × 4.14 × 1.5 = 322.92
        {64, kcalGrams, true, "0,25", "160,0"},                                          // per 100 ml, 250 ml
        {64, kcalGrams, false, "0.0", "0,0"},                                            // the spin's floor counts as 0
        {100, kjBread, false, "100", "414,0"},   {52, kcalGrams, false, "1234,5", "641,9"},
    };
    for (const Case& c : cases) {
        const auto texts = chosenTexts(food(c.kcal, c.units, c.litre), QString::fromUtf8(c.quantity));
        // Asserted, because the next line dereferences the result.
        ASSERT_TRUE(texts) << c.quantity;
        EXPECT_EQ((*texts)[index(Nutrient::Energy)], QString::fromUtf8(c.energy)) << c.quantity;
    }
    // Trailing characters spoil the whole number: 1,5x is not read as 1,5. The result is then
    // empty and not a set of zeros.
    for (const char* notANumber : {"", "abc", "1,5x"})
        EXPECT_FALSE(chosenTexts(food(52, kcalGrams), QString::fromUtf8(notANumber))) << notANumber;

    // Bread units: 36 g of carbohydrates per 100 g, 150 g eaten = 4,5 BE.
    const auto be = chosenTexts(food(0, kjBread, false, 36), QStringLiteral("150"));
    EXPECT_EQ((*be)[index(Nutrient::Carbohydrates)], QStringLiteral("4,5"));
    // A third of a gram times 1.5 gives 0.5; protein has no unit conversion.
    EXPECT_EQ((*be)[index(Nutrient::Protein)], QStringLiteral("0,5"));
}

TEST(FoodView, SpinStepsByTheUsualQuantity)
{
    struct Case {
        const char* name;
        const char* quantity;
        const char* usual;
        bool up;
        const char* expected; // nullptr: nothing happens
    };
    // Up adds the usual quantity and down subtracts it. A result of 0 or less becomes "0.0",
    // written with a point: 100 − 150 = −50 is floored. 0,1 + 0,125 = 0,225 is rounded to 0,23.
    // Names starting with (R) and texts that are not numbers give no step.
    const Case cases[] = {
        {"Apfel", "150,0", "150,0", true, "300,0"},
        {"Apfel", "300,0", "150,0", true, "450,0"},
        {"Apfel", "100", "150,0", false, "0.0"},
        {"Apfel", "150,0", "150,0", false, "0.0"}, // exactly 0 is floored too
        {"Apfel", "0.0", "150,0", true, "150,0"},
        {"Apfel", "450,0", "150,0", false, "300,0"},
        {"Milch", "0,25", "0,25", true, "0,5"},
        {"Nuss", "0,125", "0,125", true, "0,25"},
        {"Nuss", "0,1", "0,125", true, "0,23"}, // "0.0#": two decimals at most
        {"(R)Gulasch", "1", "1", true, nullptr},
        {"Apfel", "abc", "150,0", true, nullptr},
        {"Apfel", "150,0", "", true, nullptr},
    };
    for (const Case& c : cases) {
        const auto next =
            spinStep(QString::fromUtf8(c.name), QString::fromUtf8(c.quantity), QString::fromUtf8(c.usual), c.up);
        // An empty result is checked on its own branch, so the other branch may dereference next.
        if (!c.expected) {
            EXPECT_FALSE(next) << c.name << " " << c.quantity;
        } else {
            ASSERT_TRUE(next) << c.name << " " << c.quantity;
            EXPECT_EQ(*next, QString::fromUtf8(c.expected)) << c.name << " " << c.quantity;
        }
    }
}

TEST(FoodView, EntryText)
{
    struct Case {
        const char* name;
        const char* quantity;
        const char* unit;
        const char* expected;
    };
    // Litres are turned into grams by 1000 and written with a point after three spaces: 0,3333
    // becomes 333.3. Other units keep the typed text after two spaces. A name starting with (R)
    // stands alone, without quantity or unit.
    const Case cases[] = {
        {"Milch", "0,25", "Liter", "Milch   250 g"},   {"Saft", "0,3333", "Liter", "Saft   333.3 g"},
        {"Apfel", "150,0", "Stück", "Apfel  150,0 g"}, {"Apfel", "abc", "Stück", "Apfel  abc g"}, // taken as typed
        {"(R)Gulasch", "", "", "(R)Gulasch"},
    };
    for (const Case& c : cases) {
        const auto text =
            intakeEntryText(QString::fromUtf8(c.name), QString::fromUtf8(c.quantity), QString::fromUtf8(c.unit));
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(*text, QString::fromUtf8(c.expected));
    }
    // A litre quantity has to be a number to be converted, so viel gives no text, whereas abc with
    // Stück above passes through.
    EXPECT_FALSE(intakeEntryText(QStringLiteral("Milch"), QStringLiteral("viel"), QStringLiteral("Liter")));
}

TEST(FoodView, IntakeEntryTakesTheShownValuesBackIntoStoredUnits)
{
    NutrientTexts shown;
    // Each text must be readable as a number, so the ones not under test are filled with zeros.
    shown.fill(QStringLiteral("0,0"));
    shown[index(Nutrient::Energy)] = QStringLiteral("414,0");
    shown[index(Nutrient::Carbohydrates)] = QStringLiteral("2,5");
    shown[index(Nutrient::Cholesterol)] = QStringLiteral("12,3");
    const EatInput input{QStringLiteral("Apfel"), QStringLiteral("100,0"), QStringLiteral("Stück"), shown};

    const auto entry = buildIntakeEntry(input, kjBread, QStringLiteral("Anna"), QStringLiteral("22-12-26"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text, QStringLiteral("Apfel  100,0 g"));
    // The display conversion is undone: 414 / 4.14 = 100 kcal and 2.5 × 12 = 30 g. Cholesterol has
    // no second unit and stays 12.3. The tolerance covers the rounding of the division.
    EXPECT_NEAR(entry->values[Nutrient::Energy], 100.0, 1e-9);
    EXPECT_NEAR(entry->values[Nutrient::Carbohydrates], 30.0, 1e-9);
    EXPECT_NEAR(entry->values[Nutrient::Cholesterol], 12.3, 1e-9);
    EXPECT_EQ(entry->unit, QStringLiteral("Stück"));
    EXPECT_EQ(entry->amount, QStringLiteral("100,0"));
    EXPECT_EQ(entry->user, QStringLiteral("Anna"));
    EXPECT_EQ(entry->date, QStringLiteral("22-12-26"));

    // The same texts under kcal and grams are stored as shown, so the units passed in must be
    // those the texts were made with.
    const auto plain = buildIntakeEntry(input, kcalGrams, QStringLiteral("Anna"), QStringLiteral("22-12-26"));
    EXPECT_NEAR(plain->values[Nutrient::Energy], 414.0, 1e-9);
    EXPECT_NEAR(plain->values[Nutrient::Carbohydrates], 2.5, 1e-9);

    NutrientTexts broken = shown;
    // One empty text is enough to refuse the whole record; no zero takes its place.
    broken[index(Nutrient::Magnesium)] = QString(); // nothing shown yet
    EXPECT_FALSE(buildIntakeEntry({input.name, input.quantityText, input.unitLabel, broken}, kjBread,
                                  QStringLiteral("Anna"), QStringLiteral("22-12-26")));
}

TEST(FoodView, ReferenceAndTotalTexts)
{
    Naehrwerte v;
    v[Nutrient::Energy] = 2000;
    v[Nutrient::Carbohydrates] = 268;
    v[Nutrient::Fat] = 54.5;
    // Reference values are not cut to one decimal: 268 / 12 appears with 15 significant digits,
    // and whole numbers get no decimals, as in 2000 × 4.14 = 8280.
    const NutrientTexts ref = referenceTexts(v, kjBread);
    EXPECT_EQ(ref[index(Nutrient::Energy)], QStringLiteral("8280"));
    EXPECT_EQ(ref[index(Nutrient::Carbohydrates)], QStringLiteral("22,3333333333333"));
    EXPECT_EQ(ref[index(Nutrient::Fat)], QStringLiteral("54,5"));
    EXPECT_EQ(ref[index(Nutrient::Protein)], QStringLiteral("0"));

    // Totals have a fixed decimal, so the same 2000 reads 2000,0 and a nutrient left unset reads
    // 0,0.
    const NutrientTexts totals = totalTexts(v, kcalGrams);
    EXPECT_EQ(totals[index(Nutrient::Energy)], QStringLiteral("2000,0"));
    EXPECT_EQ(totals[index(Nutrient::Protein)], QStringLiteral("0,0"));
}
