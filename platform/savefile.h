// Choosing a file to write through the dialog layer's save dialog.
#pragma once

#include "platform/dialogs.h"

#include <optional>

namespace kostmo {

// The save dialog's answer; a name without a suffix gets `suffix` (".csv"). The dialog asked
// before replacing the name it returned, so for the completed name that exists already the
// user is asked here. Nothing when cancelled or not to be replaced.
std::optional<QString> chooseSaveFile(Dialogs& dialogs, const FileRequest& request, const QString& suffix);

} // namespace kostmo
