// Table objects: the whole table in stored order or in the order of its current index.
#include "platform/dbcursor.h"

namespace kostmo::store {

namespace {

// A key value as SQLite holds it, for index moves.
struct Key {
    // Tells which of the other members counts. A default Key is a NULL key, and that is also what
    // stands in m_key while no index is set.
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    QByteArray text;
};

// Takes the storage class from the value itself and not from the declared column type, so an
// integer stays exact to 64 bits. A blob falls into the default branch and is treated as text.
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
        // The bytes are copied: SQLite's pointer ends with the next step, reset or finalize of the
        // statement, while the key lives on in m_key.
        k.text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), col)),
                            sqlite3_column_bytes(st.get(), col));
        break;
    }
    return k;
}

// The counterpart of readKey() for values already in hand, which saves a query after a bookmark
// move, an add or an edit. An invalid variant stays a NULL key; types other than Int and Double go
// in through their string form.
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

// Moves are queries from the current (key, rowid), so opening costs one query.
class TableImpl final : public CursorImpl<Table> {
public:
    // buildQueries() has to come first, since moveFirst() runs the text it puts into m_first.
    // m_field is still -1 here, so a new table starts in rowid order.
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
        // From before the first record, the next one is the first.
        if (m_at == At::Bof) {
            moveFirst();
            return;
        }
        // Copies, because query() overwrites m_key and m_rowid as soon as it finds a row.
        const Key key = m_key;
        const qint64 rowid = m_rowid;
        bool found = false;
        // With an index the order is (key, rowid), so the step takes up to two queries: first a
        // higher rowid under the same key, then the next greater key. With entries (5, 3), (5, 9),
        // (7, 1), the move from (5, 3) finds (5, 9) by m_nextEq; from there m_nextEq finds nothing
        // and m_nextGt gives (7, 1). NULL needs queries of its own, as = and > are never true for
        // it; SQLite sorts it first, so the non-null keys follow it.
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
        // Going back from the end leads to the last record; in an empty table the position changes
        // to the beginning instead.
        if (m_at == At::Eof) {
            if (!query(m_last, nullptr, nullptr))
                m_at = At::Bof;
            return;
        }
        const Key key = m_key;
        const qint64 rowid = m_rowid;
        bool found = false;
        // The mirror of moveNext(). NULL keys come first in the order, so nothing is left to try
        // before the first of them, whereas the smallest other key is preceded by the last NULL
        // row.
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

    // An empty table reports both ends at once, whichever one m_at holds. The extra query runs
    // only when the position is at the opposite end.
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
        // One read: the whole row, kept for the fields asked for next.
        const std::vector<QVariant>* row = fetchRow(bookmark, true);
        if (!row)
            fail(DbErrorKind::Other, QStringLiteral("Ungültiges Lesezeichen."));
        // The position changes only once the row has been found. The bookmark is the rowid itself.
        m_rowid = bookmark;
        m_key = m_field < 0 ? Key() : keyFromValue((*row)[static_cast<size_t>(m_field)]);
        m_at = At::Record;
        m_deleted = false;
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
            // An index whose field is not in the table is refused like an unknown name, before any
            // member is changed.
            if (it == indexes.end() || m_info->def.position(it->field) < 0)
                fail(DbErrorKind::NoSuchTable,
                     QStringLiteral("Den Index %1 gibt es nicht in %2").arg(indexName, m_info->def.name));
            m_field = m_info->def.position(it->field);
            m_index = it->name;
            // m_info->indexes is read at the same position as def.indexes, so the two lists must
            // keep the same order.
            m_sqlIndex = m_info->indexes[static_cast<size_t>(it - indexes.begin())];
        }
        buildQueries();
        // The current record stays current, but its key has to be read again for the new field, or
        // the next move would start from a key of the old order.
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
        // Set in advance, so that a null key, a key that is no number and a search without a hit
        // all end alike: no match, position at the end.
        m_noMatch = true;
        if (!key.isNull()) {
            const FieldDef& f = m_info->def.fields[static_cast<size_t>(m_field)];
            Key k;
            bool usable = true;
            if (isText(f)) {
                k.type = SQLITE_TEXT;
                k.text = key.toString().toUtf8();
            } else {
                // Numeric keys are searched as floating point. SQLite compares integers and floats
                // by value, so 5.0 finds a stored 5.
                k.type = SQLITE_FLOAT;
                usable = store::numberOf(key, &k.d);
            }
            // Among equal keys the row with the lowest rowid is found, so moveNext() then walks
            // through the others.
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
        // The rowid stays, but the record may now have another place in the index; the next move
        // goes on from the new key.
        if (m_field >= 0)
            m_key = keyFromValue(values[static_cast<size_t>(m_field)]);
    }

    // m_rowid and m_key are kept, so moveNext() and movePrevious() still find the neighbours of
    // the removed row.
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
        // Pass a key or rowid only if the SQL names ?1 or ?2: SQLite refuses a bind beyond the
        // highest parameter number. A statement with ?2 alone still accepts index 2.
        if (rowid)
            st.bindInt64(2, *rowid);
        // Without a row the position stays untouched, which lets callers chain queries with || and
        // choose the end themselves.
        if (!st.step())
            return false;
        m_rowid = st.int64(0);
        m_key = m_field < 0 ? Key() : readKey(st, 1);
        m_at = At::Record;
        m_deleted = false;
        return true;
    }

    // Has to run again whenever m_field or m_sqlIndex changes. In rowid order the key queries keep
    // their old text, which no move uses while m_field is negative.
    void buildQueries()
    {
        const std::string& t = m_info->table;
        m_count = "SELECT count(*) FROM " + t;
        m_any = "SELECT 1 FROM " + t + " LIMIT 1";
        if (m_field < 0) {
            // The NULL column keeps the same two-column shape as the index queries.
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
        // The rowid breaks ties between equal keys; without it, moves could skip or repeat
        // duplicates.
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
        // Looks up by rowid, so it goes without INDEXED BY, which makes SQLite reject a statement
        // that cannot use the named index.
        m_atRowid = "SELECT rowid, " + f + " FROM " + t + " WHERE rowid = ?2";
    }

    At m_at = At::Bof;
    // Together with m_key the place that moves start from; it counts only while m_at is Record.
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

} // namespace

// The table returned already stands on its first record, or at the end if there is none.
std::unique_ptr<Table> makeTable(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info)
{
    return std::make_unique<TableImpl>(std::move(conn), std::move(info));
}

} // namespace kostmo::store
