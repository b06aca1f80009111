// Internals of the database layer shared by table objects and record sets: the cursor over one
// table's rows with its edit buffer, and criteria compiled to SQL.
#pragma once

#include "platform/database.h"
#include "platform/sqlitestore.h"

#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kostmo::store {

// Being noreturn, these two can end a switch case or a null check without a break or return after
// them.
[[noreturn]] void noCurrentRecord();
[[noreturn]] void recordDeleted();

bool isText(const FieldDef& f);
int fieldPosition(const TableInfo& info, const QString& name);

// A criterion as SQL: the WHERE text (empty for none) and the values bound to ?first, ?first+1, ...
struct CompiledCriterion {
    // Holds the condition alone, without the keyword WHERE, so a caller has to add that when the
    // text is not empty.
    std::string where;
    std::vector<QVariant> values;
};

// `first` lets a statement that has parameters of its own number the criterion's after them. An
// unknown field name throws.
CompiledCriterion compileCriterion(const TableInfo& info, const Criterion& c, int first);

// What table objects and record sets share: reading the current record and the edit buffer.
template <class Base>
class CursorImpl : public Base {
public:
    // Shares ownership of the connection and the table description, so both outlive the Database
    // object if this cursor does.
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
        // A value the derived cursor already holds is returned without a table read, so it does
        // not show whether the row still exists.
        if (capturedValue(pos, &v))
            return v;
        return currentRow()[static_cast<size_t>(pos)];
    }

    // Needs no current record and discards an edit already under way. The buffer gets one null per
    // field, which later unchecked indexing relies on.
    void addNew() override
    {
        m_conn->requireOpen();
        m_buffer.assign(m_info->def.fields.size(), QVariant());
        m_mode = Mode::Adding;
    }

    void edit() override
    {
        // Reads past the cache so the buffer starts from what is stored now. The mode changes
        // last: if the record is gone, the error leaves the previous editing state as it was.
        const std::vector<QVariant>& row = currentRow(true);
        m_buffer = row;
        // update() writes to this remembered row, not to whatever row is current by then.
        m_editRowid = currentRowid();
        m_mode = Mode::Editing;
    }

    void setValue(int pos, const QVariant& value) override
    {
        requireEditing();
        checkPosition(pos);
        // normalizeValue() runs before the assignment, so a rejected value leaves the buffer's old
        // content in place.
        m_buffer[static_cast<size_t>(pos)] = store::normalizeValue(m_info->def.fields[static_cast<size_t>(pos)], value);
    }

    void appendChunk(int pos, const QString& text) override
    {
        requireEditing();
        checkPosition(pos);
        const QVariant& old = m_buffer[static_cast<size_t>(pos)];
        // An empty field counts as empty text. The joined whole is normalized again, so limits
        // apply to the total and not just to the added piece.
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
                // If the insert throws, the mode stays Adding and the buffer is kept, so the
                // caller can correct a value and call update() again.
                Stmt st = m_conn->prepare(m_info->insert);
                for (size_t i = 0; i < n; ++i)
                    st.bindValue(static_cast<int>(i + 1), m_buffer[i]);
                st.step();
                // Read straight after the insert, since a later insert on the same connection
                // would change it.
                rowid = sqlite3_last_insert_rowid(m_conn->db());
            }
            // The mode is cleared before afterAdd(), which therefore runs with no edit pending and
            // with the insert statement already ended.
            m_mode = Mode::None;
            afterAdd(rowid, m_buffer);
        } else {
            m_conn->aboutToEdit(m_info->nameUtf8);
            {
                Stmt st = m_conn->prepare(m_info->update);
                for (size_t i = 0; i < n; ++i)
                    st.bindValue(static_cast<int>(i + 1), m_buffer[i]);
                // Fields take parameters 1 to n and the row id follows: with three fields it is
                // parameter 4. The update text in TableInfo must keep this order.
                st.bindInt64(static_cast<int>(n + 1), m_editRowid);
                st.step();
            }
            // SQLite counts matched rows even when the values are the same, so 0 means the row was
            // deleted since edit(). The edit is dropped, as there is nothing left to write to.
            if (sqlite3_changes(m_conn->db()) == 0) {
                m_mode = Mode::None;
                recordDeleted();
            }
            m_mode = Mode::None;
            afterEdit(m_buffer);
        }
    }

    // Changes the mode alone; the old buffer content stays unused until addNew() or edit()
    // overwrites it. Calling it without an edit does nothing.
    void cancelUpdate() override { m_mode = Mode::None; }
    bool editing() const override { return m_mode != Mode::None; }

    void remove() override
    {
        m_conn->requireOpen();
        requireRecord();
        m_mode = Mode::None;
        // The row id is taken before the hooks run, because they may change the cursor's position.
        const qint64 rowid = currentRowid();
        // beforeRemove() is followed by removeFailed() if the statement throws, else by
        // afterRemove(), so a derived cursor can prepare state here and undo it there.
        beforeRemove(rowid);
        try {
            Stmt st = m_conn->prepare(m_info->remove);
            st.bindInt64(1, rowid);
            st.step();
        } catch (...) {
            removeFailed();
            throw;
        }
        // The count is read before afterRemove(), which could run statements of its own. A row
        // that was already gone still goes through that hook, so the cursor stands on a deleted
        // record before the error is thrown.
        const bool wasGone = sqlite3_changes(m_conn->db()) == 0;
        afterRemove();
        if (wasGone)
            recordDeleted();
    }

    qint64 bookmark() const override
    {
        // The bookmark is the row id. It can be taken even if the row has since been deleted by
        // other means, as the table is not read.
        requireRecord();
        return currentRowid();
    }

protected:
    // Deleted is kept apart from None so that reading after remove() reports RecordDeleted and not
    // NoCurrentRecord.
    enum class Where { None, Record, Deleted };
    enum class Mode { None, Adding, Editing };

    virtual Where where() const = 0;
    virtual qint64 currentRowid() const = 0;
    // A field of the current record known without reading the table.
    virtual bool capturedValue(int, QVariant*) const { return false; }
    // Called once the row is stored; the derived cursor makes it the current record here.
    virtual void afterAdd(qint64 rowid, const std::vector<QVariant>& values) = 0;
    virtual void afterEdit(const std::vector<QVariant>&) {}
    virtual void beforeRemove(qint64) {}
    virtual void removeFailed() {}
    virtual void afterRemove() = 0;

    // A move drops an unfinished edit.
    void dropEdit() { m_mode = Mode::None; }

    void checkPosition(int pos) const
    {
        // Valid positions run from 0 to the field count minus 1. The buffer and row accesses rely
        // on this check.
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
        // The generation is noted before the read and stored with the row, so a later change in
        // the number makes the cached row stale.
        const quint64 gen = m_conn->generation();
        // A missing row is cached too, so repeated tests for a deleted record do not query again.
        // The returned pointer leads into the cache and is good until the next fetch.
        if (!fresh && m_cacheValid && m_cacheRowid == rowid && m_cacheGeneration == gen)
            return m_cacheMissing ? nullptr : &m_cacheRow;
        // The cache is invalid during the read; a statement that throws cannot leave a half-filled
        // row looking valid.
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
        // The reference returned below belongs to the cache and another read may overwrite it, so
        // callers that keep the values must copy them, as edit() does.
        const std::vector<QVariant>* row = fetchRow(currentRowid(), fresh);
        if (!row)
            recordDeleted();
        return *row;
    }

    // Tells a position on a record from a row that still exists: the row may have been deleted
    // through another cursor.
    bool currentExists() const { return where() == Where::Record && fetchRow(currentRowid()) != nullptr; }

    std::shared_ptr<Connection> m_conn;
    std::shared_ptr<const TableInfo> m_info;

private:
    Mode m_mode = Mode::None;
    // Meaningful only while m_mode is not None; then it has one value per field, in field order.
    std::vector<QVariant> m_buffer;
    qint64 m_editRowid = 0;

    // Mutable because const readers such as value() fill the cache.
    mutable bool m_cacheValid = false;
    mutable bool m_cacheMissing = false;
    mutable qint64 m_cacheRowid = 0;
    mutable quint64 m_cacheGeneration = 0;
    mutable std::vector<QVariant> m_cacheRow;
};

std::unique_ptr<Table> makeTable(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info);
// The criterion and sort clause are taken by value, so the record set can keep them independently
// of the caller.
std::unique_ptr<Recordset> makeRecordset(std::shared_ptr<Connection> conn, std::shared_ptr<const TableInfo> info,
                                         Criterion criterion, std::optional<SortClause> sort);

} // namespace kostmo::store
