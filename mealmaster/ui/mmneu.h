// The Meal-Master entry form "mmneu": types a new recipe into the open collection.
#pragma once

#include "mealmaster/mmentry.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kostmo {

class RunState;
class MmStore;

namespace Ui {
class Mmneu;
}

class Mmneu : public QWidget {
    Q_OBJECT
public:
    Mmneu(RunState& run, MmStore& store, QWidget* parent = nullptr);
    ~Mmneu() override;

    // Runs the Meal-Master search of the window that opened the form, with Autorefresh, when the
    // form closes without writing (a write reaches that window through the store's change signal).
    std::function<void()> runSearch;
    // Clears the main window's status panel.
    std::function<void()> clearStatus;

    // Shows the form centred on the screen.
    void showCentred();

    // "Speichern / Nächste Zutat", "Maske löschen", "Zurück und speichern", "Zurück ohne speichern",
    // "Speichern ", "Berechnen".
    void addIngredient();
    void clearForm();
    void saveAndClose();
    void saveAndStay();
    void closeWithoutSaving();
    void calculate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    enum class SaveOutcome { Saved, Declined, Failed };
    SaveOutcome save();
    void searchIfAutorefresh();
    void watchSingleLine(QWidget* w, bool numeric);

    RunState& m_run;
    MmStore& m_store;
    mmentry::IngredientLines m_lines;

    QLineEdit* m_title = nullptr;                                   // Text1
    std::array<QComboBox*, mmentry::kCategoryBoxes> m_categories{}; // Combo4..Combo8
    QLineEdit* m_servings = nullptr;                                // Text3
    QPlainTextEdit* m_directions = nullptr;                         // Text2
    QLineEdit* m_amount = nullptr;                                  // Text4
    QComboBox* m_unit = nullptr;                                    // Combo3
    QLineEdit* m_name = nullptr;                                    // Text5
    QComboBox* m_translation = nullptr;                             // Combo2
    QLineEdit* m_calcAmount = nullptr;                              // Text7
    QComboBox* m_calcUnit = nullptr;                                // Combo1
    QLineEdit* m_calcResult = nullptr;                              // Text9
    QList<QObject*> m_numeric;
    QList<QObject*> m_singleLine;

    std::unique_ptr<Ui::Mmneu> ui;
};

} // namespace kostmo
