// The one way a failure reaches the user.
#include "platform/dbfailure.h"

namespace kostmo {

void showDatabaseError(Dialogs& dialogs, const QString& cause)
{
    dialogs.message(cause, kDbErrorTitle, MsgIcon::Stop, MsgButtons::Ok);
}

} // namespace kostmo
