// The database layer: database files, table objects and record sets over SQLite.
#pragma once

#include "platform/criteria.h"
#include "platform/dberror.h"
#include "platform/tabledef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kostmo {

class Table;
class Recordset;

// The sort order every database of the program is created with.
inline constexpr const char* kGeneralSortOrder = ";LANGID=0x0809;CP=1252;COUNTRY=0";

// Common cursor of table objects and record sets. Fields are addressed by position from 0;
// an empty field reads as a null QVariant. All failures are thrown as DbError.
class Cursor {
public:
    virtual ~Cursor() = default;

    virtual void moveFirst() = 0;
    virtual void moveLast() = 0;
    virtual void moveNext() = 0;
    virtual void movePrevious() = 0;
    // True when positioned after the last record (or the set is empty).
    virtual bool eof() const = 0;
    // True when positioned before the first record (or the set is empty).
    virtual bool bof() const = 0;
    // Number of records; exact at any time.
    virtual int recordCount() const = 0;
    // True when there is a current record to read.
    virtual bool hasCurrent() const = 0;

    // Value of a field of the current record: NoCurrentRecord when there is none,
    // RecordDeleted after remove().
    virtual QVariant value(int pos) const = 0;
    // As value(), but an empty field throws NullValue (94).
    QString text(int pos) const;
    double number(int pos) const;

    // Editing: addNew() starts a new record with every field empty, edit() copies the current
    // record into the edit buffer; setValue() changes the buffer (ValueDoesNotFit for a text
    // longer than its field, a number outside a 16-bit field, or a value that is no number for a
    // number field); update() writes the buffer. After an update of an added record that record
    // is current and belongs to this cursor. cancelUpdate() drops the buffer.
    virtual void addNew() = 0;
    virtual void edit() = 0;
    virtual void setValue(int pos, const QVariant& value) = 0;
    // Appends text to a memo field of the edit buffer.
    virtual void appendChunk(int pos, const QString& text) = 0;
    virtual void update() = 0;
    virtual void cancelUpdate() = 0;
    virtual bool editing() const = 0;
    // Deletes the current record; afterwards the cursor stands on the deleted record until moved.
    virtual void remove() = 0;

    // Identity of the current record (stable while the record exists) and return to it.
    virtual qint64 bookmark() const = 0;
    virtual void moveToBookmark(qint64 bookmark) = 0;

    virtual const TableDef& definition() const = 0;
    int fieldCount() const { return definition().fieldCount(); }
};

// A table object: the whole table, in stored order or in the order of its current index.
class Table : public Cursor {
public:
    // Makes the named index current (NoSuchTable when the table has none of that name); moves
    // follow it from now on. An empty name returns to stored order.
    virtual void setIndex(const QString& indexName) = 0;
    virtual QString index() const = 0;
    // Seeks the first record, in index order, whose key equals `key` (text compared without
    // case); sets noMatch() and leaves no current record when there is none.
    virtual void seek(const QVariant& key) = 0;
    virtual bool noMatch() const = 0;
};

// A dynamic record set: the rows of a table that match a criterion, sorted by a clause
// (stored order without one). Its membership is fixed when it is created, except that records
// added through it join it at the end; the values are always read from the table.
class Recordset : public Cursor {
public:
    virtual const Criterion& criterion() const = 0;
    virtual std::optional<SortClause> sort() const = 0;
    virtual QString tableName() const = 0;

    // A new set from this one: its criterion and `filter`, sorted by `sort` when given, else by
    // this set's sort clause.
    virtual std::unique_ptr<Recordset> openRecordset(const Criterion& filter,
                                                     std::optional<SortClause> sort = std::nullopt) const = 0;

    // Finds the first / next record (after the current one) matching `criterion`, in set order;
    // on no match noMatch() is set and the position stays where it was.
    virtual void findFirst(const Criterion& criterion) = 0;
    virtual void findNext(const Criterion& criterion) = 0;
    virtual bool noMatch() const = 0;

    // One field of every record of the set, in set order (fast bulk read for list filling).
    virtual QList<QVariant> column(int pos) const = 0;
    // The bookmark of every record of the set, in set order (as a loop of moves would give them,
    // without positioning the cursor).
    virtual std::vector<qint64> bookmarks() const = 0;
    // Deletes every record of the set; returns how many. Runs in one transaction.
    virtual int removeAll() = 0;
};

// A table's search index: record sets selected by "like" patterns on the indexed fields (and
// sorted by its order field, or in stored order) take their members from it instead of reading
// the table, with the same members in the same order. Every write through this layer keeps it in
// step in the same transaction; writes of other programs are taken in when it is next used.
enum class SearchIndexState {
    None,     // the table has none
    Ready,    // answers searches
    Outdated, // made by another version or no longer usable: build it again
};

// An open database file. Opening never creates a file.
class Database {
public:
    virtual ~Database() = default;

    // Opens an existing database: FileNotFound when the file is missing, OtherVersion for an
    // Access/Jet file, Damaged when it is not a database or is damaged.
    static std::unique_ptr<Database> open(const QString& path);
    // Creates a new, empty database file (fails when the file exists). The sort order string is
    // accepted for compatibility; every database compares text in the same case-free way.
    static std::unique_ptr<Database> create(const QString& path,
                                            const QString& sortOrder = QLatin1String(kGeneralSortOrder));
    // As create(), with pages of `pageSize` bytes (a power of two from 512 to 65536): larger pages
    // suit files of many long records read in bulk.
    static std::unique_ptr<Database> create(const QString& path, const QString& sortOrder, int pageSize);

    virtual QString path() const = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // Creates a table with its fields in order and its indexes; usable at once.
    virtual void createTable(const TableDef& def) = 0;
    // Deletes a table (name compared without case): NoSuchTable when it does not exist.
    virtual void deleteTable(const QString& name) = 0;
    virtual bool hasTable(const QString& name) const = 0;
    virtual QStringList tableNames() const = 0;
    virtual TableDef tableDefinition(const QString& name) const = 0;

    // A table object on the first record (NoSuchTable when missing).
    virtual std::unique_ptr<Table> openTable(const QString& name) = 0;
    // A record set over a table, on its first record.
    virtual std::unique_ptr<Recordset> openRecordset(const QString& table, const Criterion& filter = {},
                                                     std::optional<SortClause> sort = std::nullopt) = 0;

    // Adds the index `name` over the fields in order (text compared without case) unless the table
    // has an index of that name. Indexes over more than one field only speed up record sets: they
    // are not part of the table's layout.
    virtual void addIndex(const QString& table, const QString& name, const QStringList& fields) = 0;

    // Every value of a field that occurs in the table, each once (text compared without case), in
    // no particular order. NoSuchTable when the table is missing.
    virtual QList<QVariant> distinctValues(const QString& table, const QString& field) = 0;

    virtual SearchIndexState searchIndexState(const QString& table) const = 0;
    // The members a record set over `table` with `filter`, sorted by `sortField` ascending, would
    // have, with that field's text (an empty field as a null string), straight from the search
    // index; nothing when the index cannot answer. Without `withTexts` only the members come back.
    struct IndexedTexts {
        std::vector<qint64> ids;
        QStringList texts;
    };
    virtual std::optional<IndexedTexts> searchIndexed(const QString& table, const Criterion& filter,
                                                      const QString& sortField, bool withTexts) = 0;
    // Creates (or makes again) the search index of a table over `fields`: text fields are kept as
    // a compact copy, long texts by their words; `orderField`, one of the text fields, is the sort
    // order it answers in. Runs in one transaction; `progress` gets the records done and their
    // number, and false from it stops the build: false then, and nothing has changed.
    virtual bool buildSearchIndex(const QString& table, const QStringList& fields, const QString& orderField,
                                  const std::function<bool(qint64 done, qint64 total)>& progress = {}) = 0;

    // Every field of the records `ids` of a table, handed to `take` in that order (null for an id
    // without a record); false from `take` stops. Inside a transaction that has changed nothing,
    // the records are read side by side on several threads.
    virtual void readRecords(const QString& table, const std::vector<qint64>& ids,
                             const std::function<bool(qint64 id, const std::vector<QVariant>* fields)>& take) = 0;

    // SQLite's quick check of the whole file: Damaged with its first findings when it fails.
    virtual void checkIntegrity() = 0;

    // Transactions for multi-row changes; nested calls join the outer transaction.
    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// Commits like db.commit(), but the commit (and with it the wait for the disk) runs on a worker
// thread while `wait` is called on this thread every `intervalMs` until it is done, so an event
// loop can keep turning. Nothing may use `db` from `wait`. Without `wait`, commits directly.
void commitWaiting(Database& db, const std::function<void()>& wait, int intervalMs = 20);

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.beginTransaction(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
        runAfterCommit();
    }
    // Commits as commitWaiting() does.
    void commit(const std::function<void()>& wait)
    {
        commitWaiting(m_db, wait);
        m_done = true;
        runAfterCommit();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& database() const { return m_db; }
    // Runs `then` once this transaction has committed; never after a rollback.
    void afterCommit(std::function<void()> then) { m_afterCommit.push_back(std::move(then)); }

private:
    void runAfterCommit()
    {
        std::vector<std::function<void()>> pending;
        pending.swap(m_afterCommit);
        for (const auto& then : pending)
            then();
    }

    Database& m_db;
    bool m_done = false;
    std::vector<std::function<void()>> m_afterCommit;
};

// Compacts `source` in place: writes a compacted copy to `tempPath` first and then renames it
// over `source` in one step, so a failure at any point leaves one complete database. The copy
// keeps the file's permissions. When `source` is a symbolic link, the file it points to is
// compacted (its copy written beside it) and the link stays. FileInUse when `source` is open in
// this or another process, OtherVersion for an Access/Jet file, NotADatabase for any other file
// that is no database.
void compactDatabase(const QString& source, const QString& tempPath);

// What a file is, judged by its header.
enum class DatabaseFileKind { Missing, Store, AccessJet, Other };
DatabaseFileKind databaseFileKind(const QString& path);

} // namespace kostmo
