// Layouts of kobenutzer and userdaten.
#include "core/usertables.h"

namespace kostmo {

// Describes the two user tables and maps nutrients to their fields. Each definition is built on
// first use and shared from then on. Fields are addressed by position throughout, so the order in
// these lists must match the Pos enums in the header; a field inserted in the middle would shift
// the later ones.
const TableDef& kobenutzer::definition()
{
    static const TableDef def{QString::fromLatin1(kTable),
                              {textField(QStringLiteral("Name"), 50), textField(QStringLiteral("MMDatenbank"), 255)},
                              {}};
    return def;
}

// The index on Name is the one UserStore::findUser() seeks through.
const TableDef& userdaten::definition()
{
    static const TableDef def{QString::fromLatin1(kTable),
                              {textField(QStringLiteral("Name"), 50), doubleField(QStringLiteral("kcal")),
                               doubleField(QStringLiteral("Fett")), doubleField(QStringLiteral("Kohlehydrate")),
                               doubleField(QStringLiteral("VitaminC")), doubleField(QStringLiteral("VitaminE")),
                               doubleField(QStringLiteral("Kalium")), doubleField(QStringLiteral("Calcium")),
                               doubleField(QStringLiteral("Magnesium")), textField(QStringLiteral("Taetigkeit"), 50),
                               textField(QStringLiteral("Alter"), 50), textField(QStringLiteral("Geschlecht"), 50),
                               doubleField(QStringLiteral("Proteine")), doubleField(QStringLiteral("Cholesterin"))},
                              {{QString::fromLatin1(kIndex), QStringLiteral("Name"), false}}};
    return def;
}

// The table order differs from the Nutrient order, so adding 1 to the index is not enough: Fat (1)
// is field 2, but Protein (3) is field 12 and VitaminC (4) is field 4.
int userdatenPosition(Nutrient n)
{
    // Indexed by Nutrient.
    static constexpr std::array<int, kNutrientCount> kPositions = {
        userdaten::Kcal,     userdaten::Fett,   userdaten::Kohleh,  userdaten::Proteine,  userdaten::VitaminC,
        userdaten::VitaminE, userdaten::Kalium, userdaten::Calcium, userdaten::Magnesium, userdaten::Cholesterin};
    return kPositions[index(n)];
}

} // namespace kostmo
