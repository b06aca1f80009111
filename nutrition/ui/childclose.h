// Closing a child window of the main window from one of its own handlers.
#pragma once

#include <QMdiSubWindow>
#include <QWidget>

namespace kostmo {

// Closes the frame around `w` (or `w` itself outside the frame); the frame is deleted later,
// so the handler that asked may finish.
inline void closeChildWindow(QWidget* w)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

} // namespace kostmo
