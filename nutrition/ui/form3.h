// The manual reference dialog "Form3": the ten reference values typed in stored units.
#pragma once

#include "core/runstate.h"
#include "core/userstore.h"

#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;

namespace kostmo {

class Form3 : public QWidget {
    Q_OBJECT
public:
    // A separate window (also when `parent` is given); `saved` runs after the values were saved,
    // before the dialog closes.
    Form3(RunState& run, UserStore& users, std::function<void()> saved, QWidget* parent = nullptr);

    // "Daten speichern": refused with a notice while a box holds no number.
    void save();

private:
    RunState& m_run;
    UserStore& m_users;
    std::function<void()> m_saved;
    std::array<QLineEdit*, kNutrientCount> m_boxes{};
};

} // namespace kostmo
