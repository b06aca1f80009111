// Internals of the database layer shared by table objects and record sets: the cursor over one
// table's rows with its edit buffer, and criteria compiled to SQL.
#pragma once

#include "platform/database.h"
#include "platform/sqlitestore.h"
#include "platform/textindex.h"

#include <QStringEncoder>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kostmo::store {

// Provides the cursor logic that table objects and record sets have in common, and the translation
// of criteria into SQL. A derived class says through where() and currentRowid() which row is
// current; CursorImpl reads that row, keeps one edit buffer and writes it back. An edit runs from
// addNew() or edit() over setValue() and appendChunk() to update(), while cancelUpdate() or a move
// ends it unwritten. On a table with a search index, row and index entry change together, and
// hooks such as afterAdd() then let the derived class adjust its position.
[[noreturn]] void noCurrentRecord();
[[noreturn]] void recordDeleted();

bool isText(const FieldDef& f);
int fieldPosition(const TableInfo& info, const QString& name);

// A criterion as SQL: the WHERE text (empty for none) and the values bound to ?first, ?first+1, ...
struct CompiledCriterion {
    std::string where;
    std::vector<QVariant> values;
};

// `first` is the number of the first parameter, so a caller can keep lower ones for itself:
// RecordsetImpl::find() passes 2 because its ?1 is the rowid.
CompiledCriterion compileCriterion(const TableInfo& info, const Criterion& c, int first);

// What table objects and record sets share: reading the current record and the edit buffer.
template <class Base>
class CursorImpl : public Base {
public:
    CursorImpl(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info)
        : m_conn(std::move(conn)), m_info(std::move(info))
    {
    }

    const TableDef& definition() const override { return m_info->def; }

    // Reads the stored record even while an edit is open; what setValue() put into the buffer
    // shows only after update(). capturedValue() gets the first chance, since it can save a read
    // of the table.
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
        // Reads past the cache, so the buffer starts from what the table holds now. The row is
        // copied because the reference points into the cache, which the next read may overwrite.
        // The second copy, m_original, keeps the old values that update() hands to the search
        // index.
        const std::vector<QVariant>& row = currentRow(true);
        m_buffer = row;
        m_original = row;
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
        // A null field counts as empty: after "ab" a chunk "cd" gives "abcd", and the joined text
        // is normalised as a whole, not chunk by chunk.
        const QString joined = old.isNull() ? text : old.toString() + text;
        m_buffer[static_cast<size_t>(pos)] =
            store::normalizeValue(m_info->def.fields[static_cast<size_t>(pos)], joined);
    }

    // If anything throws before m_mode is reset, the buffer and the mode remain, so the caller can
    // call update() again or cancelUpdate().
    void update() override
    {
        requireEditing();
        // With a search index the row and its index entry change in one transaction.
        TextIndex* index = m_conn->textIndex(*m_info);
        OwnTransaction tx(*m_conn, index != nullptr);
        if (index)
            index->beforeWrite();
        const size_t n = m_buffer.size();
        if (m_mode == Mode::Adding) {
            qint64 rowid = 0;
            {
                Stmt st = m_conn->prepare(m_info->insert);
                bindBuffer(st);
                st.step();
                // Read before the index is touched, because a further insert on this connection
                // would replace the number.
                rowid = sqlite3_last_insert_rowid(m_conn->db());
            }
            if (index)
                index->added(rowid, m_texts);
            tx.commit();
            m_mode = Mode::None;
            afterAdd(rowid, m_buffer);
        } else {
            // Has to come before the UPDATE: record sets not filled yet must choose their members
            // from the old values.
            m_conn->aboutToEdit(m_info->nameUtf8);
            {
                Stmt st = m_conn->prepare(m_info->update);
                bindBuffer(st);
                // The fields take ?1 to ?n and the rowid follows; with 5 fields it is ?6.
                st.bindInt64(static_cast<int>(n + 1), m_editRowid);
                st.step();
            }
            // SQLite counts matched rows even when no value differs, so 0 means that the rowid no
            // longer exists. The edit is then closed, the transaction ended and the deletion
            // reported.
            const bool gone = sqlite3_changes(m_conn->db()) == 0;
            if (index && !gone) {
                std::string arena;
                index->edited(m_editRowid, storedTexts(m_original, arena), m_texts);
            }
            tx.commit();
            m_mode = Mode::None;
            if (gone)
                recordDeleted();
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
        // Lets the derived class ignore the notice of its own deletion; removeFailed() or
        // afterRemove() must follow to undo that.
        beforeRemove(rowid);
        bool wasGone = false;
        try {
            TextIndex* index = m_conn->textIndex(*m_info);
            // Lives inside the try block, so its rollback is over before removeFailed() runs.
            OwnTransaction tx(*m_conn, index != nullptr);
            if (index)
                index->beforeWrite();
            {
                Stmt st = m_conn->prepare(m_info->remove);
                st.bindInt64(1, rowid);
                st.step();
            }
            wasGone = sqlite3_changes(m_conn->db()) == 0;
            if (index && !wasGone)
                index->removed(rowid);
            tx.commit();
        } catch (...) {
            removeFailed();
            throw;
        }
        // Runs even when the row had already been deleted elsewhere, so that the derived class
        // lets go of it before the error is thrown.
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

    // A transaction of its own when `wanted` and none is running: committed by commit(), rolled
    // back when left without.
    class OwnTransaction {
    public:
        // With depth() above 0 the caller's transaction covers the write, and neither commit() nor
        // the destructor here touches it.
        OwnTransaction(Connection& conn, bool wanted) : m_conn(conn), m_own(wanted && conn.depth() == 0)
        {
            if (m_own)
                m_conn.begin();
        }
        ~OwnTransaction()
        {
            // A failed commit can already have ended the transaction, hence the test of depth().
            // Exceptions are swallowed because one leaving a destructor would end the program.
            if (m_own && m_conn.isOpen() && m_conn.depth() > 0) {
                try {
                    m_conn.rollback();
                } catch (...) {
                }
            }
        }
        void commit()
        {
            // m_own is cleared only after the commit succeeded; if it throws, the destructor still
            // rolls back.
            if (m_own)
                m_conn.commit();
            m_own = false;
        }
        OwnTransaction(const OwnTransaction&) = delete;
        OwnTransaction& operator=(const OwnTransaction&) = delete;

    private:
        Connection& m_conn;
        bool m_own;
    };

    // The values as stored, by position: UTF-8 of texts (kept in `arena`), null for empty fields.
    std::vector<StoredText> storedTexts(const std::vector<QVariant>& values, std::string& arena) const
    {
        std::vector<StoredText> out(values.size());
        // Length -1 marks a field without text, which keeps an empty string (length 0) apart from
        // null. "ä", null, "b" give the spans {0,2}, {0,-1}, {2,1} over 3 bytes.
        std::vector<std::pair<qsizetype, qsizetype>> spans(values.size(), {0, -1});
        arena.clear();
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        for (size_t i = 0; i < values.size(); ++i) {
            if (!isText(m_info->def.fields[i]) || !values[i].isValid() || values[i].isNull() ||
                values[i].typeId() != QMetaType::QString)
                continue;
            const QString s = values[i].toString();
            const qsizetype at = static_cast<qsizetype>(arena.size());
            arena.resize(arena.size() + static_cast<size_t>(utf8.requiredSpace(s.size())));
            char* end = utf8.appendToBuffer(arena.data() + at, s);
            arena.resize(static_cast<size_t>(end - arena.data()));
            spans[i] = {at, static_cast<qsizetype>(arena.size()) - at};
        }
        // The views are made in a second pass because the arena can move in memory as long as it
        // grows.
        for (size_t i = 0; i < values.size(); ++i) {
            if (spans[i].second < 0)
                continue;
            out[i].bytes = QByteArrayView(arena.data() + spans[i].first, spans[i].second);
            out[i].null = false;
        }
        return out;
    }

    // Binds the edit buffer, its texts as UTF-8 kept for the index (m_texts).
    void bindBuffer(Stmt& st)
    {
        m_texts = storedTexts(m_buffer, m_textArena);
        for (size_t i = 0; i < m_buffer.size(); ++i) {
            if (!m_texts[i].null) {
                // SQLITE_STATIC makes SQLite read the bytes in place, so m_textArena must stay
                // unchanged until the statement has run.
                sqlite3_bind_text(st.get(), static_cast<int>(i + 1), m_texts[i].bytes.data(),
                                  static_cast<int>(m_texts[i].bytes.size()), SQLITE_STATIC);
                continue;
            }
            st.bindValue(static_cast<int>(i + 1), m_buffer[i]);
        }
    }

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
        // A missing row is cached too, so repeated questions about a deleted record cost no
        // further query.
        if (!fresh && m_cacheValid && m_cacheRowid == rowid && m_cacheGeneration == gen)
            return m_cacheMissing ? nullptr : &m_cacheRow;
        // Invalid while reading, so that an exception leaves no half-filled entry behind.
        m_cacheValid = false;
        Stmt st = m_conn->prepare(m_info->selectRow);
        st.bindInt64(1, rowid);
        m_cacheMissing = !st.step();
        if (!m_cacheMissing)
            m_cacheRow = rowFields(st.get(), *m_info);
        m_cacheRowid = rowid;
        m_cacheGeneration = gen;
        m_cacheValid = true;
        return m_cacheMissing ? nullptr : &m_cacheRow;
    }

    // The reference is into the one-row cache and holds only until another row is fetched.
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
    std::vector<QVariant> m_original; // the record as edit() found it
    std::vector<StoredText> m_texts;  // the texts last written, for the index
    std::string m_textArena;          // their bytes
    qint64 m_editRowid = 0;

    mutable bool m_cacheValid = false;
    mutable bool m_cacheMissing = false;
    mutable qint64 m_cacheRowid = 0;
    mutable quint64 m_cacheGeneration = 0;
    mutable std::vector<QVariant> m_cacheRow;
};

std::unique_ptr<Table> makeTable(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info);
std::unique_ptr<Recordset> makeRecordset(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info,
                                         Criterion criterion, std::optional<SortClause> sort);

} // namespace kostmo::store
