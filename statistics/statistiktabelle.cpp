// Layout of statistiktabelle.
#include "statistics/statistiktabelle.h"

namespace kostmo {

// Describes the table's fields and indexes, and maps each nutrient to the position of its field.
// The intake store relies on both: it reads and writes by position but filters by field name, so
// the two descriptions have to agree.
const TableDef& statistiktabelle::definition()
{
    // The order must follow the Pos enum, which is why "Frei" holds position 3 although it is
    // unused. The names of the entry, user and date fields must equal the constants in the header.
    static const TableDef def{QString::fromLatin1(kTable),
                              {textField(QStringLiteral("Nahrungsmittel"), 255), doubleField(QStringLiteral("kcal")),
                               doubleField(QStringLiteral("Fett")), doubleField(QStringLiteral("Frei")),
                               doubleField(QStringLiteral("Kohlehydrate")), doubleField(QStringLiteral("Proteine")),
                               doubleField(QStringLiteral("VitaminC")), doubleField(QStringLiteral("VitaminE")),
                               doubleField(QStringLiteral("Kalium")), doubleField(QStringLiteral("Calcium")),
                               doubleField(QStringLiteral("Magnesium")), textField(QStringLiteral("Einheit"), 50),
                               textField(QStringLiteral("Menge"), 50), textField(QStringLiteral("user"), 50),
                               textField(QStringLiteral("Datum"), 8), doubleField(QStringLiteral("Cholesterin"))},
                              // Not part of the stored order; they speed up the per-user lists and the day totals.
                              {{QStringLiteral("userindex"), QStringLiteral("user"), false},
                               {QStringLiteral("datumindex"), QStringLiteral("Datum"), false}}};
    return def;
}

int statistikPosition(Nutrient n)
{
    // Indexed by Nutrient.
    static constexpr std::array<int, kNutrientCount> kPositions = {
        statistiktabelle::Kcal,      statistiktabelle::Fett,       statistiktabelle::Kohleh, statistiktabelle::Proteine,
        statistiktabelle::VitaminC,  statistiktabelle::VitaminE,   statistiktabelle::Kalium, statistiktabelle::Calcium,
        statistiktabelle::Magnesium, statistiktabelle::Cholesterin};
    // Not a plain offset: index 2 gives position 4, because 3 is skipped, and the last index, 9,
    // gives 15. The index is not checked.
    return kPositions[index(n)];
}

} // namespace kostmo
