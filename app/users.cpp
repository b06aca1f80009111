// The users of an installation.
#include "app/users.h"

#include "app/startup.h"
#include "core/usertables.h"

namespace kostmo {

// Puts the rules for user names and the limit on their number between the user interface and the
// store reached through ctx.users(). Store failures are handed up unchanged in Result or Status,
// so callers can tell "no such user" from "could not look". Switching and deleting both depend on
// ctx.currentUser, which the callers share through the context.
Result<QStringList> userNames(AppContext& ctx)
{
    return ctx.users().names();
}

Result<int> userCount(AppContext& ctx)
{
    return ctx.users().count();
}

Result<bool> roomForAnotherUser(AppContext& ctx)
{
    const Result<int> count = userCount(ctx);
    if (!count)
        return count.failure();
    // With a limit of five, a count of 4 leaves room and a count of 5 does not.
    return count.value() < userdaten::kMaxUsers;
}

NewNameCheck checkNewUserName(const QString& name)
{
    if (name.isEmpty())
        return NewNameCheck::Empty;
    if (name.size() > userdaten::kMaxNameLength)
        return NewNameCheck::TooLong;
    return NewNameCheck::Ok;
}

Result<bool> userExists(AppContext& ctx, const QString& name)
{
    const Result<std::optional<RowValues>> user = ctx.users().findUser(name);
    if (!user)
        return user.failure();
    // Two layers: the Result tells whether the lookup worked, the optional inside it whether a
    // record was found.
    return user.value().has_value();
}

bool sameUserName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

Status writeCurrentUser(AppContext& ctx)
{
    return ctx.users().writeCurrentUser(ctx.currentUser);
}

Status switchUser(AppContext& ctx, const QString& name)
{
    // Kept because a load that fails partway may already have changed some of the values.
    const Naehrwerte before = ctx.reference;
    if (const Status loaded = loadReferenceValues(ctx, name); !loaded) {
        ctx.reference = before;
        return loaded;
    }
    // Must come before writeCurrentUser(), which takes the name from the context.
    ctx.currentUser = name;
    return writeCurrentUser(ctx);
}

Result<DeleteUserResult> deleteUser(AppContext& ctx, const QString& name)
{
    // Compared without letter case, as the lookup does: with "Anna" current, "anna" is refused
    // too.
    if (sameUserName(name, ctx.currentUser))
        return DeleteUserResult::IsCurrentUser;
    if (name.isEmpty())
        return DeleteUserResult::NotFound;

    const Result<std::optional<RowValues>> user = ctx.users().findUser(name);
    if (!user)
        return user.failure();
    if (!user.value())
        return DeleteUserResult::NotFound;
    const RowValues& record = *user.value();
    // Removal uses the name as stored in the record, not as typed, so the spelling matches the
    // stored one.
    if (const Status removed = ctx.users().removeUser(record.id(), record.value(userdaten::Name).toString()); !removed)
        return removed.failure();
    return DeleteUserResult::Deleted;
}

} // namespace kostmo
