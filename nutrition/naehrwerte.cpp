// The ten nutrients: positions, captions, display units and marking.
#include "nutrition/naehrwerte.h"

#include "app/usertables.h"
#include "nutrition/kaltab.h"
#include "statistics/statistiktabelle.h"

namespace kostmo {

namespace {

// Holds one row of facts per nutrient and the rules for showing and judging nutrient values. kInfo
// is indexed by Nutrient, and the position, caption and limit functions look their answers up
// there through info(). DisplayUnits overrides the table in two cases: energy may be shown in
// kilojoules and carbohydrates in bread units, which changes caption and factor and, for
// carbohydrates, the kind of limit too. A new nutrient needs its row at the matching place in
// kInfo.
struct NutrientInfo {
    int kaltab;
    int statistik;
    int userdaten;
    // Used as it stands for eight nutrients; nutrientCaption takes the captions of energy and
    // carbohydrates from the display units instead.
    const char* caption;
    LimitKind limit;
};

// Indexed by Nutrient. The carbohydrate limit here is the one while grams are shown.
constexpr std::array<NutrientInfo, kNutrientCount> kInfo = {{
    {kaltab::Kcal, statistiktabelle::Kcal, userdaten::Kcal, "kcal", LimitKind::Upper},
    {kaltab::Fett, statistiktabelle::Fett, userdaten::Fett, "Fett in g", LimitKind::Upper},
    {kaltab::Kohleh, statistiktabelle::Kohleh, userdaten::Kohleh, "Kohleh. in g", LimitKind::LowerTarget},
    {kaltab::Proteine, statistiktabelle::Proteine, userdaten::Proteine, "Proteine in g", LimitKind::LowerTarget},
    {kaltab::VitaminC, statistiktabelle::VitaminC, userdaten::VitaminC, "Vitamin C in mg", LimitKind::LowerTarget},
    {kaltab::VitaminE, statistiktabelle::VitaminE, userdaten::VitaminE, "Vitamin E in mg", LimitKind::LowerTarget},
    {kaltab::Kalium, statistiktabelle::Kalium, userdaten::Kalium, "Kalium in mg", LimitKind::LowerTarget},
    {kaltab::Calcium, statistiktabelle::Calcium, userdaten::Calcium, "Calcium in mg", LimitKind::LowerTarget},
    {kaltab::Magnesium, statistiktabelle::Magnesium, userdaten::Magnesium, "Magnesium in mg", LimitKind::LowerTarget},
    {kaltab::Cholesterin, statistiktabelle::Cholesterin, userdaten::Cholesterin, "Cholesterin in mg", LimitKind::Upper},
}};

const NutrientInfo& info(Nutrient n)
{
    return kInfo[index(n)];
}

} // namespace

// Adds nutrient by nutrient without any conversion, so both sides must be in the same units.
Naehrwerte& Naehrwerte::operator+=(const Naehrwerte& other)
{
    for (int i = 0; i < kNutrientCount; ++i)
        values[i] += other.values[i];
    return *this;
}

int kaltabPosition(Nutrient n)
{
    return info(n).kaltab;
}

int statistikPosition(Nutrient n)
{
    return info(n).statistik;
}

int userdatenPosition(Nutrient n)
{
    return info(n).userdaten;
}

DisplayUnits DisplayUnits::fromSettings(const QString& kalorien, const QString& be)
{
    DisplayUnits units;
    // Just the exact text "0" selects kilojoules; an empty or unknown setting falls back to kcal.
    // The bread unit setting works the other way round, with "1" switching it on and grams as the
    // fallback.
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

// Expects a stored value, that is kcal or grams. Converting an already converted value would apply
// the factor twice.
double toDisplay(Nutrient n, double stored, const DisplayUnits& units)
{
    if (n == Nutrient::Energy && units.kilojoule)
        return stored * kKilojoulePerKcal;
    if (n == Nutrient::Carbohydrates && units.breadUnits)
        return stored / kGramsPerBreadUnit;
    return stored;
}

// The inverse of toDisplay. Both must get the same units and keep the same cases, or values would
// change each time they are shown and saved again.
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
    // Carbohydrates are a target to reach while grams are shown, but a ceiling in bread units, so
    // the setting alone can turn the same sum from green to red.
    if (n == Nutrient::Carbohydrates && units.breadUnits)
        return LimitKind::Upper;
    return info(n).limit;
}

Mark mark(Nutrient n, double sum, double reference, const DisplayUnits& units)
{
    // Both sides are in one unit, so comparing them as given is comparing the stored values.
    const bool red = limitKind(n, units) == LimitKind::Upper ? sum > reference : sum < reference;
    // Reaching the reference exactly is green for both kinds. With a reference of 60, a sum of 50
    // is red for a lower target and green for an upper limit; a sum of 70 is the reverse.
    return red ? Mark::Red : Mark::Green;
}

Rgb markColour(Mark m)
{
    return m == Mark::Red ? Rgb{128, 0, 0} : Rgb{0, 128, 0};
}

} // namespace kostmo
