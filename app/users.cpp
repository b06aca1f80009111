// The users of an installation.
#include "app/users.h"

#include "app/startup.h"
#include "app/usertables.h"
#include "statistics/statistiktabelle.h"

namespace kostmo {

namespace {

template <typename T>
T& open(const std::unique_ptr<T>& handle, const char* what)
{
    if (!handle)
        throw DbError(DbErrorKind::Other, QStringLiteral("%1 ist nicht geöffnet").arg(QLatin1String(what)));
    return *handle;
}

} // namespace

QStringList userNames(AppContext& ctx)
{
    auto all = open(ctx.userDb, "kostat.mdb").openRecordset(QString::fromLatin1(userdaten::kTable));
    QStringList names;
    for (const QVariant& v : all->column(userdaten::Name))
        names << v.toString();
    return names;
}

int userCount(AppContext& ctx)
{
    return open(ctx.userdaten, "userdaten").recordCount();
}

bool roomForAnotherUser(AppContext& ctx)
{
    return userCount(ctx) < userdaten::kMaxUsers;
}

NewNameCheck checkNewUserName(const QString& name)
{
    if (name.isEmpty())
        return NewNameCheck::Empty;
    if (name.size() > userdaten::kMaxNameLength)
        return NewNameCheck::TooLong;
    return NewNameCheck::Ok;
}

bool sameUserName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

void writeCurrentUser(AppContext& ctx)
{
    Table& t = open(ctx.kobenutzer, "kobenutzer");
    t.moveFirst();
    if (t.hasCurrent())
        t.edit();
    else
        t.addNew();
    t.setValue(kobenutzer::Name, ctx.currentUser);
    t.update();
}

void switchUser(AppContext& ctx, const QString& name)
{
    const Naehrwerte before = ctx.reference;
    try {
        loadReferenceValues(ctx, name);
    } catch (...) {
        ctx.reference = before;
        throw;
    }
    ctx.currentUser = name;
    writeCurrentUser(ctx);
}

DeleteUserResult deleteUser(AppContext& ctx, const QString& name)
{
    if (sameUserName(name, ctx.currentUser))
        return DeleteUserResult::IsCurrentUser;
    if (name.isEmpty())
        return DeleteUserResult::NotFound;

    Database& db = open(ctx.userDb, "kostat.mdb");
    Table& users = open(ctx.userdaten, "userdaten");
    users.setIndex(QString::fromLatin1(userdaten::kIndex));
    users.seek(name);
    if (users.noMatch())
        return DeleteUserResult::NotFound;

    const QString stored = users.value(userdaten::Name).toString();
    {
        Transaction tx(db);
        users.remove();
        auto intake = db.openRecordset(QString::fromLatin1(statistiktabelle::kTable),
                                       Criterion::equals(QString::fromLatin1(statistiktabelle::kUserField), stored));
        intake->removeAll();
        tx.commit();
    }
    users.moveFirst();
    return DeleteUserResult::Deleted;
}

} // namespace kostmo
