// The food list print: nmdruck from the last food search, then nahdruck.rpt over it.
#include "nutrition/foodlistprint.h"

#include "nutrition/kaltab.h"

#include <array>
#include <utility>

namespace kostmo {

namespace {

// nmdruck position <- kaltab position; the unit is not copied.
constexpr std::array<std::pair<int, int>, 13> kMapping = {{
    {nmdruck::Nahrungsmittel, kaltab::Nahrungsmittel},
    {nmdruck::Kcal, kaltab::Kcal},
    {nmdruck::Fett, kaltab::Fett},
    {nmdruck::Kohleh, kaltab::Kohleh},
    {nmdruck::Kategorie, kaltab::Kategorie},
    {nmdruck::Protein, kaltab::Proteine},
    {nmdruck::VitaminC, kaltab::VitaminC},
    {nmdruck::VitaminE, kaltab::VitaminE},
    {nmdruck::Kalium, kaltab::Kalium},
    {nmdruck::Calcium, kaltab::Calcium},
    {nmdruck::Magnesium, kaltab::Magnesium},
    {nmdruck::Cholesterin, kaltab::Cholesterin},
    {nmdruck::Menge, kaltab::Menge},
}};

// Fills nmdruck and returns its rows as written, for the print.
ReportTable copyRows(Database& db, const FoodStore& foods)
{
    std::array<QList<QVariant>, kMapping.size()> columns;
    for (std::size_t i = 0; i < kMapping.size(); ++i)
        columns[i] = foods.searchColumn(kMapping[i].second);
    const qsizetype rows = columns[0].size();

    ReportTable printed;
    printed.definition = nmdruck::definition();
    const TableDef& def = printed.definition;
    printed.rows.reserve(std::size_t(rows));
    Transaction tx(db);
    auto out = db.openTable(QString::fromLatin1(nmdruck::kTable));
    for (qsizetype row = 0; row < rows; ++row) {
        std::vector<QVariant>& line = printed.rows.emplace_back(std::size_t(def.fieldCount()));
        out->addNew();
        for (std::size_t i = 0; i < kMapping.size(); ++i) {
            QVariant v = columns[i].value(row);
            if (v.isNull())
                continue;
            // A recipe copy's name can be longer than the work table's name field.
            const FieldDef& field = def.fields[kMapping[i].first];
            if (field.type == FieldType::Text && v.toString().size() > field.size)
                v = v.toString().left(field.size);
            try {
                out->setValue(kMapping[i].first, v);
                line[std::size_t(kMapping[i].first)] = v;
            } catch (const DbError& e) {
                if (e.kind() != DbErrorKind::ValueDoesNotFit)
                    throw;
            }
        }
        out->update();
    }
    tx.commit();
    return printed;
}

} // namespace

bool printFoodList(AppContext& ctx, ReportOutput output)
{
    try {
        FoodStore& foods = ctx.foods();
        if (!foods.database() || !foods.hasSearch())
            return false;
        Database& db = *foods.database();
        try {
            db.deleteTable(QString::fromLatin1(nmdruck::kTable));
        } catch (const DbError& e) {
            if (e.kind() != DbErrorKind::NoSuchTable)
                throw;
        }
        db.createTable(nmdruck::definition());
        if (foods.searchCount() == 0)
            return false;
        const PrintJob job{ctx.dataPath(QStringLiteral("nahdruck.rpt")), copyRows(db, foods), ctx.printer};
        return runReport(ctx.reports(), job, output);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace kostmo
