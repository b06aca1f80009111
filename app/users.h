// The users of an installation: list, count, checks for a new name, switch and delete. What reads
// or writes the user store returns its value or the store's failure.
#pragma once

#include "app/appcontext.h"

#include <QStringList>

namespace kostmo {

// Field 0 of every userdaten record, in stored order.
Result<QStringList> userNames(AppContext& ctx);
Result<int> userCount(AppContext& ctx);
// True while fewer than five users exist.
Result<bool> roomForAnotherUser(AppContext& ctx);

enum class NewNameCheck { Empty, TooLong, Ok };
inline const QString kUserExistsText = QStringLiteral("Diesen Usernamen gibt es bereits");
NewNameCheck checkNewUserName(const QString& name);

// True when a userdaten record of that name exists (letter case ignored, as the userindex lookup).
Result<bool> userExists(AppContext& ctx, const QString& name);

// True when two names are the same user name for the userindex lookup (letter case ignored).
bool sameUserName(const QString& a, const QString& b);

// Writes ctx.currentUser into field 0 of the first kobenutzer record, adding one when there is none.
Status writeCurrentUser(AppContext& ctx);

// Makes `name` the current user: kobenutzer and the ten reference values as start-up loads them.
// Fails with NoCurrentRecord when there is no such user, NullValue for an empty value; the current
// user and the reference values stay as they were then.
Status switchUser(AppContext& ctx, const QString& name);

enum class DeleteUserResult { Deleted, IsCurrentUser, NotFound };
// Deletes the user record of `name` and every intake record of that user, in one transaction.
Result<DeleteUserResult> deleteUser(AppContext& ctx, const QString& name);

} // namespace kostmo
