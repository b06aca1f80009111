// Layout of mmrezepte.
#include "mealmaster/mmrezepte.h"

namespace kostmo {

// Builds the table layout once, on the first call, and hands out the same object afterwards. The
// fields must be added in the order of `Pos`, because records are addressed by position, with
// Zutat1 to Zutat50 last.
const TableDef& mmrezepte::definition()
{
    static const TableDef def = [] {
        TableDef d;
        d.name = QString::fromLatin1(kTable);
        d.fields = {textField(QStringLiteral("Titel"), 60), textField(QStringLiteral("Kategorien"), 70),
                    int16Field(QStringLiteral("Personen")), memoField(QStringLiteral("Zubereitung"))};
        for (int k = 1; k <= kIngredientCount; ++k)
            d.fields.push_back(textField(QStringLiteral("Zutat%1").arg(k), 50));
        d.indexes.push_back({QString::fromLatin1(kIndex), QStringLiteral("Titel"), false});
        return d;
    }();
    return def;
}

} // namespace kostmo
