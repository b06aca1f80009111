// The about window "Über Kostmo": program, version, licence and the source of the food table.
#pragma once

#include <QWidget>

namespace kostmo {

class About : public QWidget {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
};

} // namespace kostmo
