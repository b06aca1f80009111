// Layout of rezepte.
#include "recipes/rezepte.h"

namespace kostmo {

// Builds the table layout once, on the first call, and returns the same object afterwards. Fields
// are appended in stored order, so the order of the push_back calls must match the Pos values and
// the slot formulas.
const TableDef& rezepte::definition()
{
    static const TableDef def = [] {
        TableDef d;
        d.name = QString::fromLatin1(kTable);
        d.fields.push_back(textField(QStringLiteral("Name"), kMaxNameLength));
        // Slot 1 fills positions 1 to 3 and slot 25 positions 73 to 75, which puts Personen at 76.
        for (int k = 1; k <= kIngredientSlots; ++k) {
            d.fields.push_back(textField(QStringLiteral("Zutat%1").arg(k), 63));
            d.fields.push_back(doubleField(QStringLiteral("Gramm%1").arg(k)));
            d.fields.push_back(textField(QStringLiteral("Einheit%1").arg(k), 50));
        }
        d.fields.push_back(doubleField(QStringLiteral("Personen")));
        d.fields.push_back(memoField(QStringLiteral("Zubereitung")));
        // These eight fill 78 to 85; Magnesium and Cholesterin must stay behind Kategorie at 86.
        for (const char* n : {"kcal", "Fett", "Kohlehydrate", "Proteine", "VitaminC", "VitaminE", "Kalium", "Calcium"})
            d.fields.push_back(doubleField(QString::fromLatin1(n)));
        d.fields.push_back(textField(QStringLiteral("Kategorie"), 50));
        d.fields.push_back(doubleField(QStringLiteral("Magnesium")));
        d.fields.push_back(doubleField(QStringLiteral("Cholesterin")));
        d.indexes.push_back({QString::fromLatin1(kIndex), QStringLiteral("Name"), false});
        return d;
    }();
    return def;
}

} // namespace kostmo
