// The recipe browser "Kostmo v2.0 Rezepte": search, show, and reach the editor, delete list,
// print and nutrient window.
#pragma once

#include "core/naehrwerte.h"
#include "core/statussink.h"
#include "platform/report.h"
#include "recipes/recipestore.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kostmo {

class RunState;

// How the browser reaches the windows it opens, without knowing them.
// `raise`: buttons bring the window to the front, menu entries only show it.
struct RecipeWindows {
    // The editor, created in its start state when needed, opened for a new recipe.
    std::function<void(bool raise)> newRecipe;
    // The editor loaded with the recipe; nothing: the "no recipe" message, and the editor closes.
    std::function<void(const std::optional<Recipe>& recipe, bool raise)> editRecipe;
    // The nutrient window with these values.
    std::function<void(const Naehrwerte& values, bool raise)> showNutrients;
    // The delete list over the found recipes; `deleted` runs after "Markierte löschen".
    std::function<void(const std::vector<RecipeHit>& hits, std::function<void()> deleted, bool raise)> deleteList;
};
namespace Ui {
class Rezepte1;
}

class Rezepte1 : public QWidget {
    Q_OBJECT
public:
    Rezepte1(RunState& run, RecipeStore& recipes, RecipeWindows windows, StatusSink status, QWidget* parent = nullptr);
    ~Rezepte1() override;

    // Commands.
    void searchByButton();
    void searchByEnter();
    void displayResult(int index);
    void selectIngredient(int row);
    void newRecipe(bool raise);
    void editRecipe(bool raise);
    void openDeleteList(bool raise);
    void printWithSetup();
    void printAtOnce();
    void showNutrients(bool raise);
    void showHelp();
    void closeBrowser();

    // Per-person values of the displayed recipe, as "Summe Nährwerte" computes them; the last
    // ingredient ends up selected.
    Result<Naehrwerte> computeDisplayedValues();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void connectToolbar();
    void search();
    void clearDisplays();
    void display(int index, bool selectFirstIngredient);
    void afterDelete();
    void print(ReportOutput output = ReportOutput::Printer);
    void setStatus(const QString& text);
    void showDbError(const Failure& failure);

    RunState& m_run;
    RecipeStore& m_recipes;
    RecipeWindows m_windows;
    StatusSink m_status;
    std::unique_ptr<Ui::Rezepte1> ui;

    QLineEdit* m_text1 = nullptr;
    QComboBox* m_combo1 = nullptr;
    QLineEdit* m_text3 = nullptr;
    QCheckBox* m_check = nullptr;
    QPushButton* m_suchen = nullptr;
    QComboBox* m_combo2 = nullptr;
    QLabel* m_category = nullptr;
    QLabel* m_persons = nullptr;
    QPlainTextEdit* m_preparation = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_unit = nullptr;

    std::vector<RecipeHit> m_hits;     // the result list's recipes, in its order
    std::optional<Recipe> m_displayed; // the recipe shown
    std::vector<int> m_slots;          // ingredient list entry -> slot index (0-based)
};

} // namespace kostmo
