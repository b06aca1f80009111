// Centring windows on the screen.
#include "platform/ui/centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kostmo {

// Subtracts half the frame size from the centre of the screen's available area; a missing window
// screen falls back to the primary one, and without either the window stays put.
void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size().isValid() ? window->frameGeometry().size() : window->size();
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace kostmo
