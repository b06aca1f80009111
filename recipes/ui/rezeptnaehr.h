// The nutrient window " Nährwerte der Zutaten pro Person": ten values, taken once on opening.
#pragma once

#include "core/naehrwerte.h"
#include "core/statussink.h"

#include <QWidget>

namespace kostmo {

class Rezeptnaehr : public QWidget {
    Q_OBJECT
public:
    Rezeptnaehr(const Naehrwerte& values, StatusSink status, QWidget* parent = nullptr);

    // Captions in the window's row order.
    static const std::array<const char*, kNutrientCount>& captions();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    StatusSink m_status;
};

} // namespace kostmo
