// The nutrient calculator window "Nährstoffrechner", a child window of the main window.
#pragma once

#include "core/modulehooks.h"
#include "core/runstate.h"
#include "core/userstore.h"
#include "nutrition/calculator.h"
#include "nutrition/ui/form3.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace kostmo {

namespace Ui {
class Naehrstoffrechner;
}

// Result rows: the panel array SSPanel1 holds the ten captions as elements 0 to 9 and the ten
// values as elements 10 to 19, both in the canonical nutrient order.
class Naehrstoffrechner : public QWidget {
    Q_OBJECT
public:
    // `main` may be null (no title, commands or food browser to update).
    // `frame` is the frame that shows the calculator (none for a calculator on its own); it also
    // parents the manual reference dialog.
    Naehrstoffrechner(RunState& run, UserStore& users, ModuleHost* host, QWidget* frame, QWidget* parent = nullptr);
    // The manual reference dialog closes with the calculator.
    ~Naehrstoffrechner() override;

    void compute();
    // Button SSCommand1.
    void save();
    // Button Command3D1: refused at a first start.
    void requestClose();
    // Button Command3D2.
    void manualChange();

    QString shownText(Nutrient n) const;
    // The manual reference dialog while it is open.
    Form3* manualDialog() const { return m_form3.data(); }

private:
    void open();
    void closeWindow();
    void setShown(const std::array<QString, kNutrientCount>& texts);
    std::array<QString, kNutrientCount> shownTexts() const;
    calculator::Sex sex() const;
    calculator::Activity activity() const;

    RunState& m_run;
    UserStore& m_users;
    ModuleHost* m_host = nullptr;
    QPointer<QWidget> m_frame;
    DisplayUnits m_units;
    std::unique_ptr<Ui::Naehrstoffrechner> ui;

    QRadioButton* m_female = nullptr;
    QRadioButton* m_male = nullptr;
    QLineEdit* m_age = nullptr;
    QScrollBar* m_ageBar = nullptr;
    std::array<QRadioButton*, 4> m_activities{}; // Leicht, Mittel, schwer, schwerst
    std::array<QLabel*, kNutrientCount> m_captions{};
    std::array<QLabel*, kNutrientCount> m_values{};
    QLabel* m_hint = nullptr;
    // The carbohydrate result shown before "k.A." replaced it; saved in its place.
    QString m_lastCarbohydrates;
    QPointer<Form3> m_form3;
};

} // namespace kostmo
