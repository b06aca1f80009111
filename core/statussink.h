// How a window writes the main window's status line without knowing the main window.
#pragma once

#include <QString>
#include <functional>

namespace kostmo {

// Shows `text` in the status line; an empty text clears it.
using StatusSink = std::function<void(const QString& text)>;

} // namespace kostmo
