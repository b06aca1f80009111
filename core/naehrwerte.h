// The ten nutrients: stored units, captions, display units and marking.
#pragma once

#include <QString>
#include <array>

namespace kostmo {

// Canonical order.
enum class Nutrient {
    Energy,
    Fat,
    Carbohydrates,
    Protein,
    VitaminC,
    VitaminE,
    Potassium,
    Calcium,
    Magnesium,
    Cholesterol,
};
inline constexpr int kNutrientCount = 10;

inline constexpr std::array<Nutrient, kNutrientCount> kAllNutrients = {
    Nutrient::Energy,   Nutrient::Fat,       Nutrient::Carbohydrates, Nutrient::Protein,   Nutrient::VitaminC,
    Nutrient::VitaminE, Nutrient::Potassium, Nutrient::Calcium,       Nutrient::Magnesium, Nutrient::Cholesterol};

// Row order of the food browser's value grid: cholesterol third.
inline constexpr std::array<Nutrient, kNutrientCount> kBrowserOrder = {
    Nutrient::Energy,   Nutrient::Fat,      Nutrient::Cholesterol, Nutrient::Carbohydrates, Nutrient::Protein,
    Nutrient::VitaminC, Nutrient::VitaminE, Nutrient::Potassium,   Nutrient::Calcium,       Nutrient::Magnesium};

inline constexpr int index(Nutrient n)
{
    return static_cast<int>(n);
}

// Ten values in stored units (kcal; g; mg), indexed by Nutrient.
struct Naehrwerte {
    std::array<double, kNutrientCount> values{};

    double& operator[](Nutrient n) { return values[index(n)]; }
    double operator[](Nutrient n) const { return values[index(n)]; }
    Naehrwerte& operator+=(const Naehrwerte& other);
    bool operator==(const Naehrwerte&) const = default;
};

// The two display settings: kJ instead of kcal ("Kalorien" = "0"), bread units instead of
// grams ("BE" = "1"). Any other text of either key keeps the stored unit.
struct DisplayUnits {
    bool kilojoule = false;
    bool breadUnits = false;

    static DisplayUnits fromSettings(const QString& kalorien, const QString& be);
};

inline constexpr double kKilojoulePerKcal = 4.14;
inline constexpr double kGramsPerBreadUnit = 12.0;

QString energyCaption(const DisplayUnits& units);       // "kcal" | "kJ"
QString carbohydrateCaption(const DisplayUnits& units); // "BE" | "Kohleh. in g"
// Caption of a nutrient in the canonical captions ("Fett in g", "Kalium in mg", ...), the
// energy and carbohydrate captions following the display units.
QString nutrientCaption(Nutrient n, const DisplayUnits& units);

double toDisplay(Nutrient n, double stored, const DisplayUnits& units);
double toStored(Nutrient n, double shown, const DisplayUnits& units);

enum class LimitKind { Upper, LowerTarget };
LimitKind limitKind(Nutrient n, const DisplayUnits& units);

enum class Mark { Red, Green };
// Red when an upper limit is exceeded or a lower target is missed; equal is green.
Mark mark(Nutrient n, double sum, double reference, const DisplayUnits& units);

// Colours of the marks: dark red (128, 0, 0), dark green (0, 128, 0).
struct Rgb {
    int red, green, blue;
};
Rgb markColour(Mark m);

} // namespace kostmo
