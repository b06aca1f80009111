// The food editor "hinzudat1": adds a food to kaltab or changes the food shown in the browser.
#pragma once

#include "core/runstate.h"
#include "nutrition/foodstore.h"

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kostmo {

namespace Ui {
class Hinzudat1;
}

class Hinzudat1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoxCount = 12;

    Hinzudat1(const RunState& run, FoodStore& foods, QWidget* parent = nullptr);
    ~Hinzudat1() override;

    // Empty editor for a new food; the change button is hidden.
    void openAdd();
    // Filled from the food `id` (the one the browser shows; none when it shows none); the add
    // button is hidden.
    void openChange(std::optional<qint64> id);

    // Buttons "Datensatz hinzufügen", "Datensatz ändern", "Abbrechen".
    void addRecord();
    void changeRecord();
    void cancel();

    // kaltab position of the value in box `i` (0 the name, 11 the usual quantity).
    static int boxPosition(int i);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The checks before a save, with their messages; false stops the save.
    bool checkName(bool adding);
    FieldValues fields() const;
    void centreInFrame();

    const RunState& m_run;
    FoodStore& m_foods;
    std::unique_ptr<Ui::Hinzudat1> ui;
    std::array<QLineEdit*, kBoxCount> m_boxes{};
    QComboBox* m_unit = nullptr;     // Combo2
    QComboBox* m_category = nullptr; // Combo1
    QPushButton* m_add = nullptr;    // dsneu
    QPushButton* m_change = nullptr; // dsändern
    QPushButton* m_cancel = nullptr; // Command3
    std::optional<qint64> m_row;     // the row being changed
};

} // namespace kostmo
