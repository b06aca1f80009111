// The users of an installation.
#include "app/users.h"

#include "app/startup.h"
#include "core/usertables.h"

namespace kostmo {

// Answers questions about the stored users and changes them, through the store that the context
// provides. Database errors are passed on to the caller.
QStringList userNames(AppContext& ctx)
{
    return ctx.users().names();
}

int userCount(AppContext& ctx)
{
    return ctx.users().count();
}

bool roomForAnotherUser(AppContext& ctx)
{
    // Strictly less: with a limit of five, a count of four leaves room and five does not.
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

bool userExists(AppContext& ctx, const QString& name)
{
    return ctx.users().findUser(name).has_value();
}

bool sameUserName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

void writeCurrentUser(AppContext& ctx)
{
    ctx.users().writeCurrentUser(ctx.currentUser);
}

void switchUser(AppContext& ctx, const QString& name)
{
    // Kept because loading works on ctx.reference; after a failure the old values go back and
    // still belong to the unchanged current user.
    const Naehrwerte before = ctx.reference;
    try {
        loadReferenceValues(ctx, name);
    } catch (const DbError&) {
        ctx.reference = before;
        throw;
    }
    ctx.currentUser = name;
    writeCurrentUser(ctx);
}

DeleteUserResult deleteUser(AppContext& ctx, const QString& name)
{
    // Tested first and without regard to case, so "anna" is refused while "Anna" is active.
    if (sameUserName(name, ctx.currentUser))
        return DeleteUserResult::IsCurrentUser;
    if (name.isEmpty())
        return DeleteUserResult::NotFound;

    const std::optional<RowValues> user = ctx.users().findUser(name);
    if (!user)
        return DeleteUserResult::NotFound;
    // Passes the name as stored in the record, not as typed.
    ctx.users().removeUser(user->id(), user->value(userdaten::Name).toString());
    return DeleteUserResult::Deleted;
}

} // namespace kostmo
