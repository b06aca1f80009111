// A small up/down button pair: each step is handed to the owner, which decides what it means.
#pragma once

#include <QWidget>

class QToolButton;

namespace kostmo {

class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);

    void stepUp() { Q_EMIT up(); }
    void stepDown() { Q_EMIT down(); }

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

Q_SIGNALS:
    void up();
    void down();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

} // namespace kostmo
