// The one way a failure reaches the user: a stop-icon box titled "Datenbankfehler".
#pragma once

#include "platform/dberror.h"
#include "platform/dialogs.h"
#include "platform/result.h"

namespace kostmo {

inline const QString kDbErrorTitle = QStringLiteral("Datenbankfehler");

// Stop icon, the title "Datenbankfehler" and `cause` as the text; OK only unless told otherwise.
MsgResult showDatabaseError(Dialogs& dialogs, const QString& cause, MsgButtons buttons = MsgButtons::Ok);
inline void showDatabaseError(Dialogs& dialogs, const DbError& error)
{
    showDatabaseError(dialogs, error.message());
}
inline MsgResult showDatabaseError(Dialogs& dialogs, const Failure& failure, MsgButtons buttons = MsgButtons::Ok)
{
    return showDatabaseError(dialogs, failure.cause, buttons);
}

} // namespace kostmo
