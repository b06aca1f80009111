// Internals of the database layer: one SQLite connection with its statement cache, schema
// cache, transactions and the delete notifications that keep record sets exact.
#pragma once

#include "platform/dberror.h"
#include "platform/tabledef.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kostmo::store {

// SQLite set up for this program; called before any connection is opened.
void configureSqlite();

// Whether a value holds a number (integers, doubles, booleans) rather than text.
bool isNumericVariant(const QVariant& v);

[[noreturn]] void fail(DbErrorKind kind, const QString& message);
// Throws for an SQLite result code, with the connection's message.
[[noreturn]] void failSqlite(sqlite3* db, int rc, const QString& what);

std::string quoteName(const QString& name);

// How long a new connection waits for another connection's lock before SQLITE_BUSY.
int busyTimeoutMs();
void setBusyTimeoutMs(int ms);

// A table as the layer sees it: its layout and the SQL built from it once.
struct TableInfo {
    TableDef def;                     // with the stored table name
    QByteArray nameUtf8;              // as SQLite reports it to the update hook
    std::string table;                // quoted table name
    std::vector<std::string> fields;  // quoted field names
    std::vector<std::string> indexes; // quoted SQL index names, parallel to def.indexes
    // Indexes on more than one field, outside the layout: quoted SQL name and field positions.
    struct KeyIndex {
        std::string name;
        std::vector<int> fields;
    };
    std::vector<KeyIndex> keyIndexes;
    std::string selectRow; // all fields by rowid
    std::string insert;
    std::string update;
    std::string remove;
};

class Connection;
class TextIndex;

// A column of the statement's current row read as a field of the given type.
QVariant columnField(sqlite3_stmt* stmt, int col, FieldType type);
// Every field of the table's row the statement stands on (its columns in the table's order).
std::vector<QVariant> rowFields(sqlite3_stmt* stmt, const TableInfo& info);

// A cached prepared statement and whether a caller holds it.
struct StmtSlot {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
};

// A prepared statement borrowed from the connection's cache; reset when it goes out of scope.
class Stmt {
public:
    Stmt(Connection& conn, sqlite3_stmt* stmt, StmtSlot* slot);
    Stmt(Stmt&& other) noexcept;
    Stmt& operator=(Stmt&&) = delete;
    Stmt(const Stmt&) = delete;
    ~Stmt();

    // True for a row, false when done; throws on failure.
    bool step();
    // Ready to step again with the same bindings.
    void reset();
    void bindNull(int i);
    void bindInt64(int i, qint64 v);
    void bindDouble(int i, double v);
    void bindText(int i, const QString& v);
    void bindUtf8(int i, const QByteArray& v); // kept alive by the caller until reset
    // A normalized value (null, QString, int, qint64, double).
    void bindValue(int i, const QVariant& v);

    qint64 int64(int col) const;
    bool isNull(int col) const;
    // A column read as a field of the given type.
    QVariant field(int col, FieldType type) const;

    sqlite3_stmt* get() const { return m_stmt; }

private:
    Connection* m_conn;
    sqlite3_stmt* m_stmt;
    StmtSlot* m_slot; // null for a statement of its own, finalized at the end
    std::vector<QByteArray> m_keep;
};

// Told about rows of one table changed through the connection, and about rollbacks.
class RowListener {
public:
    virtual ~RowListener() = default;
    virtual const QByteArray& listenedTable() const = 0;
    virtual void rowDeleted(qint64 rowid) = 0;
    virtual void rowUpdated(qint64 rowid) = 0;
    virtual void rolledBack() = 0;
    // Before this layer changes a record of the table in place (queries are allowed here).
    virtual void beforeEdit() = 0;
};

class Connection {
public:
    // Opens an existing SQLite file (checks done by the caller) or creates one.
    static std::shared_ptr<Connection> open(const QString& path, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return m_db; }
    const QString& path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    void close();
    // Throws Other when the database has been closed.
    void requireOpen() const;

    Stmt prepare(const std::string& sql);
    void exec(const std::string& sql);

    // Changes when any row of this connection may have changed.
    quint64 generation() const;
    void bump() { ++m_bumps; }
    // Reads through a memory map of the file from now on (kept until the connection closes).
    void mapFile();
    bool mapped() const { return m_mapped; }
    // Notices commits of other connections to the file since the last call: cached rows are
    // dropped and listeners hear of it as of a rollback.
    void checkExternalChanges();

    // Schema.
    QStringList tableNames();
    QString storedTableName(const QString& name);                // empty when there is none (case ignored)
    std::shared_ptr<const TableInfo> table(const QString& name); // NoSuchTable when missing
    void createTable(const TableDef& def);
    void deleteTable(const QString& name);
    // Creates the index "table:name" on the fields in order unless the table has one of that name.
    void addIndex(const QString& table, const QString& name, const QStringList& fields);

    // Transactions; nested levels are savepoints inside the outer transaction.
    void begin();
    void commit();
    void rollback();
    int depth() const { return m_depth; }
    // Inside a transaction that has changed no row yet: it holds the write lock, so no other
    // connection can change the file meanwhile, and reads elsewhere see what it sees.
    bool unchangedTransaction() const;

    void listen(RowListener* l);
    void unlisten(RowListener* l);
    void aboutToEdit(const QByteArray& table);

    // The search index of a table, null when it has none.
    TextIndex* textIndex(const TableInfo& info);
    // Creates or recreates a table's search index and fills it, in one transaction; false when
    // `progress` stopped it (nothing changed then).
    bool buildTextIndex(const QString& table, const QStringList& fields, const QString& orderField,
                        const std::function<bool(qint64, qint64)>& progress);

    // Whether a file (canonical path) is open through a connection of this process.
    static bool isFileOpen(const QString& path);
    // Whether another process has the file open through this layer. Call only while no
    // connection of this process has it open.
    static bool isFileOpenElsewhere(const QString& path);

private:
    explicit Connection(const QString& path);
    void refreshSchema();
    void clearStatements();
    std::shared_ptr<const TableInfo> loadTable(const QString& storedName);
    static void updateHook(void* self, int op, const char* dbName, const char* table, long long rowid);

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_canonical;
    std::unordered_map<std::string, StmtSlot> m_stmts; // nodes stay put: slots are referenced
    quint64 m_bumps = 0;
    bool m_mapped = false;
    int m_depth = 0;
    qint64 m_changesAtBegin = 0; // sqlite3_total_changes64 when the outer transaction began
    int m_schemaVersion = -1;
    qint64 m_dataVersion = -1;
    QStringList m_tableNames;
    QStringList m_indexedTables;                               // tables with a search index
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables; // by folded name
    std::vector<RowListener*> m_listeners;
    std::vector<std::unique_ptr<TextIndex>> m_textIndexes;
};

// Field types as stored in the declared column type, and back.
QString declaredType(const FieldDef& field);
FieldDef fieldFromDeclared(const QString& name, const QString& declared);

// The number a value holds (a number, or text in C or local notation); false when none.
bool numberOf(const QVariant& value, double* out);

// Checks and converts a value for a field: null stays null; ValueDoesNotFit when it does not fit.
QVariant normalizeValue(const FieldDef& field, const QVariant& value);

} // namespace kostmo::store
