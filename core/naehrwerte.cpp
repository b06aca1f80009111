// The ten nutrients: captions, display units and marking.
#include "core/naehrwerte.h"

namespace kostmo {

namespace {

// Turns stored nutrient values into what the user sees and judges sums against reference values. A
// table indexed by Nutrient supplies the fixed captions and limit kinds; the functions override it
// for energy and carbohydrates where DisplayUnits asks for kilojoules or bread units. toDisplay()
// and toStored() are inverse to each other, apart from rounding. mark() gets its rule from
// limitKind(), and markColour() turns the result into a colour.
struct NutrientInfo {
    const char* caption;
    LimitKind limit;
};

// Indexed by Nutrient. The carbohydrate limit here is the one while grams are shown.
constexpr std::array<NutrientInfo, kNutrientCount> kInfo = {{
    {"kcal", LimitKind::Upper},
    {"Fett in g", LimitKind::Upper},
    {"Kohleh. in g", LimitKind::LowerTarget},
    {"Proteine in g", LimitKind::LowerTarget},
    {"Vitamin C in mg", LimitKind::LowerTarget},
    {"Vitamin E in mg", LimitKind::LowerTarget},
    {"Kalium in mg", LimitKind::LowerTarget},
    {"Calcium in mg", LimitKind::LowerTarget},
    {"Magnesium in mg", LimitKind::LowerTarget},
    {"Cholesterin in mg", LimitKind::Upper},
}};

const NutrientInfo& info(Nutrient n)
{
    return kInfo[index(n)];
}

} // namespace

Naehrwerte& Naehrwerte::operator+=(const Naehrwerte& other)
{
    for (int i = 0; i < kNutrientCount; ++i)
        values[i] += other.values[i];
    return *this;
}

DisplayUnits DisplayUnits::fromSettings(const QString& kalorien, const QString& be)
{
    DisplayUnits units;
    // Only the exact texts switch a unit, so a missing key, read as an empty text, leaves kcal and
    // grams in place.
    units.kilojoule = kalorien == QLatin1String("0");
    units.breadUnits = be == QLatin1String("1");
    return units;
}

QString energyCaption(const DisplayUnits& units)
{
    return units.kilojoule ? QStringLiteral("kJ") : QStringLiteral("kcal");
}

QString carbohydrateCaption(const DisplayUnits& units)
{
    return units.breadUnits ? QStringLiteral("BE") : QStringLiteral("Kohleh. in g");
}

QString nutrientCaption(Nutrient n, const DisplayUnits& units)
{
    switch (n) {
    case Nutrient::Energy:
        return energyCaption(units);
    case Nutrient::Carbohydrates:
        return carbohydrateCaption(units);
    default:
        return QString::fromUtf8(info(n).caption);
    }
}

// With kilojoules on, 500 kcal give 500 * 4.14 = 2070; with bread units on, 60 g give 60 / 12 = 5.
// The other nutrients pass through unchanged.
double toDisplay(Nutrient n, double stored, const DisplayUnits& units)
{
    if (n == Nutrient::Energy && units.kilojoule)
        return stored * kKilojoulePerKcal;
    if (n == Nutrient::Carbohydrates && units.breadUnits)
        return stored / kGramsPerBreadUnit;
    return stored;
}

double toStored(Nutrient n, double shown, const DisplayUnits& units)
{
    if (n == Nutrient::Energy && units.kilojoule)
        return shown / kKilojoulePerKcal;
    if (n == Nutrient::Carbohydrates && units.breadUnits)
        return shown * kGramsPerBreadUnit;
    return shown;
}

LimitKind limitKind(Nutrient n, const DisplayUnits& units)
{
    // Bread units turn carbohydrates from a target to reach into a limit to keep, so the table
    // entry must not be used here.
    if (n == Nutrient::Carbohydrates && units.breadUnits)
        return LimitKind::Upper;
    return info(n).limit;
}

// `sum` and `reference` must be in the same unit. For 240 g of carbohydrates against 300 g the
// result is red while grams are shown (target missed), but green with bread units (20 does not
// exceed 25).
Mark mark(Nutrient n, double sum, double reference, const DisplayUnits& units)
{
    // Both sides are in one unit, so comparing them as given is comparing the stored values.
    const bool red = limitKind(n, units) == LimitKind::Upper ? sum > reference : sum < reference;
    return red ? Mark::Red : Mark::Green;
}

Rgb markColour(Mark m)
{
    return m == Mark::Red ? Rgb{128, 0, 0} : Rgb{0, 128, 0};
}

} // namespace kostmo
