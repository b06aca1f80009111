// Meal-Master unit codes.
#include "mealmaster/mmunits.h"

#include "platform/numbers.h"

namespace kostmo::mmunits {

namespace {

// Holds the unit tables of the Meal-Master format and serves them as lists for display and as a
// small calculator. The lists are built from the constant tables on first call and returned by
// reference from then on. convert() searches the conversion table directly.
struct Translation {
    const char* code;
    const char* english;
    const char* german;
};

const Translation kTranslations[] = {
    {"sm", "small", "klein"},
    {"md", "medium", "mittel"},
    {"lg", "large", "gross"},
    {"cn", "can", "Dose"},
    {"pk", "package", "Packung"},
    {"pn", "pinch", "Prise, Msp."},
    {"dr", "drop", "Tropfen"},
    {"ds", "dash", "Schuss, Spur"},
    {"ct", "carton", "Karton, Becher"},
    {"bn", "bunch", "Bund"},
    {"sl", "slice", "Scheibe"},
    {"ea", "each", "pro Zubereitung"},
    {"t", "teaspoon", "Teeloeffel, TL"},
    {"ts", "teaspoon", "Teeloeffel, TL"},
    {"T", "tablespoon", "Essloeffel, EL"},
    {"tb", "tablespoon", "Essloeffel, EL"},
    {"fl", "fluid ounce", " ~ 30 ml"},
    {"c", "cup", "Tasse = 250 ml"},
    {"pt", "pint", "1/2 Liter"},
    {"qt", "quart", "1 Liter"},
    {"ga", "gallon", "4 Liter"},
    {"oz", "ounce", " ~ 30 g"},
    {"lb", "pound", " ~ 450 g"},
    {"ml", "milliliter", "ccm"},
    {"cb", "cubic cm", "ccm"},
    {"cl", "centiliter", "10 ccm"},
    {"dl", "deciliter", "100 ccm = 0,1 Liter"},
    {"l", "liter", "Liter"},
    {"mg", "milligram", "Milligramm"},
    {"cg", "centigram", "1/100 Gramm"},
    {"dg", "decigram", "1/10 Gramm"},
    {"g", "gram", "Gramm"},
    {"kg", "kilogram", "Kilogramm"},
};

// One calculator entry: the amount is multiplied by factor and followed by unit, whose leading
// space separates it from the number.
struct Conversion {
    const char* code;
    double factor;
    const char* unit;
};

// The order here is also the order calculatorCodes() returns. Codes that appear in the translation
// table alone yield no conversion.
const Conversion kConversions[] = {
    {"fl", 30, " ml"}, {"c", 250, " ml"}, {"pt", 0.5, " l"},  {"ga", 4, " l"},    {"oz", 30, " g"},
    {"lb", 450, " g"}, {"cl", 10, " ml"}, {"dl", 100, " ml"}, {"cg", 0.01, " g"}, {"dg", 0.1, " g"},
};

} // namespace

const QStringList& codes()
{
    static const QStringList list = [] {
        QStringList l;
        for (const char* c :
             {"bn", "c",  "cb", "cg", "cl", "cn", "ct", "dg", "dl", "dr", "ds", "ea", "fl", "g", "ga", "kg", "l",
              "lb", "lg", "md", "mg", "ml", "oz", "sm", "pk", "pn", "pt", "qt", "sl", "t",  "T", "tb", "ts"})
            l << QString::fromLatin1(c);
        return l;
    }();
    return list;
}

QString translationHeader()
{
    return QStringLiteral("x       per serving     pro Zubereitung");
}

const QStringList& translationRows()
{
    static const QStringList rows = [] {
        QStringList l;
        // leftJustified() pads but does not cut: "sm" gets 6 spaces and "small" 11, so the German
        // text starts at column 24.
        for (const Translation& t : kTranslations)
            l << QString::fromLatin1(t.code).leftJustified(8) + QString::fromLatin1(t.english).leftJustified(16) +
                     QString::fromLatin1(t.german);
        return l;
    }();
    return rows;
}

const QStringList& calculatorCodes()
{
    static const QStringList list = [] {
        QStringList l;
        for (const Conversion& c : kConversions)
            l << QString::fromLatin1(c.code);
        return l;
    }();
    return list;
}

std::optional<QString> convert(const QString& amount, const QString& code)
{
    for (const Conversion& c : kConversions) {
        // The comparison is case-sensitive, as "t" and "T" are different units. "2" with "c" gives
        // 2 * 250, printed as " 500 ml".
        if (code == QLatin1String(c.code))
            return numberPrintForm(leadingNumber(amount) * c.factor) + QLatin1String(c.unit);
    }
    return std::nullopt;
}

} // namespace kostmo::mmunits
