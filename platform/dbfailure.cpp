// The one way a failure reaches the user.
#include "platform/dbfailure.h"

namespace kostmo {

MsgResult showDatabaseError(Dialogs& dialogs, const QString& cause, MsgButtons buttons)
{
    return dialogs.message(cause, kDbErrorTitle, MsgIcon::Stop, buttons);
}

} // namespace kostmo
