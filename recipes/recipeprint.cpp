// The recipe print's rows: rezepte records with their ingredient and nutrient lists.
#include "recipes/recipeprint.h"

#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/reportdata.h"
#include "recipes/rezepte.h"

namespace kostmo {

namespace {

// Turns raw recipe rows, addressed by field position, into the values and lists a print layout
// needs. Both table builders pass their rows through recipeReportValues and store the result in
// extras at the index of its row. A position beyond the end of a row reads as an empty value, so a
// short row yields blanks instead of an access out of range.
QVariant at(const std::vector<QVariant>& row, int pos)
{
    return pos < int(row.size()) ? row[std::size_t(pos)] : QVariant();
}

} // namespace

ReportValues recipeReportValues(const std::vector<QVariant>& row)
{
    ReportValues values;
    std::vector<ReportValues> ingredients;
    for (int k = 1; k <= rezepte::kIngredientSlots; ++k) {
        // Slots may have gaps: a blank or whitespace-only name skips the slot, and later ones
        // still print.
        const QString name = at(row, rezepte::ingredientName(k)).toString().trimmed();
        if (name.isEmpty())
            continue;
        ReportValues item;
        item.setText(QStringLiteral("name"), name);
        item.setField(QStringLiteral("amount"), at(row, rezepte::ingredientAmount(k)), FieldType::Double);
        const QString unit = at(row, rezepte::ingredientUnit(k)).toString();
        item.setText(QStringLiteral("unit"), unit);
        // Foods measured in litres are stored in millilitres; their unit text ends in "Liter".
        item.setText(QStringLiteral("amountUnit"),
                     unit.endsWith(QLatin1String(" Liter")) ? QStringLiteral("ml") : QStringLiteral("g"));
        ingredients.push_back(std::move(item));
    }
    // Must be set before the next line moves the vector away, as its content is unspecified
    // afterwards.
    values.setFlag(QStringLiteral("hasIngredients"), !ingredients.empty());
    values.setList(QStringLiteral("ingredients"), std::move(ingredients));

    struct Value {
        const char16_t* caption;
        const char16_t* unit;
        int pos;
    };
    // This is the order in which the nutrients print; it is independent of the field positions,
    // where Magnesium and Cholesterin follow Kategorie.
    static const Value kValues[] = {
        {u"Energie", u"kcal", rezepte::Kcal},      {u"Fett", u"g", rezepte::Fett},
        {u"Kohlenhydrate", u"g", rezepte::Kohleh}, {u"Eiweiß", u"g", rezepte::Proteine},
        {u"Vitamin C", u"mg", rezepte::VitaminC},  {u"Vitamin E", u"mg", rezepte::VitaminE},
        {u"Kalium", u"mg", rezepte::Kalium},       {u"Calcium", u"mg", rezepte::Calcium},
        {u"Magnesium", u"mg", rezepte::Magnesium}, {u"Cholesterin", u"mg", rezepte::Cholesterin},
    };
    std::vector<ReportValues> nutrients;
    for (const Value& v : kValues) {
        ReportValues item;
        item.setText(QStringLiteral("caption"), QString::fromUtf16(v.caption));
        item.setText(QStringLiteral("unit"), QString::fromUtf16(v.unit));
        item.setField(QStringLiteral("value"), at(row, v.pos), FieldType::Double);
        nutrients.push_back(std::move(item));
    }
    values.setList(QStringLiteral("nutrients"), std::move(nutrients));

    const QVariant p = at(row, rezepte::Personen);
    bool known = !p.isNull() && !(p.typeId() == QMetaType::QString && p.toString().isEmpty());
    const double persons = known ? p.toDouble(&known) : 0;
    values.setText(QStringLiteral("persons"), known ? formatPlain(persons, reportLocale()) : QString());
    values.setFlag(QStringLiteral("hasPersons"), known);
    values.setFlag(QStringLiteral("singlePerson"), known && persons == 1);
    return values;
}

ReportTable recipePrintTable(const std::vector<QVariant>& row)
{
    ReportTable table;
    table.definition = rezepte::definition();
    table.rows.push_back(row);
    table.extras.push_back(recipeReportValues(row));
    return table;
}

// Works on a local table, so the caller's rows stay untouched when reading fails; rows may be null
// if only the success matters.
bool recipePrintRows(Database& db, const QString& name, ReportTable* rows, QString* error)
{
    ReportTable data;
    const ReportSelection byName{rezepte::definition().fields[rezepte::Name].name, name};
    if (!readReportTable(db, QString::fromLatin1(rezepte::kTable), byName, &data, error))
        return false;
    // The lists rely on fixed positions up to 88, so a table with fewer than 89 fields is returned
    // without extras.
    if (data.definition.fieldCount() >= rezepte::kFieldCount) {
        for (const auto& row : data.rows)
            data.extras.push_back(recipeReportValues(row));
    }
    if (rows)
        *rows = std::move(data);
    return true;
}

} // namespace kostmo
