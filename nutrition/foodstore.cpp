// The food store: diaet.mdb with kaltab, the last food search, and the foods by identity.
#include "nutrition/foodstore.h"

#include "nutrition/kaltab.h"

namespace kostmo {

namespace {

[[noreturn]] void notOpen(const char* what)
{
    throw DbError(DbErrorKind::Other, QStringLiteral("%1 ist nicht geöffnet").arg(QLatin1String(what)));
}

const QString& kaltabName()
{
    static const QString name = QString::fromLatin1(kaltab::kTable);
    return name;
}

void write(Cursor& row, const FieldValues& fields)
{
    try {
        for (const auto& [pos, value] : fields)
            row.setValue(pos, value);
        row.update();
    } catch (const DbError&) {
        if (row.editing())
            row.cancelUpdate();
        throw;
    }
}

} // namespace

FoodStore::FoodStore(QObject* parent) : QObject(parent) {}

FoodStore::~FoodStore()
{
    close();
}

void FoodStore::openDatabase(const QString& path)
{
    m_db = Database::open(path);
}

void FoodStore::openSearch()
{
    m_search = db().openRecordset(kaltabName());
}

void FoodStore::openTable()
{
    m_table = db().openTable(kaltabName());
}

void FoodStore::close()
{
    // Record sets before their database.
    m_table.reset();
    m_search.reset();
    if (m_db)
        m_db->close();
    m_db.reset();
}

void FoodStore::reopen(const QString& path)
{
    openDatabase(path);
    openSearch();
    openTable();
}

Database& FoodStore::db()
{
    if (!m_db)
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
    const QList<QVariant> column = set.column(kaltab::Nahrungsmittel);
    out.reserve(column.size());
    for (const QVariant& v : column)
        out << v.toString();
    return out;
}

QStringList FoodStore::search(const Criterion& name, const std::optional<SortClause>& sort)
{
    Database& d = db();
    m_search.reset();
    m_search = d.openRecordset(kaltabName(), name, sort);
    return names(*m_search);
}

QStringList FoodStore::categorySearch(const Criterion& name, const Criterion& category)
{
    std::unique_ptr<Recordset> byName = db().openRecordset(kaltabName(), name);
    m_search = byName->openRecordset(category);
    return names(*m_search);
}

int FoodStore::searchCount() const
{
    return m_search ? m_search->recordCount() : 0;
}

QList<QVariant> FoodStore::searchColumn(int pos) const
{
    return m_search ? m_search->column(pos) : QList<QVariant>();
}

std::optional<RowValues> FoodStore::findByName(const QString& name)
{
    Table& t = table();
    t.setIndex(QString::fromLatin1(kaltab::kIndex));
    t.seek(name);
    if (t.noMatch())
        return std::nullopt;
    return RowValues::current(t);
}

RowValues FoodStore::food(qint64 id)
{
    Table& t = table();
    t.moveToBookmark(id);
    return RowValues::current(t);
}

void FoodStore::change(qint64 id, const FieldValues& fields)
{
    Table& t = table();
    t.moveToBookmark(id);
    t.edit();
    write(t, fields);
    Q_EMIT foodChanged(t.value(kaltab::Nahrungsmittel).toString());
}

qint64 FoodStore::add(const FieldValues& fields, std::optional<qint64> replacing)
{
    Table& t = table();
    if (replacing) {
        t.moveToBookmark(*replacing);
        t.edit();
    } else {
        t.addNew();
    }
    write(t, fields);
    const qint64 id = t.bookmark();
    Q_EMIT foodAdded(t.value(kaltab::Nahrungsmittel).toString());
    return id;
}

void FoodStore::remove(qint64 id)
{
    Table& t = table();
    t.moveToBookmark(id);
    t.remove();
    Q_EMIT foodRemoved(id);
}

} // namespace kostmo
