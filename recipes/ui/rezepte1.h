// The recipe browser "Kostmo v2.0 Rezepte": search, show, and reach the editor, delete list,
// print and nutrient window.
#pragma once

#include "platform/dberror.h"
#include "platform/report.h"
#include "recipes/recipestore.h"
#include "recipes/ui/recipewindows.h"

#include <QWidget>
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
    Naehrwerte computeDisplayedValues();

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
    void showDbError(const DbError& e);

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
