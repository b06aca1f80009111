// The user store: kostat.mdb with kobenutzer and userdaten.
#include "core/userstore.h"

#include "core/usertables.h"

namespace kostmo {

namespace {

// Runs each operation on the user database as a body inside guarded(), so that a DbError thrown
// deep in a table call comes back to the caller as a Status or Result. The bodies fetch the
// database and the two tables through db(), current() and users(), which throw through notOpen()
// when the object is not there. The table objects are kept between calls, so their current record,
// index and pending edit are shared state. attach() has to come before any opening, and after
// close() it is needed again.
[[noreturn]] void notOpen(const char* what)
{
    throw DbError(DbErrorKind::Other, QStringLiteral("%1 ist nicht geöffnet").arg(QLatin1String(what)));
}

// Keeps kobenutzer to one record for the current user: the first record is overwritten and a new
// one is added only to an empty table, so repeated calls do not pile up records.
void writeName(Table& t, const QString& name)
{
    t.moveFirst();
    if (t.hasCurrent())
        t.edit();
    else
        t.addNew();
    t.setValue(kobenutzer::Name, name);
    t.update();
}

// A text that does not fit its field is not written.
void put(Cursor& c, int pos, const QVariant& value)
{
    try {
        c.setValue(pos, value);
    } catch (const DbError& e) {
        // Only a text that is too long is passed over. A number that does not fit, or any other
        // database error, still ends the save and rolls it back.
        if (e.kind() != DbErrorKind::ValueDoesNotFit || c.definition().fields[std::size_t(pos)].type != FieldType::Text)
            throw;
    }
}

} // namespace

UserStore::UserStore(QObject* parent) : QObject(parent) {}

UserStore::~UserStore()
{
    close();
}

void UserStore::attach(Database* userDb)
{
    // Attaching the same database again keeps the open tables. Tables of another database, or of
    // none after a null pointer, must not be used further.
    if (userDb != m_db) {
        m_current.reset();
        m_users.reset();
    }
    m_db = userDb;
}

Status UserStore::openCurrentUserTable()
{
    return guarded([&] { m_current = db().openTable(QString::fromLatin1(kobenutzer::kTable)); });
}

Status UserStore::openUserTable()
{
    return guarded([&] { m_users = db().openTable(QString::fromLatin1(userdaten::kTable)); });
}

void UserStore::close()
{
    // The tables go before the pointer to their database. The database itself is not owned here
    // and is not closed.
    m_current.reset();
    m_users.reset();
    m_db = nullptr;
}

Status UserStore::reopen()
{
    return guarded([&] {
        m_current = db().openTable(QString::fromLatin1(kobenutzer::kTable));
        m_users = db().openTable(QString::fromLatin1(userdaten::kTable));
        // seek() works through the chosen index. findUser() sets it again itself, so it does not
        // depend on which way the table was opened.
        m_users->setIndex(QString::fromLatin1(userdaten::kIndex));
    });
}

Database& UserStore::db()
{
    if (!isOpen())
        notOpen("kostat.mdb");
    return *m_db;
}

Table& UserStore::current()
{
    if (!m_current)
        notOpen("kobenutzer");
    return *m_current;
}

Table& UserStore::users()
{
    if (!m_users)
        notOpen("userdaten");
    return *m_users;
}

Result<std::optional<RowValues>> UserStore::currentUserRecord()
{
    return guarded([&]() -> std::optional<RowValues> {
        Table& t = current();
        t.moveFirst();
        // An empty table has no current record after moveFirst(). That is a success without a
        // value, not a failure.
        if (!t.hasCurrent())
            return std::nullopt;
        return RowValues::current(t);
    });
}

Status UserStore::writeCurrentUser(const QString& name)
{
    return guarded([&] { writeName(current(), name); });
}

Result<QString> UserStore::lastCollection()
{
    return guarded([&] {
        Table& t = current();
        t.moveFirst();
        if (!t.hasCurrent())
            return QString();
        return t.value(kobenutzer::MealMaster).toString();
    });
}

Status UserStore::writeLastCollection(const QString& path)
{
    return guarded([&] {
        Table& t = current();
        t.moveFirst();
        if (!t.hasCurrent())
            return;
        t.edit();
        try {
            t.setValue(kobenutzer::MealMaster, path);
            t.update();
        } catch (const DbError&) {
            // The table object outlives this call, so a pending edit left behind would meet the
            // next operation. The error is then passed on for guarded() to return.
            t.cancelUpdate();
            throw;
        }
    });
}

Result<QStringList> UserStore::names()
{
    return guarded([&] {
        // A recordset of its own leaves the current record of m_users alone and works before
        // openUserTable().
        auto all = db().openRecordset(QString::fromLatin1(userdaten::kTable));
        QStringList out;
        for (const QVariant& v : all->column(userdaten::Name))
            out << v.toString();
        return out;
    });
}

Result<int> UserStore::count()
{
    return guarded([&] { return users().recordCount(); });
}

Result<std::optional<RowValues>> UserStore::findUser(const QString& name)
{
    return guarded([&]() -> std::optional<RowValues> {
        Table& t = users();
        t.setIndex(QString::fromLatin1(userdaten::kIndex));
        t.seek(name);
        if (t.noMatch() || !t.hasCurrent())
            return std::nullopt;
        return RowValues::current(t);
    });
}

Status UserStore::saveUser(std::optional<qint64> id, const FieldValues& fields, Source source,
                           const std::optional<QString>& currentUser)
{
    return guarded([&] { save(id, fields, source, currentUser); });
}

void UserStore::save(std::optional<qint64> id, const FieldValues& fields, Source source,
                     const std::optional<QString>& currentUser)
{
    // Both tables are fetched before the transaction, so one that is not open fails before
    // anything is written. This needs kobenutzer even when no current user is given.
    Table& t = users();
    Table& cur = current();
    std::optional<Transaction> tx;
    if (m_db)
        tx.emplace(*m_db);
    try {
        if (id) {
            t.moveToBookmark(*id);
            t.edit();
        } else {
            t.addNew();
        }
        for (const auto& [pos, value] : fields)
            put(t, pos, value);
        t.update();
        if (currentUser)
            writeName(cur, *currentUser);
        if (tx)
            tx->commit();
    } catch (const DbError&) {
        // The transaction is declared outside the try block and is still open here: pending edits
        // are cancelled first, and the rollback follows when the rethrow leaves the function.
        if (t.editing())
            t.cancelUpdate();
        if (cur.editing())
            cur.cancelUpdate();
        throw;
    }
    // Emitted only after the commit. The name is read back from the record because put() may have
    // left the given one out.
    Q_EMIT userSaved(t.value(userdaten::Name).toString(), source);
}

Status UserStore::removeUser(qint64 id, const QString& name)
{
    return guarded([&] { remove(id, name); });
}

void UserStore::remove(qint64 id, const QString& name)
{
    Database& d = db();
    Table& t = users();
    {
        Transaction tx(d);
        t.moveToBookmark(id);
        t.remove();
        // Owners report by Status. A failure becomes a DbError to leave the block before commit(),
        // and guarded() in removeUser() turns it into a Status again.
        for (const auto& removeRecordsOf : m_userRecordOwners) {
            // Leaving without commit() rolls the removal back.
            if (const Status removed = removeRecordsOf(name); !removed)
                throw DbError(removed.failure().kind, removed.failure().cause);
        }
        tx.commit();
    }
    // The deleted record was the current one, so the shared table is moved to a record that
    // exists.
    t.moveFirst();
}

void UserStore::addUserRecordOwner(std::function<Status(const QString& name)> removeRecordsOf)
{
    // Owners are called in the order added and are never taken out, so whatever a callback refers
    // to must live as long as removeUser() can be called.
    m_userRecordOwners.push_back(std::move(removeRecordsOf));
}

} // namespace kostmo
