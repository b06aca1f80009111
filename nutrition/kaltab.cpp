// Layouts of kaltab and nmdruck.
#include "nutrition/kaltab.h"

namespace kostmo {

// Describes the columns of kaltab and nmdruck and maps nutrients to kaltab columns. Each
// definition is a function-local static, built on the first call and shared by reference
// afterwards. The order of the fields is the contract: it must match the Pos enum of the same
// table, since rows are read and written by position.
const TableDef& kaltab::definition()
{
    // The name holds up to 63 characters: "(R)" and a recipe name of at most 60.
    static const TableDef def{QString::fromLatin1(kTable),
                              {textField(QStringLiteral("Nahrungsmittel"), 63), doubleField(QStringLiteral("kcal")),
                               doubleField(QStringLiteral("Fett in g")), doubleField(QStringLiteral("Kohleh in g")),
                               textField(QStringLiteral("Kategorie"), 50), doubleField(QStringLiteral("Proteine in g")),
                               doubleField(QStringLiteral("Vitamin C in mg")),
                               doubleField(QStringLiteral("Vitamin E in mg")), doubleField(QStringLiteral("K in mg")),
                               doubleField(QStringLiteral("Ca in mg")), doubleField(QStringLiteral("Mg in mg")),
                               textField(QStringLiteral("Einheit"), 50),
                               doubleField(QStringLiteral("Cholesterin in mg")), doubleField(QStringLiteral("Menge"))},
                              {{QString::fromLatin1(kIndex), QStringLiteral("Nahrungsmittel"), true}}};
    return def;
}

// Same order as kaltab up to magnesium, but without the unit column. Cholesterol and the usual
// quantity therefore sit at 11 and 12 here, not at 12 and 13, so positions of one table must not
// be used on the other.
const TableDef& nmdruck::definition()
{
    static const TableDef def{QString::fromLatin1(kCreateName),
                              {textField(QStringLiteral("Nahrungsmittel"), 50), doubleField(QStringLiteral("kcal")),
                               doubleField(QStringLiteral("Fett in g")), doubleField(QStringLiteral("Kohleh in g")),
                               textField(QStringLiteral("Kategorie"), 50), doubleField(QStringLiteral("Protein in g")),
                               doubleField(QStringLiteral("Vitamin C in mg")),
                               doubleField(QStringLiteral("Vitamin E in mg")), doubleField(QStringLiteral("K in mg")),
                               doubleField(QStringLiteral("Ca in mg")), doubleField(QStringLiteral("Mg in mg")),
                               doubleField(QStringLiteral("Cholesterin in mg")), doubleField(QStringLiteral("Menge"))},
                              {}};
    return def;
}

// A table is needed because the category (4) and the unit (11) lie between the nutrient columns:
// protein has index 3 but position 5, cholesterol index 9 but position 12. The entries must follow
// the order of Nutrient.
int kaltabPosition(Nutrient n)
{
    // Indexed by Nutrient.
    static constexpr std::array<int, kNutrientCount> kPositions = {
        kaltab::Kcal,     kaltab::Fett,   kaltab::Kohleh,  kaltab::Proteine,  kaltab::VitaminC,
        kaltab::VitaminE, kaltab::Kalium, kaltab::Calcium, kaltab::Magnesium, kaltab::Cholesterin};
    return kPositions[index(n)];
}

} // namespace kostmo
