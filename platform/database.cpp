// Database files: opening, creating, telling what a file is.
#include "platform/database.h"

#include "platform/databaseseam.h"
#include "platform/dbcursor.h"
#include "platform/dbrows.h"
#include "platform/textindex.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace kostmo {

using store::Connection;
using store::fail;
using store::Stmt;

namespace {

// Implements Database on one shared Connection and supplies the ways to open, create and recognise
// database files. A file's header is checked before SQLite opens it, and the new connection is
// closed again if its first statement fails. Table objects and record sets get the same
// connection, so they share its open state and transactions with the database object. Bulk reads
// go past the cursors, straight to SQL or the search index. A commit can also run on a worker
// thread while the caller's thread keeps calling back.
class DatabaseImpl final : public Database {
public:
    DatabaseImpl(std::shared_ptr<Connection> conn, QString path) : m_conn(std::move(conn)), m_path(std::move(path)) {}
    // Closes outright instead of leaving it to the last shared_ptr, so a table object or record
    // set that still holds the connection cannot keep the file open.
    ~DatabaseImpl() override { m_conn->close(); }

    QString path() const override { return m_path; }
    bool isOpen() const override { return m_conn->isOpen(); }
    void close() override { m_conn->close(); }

    void createTable(const TableDef& def) override { m_conn->createTable(def); }
    void deleteTable(const QString& name) override { m_conn->deleteTable(name); }
    // An empty stored name is the sign that no table matches.
    bool hasTable(const QString& name) const override { return !m_conn->storedTableName(name).isEmpty(); }
    QStringList tableNames() const override { return m_conn->tableNames(); }
    TableDef tableDefinition(const QString& name) const override { return m_conn->table(name)->def; }

    std::unique_ptr<Table> openTable(const QString& name) override
    {
        return store::makeTable(m_conn, m_conn->table(name));
    }

    std::unique_ptr<Recordset> openRecordset(const QString& table, const Criterion& filter,
                                             std::optional<SortClause> sort) override
    {
        return store::makeRecordset(m_conn, m_conn->table(table), filter, std::move(sort));
    }

    void addIndex(const QString& table, const QString& name, const QStringList& fields) override
    {
        m_conn->requireOpen();
        m_conn->addIndex(table, name, fields);
    }

    // Without an index whose definition names this field, one SELECT DISTINCT reads the table.
    // With one, the method takes the smallest value and then repeatedly asks for the smallest
    // value above the last. For rows 7, 3, null, 3 it returns null, 3, 7: the null from its own
    // query, 3 from `first`, 7 from `next` bound to 3, and `next` bound to 7 ends the loop.
    QList<QVariant> distinctValues(const QString& table, const QString& field) override
    {
        m_conn->requireOpen();
        m_conn->checkExternalChanges();
        const auto info = m_conn->table(table);
        const int pos = store::fieldPosition(*info, field);
        const std::string& f = info->fields[static_cast<size_t>(pos)];
        const FieldType type = info->def.fields[static_cast<size_t>(pos)].type;
        const bool indexed = std::any_of(info->def.indexes.begin(), info->def.indexes.end(),
                                         [&](const IndexDef& ix) { return info->def.position(ix.field) == pos; });
        QList<QVariant> values;
        if (!indexed) {
            Stmt st = m_conn->prepare("SELECT DISTINCT " + f + " FROM " + info->table);
            while (st.step())
                values << st.field(0, type);
            return values;
        }
        // From one value to the next through the index: a seek per value, not a pass over every row.
        const bool reads = m_conn->depth() == 0 && sqlite3_get_autocommit(m_conn->db());
        // The seeks are separate statements, so a read transaction around them makes them all see
        // the same state of the file. If a transaction is already running, they simply use that
        // one.
        if (reads)
            m_conn->exec("BEGIN");
        // Declared before the statements below, so they are destroyed before the COMMIT on every
        // way out, exceptions included. The checks skip the COMMIT when the connection was closed
        // or the transaction has already ended.
        const auto end = qScopeGuard([&] {
            if (reads && m_conn->isOpen() && !sqlite3_get_autocommit(m_conn->db()))
                sqlite3_exec(m_conn->db(), "COMMIT", nullptr, nullptr, nullptr);
        });
        {
            // Nulls need their own query, because a comparison with > is never true for null and
            // the walk below would miss them.
            Stmt nulls = m_conn->prepare("SELECT 1 FROM " + info->table + " WHERE " + f + " IS NULL LIMIT 1");
            if (nulls.step())
                values << QVariant();
        }
        Stmt first = m_conn->prepare("SELECT " + f + " FROM " + info->table + " WHERE " + f + " IS NOT NULL ORDER BY " +
                                     f + " LIMIT 1");
        // No row here means that the table is empty or holds only nulls in this field.
        if (!first.step())
            return values;
        QVariant value = first.field(0, type);
        Stmt next = m_conn->prepare("SELECT " + f + " FROM " + info->table + " WHERE " + f + " > ?1 ORDER BY " + f +
                                    " LIMIT 1");
        while (true) {
            values << value;
            next.bindValue(1, value);
            if (!next.step())
                break;
            value = next.field(0, type);
            // The statement must be reset before the next round can bind a new value to it.
            next.reset();
        }
        return values;
    }

    void readRecords(const QString& table, const std::vector<qint64>& ids,
                     const std::function<bool(qint64, const std::vector<QVariant>*)>& take) override
    {
        const std::shared_ptr<const store::TableInfo> info = m_conn->table(table);
        m_conn->checkExternalChanges();
        store::readRows(*m_conn, *info, ids, take);
    }

    // Runs the check with a memory map of 268435456 bytes (256 MiB) and switches the map off
    // afterwards, also on an exception, unless the connection is a mapped one anyway. The
    // statement lives inside the try block, so it is gone before the map size changes again.
    void checkIntegrity() override
    {
        QStringList findings;
        // Reading the pages through a memory map takes a third less time here.
        m_conn->exec("PRAGMA mmap_size = 268435456");
        try {
            Stmt st = m_conn->prepare("PRAGMA quick_check(3)");
            while (st.step())
                findings << st.field(0, FieldType::Text).toString();
        } catch (...) {
            if (!m_conn->mapped())
                m_conn->exec("PRAGMA mmap_size = 0");
            throw;
        }
        if (!m_conn->mapped())
            m_conn->exec("PRAGMA mmap_size = 0");
        // A sound file gives exactly one row, "ok"; any other result, even no row at all, counts
        // as damage.
        if (findings != QStringList{QStringLiteral("ok")})
            fail(DbErrorKind::Damaged, databaseFileMessage(m_path, kFileDamaged));
    }

    // Every state of an existing index other than Ready is reported as Outdated, so a caller needs
    // to know only whether to build it again.
    SearchIndexState searchIndexState(const QString& table) const override
    {
        store::TextIndex* index = m_conn->textIndex(*m_conn->table(table));
        if (!index)
            return SearchIndexState::None;
        return index->state() == store::TextIndex::State::Ready ? SearchIndexState::Ready : SearchIndexState::Outdated;
    }

    // Returns nothing both when the table has no index and when the index declines this filter or
    // sort field, so the caller needs another way to get the members. The ids are taken over as
    // the search gives them; only the texts may need reordering.
    std::optional<IndexedTexts> searchIndexed(const QString& table, const Criterion& filter, const QString& sortField,
                                              bool withTexts) override
    {
        const std::shared_ptr<const store::TableInfo> info = m_conn->table(table);
        store::TextIndex* index = m_conn->textIndex(*info);
        if (!index)
            return std::nullopt;
        m_conn->checkExternalChanges();
        std::optional<store::IndexedMembers> found =
            index->search(*info, filter, SortClause{sortField, true}, maxRowid(*info));
        if (!found)
            return std::nullopt;
        IndexedTexts out;
        out.ids = std::move(found->ids);
        if (!withTexts)
            return out;
        // The texts are made in stored order, where they lie one after the other, and then put in
        // the set's order.
        const std::vector<quint32>& order = found->order;
        // The counter starts at 0 and goes up with each element, so this holds only for order 0,
        // 1, 2 and so on, when stored order and set order agree.
        const bool inOrder =
            std::all_of(order.begin(), order.end(), [k = quint32(0)](quint32 i) mutable { return i == k++; });
        // A negative size marks an empty field and gives a null string; size 0 gives an empty
        // string that is not null.
        const auto text = [&](size_t i) {
            const auto [offset, size] = found->texts[i];
            return size < 0 ? QString() : QString::fromUtf8(found->arena.data() + offset, size);
        };
        out.texts.reserve(static_cast<qsizetype>(order.size()));
        if (inOrder) {
            for (size_t i = 0; i < order.size(); ++i)
                out.texts.push_back(text(i));
            return out;
        }
        // order[k] is the stored position of the k-th text of the set: with order 2, 0, 1 the
        // result is stored[2], stored[0], stored[1]. Each position may occur only once, since the
        // string is moved out.
        std::vector<QString> stored;
        stored.reserve(found->texts.size());
        for (size_t i = 0; i < found->texts.size(); ++i)
            stored.push_back(text(i));
        // Frees the UTF-8 bytes once all strings are made, to keep peak memory down. `text` must
        // not be called after this.
        found->arena = std::string();
        for (size_t k = 0; k < order.size(); ++k) {
            // The jumps through `stored` follow no pattern, so the string needed eight steps later
            // is fetched into the cache early; the bound keeps the look-ahead inside `order`.
            if (k + 8 < order.size())
                __builtin_prefetch(&stored[order[k + 8]]);
            out.texts.push_back(std::move(stored[order[k]]));
        }
        return out;
    }

    bool buildSearchIndex(const QString& table, const QStringList& fields, const QString& orderField,
                          const std::function<bool(qint64, qint64)>& progress) override
    {
        return m_conn->buildTextIndex(table, fields, orderField, progress);
    }

    void beginTransaction() override { m_conn->begin(); }
    void commit() override { m_conn->commit(); }
    void rollback() override { m_conn->rollback(); }

    const Connection& connection() const { return *m_conn; }

private:
    qint64 maxRowid(const store::TableInfo& info)
    {
        // max() returns one row even for an empty table, holding null there.
        Stmt st = m_conn->prepare("SELECT max(rowid) FROM " + info.table);
        return st.step() ? st.int64(0) : 0;
    }

public:
private:
    std::shared_ptr<Connection> m_conn;
    QString m_path;
};

} // namespace

// The switch relies on fail() throwing, as its cases have no break. Checking the kind first also
// means that a missing file is reported before any connection is made.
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
        // SQLite reads the file only when a statement needs it, so this query forces the header
        // and schema to be read and lets damage show here instead of at the caller's first access.
        Stmt st = conn->prepare("SELECT count(*) FROM sqlite_master");
        st.step();
    } catch (const DbError& e) {
        conn->close();
        // A file that needs a rollback it cannot take (write-protected) is not damaged, nor is
        // one another program keeps locked.
        if (e.kind() == DbErrorKind::Damaged || e.kind() == DbErrorKind::ReadOnly || e.kind() == DbErrorKind::FileInUse)
            throw;
        fail(DbErrorKind::Damaged, QStringLiteral("Die Datenbank %1 ist nicht lesbar: %2").arg(path, e.message()));
    }
    return std::make_unique<DatabaseImpl>(std::move(conn), path);
}

std::unique_ptr<Database> Database::create(const QString& path, const QString& sortOrder)
{
    return create(path, sortOrder, 0);
}

std::unique_ptr<Database> Database::create(const QString& path, const QString& sortOrder, int pageSize)
{
    Q_UNUSED(sortOrder); // every database compares text the same case-free way
    if (QFileInfo::exists(path))
        fail(DbErrorKind::Other, QStringLiteral("Die Datenbank %1 existiert bereits.").arg(path));
    auto conn = Connection::open(path, true);
    try {
        // The page size takes effect only while the file is still empty, so it must be set before
        // the first write. 0 leaves SQLite's default.
        if (pageSize > 0)
            conn->exec("PRAGMA page_size = " + std::to_string(pageSize));
        conn->exec("PRAGMA user_version = 1"); // writes the file header
    } catch (...) {
        conn->close();
        // A half-made file left behind would make the next create() fail because the file exists.
        QFile::remove(path);
        throw;
    }
    return std::make_unique<DatabaseImpl>(std::move(conn), path);
}

// Missing also covers a link whose target is gone. A directory, an unreadable file and an empty
// file are all Other.
DatabaseFileKind databaseFileKind(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return DatabaseFileKind::Missing;
    QFile f(path);
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
        return DatabaseFileKind::Other;
    const QByteArray head = f.read(32);
    // The length 16 is given explicitly so that the terminating zero byte belongs to the
    // comparison.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return DatabaseFileKind::Store;
    // The signature takes bytes 4 to 18, so at least 19 bytes are needed.
    if (head.size() >= 19) {
        const QByteArray sig = head.mid(4, 15);
        if (sig == "Standard Jet DB" || sig == "Standard ACE DB")
            return DatabaseFileKind::AccessJet;
    }
    return DatabaseFileKind::Other;
}

void DatabaseSeam::setBusyTimeout(int ms)
{
    store::setBusyTimeoutMs(ms);
}

// The cast is unchecked: `db` must come from open() or create(), which both make a DatabaseImpl.
sqlite3* DatabaseSeam::handle(const Database& db)
{
    return static_cast<const DatabaseImpl&>(db).connection().db();
}

// Waits in slices of `intervalMs` and calls `wait` after each slice that ends without the commit
// being done. With 20 ms, a commit of 50 ms gives about two calls, and one of 5 ms normally none.
// A failed commit is rethrown on the calling thread.
void commitWaiting(Database& db, const std::function<void()>& wait, int intervalMs)
{
    if (!wait) {
        db.commit();
        return;
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            db.commit();
        } catch (...) {
            // An exception leaving the thread function would end the program, so it is carried
            // over. It is read only after join(), which is why it needs no lock.
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    while (!cv.wait_for(lock, std::chrono::milliseconds(intervalMs), [&] { return done; })) {
        // `wait` runs unlocked so that the worker can set `done` meanwhile. A notification sent
        // during the call is not lost, because wait_for tests `done` before it sleeps.
        lock.unlock();
        try {
            wait();
        } catch (...) {
            lock.lock();
            // The worker uses this function's locals by reference, and destroying a thread that
            // was not joined ends the program, so the commit must finish before the exception goes
            // on.
            cv.wait(lock, [&] { return done; });
            lock.unlock();
            worker.join();
            throw;
        }
        lock.lock();
    }
    lock.unlock();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kostmo
