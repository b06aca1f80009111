// Record sets: a keyset of rowids fixed at creation; deleted members become holes.
#include "platform/dbcursor.h"

#include "platform/sqlitefold.h"

#include <QLocale>
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace kostmo::store {

namespace {

// Serves a record set from a list of rowids with some captured field values, so that lists and
// loops can often do without the table. The constructor compiles the criterion, notes the greatest
// rowid and registers as a listener; the first use goes through ensure() to materialize(), which
// asks the search index or else runs the SQL of selectSql(). Deletions and updates made later
// arrive as notices, and sync() turns the noted deletions into holes at the next access. A hole
// holds kGone and keeps its place, so the positions of the other members stay valid.
constexpr qint64 kGone = std::numeric_limits<qint64>::min();

// One field value as SQLite returned it; text lives in the owner's arena.
struct Cell {
    // `type` tells which member holds: i for SQLITE_INTEGER, d for SQLITE_FLOAT, off with len for
    // SQLITE_TEXT, none for SQLITE_NULL. The text is an offset, not a pointer, because the arena
    // may move while it grows.
    union {
        qint64 i;
        double d;
        quint64 off;
    };
    quint32 len = 0;
    qint32 type = SQLITE_NULL;
};

// Converts to the type of the field, not to the type SQLite stored: a float 3.9 in an Int16 field
// gives 3, an integer 12 in a text field gives "12". SQL null becomes an invalid QVariant.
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
        // Anything else, a blob too, is kept as text. sqlite3_value_text() must come before
        // sqlite3_value_bytes(), so that the count is that of the UTF-8 form.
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
        // SQLite knows no nested BEGIN, so nothing is started when the layer or the connection
        // itself is already in a transaction; the batch then leaves that one alone.
        if (conn.depth() == 0 && sqlite3_get_autocommit(conn.db())) {
            conn.exec("BEGIN");
            m_open = true;
        }
    }
    ~ReadBatch()
    {
        // Calls SQLite directly and ignores the result, since a destructor must not throw.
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
            // The limit is taken now although the set is filled later: with 40 as the greatest
            // rowid, a row 41 added before the first use does not become a member through the
            // query.
            Stmt st = m_conn->prepare("SELECT max(rowid) FROM " + m_info->table);
            m_maxRowid = st.step() ? st.int64(0) : 0;
        }
        // Last, because a constructor that throws runs no destructor and would leave the
        // connection with a dangling listener.
        m_conn->listen(this);
    }

    ~RecordsetImpl() override { m_conn->unlisten(this); }

    void moveFirst() override
    {
        dropEdit();
        // Among the four plain moves only this one calls checkExternalChanges(), so a loop with
        // moveNext() does not pay for it at each step.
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
        // When the current member was deleted, m_pos still names its hole, so the move goes on
        // from there: with rowids 7, hole, 9 and m_pos 0 or 1 the next position is 2.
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
        // With no live member left, eof() and bof() are both true, whatever m_at says.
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
        // A bookmark is the rowid itself. kGone has to be kept out because the search would find
        // the first hole.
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
        // Both criteria must hold. The new set queries the table afresh with its own rowid limit,
        // so it can hold rows added since this set was made, and it takes over this sort order
        // unless given one.
        Criterion combined = m_criterion;
        combined.andAlso(filter);
        return std::make_unique<RecordsetImpl>(m_conn, m_info, std::move(combined), sort ? sort : m_sort);
    }

    void findFirst(const Criterion& criterion) override { find(criterion, 0); }

    void findNext(const Criterion& criterion) override
    {
        ensure();
        // After Bof the search covers the whole set; at Eof it starts past the end and finds
        // nothing.
        find(criterion, m_at == At::Record ? m_pos + 1 : (m_at == At::Bof ? 0 : size()));
    }

    bool noMatch() const override { return m_noMatch; }

    // The common case first: a captured field of a current record, read in loops over the set.
    QVariant value(int pos) const override
    {
        // Taken only when no deletion or check is waiting, so sync() can be skipped. A hole or an
        // updated row makes capturedAt() return false, and the base class then does the full
        // checks.
        if (m_materialized && m_at == At::Record && m_pending.empty() && !m_validate && m_pos < m_capRows && pos >= 0 &&
            pos < m_info->def.fieldCount() && m_conn->isOpen()) {
            QVariant v;
            if (capturedAt(m_pos, pos, &v))
                return v;
        }
        return CursorImpl::value(pos);
    }

    std::vector<qint64> bookmarks() const override
    {
        m_conn->requireOpen();
        m_conn->checkExternalChanges();
        ensure();
        std::vector<qint64> out;
        out.reserve(m_live);
        // Holes are left out here and in column(), so as long as nothing changes in between, entry
        // k of both belongs to the same member.
        for (qint64 id : m_ids)
            if (id != kGone)
                out.push_back(id);
        return out;
    }

    QList<QVariant> column(int pos) const override
    {
        checkPosition(pos);
        m_conn->requireOpen();
        m_conn->checkExternalChanges();
        // On a set not yet filled this asks for the column to be captured with the members; long
        // texts are left out of that and take the query below.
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
                // Declared before the statement, so that the statement is gone when the batch
                // commits.
                ReadBatch batch(*m_conn);
                Stmt one = m_conn->prepare("SELECT " + m_info->fields[static_cast<size_t>(pos)] + " FROM " +
                                           m_info->table + " WHERE rowid = ?1");
                qsizetype k = 0;
                size_t next = 0;
                for (qsizetype i = 0; i < size() && next < missing.size(); ++i) {
                    const qint64 id = m_ids[static_cast<size_t>(i)];
                    if (id == kGone)
                        continue;
                    // k counts live members and so runs along with `out`. For rowids 5, hole, 8, 9
                    // with 9 changed, `missing` is {2}; the walk reads rowid 9 when k is 2 and
                    // writes out[2].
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
        // m_ids[j] is the next member to get a value; `out` holds exactly the live members before
        // it.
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
            // No rowid limit here, as records added through this set can lie above it and are
            // members too. Rows that are not members end up in `aside` and are never used.
            Stmt st = m_conn->prepare(selectSql({pos}, false, nullptr));
            bindCriterion(st);
            while (st.step()) {
                const qint64 rowid = st.int64(0);
                skipGone();
                // Example: members 3, 1, 2 and rows arriving as 1, 3, 2. Row 1 is set aside, row 3
                // matches, drain() then places 1, and row 2 matches again.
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
        // What is left are members out of step until the end, and those the criterion no longer
        // selects after an edit; the latter are read by rowid.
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
        // The notices of these deletions would otherwise put every rowid into m_pending; all holes
        // are made at once after the commit.
        m_ignoreAll = true;
        try {
            TextIndex* index = m_conn->textIndex(*m_info);
            if (index)
                index->beforeWrite();
            Stmt st = m_conn->prepare(m_info->remove);
            for (qint64 id : m_ids) {
                if (id == kGone)
                    continue;
                st.bindInt64(1, id);
                st.step();
                const int changed = sqlite3_changes(m_conn->db());
                // Members whose row was already gone change nothing and are neither counted nor
                // reported to the index.
                count += changed;
                st.reset();
                if (index && changed)
                    index->removed(id);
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
        // Only a committed deletion empties the set; after a failure this point is not reached.
        // m_ids keeps its length and the cursor ends at Eof.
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
        // A cursor on a hole is told apart from one before or after the set, so the caller gets
        // the matching error.
        return m_ids[static_cast<size_t>(m_pos)] == kGone ? Where::Deleted : Where::Record;
    }

    qint64 currentRowid() const override { return m_ids[static_cast<size_t>(m_pos)]; }

    bool capturedValue(int pos, QVariant* out) const override { return capturedAt(m_pos, pos, out); }

    void afterAdd(qint64 rowid, const std::vector<QVariant>&) override
    {
        ensure();
        // The new record goes to the end whatever the sort order or criterion says. m_capRows
        // stays as it is, so its fields are read from the table and not from the capture.
        m_ids.push_back(rowid);
        ++m_live;
        m_at = At::Record;
        m_pos = size() - 1;
    }

    // If the notice were queued, a sync() before afterRemove() would already make the hole, and
    // m_live would be lowered twice.
    void beforeRemove(qint64 rowid) override { m_ignore = rowid; }
    void removeFailed() override { m_ignore = kGone; }

    void afterRemove() override
    {
        m_ignore = kGone;
        m_ids[static_cast<size_t>(m_pos)] = kGone;
        --m_live;
    }

private:
    // First is the state before the set is filled; filling turns it into Record on the first live
    // member or into Eof.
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
        // Every field the query touches, whether selected, compared or sorted by: one outside the
        // index would force a look at the table row.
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
            // An index entry also carries the rowid, so with no field at all any index will do.
            if (refs.empty() || (refs.size() == 1 && refs[0] == f))
                covering = static_cast<int>(i);
        }
        const std::string* coveringName = covering >= 0 ? &m_info->indexes[static_cast<size_t>(covering)] : nullptr;
        if (!coveringName) {
            if (const TableInfo::KeyIndex* key = coveringKeyIndex(refs))
                coveringName = &key->name;
        }
        std::string sql = "SELECT rowid";
        for (int f : fields)
            sql += ", " + m_info->fields[static_cast<size_t>(f)];
        sql += " FROM " + m_info->table;
        // INDEXED BY binds SQLite to this index; preparing fails if the index cannot be used.
        if (coveringName)
            sql += " INDEXED BY " + *coveringName;
        std::vector<std::string> conditions;
        if (!m_compiled.where.empty())
            conditions.push_back(m_compiled.where);
        // With 2 criterion values this is ?3, the number materialize() binds m_maxRowid to.
        if (limitRowid)
            conditions.push_back("rowid <= ?" + std::to_string(m_compiled.values.size() + 1));
        for (size_t i = 0; i < conditions.size(); ++i)
            sql += (i ? " AND " : " WHERE ") + conditions[i];
        if (sortByRowid)
            *sortByRowid = false;
        if (m_sort) {
            // The leading + turns the key into an expression that SQLite does not match with an
            // index.
            const std::string& f = m_info->fields[static_cast<size_t>(m_sortPos)];
            const bool text = isText(m_info->def.fields[static_cast<size_t>(m_sortPos)]);
            // Without a covering index, sorting beats walking the index and fetching each row.
            std::string key = coveringName ? f : "+" + f + (text ? std::string(" COLLATE ") + store::kCollation : "");
            // The rowid breaks ties, so equal keys come in the same order in every query, which
            // helps column() to stay in step with m_ids.
            sql += " ORDER BY " + key + (m_sort->ascending ? " ASC" : " DESC") + ", rowid";
        } else if (coveringName && sortByRowid) {
            *sortByRowid = true;
        } else {
            sql += " ORDER BY rowid";
        }
        return sql;
    }

    // An index over several fields that holds all of `refs` (sorted) and begins with one of them.
    const TableInfo::KeyIndex* coveringKeyIndex(const std::vector<int>& refs) const
    {
        for (const TableInfo::KeyIndex& key : m_info->keyIndexes) {
            const bool holds = std::all_of(refs.begin(), refs.end(), [&](int f) {
                return std::find(key.fields.begin(), key.fields.end(), f) != key.fields.end();
            });
            // An index over fields 2, 0, 5 serves the refs {0, 2}, but not {0, 5}, which lack its
            // first field. The binary search is why refs must be sorted.
            if (holds && !refs.empty() && std::binary_search(refs.begin(), refs.end(), key.fields.front()))
                return &key;
        }
        return nullptr;
    }

    // `extra` counts only at the first fill; a set already filled keeps the columns it captured.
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
        // A whole column asked for that an index over several fields holds together with the
        // criterion's is read from that index alone.
        std::vector<int> keyRefs = fields;
        std::sort(keyRefs.begin(), keyRefs.end());
        // In that case the numbers are not added below, since fields outside the index would force
        // reads of the table.
        const bool fromKeyIndex = extra >= 0 && coveringKeyIndex(keyRefs);
        if (byEquality && narrow && !fromKeyIndex) {
            for (int i = 0; i < def.fieldCount(); ++i) {
                if (!isText(def.fields[static_cast<size_t>(i)]))
                    want(i);
            }
        }
        std::sort(fields.begin(), fields.end());

        // Tried first: when the search index answers, it has filled the set completely and the
        // query below is not run.
        if (materializeFromIndex())
            return;

        bool sortByRowid = false;
        const std::string sql = selectSql(fields, true, &sortByRowid);
        // Collected in locals and swapped in at the end, so an exception during the query leaves
        // the set unfilled and the next use starts over.
        std::vector<qint64> ids;
        std::vector<Cell> cells;
        std::string arena;
        const size_t width = fields.size();
        {
            // A criterion on a long text reads every row's text: through a memory map of the file
            // that takes about half the time. The map stays: mapping anew for every query would
            // fault every page in again.
            const bool scansText =
                std::any_of(m_criterionFields.begin(), m_criterionFields.end(), [this](int f) { return isMemo(f); });
            if (scansText)
                m_conn->mapFile();
            Stmt st = m_conn->prepare(sql);
            bindCriterion(st);
            st.bindInt64(static_cast<int>(m_compiled.values.size() + 1), m_maxRowid);
            while (st.step()) {
                ids.push_back(st.int64(0));
                // Column 0 is the rowid. The cells lie row by row: field k of member i is at i *
                // width + k.
                for (size_t k = 0; k < width; ++k)
                    cells.push_back(readCell(st, static_cast<int>(k + 1), arena));
            }
        }
        // A covering index delivers the rows in its own key order. For ids 9, 4 the sorted pairs
        // are (4,1), (9,0), and the old position in each pair tells which row of cells to copy.
        if (sortByRowid && !std::is_sorted(ids.begin(), ids.end())) {
            // Sorted as (rowid, position) pairs: no indirection in the comparisons.
            std::vector<std::pair<qint64, quint32>> order(ids.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = {ids[i], static_cast<quint32>(i)};
            std::sort(order.begin(), order.end());
            std::vector<Cell> sortedCells(cells.size());
            for (size_t i = 0; i < order.size(); ++i) {
                ids[i] = order[i].first;
                std::copy_n(cells.begin() + static_cast<std::ptrdiff_t>(order[i].second * width), width,
                            sortedCells.begin() + static_cast<std::ptrdiff_t>(i * width));
            }
            cells.swap(sortedCells);
        }
        m_ids.swap(ids);
        m_live = size();
        m_capFields = fields;
        // Maps a field position to its column among the cells, -1 for fields not captured.
        m_capColumn.assign(static_cast<size_t>(def.fieldCount()), -1);
        for (size_t k = 0; k < width; ++k)
            m_capColumn[static_cast<size_t>(fields[k])] = static_cast<int>(k);
        m_cells.swap(cells);
        m_arena.swap(arena);
        m_capRows = size();
        m_capValid = true;
        m_stale.clear();
        m_materialized = true;
        // Works through the deletions noted since creation; m_materialized must be set already, or
        // sync() returns at once.
        sync();
        // After sync(), so that the cursor does not start on a member just turned into a hole.
        if (m_at == At::First)
            place(nextLive(0), At::Eof);
    }

    // The members from the table's search index, with the sort field captured; false when the
    // index cannot answer this set.
    bool materializeFromIndex() const
    {
        TextIndex* index = m_conn->textIndex(*m_info);
        if (!index)
            return false;
        // The rowid limit goes along, because rows added after creation are no members here
        // either.
        std::optional<IndexedMembers> found = index->search(*m_info, m_criterion, m_sort, m_maxRowid);
        if (!found)
            return false;
        const TableDef& def = m_info->def;
        const int orderPos = m_sort ? m_sortPos : -1;
        m_ids.swap(found->ids);
        m_live = size();
        m_cells.clear();
        m_capFields.clear();
        m_capColumn.assign(static_cast<size_t>(def.fieldCount()), -1);
        if (orderPos >= 0) {
            m_capFields.push_back(orderPos);
            m_capColumn[static_cast<size_t>(orderPos)] = 0;
            m_cells.reserve(found->order.size());
            for (quint32 k : found->order) {
                const auto [offset, length] = found->texts[k];
                Cell c;
                c.i = 0;
                // A negative length stands for null; 0 is an empty text.
                if (length < 0) {
                    c.type = SQLITE_NULL;
                } else {
                    c.type = SQLITE_TEXT;
                    c.off = offset;
                    c.len = static_cast<quint32>(length);
                }
                m_cells.push_back(c);
            }
            // The offsets in the cells count from the start of this arena, so it has to move along
            // with them.
            m_arena.swap(found->arena);
        } else {
            m_arena.clear();
        }
        m_capRows = size();
        m_capValid = true;
        m_stale.clear();
        m_materialized = true;
        sync();
        if (m_at == At::First)
            place(nextLive(0), At::Eof);
        return true;
    }

    bool captured(int pos) const { return m_capValid && m_capColumn[static_cast<size_t>(pos)] >= 0; }

    // The captured value of member i (pos -1: whether the member's row is captured at all).
    bool capturedAt(qsizetype i, int pos, QVariant* out) const
    {
        if (!m_capValid || i < 0 || i >= m_capRows)
            return false;
        const qint64 id = m_ids[static_cast<size_t>(i)];
        // An updated row is stale for all its fields, as the notice does not say which one
        // changed.
        if (id == kGone || (!m_stale.empty() && m_stale.count(id)))
            return false;
        if (pos < 0)
            return true;
        // With 3 captured fields, column 1 of member 4 is cell 4 * 3 + 1 = 13.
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
                // Compiled again only for the numbering, now from ?1; the values are the same, so
                // bind() can take them from c.
                const CompiledCriterion all = compileCriterion(*m_info, criterion, 1);
                Stmt st = m_conn->prepare("SELECT rowid FROM " + m_info->table +
                                          (all.where.empty() ? std::string() : " WHERE " + all.where));
                bind(st, 1);
                while (st.step())
                    hits.insert(st.int64(0));
            }
            // The query delivers matches in no set order and may include rows outside the set, so
            // the members are walked from where the probes stopped.
            for (; i < size(); ++i) {
                const qint64 id = m_ids[static_cast<size_t>(i)];
                if (id != kGone && hits.count(id)) {
                    found(i);
                    return;
                }
            }
        }
        // A failed search leaves the position and an open edit as they were.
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
        // The full check covers the single deletions too, so they are dropped. If validateAll()
        // throws, m_validate stays set and the check is repeated.
        if (m_validate) {
            validateAll();
            m_validate = false;
            m_pending.clear();
        }
        if (m_pending.empty())
            return;
        // Leaves m_live alone when the rowid is not, or no longer, in the set.
        auto drop = [this](std::vector<qint64>::iterator it) {
            if (it != m_ids.end() && *it != kGone) {
                *it = kGone;
                --m_live;
            }
        };
        // Up to 8 deletions are searched one at a time; beyond that a single pass over m_ids with
        // a hash set is cheaper.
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
            // Sorted, because the members are looked up by binary search; m_ids itself may be in
            // another order.
            Stmt st = m_conn->prepare("SELECT rowid FROM " + m_info->table + " ORDER BY rowid");
            while (st.step())
                existing.push_back(st.int64(0));
        } catch (const DbError& e) {
            // A damaged or locked file is no reason to drop the members.
            if (e.kind() == DbErrorKind::Damaged || e.kind() == DbErrorKind::FileInUse)
                throw;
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
        // Skips this set's own deletions and, before the filling, rows above the limit, which
        // cannot be members.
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
        // Captured values may come from the transaction just undone. Nothing sets this again for a
        // filled set, so from here on its values are read from the table.
        m_capValid = false;
        if (!m_materialized) {
            // Rows added since creation and rolled back free their rowids for new rows.
            m_pending.clear();
            try {
                Stmt st = m_conn->prepare("SELECT max(rowid) FROM " + m_info->table);
                // The limit can only fall: from 40 it goes to 38 when that is now the greatest
                // rowid, but stays 40 when the table reaches 45.
                m_maxRowid = std::min(m_maxRowid, st.step() ? st.int64(0) : 0);
            } catch (const DbError&) {
            }
            return;
        }
        m_validate = true;
        try {
            sync();
        } catch (const DbError&) {
            // Checked again, and the failure reported, on the next use of the set.
        }
    }

    // An edit may change which rows match: the members are fixed before it.
    void beforeEdit() override
    {
        // Without a criterion an edit cannot change the membership, so such a set stays unfilled.
        if (!m_materialized && !m_criterion.isEmpty())
            materialize(-1);
    }

    Criterion m_criterion;
    std::optional<SortClause> m_sort;
    int m_sortPos = -1;
    std::vector<int> m_criterionFields;
    CompiledCriterion m_compiled;
    qint64 m_maxRowid = 0; // members come from the rows up to this one

    // Mutable, as const readers such as eof() and value() fill the set on first use.
    mutable bool m_materialized = false;
    // Rowids in set order with kGone for holes; once filled, entries are not taken out, and added
    // records go to the end.
    mutable std::vector<qint64> m_ids;
    // Number of entries in m_ids other than kGone; whoever makes a hole must lower it.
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

} // namespace

std::unique_ptr<Recordset> makeRecordset(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info,
                                         Criterion criterion, std::optional<SortClause> sort)
{
    return std::make_unique<RecordsetImpl>(std::move(conn), std::move(info), std::move(criterion), std::move(sort));
}

} // namespace kostmo::store
