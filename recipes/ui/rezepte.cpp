// The recipe editor "Kostmo Rezepte".
#include "recipes/ui/rezepte.h"

#include "core/categories.h"
#include "core/runstate.h"
#include "nutrition/kaltab.h"
#include "nutrition/ui/spinbutton.h"
#include "platform/dbfailure.h"
#include "platform/numbers.h"
#include "platform/ui/centre.h"
#include "platform/ui/combos.h"
#include "recipes/ingredientrules.h"
#include "recipes/perperson.h"

#include "ui_rezepte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace kostmo {

namespace {

// Edits one recipe that lives entirely in the widgets: load() fills them, the table commands
// change them, and save() reads them back. A food search fills the list, selecting an entry makes
// chooseFood() set unit, usual amount and amount, and append() or overwrite() take those through
// checkChosen() into a table row. No recipe id is kept, so saveAs() finds the row to replace by
// its name alone; a loaded recipe saved under an unused name becomes a new row. Table rows count
// from 1 in the helpers and from 0 in the grid.
const QString kAmountPattern = QStringLiteral("###0.0###");

} // namespace

Rezepte::Rezepte(RunState& run, RecipeStore& recipes, StatusSink status, QWidget* parent)
    : QWidget(parent, Qt::Window), m_run(run), m_recipes(recipes), m_status(std::move(status)),
      ui(std::make_unique<Ui::Rezepte>())
{
    BusyPointer busy(m_run.dialogs());
    ui->setupUi(this);
    // Closing destroys the editor together with unsaved entries; closeEvent() asks no question.
    setAttribute(Qt::WA_DeleteOnClose);

    // The controls the commands work on.
    m_text4 = ui->Text4;
    m_combo1 = ui->Combo1;
    m_label11 = ui->Label11;
    m_spin2 = ui->Spin2;
    m_text3 = ui->Text3;
    m_grid = ui->Grid1;
    m_text1 = ui->Text1;
    m_suchen = ui->SSCommand2;
    m_list = ui->List1;
    m_amountPanel = ui->Mengenpanel;
    m_text2 = ui->Text2;
    m_spin1 = ui->Spin1;
    m_usualPanel = ui->Ueblichpanel;
    m_usual = ui->label1;
    m_label2 = ui->Label2;
    m_copy = ui->SSCheck2;

    m_combo1->addItems(recipeCategories());
    keepTypedCase(m_combo1);
    // Filling an empty combo box selects its first entry, so index and text are reset to start
    // without a category.
    m_combo1->setCurrentIndex(-1);
    m_combo1->setEditText(QString());

    // Ingredient table: a header row and 25 rows, five of them visible; the row height follows the font.
    m_grid->setRowCount(kRows);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A font height of 16 gives rows 24 high. The fixed grid height below is the header, the
    // visible rows and the frame on both sides.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setSectionResizeMode(ZutatColumn, QHeaderView::Stretch);
    m_grid->setColumnWidth(GrammColumn, 70);
    m_grid->setColumnWidth(EinheitColumn, 120);
    m_grid->setFixedHeight(m_grid->horizontalHeader()->sizeHint().height() +
                           kVisibleRows * m_grid->verticalHeader()->defaultSectionSize() + 2 * m_grid->frameWidth());
    // Also creates the items, so that the amount column has its right alignment from the start.
    emptyCells();

    // eventFilter() handles Enter in the search box and the full stop in the amount box; without
    // these two calls it would see neither.
    m_text1->installEventFilter(this);
    m_text2->installEventFilter(this);

    connect(ui->Anfügen, &QPushButton::clicked, this, &Rezepte::append);
    connect(ui->Überschreiben, &QPushButton::clicked, this, &Rezepte::overwrite);
    connect(ui->Entfernen, &QPushButton::clicked, this, &Rezepte::removeRows);
    connect(ui->masklösch, &QPushButton::clicked, this, &Rezepte::clearMask);
    connect(ui->rezspeichern, &QPushButton::clicked, this, &Rezepte::save);
    connect(ui->Command3D2, &QPushButton::clicked, this, &QWidget::close);
    connect(m_suchen, &QPushButton::clicked, this, &Rezepte::searchFoods);
    // This fires for selections made by code as well; searchFoods() relies on it to load the first
    // hit.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &Rezepte::chooseFood);
    connect(m_spin1, &SpinButton::up, this, [this] { spinAmount(true); });
    connect(m_spin1, &SpinButton::down, this, [this] { spinAmount(false); });
    connect(m_spin2, &SpinButton::up, this, [this] { spinPersons(true); });
    connect(m_spin2, &SpinButton::down, this, [this] { spinPersons(false); });

    setCurrentRow(1);
    centreOnScreen(this);
}

// Defined here because destroying the unique_ptr needs the complete Ui::Rezepte from ui_rezepte.h.
Rezepte::~Rezepte() = default;

// ---------------------------------------------------------------------------------------------
// Table helpers

QString Rezepte::cell(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row - 1, column);
    return item ? item->text() : QString();
}

// The item is created on first use and the alignment set only then. Rows fresh from insertRow()
// have no items, so removeRows() fills them through here.
void Rezepte::setCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = m_grid->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (column == GrammColumn)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row - 1, column, item);
    }
    item->setText(text);
}

void Rezepte::emptyCells()
{
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < 3; ++c)
            setCell(r, c, QString());
}

int Rezepte::currentRow() const
{
    const int r = m_grid->currentRow();
    // Without a current cell the grid reports -1, which counts as row 1, so append() has a place
    // to start.
    return r < 0 ? 1 : r + 1;
}

void Rezepte::setCurrentRow(int row)
{
    m_grid->setCurrentCell(row - 1, ZutatColumn);
}

int Rezepte::topRow() const
{
    // Takes the scroll bar value as the zero-based first visible row, which presumes scrolling by
    // whole rows.
    return m_grid->verticalScrollBar()->value() + 1;
}

void Rezepte::setTopRow(int row)
{
    m_grid->verticalScrollBar()->setValue(row - 1);
}

void Rezepte::message(const QString& text)
{
    m_run.dialogs().message(text, kProgramTitle);
}

void Rezepte::emptySearchBox()
{
    m_text1->clear();
    m_text1->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Opening

void Rezepte::openNew()
{
    // Only the category is set; an editor that was already open keeps its other entries.
    m_combo1->setEditText(QStringLiteral("Hauptspeise"));
    m_text4->setFocus();
}

void Rezepte::load(const Recipe& recipe)
{
    BusyPointer busy(m_run.dialogs());
    // Old rows, selection and name go first. The search box, the food list and the amounts are not
    // touched.
    emptyCells();
    m_grid->clearSelection();
    setCurrentRow(1);
    m_text4->clear();
    m_combo1->setEditText(QString());
    m_text4->setText(recipe.name);
    m_text3->setPlainText(recipe.preparation);
    // Missing persons leave the label empty, which counts as 0 in the calculation: the values are
    // then those of the whole recipe.
    m_label11->setText(recipe.persons ? formatPlain(*recipe.persons) : QString());
    m_combo1->setEditText(recipe.category);
    for (int k = 1; k <= kRows; ++k)
        setCell(k, ZutatColumn, recipe.ingredients[size_t(k - 1)].name);
    for (int k = 1; k <= kRows; ++k) {
        const std::optional<double>& a = recipe.ingredients[size_t(k - 1)].amount;
        setCell(k, GrammColumn, a ? formatPlain(*a) : QString());
    }
    for (int k = 1; k <= kRows; ++k)
        setCell(k, EinheitColumn, recipe.ingredients[size_t(k - 1)].unit);
    setCurrentRow(1);
    setTopRow(1);
    update();
}

// ---------------------------------------------------------------------------------------------
// Food search and choice

void Rezepte::searchFoods()
{
    BusyPointer busy(m_run.dialogs());
    {
        // Emptying the list must not run chooseFood(). The block ends with this scope, because the
        // selection of the first hit below has to get through.
        const QSignalBlocker block(m_list);
        m_list->clear();
    }
    // A failing search is reported as finding nothing.
    const QStringList names = m_recipes.searchFoods(m_text1->text(), m_run.settings.autojoker).valueOr({});
    m_text1->setFocus();
    if (names.isEmpty()) {
        message(QStringLiteral("Keinen Datensatz gefunden"));
        m_text2->clear();
        m_usual->clear();
        return;
    }
    m_list->addItems(names);
    // Runs chooseFood() at once, so the amount boxes are filled before the search text is selected
    // for the next typing.
    m_list->setCurrentRow(0);
    m_text1->selectAll();
}

void Rezepte::chooseFood()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const Result<std::optional<RecipeFood>> found = m_recipes.food(selected.constFirst()->text());
    if (!found) {
        showDatabaseError(m_run.dialogs(), found.failure());
        return;
    }
    const std::optional<RecipeFood>& food = *found;
    if (!food) { // deleted meanwhile
        m_label2->clear();
        m_usual->clear();
        m_text2->clear();
        return;
    }
    // Litre foods are entered in litres, although the table keeps millilitres; writeRow() passes
    // the litre flag on for that.
    m_amountPanel->setTitle(food->litre() ? QStringLiteral("Menge in l") : QStringLiteral("Menge in g"));
    m_usualPanel->setTitle(food->litre() ? QStringLiteral("Übliche Menge in l") : QStringLiteral("Übliche Menge in g"));
    m_label2->setText(food->unit);
    m_usual->setText(food->usual ? formatNumber(*food->usual, kAmountPattern) : QString());
    // The amount starts at one usual portion.
    m_text2->setText(m_usual->text());
}

void Rezepte::spinAmount(bool up)
{
    const std::optional<double> a = amountNumber(m_text2->text());
    const std::optional<double> u = amountNumber(m_usual->text());
    if (!a || !u)
        return;
    // The step is the usual amount: with 50 usual and 50 entered, up gives 100 and down gives 0,
    // shown as "0.0". Going down stops there, and checkChosen() refuses a zero.
    const double next = up ? *a + *u : *a - *u;
    if (!up && next <= 0)
        m_text2->setText(QStringLiteral("0.0"));
    else
        m_text2->setText(formatNumber(next, kAmountPattern));
}

void Rezepte::spinPersons(bool up)
{
    // An empty or unreadable label counts as 0, so up gives 1; down also gives 1, as the result is
    // held at 1 or more.
    const double p = amountNumber(m_label11->text()).value_or(0);
    const double next = up ? p + 1 : p - 1;
    m_label11->setText(next <= 0 ? QStringLiteral("1") : formatNumber(next, QStringLiteral("0")));
}

// ---------------------------------------------------------------------------------------------
// Append, overwrite, remove, clear

Rezepte::Checked Rezepte::checkChosen(Chosen* chosen, bool quietWhenNotANumber)
{
    // `chosen` is complete only when the result is Ok; after a refusal it may already hold the
    // name. The amounts come from the boxes, not from the food table, so the user's changes count.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return Checked::Refused;
    chosen->name = selected.constFirst()->text();
    // Names with this prefix are complete dishes, which may not be ingredients of another recipe.
    if (chosen->name.startsWith(QLatin1String(kaltab::kRecipePrefix))) {
        message(QStringLiteral("Komplette Gerichte können nicht in die Zutatenliste aufgenommen werden"));
        return Checked::Refused;
    }
    const std::optional<double> a = amountNumber(m_text2->text());
    const std::optional<double> u = amountNumber(m_usual->text());
    // A negative amount is no amount either.
    if (!a || !u || *a < 0 || *u < 0) {
        // overwrite() asks for silence here and append() for the message. The refusals of a zero
        // below speak in both cases.
        if (quietWhenNotANumber)
            return Checked::NotANumber;
        emptySearchBox();
        message(QStringLiteral("Fehlende oder falsche Mengenangabe !!"));
        return Checked::Refused;
    }
    if (*a == 0) {
        emptySearchBox();
        message(QStringLiteral("Wert Null bei Mengenangabe nicht zulässig !!"));
        return Checked::Refused;
    }
    if (*u == 0) {
        emptySearchBox();
        message(QStringLiteral("Wert Null bei 'üblicher Menge' nicht zulässig !!"));
        return Checked::Refused;
    }
    chosen->amount = *a;
    chosen->usual = *u;
    // The label still holds the unit that chooseFood() set for the selected food.
    chosen->unit = m_label2->text();
    return Checked::Ok;
}

void Rezepte::writeRow(int row, const Chosen& c, bool overwriteText)
{
    const bool litre = c.unit == QLatin1String(kaltab::kLitre);
    setCell(row, ZutatColumn, c.name);
    setCell(row, GrammColumn, gramsText(c.amount, litre));
    setCell(row, EinheitColumn, unitText(c.unit, c.amount, c.usual, overwriteText));
}

void Rezepte::append()
{
    Chosen c;
    if (checkChosen(&c, false) != Checked::Ok)
        return;
    // The search for a free row goes only downwards from the current one. With row 3 current and
    // rows 3 and 4 filled, the food lands in row 5, row 6 becomes current and the table scrolls to
    // row 2, so that rows 2 to 6 show.
    int row = currentRow();
    while (!cell(row, ZutatColumn).isEmpty()) {
        // Tested before counting on, so no row past the last is ever asked for.
        if (row == kRows) {
            message(QStringLiteral("Sie koennen nur 25 Zutaten eingeben"));
            return;
        }
        ++row;
    }
    writeRow(row, c, false);
    emptySearchBox();
    if (row == kRows) {
        setCurrentRow(kRows);
        // The last row has no successor; starting at 21 shows rows 21 to 25.
        setTopRow(21);
        return;
    }
    setCurrentRow(row + 1);
    if (row + 1 >= 5)
        setTopRow(row + 1 - 4);
}

void Rezepte::overwrite()
{
    int row = 0;
    // Finds the topmost row with a selected cell. The break leaves only the inner loop; the outer
    // one ends because row is no longer 0.
    for (int r = 1; r <= kRows && row == 0; ++r)
        for (int col = 0; col < 3; ++col)
            if (m_grid->item(r - 1, col) && m_grid->item(r - 1, col)->isSelected()) {
                row = r;
                break;
            }
    if (row == 0)
        return; // no selected cell: nothing to overwrite
    Chosen c;
    if (checkChosen(&c, true) != Checked::Ok)
        return;
    writeRow(row, c, true);
    if (row == kRows) {
        message(QStringLiteral(
            "Sie können maximal 25 Zutaten auswählen. Nächste Übernahme erfolgt in Reihe 1 der Tabelle !!"));
        // Wraps round to the first row, as the message announces.
        setCurrentRow(1);
    }
    emptySearchBox();
}

void Rezepte::removeRows()
{
    const QList<QTableWidgetSelectionRange> ranges = m_grid->selectedRanges();
    if (ranges.isEmpty())
        return;
    // Starting from opposite ends lets the first range set both limits. Several ranges merge into
    // one span: with rows 3 and 6 selected, rows 3 to 6 all go.
    int first = kRows, last = 1;
    for (const QTableWidgetSelectionRange& r : ranges) {
        first = std::min(first, r.topRow() + 1);
        last = std::max(last, r.bottomRow() + 1);
    }
    // Works from the bottom up, because each removal shifts the rows below it.
    for (int r = last; r >= first; --r)
        m_grid->removeRow(r - 1);
    // Adds one empty row at the end for each row removed, so the table keeps its kRows rows, on
    // which the loops over all rows depend.
    for (int r = first; r <= last; ++r) {
        m_grid->insertRow(m_grid->rowCount());
        for (int col = 0; col < 3; ++col)
            setCell(m_grid->rowCount(), col, QString());
    }
    m_grid->clearSelection();
    setCurrentRow(1);
}

void Rezepte::clearMask()
{
    // The category and the copy check box are left as they are; the persons go back to 1.
    emptyCells();
    m_grid->clearSelection();
    setCurrentRow(1);
    setTopRow(1);
    m_text4->clear();
    m_text3->clear();
    m_text1->clear();
    m_text2->clear();
    m_usual->clear();
    m_label2->clear();
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }
    m_label11->setText(QStringLiteral("1"));
    m_text4->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Save

void Rezepte::save()
{
    const QString name = m_text4->text();
    const QString category = m_combo1->currentText();
    const QString preparation = m_text3->toPlainText();
    const QString quote = QStringLiteral("'");
    // All conditions are worked out first, but only the first failing one is reported, so the
    // order decides the message. A name of 60 characters passes and one of 61 does not.
    const std::pair<bool, const char*> checks[] = {
        {preparation.isEmpty(), "Bitte geben Sie einen Text zur Zubereitung ein"},
        {name.isEmpty(), "Bitte geben Sie einen Rezeptnamen ein"},
        {category.isEmpty(), "Bitte geben Sie eine Kategorie ein"},
        {name.size() > rezepte::kMaxNameLength, "Der Rezeptname ist zu lang. Max. 60 Zeichen sind erlaubt!"},
        {name.contains(quote), "Unzulässige Zeichen im Rezeptnamen"},
        {category.contains(quote), "Unzulässige Zeichen im Kategorienamen"},
    };
    for (const auto& [failed, text] : checks) {
        if (failed) {
            message(QString::fromUtf8(text));
            return;
        }
    }
    setCurrentRow(1);
    if (const Status saved = saveAs(name, category, preparation); !saved)
        showDatabaseError(m_run.dialogs(), saved.failure());
    setCurrentRow(1);
}

Status Rezepte::saveAs(const QString& name, const QString& category, const QString& preparation)
{
    RecipeStore& store = m_recipes;
    const Result<std::optional<qint64>> existing = store.findByName(name);
    if (!existing)
        return existing.failure();
    // Tests whether a row was found, not the value of its id. Declining returns success, so save()
    // shows no error although nothing was written. Saving a loaded recipe under its own name asks
    // this as well.
    if (*existing && m_run.dialogs().message(QStringLiteral("Dieser Rezeptname existiert bereits. Überschreiben ?"),
                                             kProgramTitle, MsgIcon::Stop, MsgButtons::YesNo) != MsgResult::Yes)
        return {};

    std::vector<EditorRowText> rows;
    Recipe recipe;
    // Each row is read twice: as text for the calculation and as an ingredient for the stored
    // recipe. Empty rows are kept so that slot k stays table row k.
    for (int k = 1; k <= kRows; ++k) {
        rows.push_back({cell(k, ZutatColumn), cell(k, GrammColumn)});
        RecipeIngredient& ing = recipe.ingredients[size_t(k - 1)];
        ing.name = cell(k, ZutatColumn);
        ing.amount = amountNumber(cell(k, GrammColumn));
        ing.unit = cell(k, EinheitColumn);
    }
    // A food that cannot be read stops the save.
    std::optional<Failure> lookupFailed;
    // The values are worked out afresh from the cells. For example, 200 g at 350 kcal and 100 g at
    // 50 kcal per 100 g make 750 kcal, which is 250 for 3 persons.
    recipe.perPerson = perPersonFromEditor(rows, m_label11->text(), store.valuesLookup(lookupFailed));
    if (lookupFailed)
        return *lookupFailed;
    recipe.name = name;
    recipe.persons = amountNumber(m_label11->text());
    recipe.preparation = preparation;
    recipe.category = category;
    // The id found above makes this an overwrite; without one a new row is added.
    if (const Result<qint64> saved = store.save(recipe, *existing, m_copy->isChecked()); !saved)
        return saved.failure();
    return {};
}

// ---------------------------------------------------------------------------------------------
// Keys and the status line

bool Rezepte::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_text1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            searchFoods();
            // True consumes the key, so the search box does not handle Enter a second time.
            return true;
        }
        // The amount box takes a comma for a full stop, in every locale (amountNumber reads both).
        if (watched == m_text2 && key->text() == QLatin1String(".")) {
            m_text2->insert(QStringLiteral(","));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Rezepte::closeEvent(QCloseEvent* event)
{
    // Calling an empty std::function throws, hence the test. Clearing the text keeps the status
    // line from showing a hint of a closed window.
    if (m_status)
        m_status(QString());
    QWidget::closeEvent(event);
}

void Rezepte::mouseMoveEvent(QMouseEvent* event)
{
    // Moving over the window's own surface clears the status text in the same way.
    if (m_status)
        m_status(QString());
    QWidget::mouseMoveEvent(event);
}

} // namespace kostmo
