// Database files, table objects and record sets over SQLite.
#include "platform/database.h"

#include "platform/sqlitefold.h"
#include "platform/sqlitestore.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace kostmo {

using store::Connection;
using store::fail;
using store::Stmt;
using store::TableInfo;

namespace {

[[noreturn]] void noCurrentRecord()
{
    fail(DbErrorKind::NoCurrentRecord, QStringLiteral("Kein aktueller Datensatz."));
}

[[noreturn]] void recordDeleted()
{
    fail(DbErrorKind::RecordDeleted, QStringLiteral("Der Datensatz ist gelöscht."));
}

// A key value as SQLite holds it, for index moves.
struct Key {
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    QByteArray text;
};

Key readKey(const Stmt& st, int col)
{
    Key k;
    k.type = sqlite3_column_type(st.get(), col);
    switch (k.type) {
    case SQLITE_INTEGER:
        k.i = sqlite3_column_int64(st.get(), col);
        break;
    case SQLITE_FLOAT:
        k.d = sqlite3_column_double(st.get(), col);
        break;
    case SQLITE_NULL:
        break;
    default:
        k.type = SQLITE_TEXT;
        k.text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), col)),
                            sqlite3_column_bytes(st.get(), col));
        break;
    }
    return k;
}

Key keyFromValue(const QVariant& v)
{
    Key k;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Int:
        k.type = SQLITE_INTEGER;
        k.i = v.toInt();
        break;
    case QMetaType::Double:
        k.type = SQLITE_FLOAT;
        k.d = v.toDouble();
        break;
    default:
        k.type = SQLITE_TEXT;
        k.text = v.toString().toUtf8();
        break;
    }
    return k;
}

void bindKey(Stmt& st, int i, const Key& k)
{
    switch (k.type) {
    case SQLITE_INTEGER:
        st.bindInt64(i, k.i);
        break;
    case SQLITE_FLOAT:
        st.bindDouble(i, k.d);
        break;
    case SQLITE_TEXT:
        st.bindUtf8(i, k.text);
        break;
    default:
        st.bindNull(i);
        break;
    }
}

bool isText(const FieldDef& f)
{
    return f.type == FieldType::Text || f.type == FieldType::Memo;
}

int fieldPosition(const TableInfo& info, const QString& name)
{
    const int pos = info.def.position(name);
    if (pos < 0)
        fail(DbErrorKind::Other, QStringLiteral("Das Feld %1 gibt es nicht in %2").arg(name, info.def.name));
    return pos;
}

// A criterion as SQL: the WHERE text (empty for none) and the values bound to ?first, ?first+1, ...
struct CompiledCriterion {
    std::string where;
    std::vector<QVariant> values;
};

CompiledCriterion compileCriterion(const TableInfo& info, const Criterion& c, int first)
{
    CompiledCriterion out;
    int n = first;
    for (const Criterion::Term& t : c.terms()) {
        const int pos = fieldPosition(info, t.field);
        const FieldDef& f = info.def.fields[static_cast<size_t>(pos)];
        if (!out.where.empty())
            out.where += " AND ";
        const std::string param = "?" + std::to_string(n++);
        if (t.op == Criterion::Op::Like) {
            out.where += info.fields[static_cast<size_t>(pos)] + " LIKE " + param;
            out.values.push_back(t.value.isNull() ? QVariant() : QVariant(t.value.toString()));
            continue;
        }
        out.where += info.fields[static_cast<size_t>(pos)] + " = " + param;
        if (t.value.isNull()) {
            out.values.push_back(QVariant());
        } else if (isText(f)) {
            out.values.push_back(t.value.toString());
        } else {
            double d = 0;
            if (!store::numberOf(t.value, &d))
                fail(DbErrorKind::Other,
                     QStringLiteral("Datentypen im Kriterienausdruck unverträglich: %1").arg(c.toString()));
            out.values.push_back(d);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// What table objects and record sets share: reading the current record and the edit buffer.

template <class Base>
class CursorImpl : public Base {
public:
    CursorImpl(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info)
        : m_conn(std::move(conn)), m_info(std::move(info))
    {
    }

    const TableDef& definition() const override { return m_info->def; }

    QVariant value(int pos) const override
    {
        checkPosition(pos);
        m_conn->requireOpen();
        requireRecord();
        QVariant v;
        if (capturedValue(pos, &v))
            return v;
        return currentRow()[static_cast<size_t>(pos)];
    }

    void addNew() override
    {
        m_conn->requireOpen();
        m_buffer.assign(m_info->def.fields.size(), QVariant());
        m_mode = Mode::Adding;
    }

    void edit() override
    {
        const std::vector<QVariant>& row = currentRow(true);
        m_buffer = row;
        m_editRowid = currentRowid();
        m_mode = Mode::Editing;
    }

    void setValue(int pos, const QVariant& value) override
    {
        requireEditing();
        checkPosition(pos);
        m_buffer[static_cast<size_t>(pos)] = store::normalizeValue(m_info->def.fields[static_cast<size_t>(pos)], value);
    }

    void appendChunk(int pos, const QString& text) override
    {
        requireEditing();
        checkPosition(pos);
        const QVariant& old = m_buffer[static_cast<size_t>(pos)];
        const QString joined = old.isNull() ? text : old.toString() + text;
        m_buffer[static_cast<size_t>(pos)] =
            store::normalizeValue(m_info->def.fields[static_cast<size_t>(pos)], joined);
    }

    void update() override
    {
        requireEditing();
        const size_t n = m_buffer.size();
        if (m_mode == Mode::Adding) {
            qint64 rowid = 0;
            {
                Stmt st = m_conn->prepare(m_info->insert);
                for (size_t i = 0; i < n; ++i)
                    st.bindValue(static_cast<int>(i + 1), m_buffer[i]);
                st.step();
                rowid = sqlite3_last_insert_rowid(m_conn->db());
            }
            m_mode = Mode::None;
            afterAdd(rowid, m_buffer);
        } else {
            m_conn->aboutToEdit(m_info->nameUtf8);
            {
                Stmt st = m_conn->prepare(m_info->update);
                for (size_t i = 0; i < n; ++i)
                    st.bindValue(static_cast<int>(i + 1), m_buffer[i]);
                st.bindInt64(static_cast<int>(n + 1), m_editRowid);
                st.step();
            }
            if (sqlite3_changes(m_conn->db()) == 0) {
                m_mode = Mode::None;
                recordDeleted();
            }
            m_mode = Mode::None;
            afterEdit(m_buffer);
        }
    }

    void cancelUpdate() override { m_mode = Mode::None; }
    bool editing() const override { return m_mode != Mode::None; }

    void remove() override
    {
        m_conn->requireOpen();
        requireRecord();
        m_mode = Mode::None;
        const qint64 rowid = currentRowid();
        beforeRemove(rowid);
        try {
            Stmt st = m_conn->prepare(m_info->remove);
            st.bindInt64(1, rowid);
            st.step();
        } catch (...) {
            removeFailed();
            throw;
        }
        const bool wasGone = sqlite3_changes(m_conn->db()) == 0;
        afterRemove();
        if (wasGone)
            recordDeleted();
    }

    qint64 bookmark() const override
    {
        requireRecord();
        return currentRowid();
    }

protected:
    enum class Where { None, Record, Deleted };
    enum class Mode { None, Adding, Editing };

    virtual Where where() const = 0;
    virtual qint64 currentRowid() const = 0;
    // A field of the current record known without reading the table.
    virtual bool capturedValue(int, QVariant*) const { return false; }
    virtual void afterAdd(qint64 rowid, const std::vector<QVariant>& values) = 0;
    virtual void afterEdit(const std::vector<QVariant>&) {}
    virtual void beforeRemove(qint64) {}
    virtual void removeFailed() {}
    virtual void afterRemove() = 0;

    // A move drops an unfinished edit.
    void dropEdit() { m_mode = Mode::None; }

    void checkPosition(int pos) const
    {
        if (pos < 0 || pos >= m_info->def.fieldCount())
            fail(DbErrorKind::Other, QStringLiteral("Das Feld %1 gibt es nicht in %2").arg(pos).arg(m_info->def.name));
    }

    void requireEditing() const
    {
        if (m_mode == Mode::None)
            fail(DbErrorKind::Other, QStringLiteral("Aktualisieren ohne AddNew oder Edit."));
    }

    void requireRecord() const
    {
        switch (where()) {
        case Where::None:
            noCurrentRecord();
        case Where::Deleted:
            recordDeleted();
        case Where::Record:
            break;
        }
    }

    // The fields of a record, read from the table (cached until anything changes); null when
    // the record no longer exists.
    const std::vector<QVariant>* fetchRow(qint64 rowid, bool fresh = false) const
    {
        const quint64 gen = m_conn->generation();
        if (!fresh && m_cacheValid && m_cacheRowid == rowid && m_cacheGeneration == gen)
            return m_cacheMissing ? nullptr : &m_cacheRow;
        m_cacheValid = false;
        Stmt st = m_conn->prepare(m_info->selectRow);
        st.bindInt64(1, rowid);
        m_cacheMissing = !st.step();
        if (!m_cacheMissing) {
            const size_t n = m_info->def.fields.size();
            m_cacheRow.resize(n);
            for (size_t i = 0; i < n; ++i)
                m_cacheRow[i] = st.field(static_cast<int>(i), m_info->def.fields[i].type);
        }
        m_cacheRowid = rowid;
        m_cacheGeneration = gen;
        m_cacheValid = true;
        return m_cacheMissing ? nullptr : &m_cacheRow;
    }

    const std::vector<QVariant>& currentRow(bool fresh = false) const
    {
        m_conn->requireOpen();
        requireRecord();
        const std::vector<QVariant>* row = fetchRow(currentRowid(), fresh);
        if (!row)
            recordDeleted();
        return *row;
    }

    bool currentExists() const { return where() == Where::Record && fetchRow(currentRowid()) != nullptr; }

    std::shared_ptr<Connection> m_conn;
    std::shared_ptr<const TableInfo> m_info;

private:
    Mode m_mode = Mode::None;
    std::vector<QVariant> m_buffer;
    qint64 m_editRowid = 0;

    mutable bool m_cacheValid = false;
    mutable bool m_cacheMissing = false;
    mutable qint64 m_cacheRowid = 0;
    mutable quint64 m_cacheGeneration = 0;
    mutable std::vector<QVariant> m_cacheRow;
};

// ---------------------------------------------------------------------------------------------
// Table object: moves are queries from the current (key, rowid), so opening costs one query.

class TableImpl final : public CursorImpl<Table> {
public:
    TableImpl(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info)
        : CursorImpl(std::move(conn), std::move(info))
    {
        buildQueries();
        moveFirst();
    }

    void moveFirst() override
    {
        dropEdit();
        m_conn->checkExternalChanges();
        if (!query(m_first, nullptr, nullptr))
            m_at = At::Eof;
    }

    void moveLast() override
    {
        dropEdit();
        m_conn->checkExternalChanges();
        if (!query(m_last, nullptr, nullptr))
            m_at = At::Eof;
    }

    void moveNext() override
    {
        dropEdit();
        if (m_at == At::Eof)
            return;
        if (m_at == At::Bof) {
            moveFirst();
            return;
        }
        const Key key = m_key;
        const qint64 rowid = m_rowid;
        bool found = false;
        if (m_field < 0)
            found = query(m_next, nullptr, &rowid);
        else if (key.type == SQLITE_NULL)
            found = query(m_nextNullEq, nullptr, &rowid) || query(m_firstNonNull, nullptr, nullptr);
        else
            found = query(m_nextEq, &key, &rowid) || query(m_nextGt, &key, nullptr);
        if (!found)
            m_at = At::Eof;
    }

    void movePrevious() override
    {
        dropEdit();
        if (m_at == At::Bof)
            return;
        if (m_at == At::Eof) {
            if (!query(m_last, nullptr, nullptr))
                m_at = At::Bof;
            return;
        }
        const Key key = m_key;
        const qint64 rowid = m_rowid;
        bool found = false;
        if (m_field < 0)
            found = query(m_prev, nullptr, &rowid);
        else if (key.type == SQLITE_NULL)
            found = query(m_prevNullEq, nullptr, &rowid);
        else
            found =
                query(m_prevEq, &key, &rowid) || query(m_prevLt, &key, nullptr) || query(m_lastNull, nullptr, nullptr);
        if (!found)
            m_at = At::Bof;
    }

    bool eof() const override { return m_at == At::Eof || (m_at == At::Bof && empty()); }
    bool bof() const override { return m_at == At::Bof || (m_at == At::Eof && empty()); }

    int recordCount() const override
    {
        Stmt st = m_conn->prepare(m_count);
        return st.step() ? static_cast<int>(st.int64(0)) : 0;
    }

    bool hasCurrent() const override { return currentExists(); }

    void moveToBookmark(qint64 bookmark) override
    {
        dropEdit();
        m_conn->checkExternalChanges();
        if (!query(m_atRowid, nullptr, &bookmark))
            fail(DbErrorKind::Other, QStringLiteral("Ungültiges Lesezeichen."));
    }

    void setIndex(const QString& indexName) override
    {
        m_conn->requireOpen();
        if (indexName.isEmpty()) {
            m_field = -1;
            m_index.clear();
        } else {
            const auto& indexes = m_info->def.indexes;
            auto it = std::find_if(indexes.begin(), indexes.end(), [&](const IndexDef& ix) {
                return ix.name.compare(indexName, Qt::CaseInsensitive) == 0;
            });
            if (it == indexes.end() || m_info->def.position(it->field) < 0)
                fail(DbErrorKind::NoSuchTable,
                     QStringLiteral("Den Index %1 gibt es nicht in %2").arg(indexName, m_info->def.name));
            m_field = m_info->def.position(it->field);
            m_index = it->name;
            m_sqlIndex = m_info->indexes[static_cast<size_t>(it - indexes.begin())];
        }
        buildQueries();
        if (m_at == At::Record) {
            const qint64 rowid = m_rowid;
            if (!query(m_atRowid, nullptr, &rowid))
                m_at = At::Bof; // the current record is gone: no place in the new order
        }
    }

    QString index() const override { return m_index; }

    void seek(const QVariant& key) override
    {
        dropEdit();
        if (m_field < 0)
            fail(DbErrorKind::Other, QStringLiteral("Für diesen Vorgang ist ein aktueller Index nötig."));
        m_conn->checkExternalChanges();
        m_noMatch = true;
        if (!key.isNull()) {
            const FieldDef& f = m_info->def.fields[static_cast<size_t>(m_field)];
            Key k;
            bool usable = true;
            if (isText(f)) {
                k.type = SQLITE_TEXT;
                k.text = key.toString().toUtf8();
            } else {
                k.type = SQLITE_FLOAT;
                usable = store::numberOf(key, &k.d);
            }
            if (usable && query(m_seek, &k, nullptr)) {
                m_noMatch = false;
                return;
            }
        }
        m_at = At::Eof;
        m_deleted = false;
    }

    bool noMatch() const override { return m_noMatch; }

protected:
    Where where() const override
    {
        if (m_at != At::Record)
            return Where::None;
        return m_deleted ? Where::Deleted : Where::Record;
    }

    qint64 currentRowid() const override { return m_rowid; }

    void afterAdd(qint64 rowid, const std::vector<QVariant>& values) override
    {
        m_at = At::Record;
        m_rowid = rowid;
        m_deleted = false;
        m_key = m_field < 0 ? Key() : keyFromValue(values[static_cast<size_t>(m_field)]);
    }

    void afterEdit(const std::vector<QVariant>& values) override
    {
        if (m_field >= 0)
            m_key = keyFromValue(values[static_cast<size_t>(m_field)]);
    }

    void afterRemove() override { m_deleted = true; }

private:
    enum class At { Bof, Eof, Record };

    bool empty() const
    {
        Stmt st = m_conn->prepare(m_any);
        return !st.step();
    }

    // Runs a positioning query (key as ?1, rowid as ?2); a row found becomes current.
    bool query(const std::string& sql, const Key* key, const qint64* rowid)
    {
        Stmt st = m_conn->prepare(sql);
        if (key)
            bindKey(st, 1, *key);
        if (rowid)
            st.bindInt64(2, *rowid);
        if (!st.step())
            return false;
        m_rowid = st.int64(0);
        m_key = m_field < 0 ? Key() : readKey(st, 1);
        m_at = At::Record;
        m_deleted = false;
        return true;
    }

    void buildQueries()
    {
        const std::string& t = m_info->table;
        m_count = "SELECT count(*) FROM " + t;
        m_any = "SELECT 1 FROM " + t + " LIMIT 1";
        if (m_field < 0) {
            const std::string from = "SELECT rowid, NULL FROM " + t;
            m_first = from + " ORDER BY rowid LIMIT 1";
            m_last = from + " ORDER BY rowid DESC LIMIT 1";
            m_next = from + " WHERE rowid > ?2 ORDER BY rowid LIMIT 1";
            m_prev = from + " WHERE rowid < ?2 ORDER BY rowid DESC LIMIT 1";
            m_atRowid = from + " WHERE rowid = ?2";
            return;
        }
        const std::string& f = m_info->fields[static_cast<size_t>(m_field)];
        // INDEXED BY: every move and seek must go through the index, never scan the table.
        const std::string from = "SELECT rowid, " + f + " FROM " + t + " INDEXED BY " + m_sqlIndex;
        const std::string asc = " ORDER BY " + f + ", rowid LIMIT 1";
        const std::string desc = " ORDER BY " + f + " DESC, rowid DESC LIMIT 1";
        m_first = from + asc;
        m_last = from + desc;
        m_nextEq = from + " WHERE " + f + " = ?1 AND rowid > ?2" + asc;
        m_nextGt = from + " WHERE " + f + " > ?1" + asc;
        m_nextNullEq = from + " WHERE " + f + " IS NULL AND rowid > ?2" + asc;
        m_firstNonNull = from + " WHERE " + f + " IS NOT NULL" + asc;
        m_prevEq = from + " WHERE " + f + " = ?1 AND rowid < ?2" + desc;
        m_prevLt = from + " WHERE " + f + " < ?1" + desc;
        m_lastNull = from + " WHERE " + f + " IS NULL" + desc;
        m_prevNullEq = from + " WHERE " + f + " IS NULL AND rowid < ?2" + desc;
        m_seek = from + " WHERE " + f + " = ?1" + asc;
        m_atRowid = "SELECT rowid, " + f + " FROM " + t + " WHERE rowid = ?2";
    }

    At m_at = At::Bof;
    qint64 m_rowid = 0;
    Key m_key;
    bool m_deleted = false;
    bool m_noMatch = false;
    int m_field = -1;
    QString m_index;
    std::string m_sqlIndex;
    std::string m_count, m_any, m_first, m_last, m_next, m_prev, m_atRowid;
    std::string m_nextEq, m_nextGt, m_nextNullEq, m_firstNonNull, m_prevEq, m_prevLt, m_lastNull, m_prevNullEq, m_seek;
};

// ---------------------------------------------------------------------------------------------
// Record set: a keyset of rowids fixed at creation; deleted members become holes.

constexpr qint64 kGone = std::numeric_limits<qint64>::min();

// One field value as SQLite returned it; text lives in the owner's arena.
struct Cell {
    union {
        qint64 i;
        double d;
        quint64 off;
    };
    quint32 len = 0;
    qint32 type = SQLITE_NULL;
};

QVariant cellValue(const Cell& c, const std::string& arena, FieldType type)
{
    switch (c.type) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        if (type == FieldType::Int16)
            return static_cast<int>(c.i);
        if (type == FieldType::Double)
            return static_cast<double>(c.i);
        return QString::number(c.i);
    case SQLITE_FLOAT:
        if (type == FieldType::Double)
            return c.d;
        if (type == FieldType::Int16)
            return static_cast<int>(c.d);
        return QString::number(c.d, 'g', QLocale::FloatingPointShortest);
    default:
        break;
    }
    const QString s = QString::fromUtf8(arena.data() + c.off, static_cast<qsizetype>(c.len));
    if (type == FieldType::Int16)
        return s.toInt();
    if (type == FieldType::Double)
        return s.toDouble();
    return s;
}

Cell readCell(const Stmt& st, int col, std::string& arena)
{
    sqlite3_value* v = sqlite3_column_value(st.get(), col);
    Cell c;
    c.i = 0;
    c.type = sqlite3_value_type(v);
    switch (c.type) {
    case SQLITE_INTEGER:
        c.i = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        c.d = sqlite3_value_double(v);
        break;
    case SQLITE_NULL:
        break;
    default: {
        c.type = SQLITE_TEXT;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        c.len = static_cast<quint32>(sqlite3_value_bytes(v));
        c.off = arena.size();
        arena.append(text, c.len);
        break;
    }
    }
    return c;
}

// Statements in between run in one read transaction: no locking per statement.
class ReadBatch {
public:
    explicit ReadBatch(Connection& conn) : m_conn(conn)
    {
        if (conn.depth() == 0 && sqlite3_get_autocommit(conn.db())) {
            conn.exec("BEGIN");
            m_open = true;
        }
    }
    ~ReadBatch()
    {
        if (m_open && m_conn.isOpen() && !sqlite3_get_autocommit(m_conn.db()))
            sqlite3_exec(m_conn.db(), "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;

private:
    Connection& m_conn;
    bool m_open = false;
};

// Record set: a keyset of rowids, fixed at creation. It is filled lazily on first use, from the
// rows that existed at creation (deletions since are remembered; this layer's own edits of the
// table fill it beforehand), together with some fields of every member so that lists fill from
// memory. Deleted members become holes.
class RecordsetImpl final : public CursorImpl<Recordset>, private store::RowListener {
public:
    RecordsetImpl(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info, Criterion criterion,
                  std::optional<SortClause> sort)
        : CursorImpl(std::move(conn), std::move(info)), m_criterion(std::move(criterion)), m_sort(std::move(sort))
    {
        m_compiled = compileCriterion(*m_info, m_criterion, 1);
        if (m_sort)
            m_sortPos = fieldPosition(*m_info, m_sort->field);
        for (const Criterion::Term& t : m_criterion.terms())
            m_criterionFields.push_back(fieldPosition(*m_info, t.field));
        {
            Stmt st = m_conn->prepare("SELECT max(rowid) FROM " + m_info->table);
            m_maxRowid = st.step() ? st.int64(0) : 0;
        }
        m_conn->listen(this);
    }

    ~RecordsetImpl() override { m_conn->unlisten(this); }

    void moveFirst() override
    {
        dropEdit();
        m_conn->checkExternalChanges();
        ensure();
        place(nextLive(0), At::Eof);
    }

    void moveLast() override
    {
        dropEdit();
        ensure();
        place(previousLive(size() - 1), At::Eof);
    }

    void moveNext() override
    {
        dropEdit();
        ensure();
        if (m_at == At::Eof)
            return;
        place(nextLive(m_at == At::Bof ? 0 : m_pos + 1), At::Eof);
    }

    void movePrevious() override
    {
        dropEdit();
        ensure();
        if (m_at == At::Bof)
            return;
        place(previousLive(m_at == At::Eof ? size() - 1 : m_pos - 1), At::Bof);
    }

    bool eof() const override
    {
        ensure();
        return m_at == At::Eof || m_live == 0;
    }

    bool bof() const override
    {
        ensure();
        return m_at == At::Bof || m_live == 0;
    }

    int recordCount() const override
    {
        ensure();
        return static_cast<int>(m_live);
    }

    bool hasCurrent() const override
    {
        ensure();
        if (where() != Where::Record)
            return false;
        QVariant unused;
        return capturedAt(m_pos, -1, &unused) || currentExists();
    }

    void moveToBookmark(qint64 bookmark) override
    {
        dropEdit();
        m_conn->checkExternalChanges();
        ensure();
        auto it = bookmark == kGone ? m_ids.end() : std::find(m_ids.begin(), m_ids.end(), bookmark);
        if (it == m_ids.end())
            fail(DbErrorKind::Other, QStringLiteral("Ungültiges Lesezeichen."));
        m_at = At::Record;
        m_pos = it - m_ids.begin();
    }

    const Criterion& criterion() const override { return m_criterion; }
    std::optional<SortClause> sort() const override { return m_sort; }
    QString tableName() const override { return m_info->def.name; }

    std::unique_ptr<Recordset> openRecordset(const Criterion& filter, std::optional<SortClause> sort) const override
    {
        m_conn->requireOpen();
        Criterion combined = m_criterion;
        combined.andAlso(filter);
        return std::make_unique<RecordsetImpl>(m_conn, m_info, std::move(combined), sort ? sort : m_sort);
    }

    void findFirst(const Criterion& criterion) override { find(criterion, 0); }

    void findNext(const Criterion& criterion) override
    {
        ensure();
        find(criterion, m_at == At::Record ? m_pos + 1 : (m_at == At::Bof ? 0 : size()));
    }

    bool noMatch() const override { return m_noMatch; }

    // The common case first: a captured field of a current record, read in loops over the set.
    QVariant value(int pos) const override
    {
        if (m_materialized && m_at == At::Record && m_pending.empty() && !m_validate && m_pos < m_capRows && pos >= 0 &&
            pos < m_info->def.fieldCount() && m_conn->isOpen()) {
            QVariant v;
            if (capturedAt(m_pos, pos, &v))
                return v;
        }
        return CursorImpl::value(pos);
    }

    QList<QVariant> column(int pos) const override
    {
        checkPosition(pos);
        m_conn->requireOpen();
        m_conn->checkExternalChanges();
        ensure(pos);
        const FieldType type = m_info->def.fields[static_cast<size_t>(pos)].type;
        QList<QVariant> out;
        out.reserve(m_live);
        if (captured(pos)) {
            std::vector<qint64> missing; // added since, or changed
            for (qsizetype i = 0; i < size(); ++i) {
                const qint64 id = m_ids[static_cast<size_t>(i)];
                if (id == kGone)
                    continue;
                QVariant v;
                if (!capturedAt(i, pos, &v))
                    missing.push_back(static_cast<qint64>(out.size()));
                out.push_back(v);
            }
            if (!missing.empty()) {
                ReadBatch batch(*m_conn);
                Stmt one = m_conn->prepare("SELECT " + m_info->fields[static_cast<size_t>(pos)] + " FROM " +
                                           m_info->table + " WHERE rowid = ?1");
                qsizetype k = 0;
                size_t next = 0;
                for (qsizetype i = 0; i < size() && next < missing.size(); ++i) {
                    const qint64 id = m_ids[static_cast<size_t>(i)];
                    if (id == kGone)
                        continue;
                    if (k++ != missing[next])
                        continue;
                    ++next;
                    one.bindInt64(1, id);
                    out[k - 1] = one.step() ? one.field(0, type) : QVariant();
                    one.reset();
                }
            }
            return out;
        }
        // One query in set order; members it does not deliver in step (added or changed since)
        // are put in place from the rows it delivered elsewhere, or read one by one.
        std::unordered_map<qint64, QVariant> aside;
        const size_t n = m_ids.size();
        size_t j = 0;
        auto skipGone = [&] {
            while (j < n && m_ids[j] == kGone)
                ++j;
        };
        auto drain = [&] {
            skipGone();
            while (j < n && !aside.empty()) {
                auto it = aside.find(m_ids[j]);
                if (it == aside.end())
                    break;
                out.push_back(std::move(it->second));
                aside.erase(it);
                ++j;
                skipGone();
            }
        };
        ReadBatch batch(*m_conn);
        {
            Stmt st = m_conn->prepare(selectSql({pos}, false, nullptr));
            bindCriterion(st);
            while (st.step()) {
                const qint64 rowid = st.int64(0);
                skipGone();
                if (j < n && m_ids[j] == rowid) {
                    out.push_back(st.field(1, type));
                    ++j;
                    if (!aside.empty())
                        drain();
                } else {
                    aside.emplace(rowid, st.field(1, type));
                }
            }
        }
        Stmt one = m_conn->prepare("SELECT " + m_info->fields[static_cast<size_t>(pos)] + " FROM " + m_info->table +
                                   " WHERE rowid = ?1");
        for (skipGone(); j < n; ++j, skipGone()) {
            auto it = aside.find(m_ids[j]);
            if (it != aside.end()) {
                out.push_back(std::move(it->second));
                continue;
            }
            one.bindInt64(1, m_ids[j]);
            out.push_back(one.step() ? one.field(0, type) : QVariant());
            one.reset();
        }
        return out;
    }

    int removeAll() override
    {
        m_conn->requireOpen();
        dropEdit();
        ensure();
        int count = 0;
        m_conn->begin();
        m_ignoreAll = true;
        try {
            Stmt st = m_conn->prepare(m_info->remove);
            for (qint64 id : m_ids) {
                if (id == kGone)
                    continue;
                st.bindInt64(1, id);
                st.step();
                count += sqlite3_changes(m_conn->db());
                st.reset();
            }
        } catch (...) {
            m_ignoreAll = false;
            m_conn->rollback();
            throw;
        }
        m_ignoreAll = false;
        try {
            m_conn->commit();
        } catch (...) {
            if (m_conn->depth() > 0)
                m_conn->rollback();
            throw;
        }
        std::fill(m_ids.begin(), m_ids.end(), kGone);
        m_live = 0;
        m_at = At::Eof;
        return count;
    }

protected:
    Where where() const override
    {
        ensure();
        if (m_at != At::Record)
            return Where::None;
        return m_ids[static_cast<size_t>(m_pos)] == kGone ? Where::Deleted : Where::Record;
    }

    qint64 currentRowid() const override { return m_ids[static_cast<size_t>(m_pos)]; }

    bool capturedValue(int pos, QVariant* out) const override { return capturedAt(m_pos, pos, out); }

    void afterAdd(qint64 rowid, const std::vector<QVariant>&) override
    {
        ensure();
        m_ids.push_back(rowid);
        ++m_live;
        m_at = At::Record;
        m_pos = size() - 1;
    }

    void beforeRemove(qint64 rowid) override { m_ignore = rowid; }
    void removeFailed() override { m_ignore = kGone; }

    void afterRemove() override
    {
        m_ignore = kGone;
        m_ids[static_cast<size_t>(m_pos)] = kGone;
        --m_live;
    }

private:
    enum class At { Bof, Eof, Record, First };

    qsizetype size() const { return static_cast<qsizetype>(m_ids.size()); }

    qsizetype nextLive(qsizetype i) const
    {
        while (i < size() && m_ids[static_cast<size_t>(i)] == kGone)
            ++i;
        return i < size() ? i : -1;
    }

    qsizetype previousLive(qsizetype i) const
    {
        while (i >= 0 && m_ids[static_cast<size_t>(i)] == kGone)
            --i;
        return i;
    }

    void place(qsizetype i, At otherwise) const
    {
        if (i < 0) {
            m_at = otherwise;
            return;
        }
        m_at = At::Record;
        m_pos = i;
    }

    void bindCriterion(Stmt& st) const
    {
        for (size_t i = 0; i < m_compiled.values.size(); ++i)
            st.bindValue(static_cast<int>(i + 1), m_compiled.values[i]);
    }

    bool isMemo(int pos) const { return m_info->def.fields[static_cast<size_t>(pos)].type == FieldType::Memo; }

    // SELECT rowid and `fields` of the members in set order (rowid order left to the caller when
    // *sortByRowid is set), limited to rowids up to the parameter after the criterion's when
    // `limitRowid` is set.
    std::string selectSql(const std::vector<int>& fields, bool limitRowid, bool* sortByRowid) const
    {
        std::vector<int> refs = m_criterionFields;
        refs.insert(refs.end(), fields.begin(), fields.end());
        if (m_sort)
            refs.push_back(m_sortPos);
        std::sort(refs.begin(), refs.end());
        refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
        // An index holding every field referred to answers from the index alone.
        int covering = -1;
        for (size_t i = 0; i < m_info->def.indexes.size() && covering < 0; ++i) {
            const int f = m_info->def.position(m_info->def.indexes[i].field);
            if (refs.empty() || (refs.size() == 1 && refs[0] == f))
                covering = static_cast<int>(i);
        }
        std::string sql = "SELECT rowid";
        for (int f : fields)
            sql += ", " + m_info->fields[static_cast<size_t>(f)];
        sql += " FROM " + m_info->table;
        if (covering >= 0)
            sql += " INDEXED BY " + m_info->indexes[static_cast<size_t>(covering)];
        std::vector<std::string> conditions;
        if (!m_compiled.where.empty())
            conditions.push_back(m_compiled.where);
        if (limitRowid)
            conditions.push_back("rowid <= ?" + std::to_string(m_compiled.values.size() + 1));
        for (size_t i = 0; i < conditions.size(); ++i)
            sql += (i ? " AND " : " WHERE ") + conditions[i];
        if (sortByRowid)
            *sortByRowid = false;
        if (m_sort) {
            const std::string& f = m_info->fields[static_cast<size_t>(m_sortPos)];
            const bool text = isText(m_info->def.fields[static_cast<size_t>(m_sortPos)]);
            // Without a covering index, sorting beats walking the index and fetching each row.
            std::string key = covering >= 0 ? f : "+" + f + (text ? std::string(" COLLATE ") + store::kCollation : "");
            sql += " ORDER BY " + key + (m_sort->ascending ? " ASC" : " DESC") + ", rowid";
        } else if (covering >= 0 && sortByRowid) {
            *sortByRowid = true;
        } else {
            sql += " ORDER BY rowid";
        }
        return sql;
    }

    void ensure(int extra = -1) const
    {
        if (m_materialized) {
            sync();
            return;
        }
        materialize(extra);
    }

    void materialize(int extra) const
    {
        m_conn->requireOpen();
        const TableDef& def = m_info->def;
        std::vector<int> fields;
        auto want = [&](int pos) {
            if (pos >= 0 && !isMemo(pos) && std::find(fields.begin(), fields.end(), pos) == fields.end())
                fields.push_back(pos);
        };
        // The fields the set selects and sorts by, the one asked for, and, for a set selected by
        // equality in a table without long texts, the numbers too: those are the sets whose
        // records get summed (intake per user and day); pattern searches only list.
        for (int f : m_criterionFields)
            want(f);
        if (m_sort)
            want(m_sortPos);
        want(extra);
        const bool narrow =
            def.fieldCount() <= 32 && std::none_of(def.fields.begin(), def.fields.end(),
                                                   [](const FieldDef& f) { return f.type == FieldType::Memo; });
        const bool byEquality = std::any_of(m_criterion.terms().begin(), m_criterion.terms().end(),
                                            [](const Criterion::Term& t) { return t.op == Criterion::Op::Equals; });
        if (byEquality && narrow) {
            for (int i = 0; i < def.fieldCount(); ++i) {
                if (!isText(def.fields[static_cast<size_t>(i)]))
                    want(i);
            }
        }
        std::sort(fields.begin(), fields.end());

        bool sortByRowid = false;
        const std::string sql = selectSql(fields, true, &sortByRowid);
        std::vector<qint64> ids;
        std::vector<Cell> cells;
        std::string arena;
        const size_t width = fields.size();
        {
            Stmt st = m_conn->prepare(sql);
            bindCriterion(st);
            st.bindInt64(static_cast<int>(m_compiled.values.size() + 1), m_maxRowid);
            while (st.step()) {
                ids.push_back(st.int64(0));
                for (size_t k = 0; k < width; ++k)
                    cells.push_back(readCell(st, static_cast<int>(k + 1), arena));
            }
        }
        if (sortByRowid && !std::is_sorted(ids.begin(), ids.end())) {
            std::vector<quint32> order(ids.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = static_cast<quint32>(i);
            std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return ids[a] < ids[b]; });
            std::vector<qint64> sortedIds(ids.size());
            std::vector<Cell> sortedCells(cells.size());
            for (size_t i = 0; i < order.size(); ++i) {
                sortedIds[i] = ids[order[i]];
                std::copy_n(cells.begin() + static_cast<std::ptrdiff_t>(order[i] * width), width,
                            sortedCells.begin() + static_cast<std::ptrdiff_t>(i * width));
            }
            ids.swap(sortedIds);
            cells.swap(sortedCells);
        }
        m_ids.swap(ids);
        m_live = size();
        m_capFields = fields;
        m_capColumn.assign(static_cast<size_t>(def.fieldCount()), -1);
        for (size_t k = 0; k < width; ++k)
            m_capColumn[static_cast<size_t>(fields[k])] = static_cast<int>(k);
        m_cells.swap(cells);
        m_arena.swap(arena);
        m_capRows = size();
        m_capValid = true;
        m_stale.clear();
        m_materialized = true;
        sync();
        if (m_at == At::First)
            place(nextLive(0), At::Eof);
    }

    bool captured(int pos) const { return m_capValid && m_capColumn[static_cast<size_t>(pos)] >= 0; }

    // The captured value of member i (pos -1: whether the member's row is captured at all).
    bool capturedAt(qsizetype i, int pos, QVariant* out) const
    {
        if (!m_capValid || i < 0 || i >= m_capRows)
            return false;
        const qint64 id = m_ids[static_cast<size_t>(i)];
        if (id == kGone || (!m_stale.empty() && m_stale.count(id)))
            return false;
        if (pos < 0)
            return true;
        const int col = m_capColumn[static_cast<size_t>(pos)];
        if (col < 0)
            return false;
        *out = cellValue(m_cells[static_cast<size_t>(i) * m_capFields.size() + static_cast<size_t>(col)], m_arena,
                         m_info->def.fields[static_cast<size_t>(pos)].type);
        return true;
    }

    void find(const Criterion& criterion, qsizetype from)
    {
        m_conn->requireOpen();
        m_conn->checkExternalChanges();
        ensure();
        const CompiledCriterion c = compileCriterion(*m_info, criterion, 2);
        const std::string probeSql = "SELECT 1 FROM " + m_info->table + " WHERE rowid = ?1" +
                                     (c.where.empty() ? std::string() : " AND (" + c.where + ")");
        auto bind = [&](Stmt& st, int first) {
            for (size_t k = 0; k < c.values.size(); ++k)
                st.bindValue(static_cast<int>(k) + first, c.values[k]);
        };
        ReadBatch batch(*m_conn);
        // The first records one by one (a near hit costs little), the rest from one query.
        constexpr int kProbes = 64;
        qsizetype i = from;
        int probes = 0;
        {
            Stmt st = m_conn->prepare(probeSql);
            for (; i < size() && probes < kProbes; ++i) {
                const qint64 id = m_ids[static_cast<size_t>(i)];
                if (id == kGone)
                    continue;
                ++probes;
                st.bindInt64(1, id);
                bind(st, 2);
                const bool hit = st.step();
                st.reset();
                if (hit) {
                    found(i);
                    return;
                }
            }
        }
        if (i < size()) {
            std::unordered_set<qint64> hits;
            {
                const CompiledCriterion all = compileCriterion(*m_info, criterion, 1);
                Stmt st = m_conn->prepare("SELECT rowid FROM " + m_info->table +
                                          (all.where.empty() ? std::string() : " WHERE " + all.where));
                bind(st, 1);
                while (st.step())
                    hits.insert(st.int64(0));
            }
            for (; i < size(); ++i) {
                const qint64 id = m_ids[static_cast<size_t>(i)];
                if (id != kGone && hits.count(id)) {
                    found(i);
                    return;
                }
            }
        }
        m_noMatch = true;
    }

    void found(qsizetype i)
    {
        dropEdit();
        m_noMatch = false;
        m_at = At::Record;
        m_pos = i;
    }

    // Rows deleted elsewhere leave the set; after a rollback every member is checked.
    void sync() const
    {
        if (!m_materialized)
            return;
        if (m_validate) {
            m_validate = false;
            m_pending.clear();
            validateAll();
        }
        if (m_pending.empty())
            return;
        auto drop = [this](std::vector<qint64>::iterator it) {
            if (it != m_ids.end() && *it != kGone) {
                *it = kGone;
                --m_live;
            }
        };
        if (m_pending.size() <= 8) {
            for (qint64 id : m_pending)
                drop(std::find(m_ids.begin(), m_ids.end(), id));
        } else {
            const std::unordered_set<qint64> gone(m_pending.begin(), m_pending.end());
            for (auto it = m_ids.begin(); it != m_ids.end(); ++it) {
                if (*it != kGone && gone.count(*it))
                    drop(it);
            }
        }
        m_pending.clear();
    }

    void validateAll() const
    {
        std::vector<qint64> existing;
        try {
            Stmt st = m_conn->prepare("SELECT rowid FROM " + m_info->table + " ORDER BY rowid");
            while (st.step())
                existing.push_back(st.int64(0));
        } catch (const DbError&) {
            existing.clear(); // the table is gone
        }
        for (qint64& id : m_ids) {
            if (id != kGone && !std::binary_search(existing.begin(), existing.end(), id)) {
                id = kGone;
                --m_live;
            }
        }
    }

    const QByteArray& listenedTable() const override { return m_info->nameUtf8; }

    void rowDeleted(qint64 rowid) override
    {
        if (m_ignoreAll || rowid == m_ignore || (!m_materialized && rowid > m_maxRowid))
            return;
        m_pending.push_back(rowid);
    }

    void rowUpdated(qint64 rowid) override
    {
        if (m_capValid)
            m_stale.insert(rowid);
    }

    // At once: a rolled-back insert frees its rowid for the next insert.
    void rolledBack() override
    {
        m_capValid = false;
        if (!m_materialized) {
            // Rows added since creation and rolled back free their rowids for new rows.
            m_pending.clear();
            try {
                Stmt st = m_conn->prepare("SELECT max(rowid) FROM " + m_info->table);
                m_maxRowid = std::min(m_maxRowid, st.step() ? st.int64(0) : 0);
            } catch (const DbError&) {
            }
            return;
        }
        m_validate = true;
        sync();
    }

    // An edit may change which rows match: the members are fixed before it.
    void beforeEdit() override
    {
        if (!m_materialized && !m_criterion.isEmpty())
            materialize(-1);
    }

    Criterion m_criterion;
    std::optional<SortClause> m_sort;
    int m_sortPos = -1;
    std::vector<int> m_criterionFields;
    CompiledCriterion m_compiled;
    qint64 m_maxRowid = 0; // members come from the rows up to this one

    mutable bool m_materialized = false;
    mutable std::vector<qint64> m_ids;
    mutable qsizetype m_live = 0;
    mutable std::vector<qint64> m_pending;
    mutable bool m_validate = false;
    qint64 m_ignore = kGone;
    bool m_ignoreAll = false;

    // Fields captured with the members: rows [0, m_capRows) of the keyset.
    mutable bool m_capValid = false;
    mutable std::vector<int> m_capFields;
    mutable std::vector<int> m_capColumn;
    mutable std::vector<Cell> m_cells;
    mutable std::string m_arena;
    mutable qsizetype m_capRows = 0;
    mutable std::unordered_set<qint64> m_stale;

    mutable At m_at = At::First;
    mutable qsizetype m_pos = 0;
    bool m_noMatch = false;
};

// ---------------------------------------------------------------------------------------------

class DatabaseImpl final : public Database {
public:
    DatabaseImpl(std::shared_ptr<Connection> conn, QString path) : m_conn(std::move(conn)), m_path(std::move(path)) {}
    ~DatabaseImpl() override { m_conn->close(); }

    QString path() const override { return m_path; }
    bool isOpen() const override { return m_conn->isOpen(); }
    void close() override { m_conn->close(); }

    void createTable(const TableDef& def) override { m_conn->createTable(def); }
    void deleteTable(const QString& name) override { m_conn->deleteTable(name); }
    bool hasTable(const QString& name) const override { return !m_conn->storedTableName(name).isEmpty(); }
    QStringList tableNames() const override { return m_conn->tableNames(); }
    TableDef tableDefinition(const QString& name) const override { return m_conn->table(name)->def; }

    std::unique_ptr<Table> openTable(const QString& name) override
    {
        return std::make_unique<TableImpl>(m_conn, m_conn->table(name));
    }

    std::unique_ptr<Recordset> openRecordset(const QString& table, const Criterion& filter,
                                             std::optional<SortClause> sort) override
    {
        return std::make_unique<RecordsetImpl>(m_conn, m_conn->table(table), filter, std::move(sort));
    }

    void beginTransaction() override { m_conn->begin(); }
    void commit() override { m_conn->commit(); }
    void rollback() override { m_conn->rollback(); }

    sqlite3* handle() const override { return m_conn->db(); }

private:
    std::shared_ptr<Connection> m_conn;
    QString m_path;
};

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Flushes a file (or directory) to the disk.
void syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString canonicalOrAbsolute(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString Cursor::text(int pos) const
{
    const QVariant v = value(pos);
    if (v.isNull())
        fail(DbErrorKind::NullValue, QStringLiteral("Unzulässige Verwendung von Null"));
    return v.toString();
}

double Cursor::number(int pos) const
{
    const QVariant v = value(pos);
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    if (v.isNull())
        fail(DbErrorKind::NullValue, QStringLiteral("Unzulässige Verwendung von Null"));
    double d = 0;
    if (!store::numberOf(v, &d))
        fail(DbErrorKind::Other, QStringLiteral("Typen unverträglich"));
    return d;
}

std::unique_ptr<Database> Database::open(const QString& path)
{
    switch (databaseFileKind(path)) {
    case DatabaseFileKind::Missing:
        fail(DbErrorKind::FileNotFound, QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(path));
    case DatabaseFileKind::AccessJet:
        fail(DbErrorKind::OtherVersion, QStringLiteral("Die Datenbank %1 hat ein inkompatibles Format.").arg(path));
    case DatabaseFileKind::Other:
        fail(DbErrorKind::Damaged,
             QStringLiteral("Die Datei %1 ist keine Datenbank oder sie ist beschädigt.").arg(path));
    case DatabaseFileKind::Store:
        break;
    }
    auto conn = Connection::open(path, false);
    try {
        Stmt st = conn->prepare("SELECT count(*) FROM sqlite_master");
        st.step();
    } catch (const DbError& e) {
        conn->close();
        if (e.kind() == DbErrorKind::Damaged)
            throw;
        fail(DbErrorKind::Damaged, QStringLiteral("Die Datenbank %1 ist nicht lesbar: %2").arg(path, e.message()));
    }
    return std::make_unique<DatabaseImpl>(std::move(conn), path);
}

std::unique_ptr<Database> Database::create(const QString& path, const QString& sortOrder)
{
    Q_UNUSED(sortOrder); // every database compares text the same case-free way
    if (QFileInfo::exists(path))
        fail(DbErrorKind::Other, QStringLiteral("Die Datenbank %1 existiert bereits.").arg(path));
    auto conn = Connection::open(path, true);
    try {
        conn->exec("PRAGMA user_version = 1"); // writes the file header
    } catch (...) {
        conn->close();
        QFile::remove(path);
        throw;
    }
    return std::make_unique<DatabaseImpl>(std::move(conn), path);
}

DatabaseFileKind databaseFileKind(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return DatabaseFileKind::Missing;
    QFile f(path);
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
        return DatabaseFileKind::Other;
    const QByteArray head = f.read(32);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return DatabaseFileKind::Store;
    if (head.size() >= 19) {
        const QByteArray sig = head.mid(4, 15);
        if (sig == "Standard Jet DB" || sig == "Standard ACE DB")
            return DatabaseFileKind::AccessJet;
    }
    return DatabaseFileKind::Other;
}

void compactDatabase(const QString& source, const QString& tempPath)
{
    if (!QFileInfo(source).isFile())
        fail(DbErrorKind::FileNotFound, QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(source));
    if (Connection::isFileOpen(source))
        fail(DbErrorKind::FileInUse, QStringLiteral("Die Datenbank %1 ist geöffnet.").arg(source));
    switch (databaseFileKind(source)) {
    case DatabaseFileKind::AccessJet:
        fail(DbErrorKind::OtherVersion, QStringLiteral("Die Datenbank %1 hat ein inkompatibles Format.").arg(source));
    case DatabaseFileKind::Store:
        break;
    default:
        fail(DbErrorKind::NotADatabase, QStringLiteral("Die Datei %1 ist keine Datenbank.").arg(source));
    }
    if (canonicalOrAbsolute(source) == canonicalOrAbsolute(tempPath))
        fail(DbErrorKind::Other, QStringLiteral("Quelle und Ziel der Komprimierung sind dieselbe Datei."));
    if (QFileInfo::exists(tempPath) && !QFile::remove(tempPath))
        fail(DbErrorKind::Other, QStringLiteral("Die Datei %1 kann nicht gelöscht werden.").arg(tempPath));

    try {
        {
            auto conn = Connection::open(source, false);
            try {
                Stmt st = conn->prepare("VACUUM INTO ?1");
                st.bindText(1, tempPath);
                st.step();
            } catch (...) {
                conn->close();
                throw;
            }
            conn->close();
        }
        syncPath(tempPath, false);
        if (const auto& hook = store::compactionHook())
            hook("copied");

        // One rename replaces the original; across file systems the copy goes next to it first.
        std::error_code ec;
        std::filesystem::rename(fsPath(tempPath), fsPath(source), ec);
        if (ec == std::errc::cross_device_link) {
            const QString side = source + QStringLiteral(".kompakt");
            ec.clear();
            std::filesystem::copy_file(fsPath(tempPath), fsPath(side),
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (!ec) {
                syncPath(side, false);
                std::filesystem::rename(fsPath(side), fsPath(source), ec);
            }
            if (ec)
                QFile::remove(side);
            else
                QFile::remove(tempPath);
        }
        if (ec)
            fail(DbErrorKind::Other, QStringLiteral("Die komprimierte Datenbank kann %1 nicht ersetzen: %2")
                                         .arg(source, QString::fromStdString(ec.message())));
        syncPath(QFileInfo(source).absolutePath(), true);
    } catch (...) {
        if (QFileInfo::exists(tempPath))
            QFile::remove(tempPath);
        throw;
    }
}

} // namespace kostmo
