// The about window "Über Kostmo": program, version, licence and the source of the food table.
#pragma once

#include <QWidget>

namespace kostmo {

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
};

} // namespace kostmo
