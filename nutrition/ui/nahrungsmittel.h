// The food browser "Nahrungsmittel": search, sort, show, eat, edit, delete and print foods.
#pragma once

#include "core/modulehooks.h"
#include "core/runstate.h"
#include "core/userstore.h"
#include "nutrition/foodstore.h"
#include "nutrition/foodview.h"
#include "nutrition/ui/kategorie1.h"
#include "statistics/intakestore.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class QAbstractButton;
class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kostmo {

class SpinButton;

class Nahrungsmittel : public QWidget {
    Q_OBJECT
public:
    Nahrungsmittel(RunState& run, FoodStore& foods, UserStore& users, IntakeStore& intake, ModuleHost& host,
                   QWidget* parent = nullptr);
    ~Nahrungsmittel() override;

    // The column "Sollwerte": one cell, or all from the current user's record (display units).
    void setReferenceCell(Nutrient n, const QString& text);
    void refreshReferenceColumn();
    // Computes and shows today's totals in the column "Summe" and marks them; marks them again
    // against the shared state's reference values.
    void showTodayTotals();
    void markTodayTotals();

    // Commands.
    void searchByButton();
    void searchByEnter();
    void openCategoryWindow();
    void categorySearch(const QString& category);
    void eat();
    void deleteFood();
    void printWithSetup();
    void printAtOnce();
    void editFood();
    void addFood();
    void showHelp();
    void closeBrowser();

    // Used by the food editor after a save.
    QString searchText() const;
    void setSearchText(const QString& text);
    void clearList();
    void focusSearchText();
    // Empties the list, runs the food search with the search text and selects the first entry.
    void refillList();

    Kategorie1* categoryWindow() const { return m_category.data(); }
    // Row of a nutrient in the value grid.
    static int gridRow(Nutrient n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void fitGrid();
    QWidget* buildToolbar();
    Status search(bool byButton);
    void fillList(const QStringList& names);
    void selectFirstEntry();
    void showSelected();
    void showFood(const QString& name);
    void clearShownFood();
    void recompute();
    void spin(bool up);
    void setChosen(const NutrientTexts& texts);
    NutrientTexts chosenColumn() const;
    void setColumn(int column, const NutrientTexts& texts);
    void choseSort(QAction* action);
    void openEditor(bool changeMode);
    void setStatusHint(QWidget* w, const QString& text);
    // Runs a handler that reads through the user or intake store; a failure ends it with the
    // database error message.
    template <typename F>
    void guarded(F&& handler);
    // The database error message for a failure; nothing for success.
    void report(const Status& status);

    ModuleHost& m_host;
    RunState& m_run;
    FoodStore& m_foods;
    UserStore& m_users;
    IntakeStore& m_intake;
    DisplayUnits m_units;

    QLineEdit* m_text1 = nullptr;
    QPushButton* m_suchbutton = nullptr;
    QPushButton* m_kategorieButton = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_text6 = nullptr;
    SpinButton* m_spin = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label7 = nullptr;
    QLabel* m_label2 = nullptr;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_essich = nullptr;
    QActionGroup* m_sortGroup = nullptr;
    QPointer<Kategorie1> m_category;

    std::optional<ShownFood> m_shown;
    std::optional<qint64> m_shownRow; // bookmark of the food table row shown last
    bool m_shownRowDeleted = false;
    Naehrwerte m_todayTotals;
    bool m_haveTotals = false;
};

} // namespace kostmo
