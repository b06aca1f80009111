// A small up/down button pair.
#include "nutrition/ui/spinbutton.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kostmo {

// Turns clicks, arrow keys and wheel turns into up and down signals and keeps no value itself. The
// two buttons refuse focus, so the arrow keys reach the pair's own key handler once it is tabbed
// to. Auto-repeat makes a held button send clicked, and so a step, again and again.
SpinButton::SpinButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeButton = [this, layout](Qt::ArrowType arrow, const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 11);
        b->setIconSize(QSize(7, 7));
        layout->addWidget(b);
        return b;
    };
    m_up = makeButton(Qt::UpArrow, QStringLiteral("up"));
    m_down = makeButton(Qt::DownArrow, QStringLiteral("down"));
    connect(m_up, &QToolButton::clicked, this, &SpinButton::up);
    connect(m_down, &QToolButton::clicked, this, &SpinButton::down);
    setFixedSize(18, 22);
}

void SpinButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up) {
        stepUp();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        stepDown();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SpinButton::wheelEvent(QWheelEvent* event)
{
    // One event gives one step, however large its delta. A purely horizontal turn has y = 0: no
    // step, but the event is still accepted.
    const int dy = event->angleDelta().y();
    if (dy > 0)
        stepUp();
    else if (dy < 0)
        stepDown();
    event->accept();
}

} // namespace kostmo
