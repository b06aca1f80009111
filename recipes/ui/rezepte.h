// The recipe editor "Kostmo Rezepte": compose a recipe from foods and save it with its food copy.
#pragma once

#include "core/statussink.h"
#include "recipes/recipestore.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kostmo {

class RunState;
class SpinButton;
namespace Ui {
class Rezepte;
}

class Rezepte : public QWidget {
    Q_OBJECT
public:
    enum Column { ZutatColumn = 0, GrammColumn = 1, EinheitColumn = 2 };
    static constexpr int kRows = rezepte::kIngredientSlots;
    static constexpr int kVisibleRows = 5;

    Rezepte(RunState& run, RecipeStore& recipes, StatusSink status, QWidget* parent = nullptr);
    ~Rezepte() override;

    // Browser "Neu": category "Hauptspeise", focus in the name box; other contents stay.
    void openNew();
    // Browser "Editieren": the stored recipe replaces whatever the editor shows.
    void load(const Recipe& recipe);

    // Commands.
    void searchFoods();
    void chooseFood();
    void append();
    void overwrite();
    void removeRows();
    void clearMask();
    void save();

    // Table row 1..25 that is current, and the row shown at the top.
    int currentRow() const;
    int topRow() const;
    void setCurrentRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Chosen {
        QString name;
        double amount = 0;
        double usual = 0;
        QString unit;
    };
    enum class Checked { Ok, Refused, NotANumber };
    Checked checkChosen(Chosen* chosen, bool quietWhenNotANumber);
    void writeRow(int row, const Chosen& c, bool overwriteText);
    // Looks the name up (asking before an overwrite), computes the values and writes the recipe.
    Status saveAs(const QString& name, const QString& category, const QString& preparation);
    void setTopRow(int row);
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    void emptyCells();
    void spinAmount(bool up);
    void spinPersons(bool up);
    void message(const QString& text);
    void emptySearchBox();

    RunState& m_run;
    RecipeStore& m_recipes;
    StatusSink m_status;
    std::unique_ptr<Ui::Rezepte> ui;

    QLineEdit* m_text4 = nullptr;
    QComboBox* m_combo1 = nullptr;
    QLabel* m_label11 = nullptr;
    SpinButton* m_spin2 = nullptr;
    QPlainTextEdit* m_text3 = nullptr;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_text1 = nullptr;
    QPushButton* m_suchen = nullptr;
    QListWidget* m_list = nullptr;
    QGroupBox* m_amountPanel = nullptr;
    QLineEdit* m_text2 = nullptr;
    SpinButton* m_spin1 = nullptr;
    QGroupBox* m_usualPanel = nullptr;
    QLabel* m_usual = nullptr;
    QLabel* m_label2 = nullptr;
    QCheckBox* m_copy = nullptr;
};

} // namespace kostmo
