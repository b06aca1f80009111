// The Meal-Master record editor "mmhinzudat": changes or deletes a recipe of the open collection.
#pragma once

#include "platform/result.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kostmo {

class RunState;
class Form1;
class MmStore;

namespace Ui {
class Mmhinzudat;
}

class Mmhinzudat : public QWidget {
    Q_OBJECT
public:
    Mmhinzudat(RunState& run, MmStore& store, QWidget* parent = nullptr);
    ~Mmhinzudat() override;

    // Runs the Meal-Master search of the window that opened the editor, with Autorefresh, when the
    // editor closes without writing (a write reaches that window through the store's change signal).
    std::function<void()> runSearch;
    // Clears the title box of that window; called before a deletion, so that the search the
    // deletion sets off fills it again.
    std::function<void()> clearTitle;
    // Clears the main window's status panel.
    std::function<void()> clearStatus;

    // Shows the editor centred on the screen, filled from the record; without one the message
    // "Kein Datensatz zum editieren vorhanden" is shown instead and false returned.
    bool openRecord(std::optional<qint64> id);

    // "Rezept ändern", "Rezept löschen", "Umbrüche"/"Normalansicht", "Zurück".
    void saveRecord();
    void deleteRecord();
    void toggleView();
    void back();

    // The record being edited (none after deleting the last one in title order).
    std::optional<qint64> recordId() const { return m_id; }
    Form1* ingredientDialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    Result<bool> fill(qint64 id);
    // Forgets the record when it is gone from the store, or the collection changed.
    void checkRecordStillThere();
    void forgetRecord();
    bool refuseInBreakView();
    void searchIfAutorefresh();
    void ingredientEntered();
    void changeIngredient();
    void appendIngredient();
    void removeIngredient();

    RunState& m_run;
    MmStore& m_store;
    std::optional<qint64> m_id;
    bool m_deletedHere = false; // the record was deleted by this editor (not elsewhere)
    QString m_remembered;       // text of the entry last chosen in Eingabefeld
    bool m_breakView = false;
    QString m_held; // the unmarked directions while the line-break view shows

    std::array<QLineEdit*, 3> m_fields{};   // Text2_0 title, Text2_1 servings, Text2_2 categories
    QComboBox* m_ingredients = nullptr;     // Eingabefeld
    QPlainTextEdit* m_directions = nullptr; // Text1
    QPushButton* m_view = nullptr;          // Command3D1
    Form1* m_dialog = nullptr;

    std::unique_ptr<Ui::Mmhinzudat> ui;
};

} // namespace kostmo
