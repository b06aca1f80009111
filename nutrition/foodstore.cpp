// The food store: diaet.mdb with kaltab, the last food search, and the foods by identity.
#include "nutrition/foodstore.h"

#include "nutrition/kaltab.h"

#include <array>
#include <utility>

namespace kostmo {

namespace {

// Gives access to the foods in kaltab through a database that the store uses but does not own. One
// record set holds the last search, which feeds the lists and the print table; a separate table
// object finds and writes single foods by index or bookmark. attach() has to supply the database
// before openSearch() and openTable() can succeed. Internal helpers throw DbError, and the public
// operations wrap their work in guarded() to return a Status or Result. Changed and added foods
// are announced by signal.
[[noreturn]] void notOpen(const char* what)
{
    throw DbError(DbErrorKind::Other, QStringLiteral("%1 ist nicht geöffnet").arg(QLatin1String(what)));
}

const QString& kaltabName()
{
    static const QString name = QString::fromLatin1(kaltab::kTable);
    return name;
}

// The caller must have started the row with edit() or addNew(); this sets the fields and completes
// the row with update().
void write(Cursor& row, const FieldValues& fields)
{
    try {
        for (const auto& [pos, value] : fields)
            row.setValue(pos, value);
        row.update();
    } catch (const DbError&) {
        // The table object lives on after a failure, so a row still being edited is cancelled
        // before the error is passed on; otherwise the next operation would meet a half-finished
        // edit.
        if (row.editing())
            row.cancelUpdate();
        throw;
    }
}

// nmdruck position <- kaltab position; the unit is not copied.
constexpr std::array<std::pair<int, int>, 13> kPrintMapping = {{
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

} // namespace

FoodStore::FoodStore(QObject* parent) : QObject(parent) {}

FoodStore::~FoodStore()
{
    close();
}

void FoodStore::attach(Database* mainDb)
{
    // The sets were opened on the previous database and must not outlive the switch; attaching the
    // same database again keeps them.
    if (mainDb != m_db) {
        m_table.reset();
        m_search.reset();
    }
    m_db = mainDb;
}

Status FoodStore::openSearch()
{
    return guarded([this] { m_search = db().openRecordset(kaltabName()); });
}

Status FoodStore::openTable()
{
    return guarded([this] { m_table = db().openTable(kaltabName()); });
}

void FoodStore::close()
{
    // The sets go first because they were opened on the database; the database itself is only let
    // go, not closed.
    m_table.reset();
    m_search.reset();
    m_db = nullptr;
}

Status FoodStore::reopen()
{
    // close() has cleared the database pointer, so attach() must come first. If the search cannot
    // be opened, the table is not tried.
    if (Status opened = openSearch(); !opened)
        return opened;
    return openTable();
}

Database& FoodStore::db()
{
    if (!isOpen())
        notOpen("diaet.mdb");
    return *m_db;
}

Table& FoodStore::table()
{
    if (!m_table)
        notOpen("kaltab");
    return *m_table;
}

QStringList FoodStore::names(const Recordset& set)
{
    QStringList out;
    // A null name becomes an empty string and is not skipped, so the list positions still match
    // the rows that searchColumn() returns.
    const QList<QVariant> column = set.column(kaltab::Nahrungsmittel);
    out.reserve(column.size());
    for (const QVariant& v : column)
        out << v.toString();
    return out;
}

Result<QStringList> FoodStore::search(const Criterion& name, const std::optional<SortClause>& sort)
{
    return guarded([&] {
        Database& d = db();
        // The old search is dropped before the new one opens, so a failing query leaves no search
        // at all. A database that is not open fails one line earlier and keeps the old one.
        m_search.reset();
        m_search = d.openRecordset(kaltabName(), name, sort);
        return names(*m_search);
    });
}

Result<QStringList> FoodStore::categorySearch(const Criterion& name, const Criterion& category)
{
    return guarded([&] {
        // The name filter runs first into a local set, and the category filter then narrows that
        // set. Only the narrowed set becomes the last search, and the previous one stays if either
        // step fails.
        std::unique_ptr<Recordset> byName = db().openRecordset(kaltabName(), name);
        m_search = byName->openRecordset(category);
        return names(*m_search);
    });
}

Result<int> FoodStore::searchCount() const
{
    return guarded([this] { return m_search ? m_search->recordCount() : 0; });
}

Result<QList<QVariant>> FoodStore::searchColumn(int pos) const
{
    return guarded([this, pos] { return m_search ? m_search->column(pos) : QList<QVariant>(); });
}

Result<QStringList> FoodStore::matchingNames(const Criterion& name)
{
    return guarded([&] { return names(*db().openRecordset(kaltabName(), name)); });
}

Result<std::optional<RowValues>> FoodStore::findByName(const QString& name)
{
    return guarded([&]() -> std::optional<RowValues> {
        Table& t = table();
        // seek() looks the name up through the current index, so the index is chosen first.
        t.setIndex(QString::fromLatin1(kaltab::kIndex));
        t.seek(name);
        if (t.noMatch())
            return std::nullopt;
        return RowValues::current(t);
    });
}

Result<RowValues> FoodStore::food(qint64 id)
{
    return guarded([this, id] {
        Table& t = table();
        t.moveToBookmark(id);
        return RowValues::current(t);
    });
}

Status FoodStore::change(qint64 id, const FieldValues& fields)
{
    return guarded([&] {
        Table& t = table();
        t.moveToBookmark(id);
        t.edit();
        write(t, fields);
        // The name is read from the row after the write, so a renamed food is announced under its
        // new name.
        Q_EMIT foodChanged(t.value(kaltab::Nahrungsmittel).toString());
    });
}

Result<qint64> FoodStore::add(const FieldValues& fields, std::optional<qint64> replacing)
{
    return guarded([&] {
        Table& t = table();
        if (replacing) {
            t.moveToBookmark(*replacing);
            t.edit();
        } else {
            t.addNew();
        }
        write(t, fields);
        // This relies on write() leaving the table on the row just saved: both the returned id and
        // the announced name are read from there.
        const qint64 id = t.bookmark();
        Q_EMIT foodAdded(t.value(kaltab::Nahrungsmittel).toString());
        return id;
    });
}

Status FoodStore::remove(qint64 id)
{
    return guarded([this, id] {
        Table& t = table();
        t.moveToBookmark(id);
        t.remove();
    });
}

Status FoodStore::writeRecipeCopy(Transaction& tx, const QString& recipeName, const Naehrwerte& perPortion)
{
    return guarded([&] {
        // The row is written through the store's own database, so a transaction on another one
        // would not cover it and could not undo it.
        if (&tx.database() != m_db)
            throw DbError(DbErrorKind::Other, QStringLiteral("Die Transaktion gehört nicht zu diaet.mdb"));
        const QString name = QLatin1String(kaltab::kRecipePrefix) + recipeName;
        Table& t = table();
        t.setIndex(QString::fromLatin1(kaltab::kIndex));
        t.seek(name);
        if (t.noMatch())
            t.addNew();
        else
            t.edit();
        // The name is written for an existing copy too. As it was found without regard to case,
        // the copy takes over the recipe's present spelling.
        FieldValues fields{{kaltab::Nahrungsmittel, name},
                           {kaltab::Kategorie, QString::fromLatin1(kaltab::kRecipeCategory)}};
        for (Nutrient n : kAllNutrients)
            fields.emplace_back(kaltabPosition(n), perPortion[n]);
        write(t, fields);
        // Listeners hear of the copy only once it is final. The name is captured by value because
        // this method has returned by then.
        tx.afterCommit([this, name] { Q_EMIT foodAdded(name); });
    });
}

Result<ReportTable> FoodStore::writePrintTable()
{
    return guarded([this] { return printTable(); });
}

ReportTable FoodStore::printTable()
{
    Database& d = db();
    if (!m_search)
        notOpen("Die Suche");
    // The work table may not exist yet, so that one error is ignored; any other stops the print.
    try {
        d.deleteTable(QString::fromLatin1(nmdruck::kTable));
    } catch (const DbError& e) {
        if (e.kind() != DbErrorKind::NoSuchTable)
            throw;
    }
    d.createTable(nmdruck::definition());

    ReportTable printed;
    printed.definition = nmdruck::definition();
    // The work table has been recreated by now, so an empty search leaves it empty and no old rows
    // remain.
    if (m_search->recordCount() == 0)
        return printed;
    std::array<QList<QVariant>, kPrintMapping.size()> columns;
    // Each column is read whole; entry i belongs to mapping pair i, and the same row number in
    // every column means the same food.
    for (std::size_t i = 0; i < kPrintMapping.size(); ++i)
        columns[i] = m_search->column(kPrintMapping[i].second);
    const qsizetype rows = columns[0].size();

    const TableDef& def = printed.definition;
    printed.rows.reserve(std::size_t(rows));
    Transaction tx(d);
    auto out = d.openTable(QString::fromLatin1(nmdruck::kTable));
    for (qsizetype row = 0; row < rows; ++row) {
        // The line starts with null values, so a field skipped below is empty in the returned row
        // as well as in the table.
        std::vector<QVariant>& line = printed.rows.emplace_back(std::size_t(def.fieldCount()));
        out->addNew();
        for (std::size_t i = 0; i < kPrintMapping.size(); ++i) {
            QVariant v = columns[i].value(row);
            if (v.isNull())
                continue;
            // A recipe copy's name can be longer than the work table's name field.
            const FieldDef& field = def.fields[kPrintMapping[i].first];
            if (field.type == FieldType::Text && v.toString().size() > field.size)
                v = v.toString().left(field.size);
            try {
                out->setValue(kPrintMapping[i].first, v);
                // Copied only after setValue() has accepted the value. One that does not fit is
                // left out of both the table and the report row, and the rest of the row is still
                // written.
                line[std::size_t(kPrintMapping[i].first)] = v;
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

} // namespace kostmo
