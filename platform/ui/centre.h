// Centring windows on the screen.
#pragma once

class QWidget;

namespace kostmo {

// Moves a top-level window to the centre of its screen.
void centreOnScreen(QWidget* window);

} // namespace kostmo
