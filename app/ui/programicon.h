// The program's icon: the picture of the menu entry, for every window.
#pragma once

#include <QIcon>

namespace kostmo {

// Every size the menu entry installs (16 to 256 pixels).
QIcon programIcon();

} // namespace kostmo
