// One SQLite connection: statements, schema, transactions, delete notifications.
#include "platform/sqlitestore.h"

#include "platform/sqlitefold.h"
#include "platform/textindex.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace kostmo::store {

namespace {

// Process-wide on purpose, guarded by this mutex: the locks below belong to the process, not to
// one connection, so only a table over all connections knows when to release them.
QMutex g_openMutex;
// Milliseconds. open() reads it once per connection, so a new value reaches only connections
// opened afterwards. Atomic because it is read and set without g_openMutex.
std::atomic<int> g_busyTimeoutMs{5000};
// Files open in this process: how many connections, and a descriptor holding a shared flock()
// while any is open, so that other processes can tell the file is in use. flock() locks do not
// touch the fcntl() locks SQLite takes; the descriptor is closed only with the last connection,
// because closing any descriptor of a file drops the process's fcntl() locks on it.
struct OpenFile {
    int connections = 0;
    // Stays -1 when the file could not be opened for locking. The connection is counted all the
    // same, just without a lock other processes can see.
    int fd = -1;
};

// Hold g_openMutex for the call and for as long as the returned map, or a reference into it, is in
// use.
std::map<QString, OpenFile>& openFiles()
{
    static std::map<QString, OpenFile> files;
    return files;
}

// canonicalFilePath() is empty for a file that does not exist, hence the fallback to the absolute
// path. open() calls this after SQLite has opened the file, so two spellings or a symbolic link of
// one file lead to the same key.
QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

DbErrorKind kindFor(int rc)
{
    // The low byte of an extended result code is the primary code. SQLITE_BUSY_SNAPSHOT, for
    // example, is 517, and 517 & 0xff gives 5, which is SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbErrorKind::Damaged;
    case SQLITE_READONLY:
        return DbErrorKind::ReadOnly;
    case SQLITE_BUSY: // another connection held the lock for the whole busy timeout
        return DbErrorKind::FileInUse;
    default:
        return DbErrorKind::Other;
    }
}

QString fold(const QString& name)
{
    return name.toCaseFolded();
}

} // namespace

bool isNumericVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Leaves by exception and does not return; the callers rely on that and go on as if the checked
// condition held.
void fail(DbErrorKind kind, const QString& message)
{
    throw DbError(kind, message);
}

// Call it before anything else runs on the connection, since sqlite3_errmsg() describes the latest
// call only. The kind comes from `rc`, so it is right even without a connection, when the text is
// the general one for the code.
void failSqlite(sqlite3* db, int rc, const QString& what)
{
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const DbErrorKind kind = kindFor(rc);
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    // A database in memory or a temporary one has an empty file name and falls through to the
    // general message. For a damaged or busy file the user gets the message about the file, and
    // `what` is dropped.
    if (file && *file && (kind == DbErrorKind::Damaged || kind == DbErrorKind::FileInUse)) {
        fail(kind, databaseFileMessage(QFile::decodeName(file),
                                       kind == DbErrorKind::Damaged ? kFileDamaged : kFileInUseElsewhere));
    }
    fail(kind, QStringLiteral("%1: %2").arg(what, detail));
}

// Leaves `*out` untouched when it returns false. Empty text is no number, and a bool counts as 0
// or 1.
bool numberOf(const QVariant& value, double* out)
{
    if (isNumericVariant(value)) {
        *out = value.toDouble();
        return true;
    }
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString s = value.toString().trimmed();
        bool ok = false;
        // The C locale goes first, so "1.5" is one and a half whatever the user's locale is. Only
        // text it rejects is tried with the default locale, which may have another decimal sign.
        double d = QLocale::c().toDouble(s, &ok);
        if (!ok)
            d = QLocale().toDouble(s, &ok);
        if (ok) {
            *out = d;
            return true;
        }
    }
    return false;
}

int busyTimeoutMs()
{
    return g_busyTimeoutMs;
}

void setBusyTimeoutMs(int ms)
{
    g_busyTimeoutMs = ms;
}

// Doubles each quotation mark inside the name, so that the name cannot end early: a"b becomes
// "a""b". Names go into the SQL text this way because parameters can stand for values only.
std::string quoteName(const QString& name)
{
    std::string s = name.toStdString();
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (char c : s) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// ---------------------------------------------------------------------------------------------
// Stmt

Stmt::Stmt(Connection& conn, sqlite3_stmt* stmt, StmtSlot* slot) : m_conn(&conn), m_stmt(stmt), m_slot(slot) {}

// The source loses its statement, so its destructor does nothing and the slot is released once.
// Moving m_keep leaves the bytes of its arrays where they are, so texts already bound stay valid.
Stmt::Stmt(Stmt&& other) noexcept
    : m_conn(other.m_conn), m_stmt(other.m_stmt), m_slot(other.m_slot), m_keep(std::move(other.m_keep))
{
    other.m_stmt = nullptr;
}

Stmt::~Stmt()
{
    if (!m_stmt)
        return;
    // Without a slot the statement belongs to this object alone. This works even after close():
    // sqlite3_close_v2() keeps the handle alive until its last statement is finalized.
    if (!m_slot) {
        sqlite3_finalize(m_stmt);
        return;
    }
    // close() has erased the slot as well, so m_slot must not be touched here. The Connection
    // object itself has to outlive every Stmt that came from the cache.
    if (!m_conn->isOpen())
        return; // finalized by close()
    // The reset ends the read the statement may still be in. The bindings are cleared because they
    // point into m_keep, which dies with this object while the statement stays in the cache. Only
    // then may the slot be handed out again.
    sqlite3_reset(m_stmt);
    if (!m_keep.empty())
        sqlite3_clear_bindings(m_stmt);
    m_slot->busy = false;
}

// True when a row is ready, false at the end; every other result throws. The column functions are
// valid only after true and until the next step() or reset().
bool Stmt::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    failSqlite(m_conn->db(), rc, QStringLiteral("Datenbankzugriff fehlgeschlagen"));
}

// Needed before binding again, because SQLite refuses new values on a statement that has been
// stepped and not reset. The old bindings stay in force until they are replaced.
void Stmt::reset()
{
    sqlite3_reset(m_stmt);
}

void Stmt::bindNull(int i)
{
    sqlite3_bind_null(m_stmt, i);
}

void Stmt::bindInt64(int i, qint64 v)
{
    sqlite3_bind_int64(m_stmt, i, v);
}

void Stmt::bindDouble(int i, double v)
{
    sqlite3_bind_double(m_stmt, i, v);
}

void Stmt::bindText(int i, const QString& v)
{
    // SQLITE_STATIC makes SQLite read these bytes in place, so they must live until the statement
    // is done. m_keep holds them; when it grows, the arrays move but their bytes do not.
    m_keep.push_back(v.toUtf8());
    const QByteArray& b = m_keep.back();
    sqlite3_bind_text(m_stmt, i, b.constData(), static_cast<int>(b.size()), SQLITE_STATIC);
}

// Copies nothing and keeps nothing: the caller's array must stay alive and unchanged until the
// last step() that uses it. bindText() is the one to use for temporaries.
void Stmt::bindUtf8(int i, const QByteArray& v)
{
    sqlite3_bind_text(m_stmt, i, v.constData(), static_cast<int>(v.size()), SQLITE_STATIC);
}

// An empty variant becomes NULL. An empty string stays an empty text, since constData() does not
// return a null pointer, the one thing SQLite would take as NULL. Types not listed go in as text,
// and the affinity of the column decides how they are stored.
void Stmt::bindValue(int i, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        bindNull(i);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        bindInt64(i, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(i, v.toDouble());
        break;
    default:
        if (v.isNull())
            bindNull(i);
        else
            bindText(i, v.toString());
        break;
    }
}

// Columns count from 0, parameters from 1. A NULL reads as 0, so ask isNull() where the difference
// matters, and ask it first: the type SQLite reports is undefined once a value has been converted.
qint64 Stmt::int64(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

bool Stmt::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

QVariant columnField(sqlite3_stmt* stmt, int col, FieldType type)
{
    // Must come before the reads below, which would turn NULL into 0 or an empty text.
    if (sqlite3_column_type(stmt, col) == SQLITE_NULL)
        return {};
    switch (type) {
    case FieldType::Int16:
        return sqlite3_column_int(stmt, col);
    case FieldType::Double:
        return sqlite3_column_double(stmt, col);
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    // The text is fetched before its size, so that sqlite3_column_bytes() counts the bytes of the
    // UTF-8 form. fromUtf8() copies them, so the result outlives the next step.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, col));
}

// Takes result column i as field i, so the statement must select all fields in the order of the
// definition, starting at column 0, as TableInfo::selectRow does.
std::vector<QVariant> rowFields(sqlite3_stmt* stmt, const TableInfo& info)
{
    const size_t n = info.def.fields.size();
    std::vector<QVariant> fields(n);
    for (size_t i = 0; i < n; ++i)
        fields[i] = columnField(stmt, static_cast<int>(i), info.def.fields[i].type);
    return fields;
}

QVariant Stmt::field(int col, FieldType type) const
{
    return columnField(m_stmt, col, type);
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection(const QString& path) : m_path(path) {}

// Runs its body once per process, also when several threads open their first connection together.
// SQLite refuses sqlite3_config() after its initialization, which is why open() calls this before
// anything else.
void configureSqlite()
{
    // Before SQLite's first use: no process-wide memory statistics, whose mutex every allocation
    // of every connection would take.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

std::shared_ptr<Connection> Connection::open(const QString& path, bool create)
{
    configureSqlite();
    std::shared_ptr<Connection> c(new Connection(path));
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use one
    // connection at the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &c->m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message has to be copied
        // before that handle is closed.
        const QString detail = c->m_db ? QString::fromUtf8(sqlite3_errmsg(c->m_db)) : QString();
        sqlite3_close(c->m_db);
        // With m_db null, the destructor's close() returns at once. Otherwise it would close the
        // handle twice and take a connection off the open-file table that was never added.
        c->m_db = nullptr;
        if ((rc & 0xff) == SQLITE_CANTOPEN && !create && !QFileInfo::exists(path))
            fail(DbErrorKind::FileNotFound, QStringLiteral("Die Datei %1 wurde nicht gefunden").arg(path));
        fail(kindFor(rc), QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden: %2").arg(path, detail));
    }
    sqlite3_extended_result_codes(c->m_db, 1);
    sqlite3_busy_timeout(c->m_db, busyTimeoutMs());
    // Up to 32 MB of pages per file stay in memory between statements.
    sqlite3_exec(c->m_db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    // Functions and collations belong to a connection, not to the file. Without this, each
    // statement that touches a KFOLD column or index would fail.
    registerTextFunctions(c->m_db);
    // SQLite keeps the bare pointer. It stays valid because the object lives on the heap and its
    // destructor closes the database.
    sqlite3_update_hook(c->m_db, &Connection::updateHook, c.get());
    c->m_canonical = canonical(path);
    {
        QMutexLocker lock(&g_openMutex);
        OpenFile& f = openFiles()[c->m_canonical];
        // Only the first connection to a file opens the descriptor; later ones raise the count. A
        // shared lock lets other processes hold theirs too. If it cannot be had, the connection
        // works without it.
        if (f.connections++ == 0) {
            f.fd = ::open(QFile::encodeName(c->m_canonical).constData(), O_RDONLY | O_CLOEXEC);
            if (f.fd >= 0)
                ::flock(f.fd, LOCK_SH | LOCK_NB);
        }
    }
    return c;
}

Connection::~Connection()
{
    close();
}

// May be called repeatedly; only the first call does anything. An open transaction is rolled back
// and the listeners are told while the connection still exists.
void Connection::close()
{
    if (!m_db)
        return;
    if (m_depth > 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_depth = 0;
        for (RowListener* l : m_listeners)
            l->rolledBack();
    }
    m_textIndexes.clear();
    // Statements still held by a Stmt are finalized too. Such a Stmt notices through isOpen() that
    // it has nothing left to release.
    for (auto& [sql, c] : m_stmts)
        sqlite3_finalize(c.stmt);
    m_stmts.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_tables.clear();
    m_tableNames.clear();
    QMutexLocker lock(&g_openMutex);
    // Uses the key stored by open() instead of working it out again, as the file may have been
    // moved or deleted since. The descriptor is closed after SQLite is finished with the file, and
    // erasing the entry makes isFileOpen() false.
    auto it = openFiles().find(m_canonical);
    if (it != openFiles().end() && --it->second.connections <= 0) {
        if (it->second.fd >= 0)
            ::close(it->second.fd);
        openFiles().erase(it);
    }
}

bool Connection::isFileOpen(const QString& path)
{
    const QString c = canonical(path);
    QMutexLocker lock(&g_openMutex);
    return openFiles().count(c) > 0;
}

// Call it only for a file this process does not have open. Our own shared lock would count as busy
// here, and closing the descriptor would drop the fcntl() locks SQLite holds on the file. A file
// that cannot be opened counts as not in use.
bool Connection::isFileOpenElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(canonical(path)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Asks for the exclusive lock, which is refused while any process holds the shared one. If it
    // is granted, the close below gives it back. errno is read before close() can change it.
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

void Connection::requireOpen() const
{
    if (!m_db)
        fail(DbErrorKind::Other, QStringLiteral("Die Datenbank %1 ist geschlossen").arg(m_path));
}

// Statements are cached by their exact SQL text. A free one is handed out again, an unknown one is
// prepared and cached, and if the cached one is busy, as in a nested call with the same text, the
// caller gets a private one that ends with its Stmt. So values belong in parameters, not in the
// text.
Stmt Connection::prepare(const std::string& sql)
{
    requireOpen();
    auto it = m_stmts.find(sql);
    if (it != m_stmts.end() && !it->second.busy) {
        it->second.busy = true;
        return Stmt(*this, it->second.stmt, &it->second);
    }
    sqlite3_stmt* stmt = nullptr;
    // The size includes the terminating zero, which spares SQLite a copy of the text.
    const int rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()) + 1, SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        failSqlite(m_db, rc, QStringLiteral("Abfrage nicht ausführbar"));
    }
    if (it == m_stmts.end()) {
        StmtSlot& slot = m_stmts.emplace(sql, StmtSlot{stmt, true}).first->second;
        return Stmt(*this, stmt, &slot);
    }
    return Stmt(*this, stmt, nullptr); // the cached one is held by an outer caller
}

void Connection::clearStatements()
{
    for (auto it = m_stmts.begin(); it != m_stmts.end();) {
        // A live Stmt points to this slot and will reset its statement later, so busy entries have
        // to stay.
        if (it->second.busy) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->second.stmt);
        it = m_stmts.erase(it);
    }
}

// Maps up to 256 MB of the file (256 * 1024 * 1024 bytes). Once it has succeeded, further calls do
// nothing; after a failure the next call tries again.
void Connection::mapFile()
{
    if (!m_mapped && m_db)
        m_mapped = sqlite3_exec(m_db, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Takes several commands separated by semicolons, which rollback() uses. The error text is freed
// unread because failSqlite() gets it from the connection.
void Connection::exec(const std::string& sql)
{
    requireOpen();
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        failSqlite(m_db, rc, QStringLiteral("Datenbankbefehl fehlgeschlagen"));
}

// True while a transaction is open and no row has been inserted, updated or deleted since the
// outermost begin(). Schema commands do not show in this count. The autocommit test excludes a
// transaction the engine has already ended on its own.
bool Connection::unchangedTransaction() const
{
    return m_db && m_depth > 0 && !sqlite3_get_autocommit(m_db) && sqlite3_total_changes64(m_db) == m_changesAtBegin;
}

// A number to compare for staleness. SQLite's count does not go back on a rollback: 10 changes
// plus 3 undone ones stay 13 although the data is as it was at 10. That is why rollbacks and
// schema changes call bump() as well.
quint64 Connection::generation() const
{
    return m_db ? static_cast<quint64>(sqlite3_total_changes64(m_db)) + m_bumps : m_bumps;
}

void Connection::checkExternalChanges()
{
    if (!m_db)
        return;
    qint64 version = 0;
    {
        // data_version changes only when another connection commits to the file; our own commits
        // leave it alone. The inner block releases the statement before the listeners run.
        Stmt st = prepare("PRAGMA data_version");
        version = st.step() ? st.int64(0) : 0;
    }
    // The first call has nothing to compare with and only records the version. From then on, a
    // step from 3 to 4, say, makes the listeners drop what they hold, just as after a rollback.
    const bool changed = m_dataVersion >= 0 && version != m_dataVersion;
    m_dataVersion = version;
    if (!changed)
        return;
    bump();
    const std::vector<RowListener*> listeners = m_listeners;
    for (RowListener* l : listeners)
        l->rolledBack();
}

// Runs in the middle of a step on this connection, so listeners must not use the connection here,
// nor call listen() or unlisten(), because the loop goes over the live list. The table name is
// compared byte for byte and must be in its stored spelling, as in TableInfo::nameUtf8.
void Connection::updateHook(void* self, int op, const char*, const char* table, long long rowid)
{
    if (op == SQLITE_INSERT)
        return;
    auto* c = static_cast<Connection*>(self);
    for (RowListener* l : c->m_listeners) {
        if (qstrcmp(l->listenedTable().constData(), table) != 0)
            continue;
        if (op == SQLITE_DELETE)
            l->rowDeleted(rowid);
        else
            l->rowUpdated(rowid);
    }
}

void Connection::aboutToEdit(const QByteArray& table)
{
    // A copy, so that a listener may call listen() or unlisten() from beforeEdit(). One that is
    // removed during the loop is still called, so it must not be destroyed there.
    const std::vector<RowListener*> listeners = m_listeners;
    for (RowListener* l : listeners) {
        if (l->listenedTable() == table)
            l->beforeEdit();
    }
}

// Null when the table has no search index. The object is created at first use and kept until
// close(), so the pointer stays valid while the list grows. m_indexedTables is only as fresh as
// the last refreshSchema(), which table() runs when it supplies `info`.
TextIndex* Connection::textIndex(const TableInfo& info)
{
    for (auto& index : m_textIndexes)
        if (index->table() == info.def.name)
            return index.get();
    if (!m_indexedTables.contains(info.def.name))
        return nullptr;
    m_textIndexes.push_back(std::make_unique<TextIndex>(*this, info.def.name));
    return m_textIndexes.back().get();
}

bool Connection::buildTextIndex(const QString& table, const QStringList& fields, const QString& orderField,
                                const std::function<bool(qint64, qint64)>& progress)
{
    const std::shared_ptr<const TableInfo> info = this->table(table);
    clearStatements();
    begin();
    try {
        TextIndex::build(*this, *info, fields, orderField, progress);
    } catch (const TextIndex::Stopped&) {
        // A stop asked for by the caller is no error: all work is undone and the result is false.
        // Any other exception is passed on after the same rollback.
        rollback();
        return false;
    } catch (...) {
        rollback();
        throw;
    }
    bump();
    // Makes the new index known, so that textIndex() can find it. It is told to forget its
    // contents before commit(), which calls beforeCommit() on each index and must not meet
    // leftovers from before the build.
    refreshSchema();
    if (TextIndex* index = textIndex(*this->table(table)))
        index->rolledBack(); // nothing it held is valid any more
    commit();
    return true;
}

// The pointer is not owned: call unlisten() before the listener is destroyed. A listener added
// twice is called twice, and one unlisten() removes both entries.
void Connection::listen(RowListener* l)
{
    m_listeners.push_back(l);
}

void Connection::unlisten(RowListener* l)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), l), m_listeners.end());
}

// ---------------------------------------------------------------------------------------------
// Transactions

void Connection::begin()
{
    requireOpen();
    // A writer takes the write lock at once, so that a second writer waits in the busy timeout
    // instead of failing when it turns its reads into a write.
    if (m_depth == 0) {
        exec("BEGIN IMMEDIATE");
        m_changesAtBegin = sqlite3_total_changes64(m_db);
    } else {
        // What the indexes hold back belongs to the level it was written in.
        for (auto& index : m_textIndexes)
            index->beforeSavepoint();
        // The savepoint carries the depth before the increase: the second begin() sets k1, the
        // third k2. commit() at depth 3 therefore releases k2, and rollback() lowers the depth
        // first and then uses the same number.
        exec("SAVEPOINT k" + std::to_string(m_depth));
    }
    // Counted only after the SQL has succeeded, so a begin() that throws needs no rollback().
    ++m_depth;
}

void Connection::commit()
{
    requireOpen();
    if (m_depth == 0)
        fail(DbErrorKind::Other, QStringLiteral("Commit ohne begonnene Transaktion"));
    if (m_depth == 1) {
        // SQLite may roll back by itself after errors such as a full disk, and autocommit is on
        // again then. The data is gone, so indexes and listeners are told as in rollback(), and
        // the caller gets an exception, not a false success.
        if (sqlite3_get_autocommit(m_db)) { // already ended by the engine after a failure
            m_depth = 0;
            bump();
            for (auto& index : m_textIndexes)
                index->rolledBack();
            for (RowListener* l : m_listeners)
                l->rolledBack();
            fail(DbErrorKind::Other, QStringLiteral("Die Transaktion wurde abgebrochen"));
        }
        // The last chance for the indexes to write what they hold back while the transaction is
        // still open. Inner levels skip this, as their work becomes part of the outer one.
        for (auto& index : m_textIndexes)
            index->beforeCommit();
        exec("COMMIT");
    } else {
        exec("RELEASE k" + std::to_string(m_depth - 1));
    }
    // Not reached when COMMIT fails, for instance on a busy file. The level then still counts as
    // open and can be rolled back.
    --m_depth;
}

void Connection::rollback()
{
    requireOpen();
    if (m_depth == 0)
        fail(DbErrorKind::Other, QStringLiteral("Rollback ohne begonnene Transaktion"));
    --m_depth;
    if (m_depth == 0) {
        // A ROLLBACK without a transaction is an error in SQLite, so it is left out when the
        // engine has already ended the transaction.
        if (!sqlite3_get_autocommit(m_db))
            exec("ROLLBACK");
    } else {
        std::string sp = "k";
        sp += std::to_string(m_depth);
        // ROLLBACK TO undoes the changes but leaves the savepoint standing; RELEASE removes it.
        exec("ROLLBACK TO " + sp + "; RELEASE " + sp);
    }
    bump();
    // Has to happen right here. Say the version was 7, a table created in the transaction made it
    // 8, and the rollback restores 7. If the next schema change raised it to 8 again unnoticed,
    // the cached tables of the undone state would pass as current.
    refreshSchema();
    for (auto& index : m_textIndexes)
        index->rolledBack();
    for (RowListener* l : m_listeners)
        l->rolledBack();
}

// ---------------------------------------------------------------------------------------------
// Schema

void Connection::refreshSchema()
{
    Stmt st = prepare("PRAGMA schema_version");
    const int version = st.step() ? static_cast<int>(st.int64(0)) : 0;
    // SQLite raises this number with every schema change, also one made by another connection.
    // While it stays the same, the cached tables are valid and this query is the only cost.
    if (version == m_schemaVersion)
        return;
    m_schemaVersion = version;
    m_tables.clear();
    m_tableNames.clear();
    m_indexedTables.clear();
    Stmt names = prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND substr(name, 1, 7) <> 'sqlite_' "
                         "ORDER BY rowid");
    // The name for an empty table name is the bare suffix. Cutting it off a meta table's name
    // gives the table that has the search index.
    const QString metaSuffix = TextIndex::metaName(QString());
    while (names.step()) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0)));
        // The tables of search indexes are no tables of the program.
        if (!TextIndex::isIndexObject(name))
            m_tableNames << name;
        else if (name.endsWith(metaSuffix, Qt::CaseInsensitive))
            m_indexedTables << name.left(name.size() - metaSuffix.size());
    }
}

QStringList Connection::tableNames()
{
    refreshSchema();
    return m_tableNames;
}

// Returns the name as it is spelled in the file, or an empty string if there is no such table.
// Tables of search indexes are not found here.
QString Connection::storedTableName(const QString& name)
{
    refreshSchema();
    for (const QString& t : m_tableNames) {
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    return {};
}

// The result is a fixed description. refreshSchema() may drop it from the cache, but a caller who
// holds it keeps a valid object showing the old schema, so fetch it again after a schema change.
std::shared_ptr<const TableInfo> Connection::table(const QString& name)
{
    refreshSchema();
    const QString key = fold(name);
    auto it = m_tables.constFind(key);
    if (it != m_tables.constEnd())
        return it.value();
    const QString stored = storedTableName(name);
    if (stored.isEmpty())
        fail(DbErrorKind::NoSuchTable, QStringLiteral("Die Tabelle %1 gibt es nicht").arg(name));
    auto info = loadTable(stored);
    m_tables.insert(key, info);
    return info;
}

std::shared_ptr<const TableInfo> Connection::loadTable(const QString& storedName)
{
    auto info = std::make_shared<TableInfo>();
    info->def.name = storedName;
    info->nameUtf8 = storedName.toUtf8();
    info->table = quoteName(storedName);
    {
        // The order by cid matters: field i is column i of the row statements and parameter i + 1.
        Stmt st = prepare("SELECT name, type FROM pragma_table_info(?1) ORDER BY cid");
        st.bindText(1, storedName);
        while (st.step()) {
            info->def.fields.push_back(
                fieldFromDeclared(st.field(0, FieldType::Text).toString(), st.field(1, FieldType::Text).toString()));
        }
    }
    {
        // One row per index: name, unique flag, first key field, and all key fields in key order,
        // joined with character 31, which the split below takes apart again.
        Stmt st = prepare("SELECT m.name, il.\"unique\", (SELECT ii.name FROM pragma_index_info(m.name) ii "
                          "ORDER BY ii.seqno LIMIT 1), (SELECT group_concat(name, char(31)) FROM (SELECT ii.name "
                          "FROM pragma_index_info(m.name) ii ORDER BY ii.seqno)) FROM sqlite_master m "
                          "JOIN pragma_index_list(?1) il ON il.name = m.name WHERE m.type = 'index' ORDER BY m.rowid");
        st.bindText(1, storedName);
        while (st.step()) {
            const QString sqlName = st.field(0, FieldType::Text).toString();
            const QStringList keys = st.field(3, FieldType::Text).toString().split(QChar(31));
            if (keys.size() > 1) {
                TableInfo::KeyIndex key{quoteName(sqlName), {}};
                for (const QString& k : keys)
                    key.fields.push_back(info->def.position(k));
                // position() gives -1 for a name that is no field of the table; an index with such
                // a key is left out.
                if (std::find(key.fields.begin(), key.fields.end(), -1) == key.fields.end())
                    info->keyIndexes.push_back(std::move(key));
                continue;
            }
            // The file stores an index as "table:name", because index names are shared by the
            // whole database. In table Orte, "Orte:Name" loses its first 5 characters and becomes
            // "Name". Names without the prefix stay as they are.
            QString logical = sqlName;
            const QString prefix = storedName + QLatin1Char(':');
            if (sqlName.startsWith(prefix, Qt::CaseInsensitive))
                logical = sqlName.mid(prefix.size());
            info->def.indexes.push_back({logical, st.field(2, FieldType::Text).toString(), st.int64(1) != 0});
            // Filled together with def.indexes, so the same position means the same index in both
            // lists. Indexes over several fields are in neither.
            info->indexes.push_back(quoteName(sqlName));
        }
    }
    std::string cols;
    std::string params;
    std::string sets;
    // For fields A and B this gives the columns "A", "B", the parameters ?1, ?2 and the
    // assignments "A" = ?1, "B" = ?2. The update then takes the rowid as ?3, one past the fields,
    // while selecting and deleting take it as ?1.
    for (size_t i = 0; i < info->def.fields.size(); ++i) {
        info->fields.push_back(quoteName(info->def.fields[i].name));
        if (i) {
            cols += ", ";
            params += ", ";
            sets += ", ";
        }
        cols += info->fields.back();
        params += '?';
        params += std::to_string(i + 1);
        sets += info->fields.back() + " = ?" + std::to_string(i + 1);
    }
    const std::string n = std::to_string(info->def.fields.size() + 1);
    info->selectRow = "SELECT " + cols + " FROM " + info->table + " WHERE rowid = ?1";
    info->insert = "INSERT INTO " + info->table + " (" + cols + ") VALUES (" + params + ")";
    info->update = "UPDATE " + info->table + " SET " + sets + " WHERE rowid = ?" + n;
    info->remove = "DELETE FROM " + info->table + " WHERE rowid = ?1";
    return info;
}

void Connection::createTable(const TableDef& def)
{
    requireOpen();
    if (def.name.trimmed().isEmpty() || def.fields.empty())
        fail(DbErrorKind::Other, QStringLiteral("Ungültige Tabellendefinition"));
    if (!storedTableName(def.name).isEmpty())
        fail(DbErrorKind::Other, QStringLiteral("Die Tabelle %1 existiert bereits").arg(def.name));
    std::string sql = "CREATE TABLE " + quoteName(def.name) + " (";
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        // All checks, including those of the index fields below, come before begin(), so a bad
        // definition throws without leaving a transaction open.
        if (f.type == FieldType::Text && (f.size < 1 || f.size > 255))
            fail(DbErrorKind::Other, QStringLiteral("Ungültige Feldgröße für %1").arg(f.name));
        if (i)
            sql += ", ";
        sql += quoteName(f.name) + " " + declaredType(f).toStdString();
        if (f.type == FieldType::Text || f.type == FieldType::Memo)
            sql += std::string(" COLLATE ") + kCollation;
    }
    sql += ")";
    std::vector<std::string> indexSql;
    for (const IndexDef& ix : def.indexes) {
        const int pos = def.position(ix.field);
        if (pos < 0)
            fail(DbErrorKind::Other, QStringLiteral("Das Indexfeld %1 gibt es nicht").arg(ix.field));
        const FieldDef& f = def.fields[static_cast<size_t>(pos)];
        std::string s = std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " +
                        quoteName(def.name + QLatin1Char(':') + ix.name) + " ON " + quoteName(def.name) + " (" +
                        quoteName(f.name);
        if (f.type == FieldType::Text || f.type == FieldType::Memo)
            s += std::string(" COLLATE ") + kCollation;
        indexSql.push_back(s + ")");
    }
    clearStatements();
    // Table and indexes appear together or not at all. Inside an outer transaction this is a
    // savepoint, so a failure undoes only this table.
    begin();
    try {
        exec(sql);
        for (const std::string& s : indexSql)
            exec(s);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
    bump();
    refreshSchema();
}

// An index that already has this name, in whatever ASCII case, is left as it is, even if its
// fields differ. One field makes an index listed in def.indexes, several make one in keyIndexes.
void Connection::addIndex(const QString& table, const QString& name, const QStringList& fields)
{
    const auto info = this->table(table);
    const QString sqlName = info->def.name + QLatin1Char(':') + name;
    {
        // The block ends this statement before the index is created, so that clearStatements()
        // finds it free.
        Stmt known = prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE");
        known.bindText(1, sqlName);
        if (known.step())
            return;
    }
    std::string sql = "CREATE INDEX " + quoteName(sqlName) + " ON " + info->table + " (";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int pos = info->def.position(fields[i]);
        if (pos < 0)
            fail(DbErrorKind::Other, QStringLiteral("Das Indexfeld %1 gibt es nicht").arg(fields[i]));
        const FieldDef& f = info->def.fields[static_cast<size_t>(pos)];
        sql += (i ? ", " : "") + info->fields[static_cast<size_t>(pos)];
        if (f.type == FieldType::Text || f.type == FieldType::Memo)
            sql += std::string(" COLLATE ") + kCollation;
    }
    clearStatements();
    exec(sql + ")");
    bump();
    refreshSchema();
}

void Connection::deleteTable(const QString& name)
{
    const QString stored = storedTableName(name);
    if (stored.isEmpty())
        fail(DbErrorKind::NoSuchTable, QStringLiteral("Die Tabelle %1 gibt es nicht").arg(name));
    clearStatements();
    exec("DROP TABLE " + quoteName(stored));
    bump();
    refreshSchema();
}

// ---------------------------------------------------------------------------------------------
// Field types

QString declaredType(const FieldDef& field)
{
    switch (field.type) {
    case FieldType::Text:
        return QStringLiteral("TEXT(%1)").arg(field.size);
    case FieldType::Int16:
        return QStringLiteral("INT16");
    case FieldType::Double:
        return QStringLiteral("DOUBLE");
    case FieldType::Memo:
        break;
    }
    return QStringLiteral("LONGTEXT"); // "TEXT" in the name keeps text affinity
}

// The reverse of declaredType(), which also accepts tables declared elsewhere. "TEXT(30)" has 8
// characters, so mid(5, 2) yields "30". A TEXT without a readable size becomes a Memo.
FieldDef fieldFromDeclared(const QString& name, const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(QLatin1String("TEXT(")) && t.endsWith(QLatin1Char(')'))) {
        bool ok = false;
        const int size = t.mid(5, t.size() - 6).trimmed().toInt(&ok);
        if (ok)
            return {name, FieldType::Text, size};
    }
    // INT is tested before the floating-point names, the order in which SQLite derives a column's
    // affinity. Any integer type, such as BIGINT, becomes Int16.
    if (t == QLatin1String("INT16") || t.contains(QLatin1String("INT")))
        return {name, FieldType::Int16, 0};
    if (t == QLatin1String("DOUBLE") || t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return {name, FieldType::Double, 0};
    return {name, FieldType::Memo, 0};
}

// Brings a value into the form the field stores, or throws ValueDoesNotFit. Null passes for every
// field type. The text limit counts UTF-16 units, so a character outside the basic plane takes
// two.
QVariant normalizeValue(const FieldDef& field, const QVariant& value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return {};
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QString s = value.toString();
        if (field.type == FieldType::Text && s.size() > field.size) {
            fail(DbErrorKind::ValueDoesNotFit,
                 QStringLiteral("Der Wert ist zu lang für das Feld %1 (höchstens %2 Zeichen)")
                     .arg(field.name)
                     .arg(field.size));
        }
        return s;
    }
    case FieldType::Int16: {
        double d = 0;
        if (!numberOf(value, &d) || !std::isfinite(d))
            fail(DbErrorKind::ValueDoesNotFit, QStringLiteral("Keine Zahl für das Feld %1").arg(field.name));
        // The range is checked after rounding, and halves round away from zero: 32767.4 is stored
        // as 32767, while 32767.5 becomes 32768 and is refused. Infinity and NaN were turned away
        // above, so the cast is always defined.
        const double r = std::round(d);
        if (r < -32768 || r > 32767)
            fail(DbErrorKind::ValueDoesNotFit,
                 QStringLiteral("Die Zahl %1 passt nicht in das Feld %2").arg(d).arg(field.name));
        return static_cast<int>(r);
    }
    case FieldType::Double: {
        double d = 0;
        if (!numberOf(value, &d))
            fail(DbErrorKind::ValueDoesNotFit, QStringLiteral("Keine Zahl für das Feld %1").arg(field.name));
        return d;
    }
    }
    return {};
}

} // namespace kostmo::store
