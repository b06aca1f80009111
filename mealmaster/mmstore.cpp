// MmStore: a Meal-Master collection on one store file, with its own prepared statements.
#include "mealmaster/mmstore.h"

#include "platform/database.h"
#include "platform/sqlitestore.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kostmo {

using namespace Qt::StringLiterals;

namespace {

const QString kNotMealMaster = u"Dies ist keine Meal-Master Datenbank"_s;
const QString kNotAccess =
    u"Dies ist keine Access Datenbank. Meal-Master Rezepte werden nur im Access Format gespeichert"_s;
const QString kExists = u"Diese Datenbank kann nicht neu angelegt werden, sie existiert bereits!"_s;
const QString kInUse = u"Kein Datenbankzugriff, Datei wird zur Zeit benötigt"_s;
const QString kTargetNotMealMaster = u"Diese Datenbank ist nicht für Meal Master Rezepte ausgelegt! Wählen Sie eine "
                                     u"andere Datenbank aus, oder legen Sie zuerst eine neue an !"_s;

std::string quoted(const QString& name)
{
    return store::quoteName(name);
}

// A prepared statement on a raw connection; reset after each use, finalized at the end.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql)
    {
        const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                          &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            store::failSqlite(db, rc, QString::fromStdString(sql));
    }
    Statement(Statement&& o) noexcept : m_stmt(std::exchange(o.m_stmt, nullptr)) {}
    Statement& operator=(Statement&& o) noexcept
    {
        std::swap(m_stmt, o.m_stmt);
        return *this;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }

    sqlite3_stmt* get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Resets a statement (and its bindings) when the use ends.
class Use {
public:
    explicit Use(const Statement& s) : m_stmt(s.get()) { m_keep.reserve(mmrezepte::kFieldCount); }
    ~Use()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        store::failSqlite(sqlite3_db_handle(m_stmt), rc, u"Meal-Master Tabelle"_s);
    }
    void bindText(int i, const QString& s)
    {
        if (s.isNull()) {
            sqlite3_bind_null(m_stmt, i);
            return;
        }
        // UTF-8 held here until the statement is reset: SQLite neither copies nor converts it.
        m_keep.push_back(s.toUtf8());
        const QByteArray& utf8 = m_keep.back();
        sqlite3_bind_text(m_stmt, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
    }
    void bindInt(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bindNull(int i) { sqlite3_bind_null(m_stmt, i); }
    qint64 int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
    QString text(int col) const
    {
        if (sqlite3_column_type(m_stmt, col) == SQLITE_NULL)
            return {};
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col));
    }
    bool isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt;
    std::vector<QByteArray> m_keep;
};

QString canonical(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

} // namespace

struct MmStore::Impl {
    MmStore* self = nullptr;
    std::unique_ptr<Database> db;
    QString path;
    TableDef def;                 // the stored layout (names and sizes by position)
    std::vector<std::string> col; // quoted field names by position
    std::string table;
    Statement selectRecord, findTitle, insert, update, remove, count;
    int txDepth = 0;
    bool dirty = false;

    sqlite3* handle() const { return db->handle(); }

    void require() const
    {
        if (!db)
            store::fail(DbErrorKind::Other, u"Es ist keine Meal-Master Datenbank geöffnet"_s);
    }

    void prepare()
    {
        sqlite3* h = handle();
        std::string all;
        for (int i = 0; i < mmrezepte::kFieldCount; ++i)
            all += (i ? ", " : "") + col[static_cast<size_t>(i)];
        selectRecord = Statement(h, "SELECT " + all + " FROM " + table + " WHERE rowid = ?1");
        findTitle = Statement(h, "SELECT rowid FROM " + table + " WHERE " + col[0] + " = ?1 ORDER BY " + col[0] +
                                     ", rowid LIMIT 1");
        std::string marks, sets;
        for (int i = 0; i < mmrezepte::kFieldCount; ++i) {
            marks += (i ? ", ?" : "?") + std::to_string(i + 1);
            sets += (i ? ", " : "") + col[static_cast<size_t>(i)] + " = ?" + std::to_string(i + 1);
        }
        insert = Statement(h, "INSERT INTO " + table + " (" + all + ") VALUES (" + marks + ")");
        update = Statement(h, "UPDATE " + table + " SET " + sets + " WHERE rowid = ?55");
        remove = Statement(h, "DELETE FROM " + table + " WHERE rowid = ?1");
        count = Statement(h, "SELECT count(*) FROM " + table);
    }

    void release()
    {
        selectRecord = {};
        findTitle = {};
        insert = {};
        update = {};
        remove = {};
        count = {};
        if (db) {
            try {
                db->close();
            } catch (const DbError&) {
            }
        }
        db.reset();
        path.clear();
    }

    // Whether a value fits its field by position.
    bool fits(int pos, const MmRecord& r) const
    {
        const FieldDef& f = def.fields[static_cast<size_t>(pos)];
        if (pos == mmrezepte::Personen) {
            if (!r.servings)
                return true;
            if (f.type == FieldType::Int16)
                return *r.servings >= -32768 && *r.servings <= 32767;
            return true;
        }
        if (f.type != FieldType::Text)
            return true;
        const QVariant v = r.field(pos);
        return v.isNull() || v.toString().size() <= f.size;
    }

    // Binds all 54 fields; empty texts are stored as empty fields.
    static void bindRecord(Use& u, const MmRecord& r)
    {
        const auto text = [](const QString& s) { return s.isEmpty() ? QString() : s; };
        u.bindText(1, text(r.title));
        u.bindText(2, text(r.categories));
        if (r.servings)
            u.bindInt(3, *r.servings);
        else
            u.bindNull(3);
        u.bindText(4, text(r.directions));
        for (int k = 0; k < mmrezepte::kIngredientCount; ++k)
            u.bindText(5 + k, text(r.ingredients[static_cast<size_t>(k)]));
    }

    MmRecord readRow(const Use& u) const
    {
        MmRecord r;
        r.title = u.text(0);
        r.categories = u.text(1);
        if (!u.isNull(2))
            r.servings = static_cast<int>(u.int64(2));
        r.directions = u.text(3);
        for (int k = 0; k < mmrezepte::kIngredientCount; ++k)
            r.ingredients[static_cast<size_t>(k)] = u.text(4 + k);
        return r;
    }

    void changed()
    {
        if (txDepth > 0)
            dirty = true;
        else
            Q_EMIT self->changed();
    }
};

MmStore::MmStore(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->self = this;
}

MmStore::~MmStore()
{
    d->release();
}

MmStatus MmStore::create(const QString& path)
{
    const QFileInfo fi(path);
    if (path.trimmed().isEmpty() || fi.fileName().isEmpty() || fi.isDir())
        return {MmStatus::InvalidName, QString()};
    if (fi.exists()) {
        if (store::Connection::isFileOpen(canonical(path)))
            return {MmStatus::InUse, kInUse};
        return {MmStatus::Exists, kExists};
    }
    try {
        auto db = Database::create(path);
        db->createTable(mmrezepte::definition());
        db->close();
    } catch (const DbError& e) {
        QFile::remove(path);
        return {MmStatus::Failed, e.message()};
    }
    return {};
}

MmStatus MmStore::open(const QString& path)
{
    const bool wasOpen = isOpen();
    d->release();
    if (wasOpen)
        Q_EMIT closed();
    switch (databaseFileKind(path)) {
    case DatabaseFileKind::Missing:
        return {MmStatus::Missing, u"Die Datei %1 wurde nicht gefunden."_s.arg(path)};
    case DatabaseFileKind::AccessJet:
    case DatabaseFileKind::Other:
        return {MmStatus::NotAccess, kNotAccess};
    case DatabaseFileKind::Store:
        break;
    }
    try {
        d->db = Database::open(path);
        const QString name = QString::fromLatin1(mmrezepte::kTable);
        if (!d->db->hasTable(name)) {
            d->release();
            return {MmStatus::NotMealMaster, kNotMealMaster};
        }
        d->def = d->db->tableDefinition(name);
        if (d->def.fieldCount() < mmrezepte::kFieldCount) {
            d->release();
            return {MmStatus::NotMealMaster, kNotMealMaster};
        }
        d->table = quoted(d->def.name);
        d->col.clear();
        for (const FieldDef& f : d->def.fields)
            d->col.push_back(quoted(f.name));
        // Searches read the whole table; mapped pages spare the copy into the page cache.
        sqlite3_exec(d->handle(), "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
        d->prepare();
        d->path = path;
    } catch (const DbError& e) {
        d->release();
        if (e.kind() == DbErrorKind::FileInUse)
            return {MmStatus::InUse, kInUse};
        return {MmStatus::Failed, e.message()};
    }
    Q_EMIT opened(path);
    return {};
}

bool MmStore::close()
{
    if (!isOpen())
        return false;
    d->release();
    Q_EMIT closed();
    return true;
}

bool MmStore::isOpen() const
{
    return d->db != nullptr;
}

QString MmStore::path() const
{
    return d->path;
}

Database& MmStore::database() const
{
    d->require();
    return *d->db;
}

MmTitleList MmStore::search(const MmSearch& criteria) const
{
    d->require();
    const Criterion c = criteria.criterion();
    // The title condition runs on the title index (which holds the titles, in the window's
    // order); the other fields are matched in one pass over the table in stored order, which
    // is far cheaper than fetching every row through the index.
    std::optional<QString> titlePattern;
    std::string others;
    std::vector<QString> patterns;
    for (const Criterion::Term& t : c.terms()) {
        const int pos = d->def.position(t.field);
        const QString pattern = t.value.toString().isNull() ? u""_s : t.value.toString();
        if (pos == mmrezepte::Titel && !titlePattern) {
            titlePattern = pattern;
            continue;
        }
        others += others.empty() ? " WHERE " : " AND ";
        others += d->col[static_cast<size_t>(pos)] + " LIKE ?" + std::to_string(patterns.size() + 1);
        patterns.push_back(pattern);
    }
    std::vector<bool> member;
    if (!patterns.empty()) {
        Statement st(d->handle(), "SELECT rowid FROM " + d->table + others);
        Use u(st);
        for (size_t i = 0; i < patterns.size(); ++i)
            u.bindText(static_cast<int>(i + 1), patterns[i]);
        while (u.step()) {
            const qint64 id = u.int64(0);
            if (id < 0)
                continue;
            if (static_cast<size_t>(id) >= member.size())
                member.resize(static_cast<size_t>(id) + 1 + member.size() / 2, false);
            member[static_cast<size_t>(id)] = true;
        }
        if (member.empty())
            return {};
    }
    std::string sql = "SELECT rowid, " + d->col[0] + " FROM " + d->table;
    if (titlePattern)
        sql += " WHERE " + d->col[0] + " LIKE ?1";
    sql += " ORDER BY " + d->col[0] + ", rowid";
    Statement st(d->handle(), sql);
    Use u(st);
    if (titlePattern)
        u.bindText(1, *titlePattern);
    MmTitleList out;
    if (patterns.empty()) {
        const int n = count();
        out.ids.reserve(static_cast<size_t>(n));
        out.titles.reserve(n);
    }
    while (u.step()) {
        const qint64 id = u.int64(0);
        if (!patterns.empty() && (id < 0 || static_cast<size_t>(id) >= member.size() || !member[static_cast<size_t>(id)]))
            continue;
        out.ids.push_back(id);
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(u.get(), 1));
        out.titles.push_back(p ? QString::fromUtf8(p, sqlite3_column_bytes(u.get(), 1)) : QString());
    }
    return out;
}

int MmStore::count() const
{
    d->require();
    Use u(d->count);
    u.step();
    return static_cast<int>(u.int64(0));
}

std::optional<MmRecord> MmStore::record(qint64 id) const
{
    d->require();
    Use u(d->selectRecord);
    u.bindInt(1, id);
    if (!u.step())
        return std::nullopt;
    return d->readRow(u);
}

std::optional<qint64> MmStore::findTitle(const QString& title) const
{
    d->require();
    Use u(d->findTitle);
    u.bindText(1, title.isEmpty() ? QString() : title);
    if (title.isEmpty() || !u.step())
        return std::nullopt;
    return u.int64(0);
}

MmWriteResult MmStore::insert(const MmRecord& record)
{
    d->require();
    MmWriteResult result;
    MmRecord r = record;
    for (int pos = 0; pos < mmrezepte::kFieldCount; ++pos) {
        if (!d->fits(pos, r)) {
            r.setField(pos, QVariant());
            result.skippedFields.push_back(pos);
        }
    }
    {
        Use u(d->insert);
        Impl::bindRecord(u, r);
        u.step();
    }
    result.id = sqlite3_last_insert_rowid(d->handle());
    d->changed();
    return result;
}

MmWriteResult MmStore::update(qint64 id, const MmRecord& record)
{
    d->require();
    MmWriteResult result;
    MmRecord r = record;
    std::optional<MmRecord> old;
    for (int pos = 0; pos < mmrezepte::kFieldCount; ++pos) {
        if (!d->fits(pos, r)) {
            if (!old) {
                old = this->record(id);
                if (!old)
                    return {};
            }
            r.setField(pos, old->field(pos));
            result.skippedFields.push_back(pos);
        }
    }
    {
        Use u(d->update);
        Impl::bindRecord(u, r);
        u.bindInt(55, id);
        u.step();
    }
    if (sqlite3_changes(d->handle()) == 0)
        return {};
    result.id = id;
    d->changed();
    return result;
}

bool MmStore::remove(qint64 id)
{
    d->require();
    {
        Use u(d->remove);
        u.bindInt(1, id);
        u.step();
    }
    if (sqlite3_changes(d->handle()) == 0)
        return false;
    d->changed();
    return true;
}

int MmStore::removeMany(const std::vector<qint64>& ids)
{
    d->require();
    int n = 0;
    transaction([&] {
        for (qint64 id : ids)
            n += remove(id) ? 1 : 0;
    });
    return n;
}

MmCopyResult MmStore::copyTo(const std::vector<qint64>& ids, const QString& targetPath, const QString& option)
{
    d->require();
    MmCopyResult result;
    const bool same = canonical(targetPath) == canonical(d->path);
    MmStore other;
    MmStore* target = this;
    if (!same) {
        const MmStatus st = other.open(targetPath);
        if (!st.ok()) {
            result.status = st;
            if (st.code == MmStatus::NotMealMaster)
                result.status.message = kTargetNotMealMaster;
            return result;
        }
        target = &other;
    }
    const bool overwrite = option == "1"_L1;
    const bool always = option == "2"_L1;
    const bool ignore = option == "3"_L1;
    if (!overwrite && !always && !ignore)
        return result;
    target->transaction([&] {
        for (qint64 id : ids) {
            const std::optional<MmRecord> r = record(id);
            if (!r)
                continue;
            if (always) {
                target->insert(*r);
                ++result.copied;
                continue;
            }
            const std::optional<qint64> found = target->findTitle(r->title);
            if (found && overwrite) {
                target->update(*found, *r);
                ++result.copied;
            } else if (!found) {
                target->insert(*r);
                ++result.copied;
            }
        }
    });
    return result;
}

void MmStore::transaction(const std::function<void()>& work)
{
    d->require();
    Transaction tx(*d->db);
    ++d->txDepth;
    try {
        work();
    } catch (...) {
        --d->txDepth;
        if (d->txDepth == 0)
            d->dirty = false;
        throw;
    }
    --d->txDepth;
    tx.commit();
    if (d->txDepth == 0 && d->dirty) {
        d->dirty = false;
        Q_EMIT changed();
    }
}

} // namespace kostmo
