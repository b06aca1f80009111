// The recipe browser "Kostmo v2.0 Rezepte".
#include "recipes/ui/rezepte1.h"

#include "core/categories.h"
#include "core/runstate.h"
#include "nutrition/kaltab.h"
#include "platform/dbfailure.h"
#include "platform/numbers.h"
#include "platform/ui/combos.h"
#include "recipes/ingredientrules.h"
#include "recipes/perperson.h"
#include "recipes/recipeprint.h"

#include "ui_rezepte1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace kostmo {

namespace {

// Searches the recipe store by the entered criteria, shows one hit with its ingredients, and hands
// the displayed recipe to the editor, the nutrient window or the printer. A search fills m_hits
// and the result list in the same order, so a list index is also an index into m_hits; display()
// then reads the full recipe by its id. m_slots does the same job for the ingredient list, whose
// rows skip empty slots. The store's query() is shared state: search, display and the delete list
// write it, while editRecipe and print read it.
QIcon toolIcon(const QWidget* w, const char* resource, QStyle::StandardPixmap fallback)
{
    const QString path = QStringLiteral(":/icons/") + QLatin1String(resource);
    // A QIcon built from a missing file reports no error and merely paints nothing, so the file is
    // tested first and the style's icon stands in.
    if (QFile::exists(path))
        return QIcon(path);
    return w->style()->standardIcon(fallback);
}

} // namespace

Rezepte1::Rezepte1(RunState& run, RecipeStore& recipes, RecipeWindows windows, StatusSink status, QWidget* parent)
    : QWidget(parent), m_run(run), m_recipes(recipes), m_windows(std::move(windows)), m_status(std::move(status)),
      ui(std::make_unique<Ui::Rezepte1>())
{
    // The form has to exist first: buildMenus needs its layout, connectToolbar its buttons, and
    // the pointers below its controls.
    ui->setupUi(this);
    buildMenus();
    connectToolbar();

    // The controls the commands work on.
    m_text1 = ui->Text1;
    m_combo1 = ui->Combo1;
    m_text3 = ui->Text3;
    m_check = ui->Check3D1;
    m_suchen = ui->Command3D3;
    m_combo2 = ui->Combo2;
    m_category = ui->Kategorieanzeige;
    m_persons = ui->Personenanzeige;
    m_preparation = ui->Zubereitung;
    m_list = ui->List1;
    m_amount = ui->Mengenanzeige;
    m_unit = ui->Einheitanzeige;

    // Lets eventFilter catch Return in the name box and start a search.
    m_text1->installEventFilter(this);
    m_combo1->addItem(QStringLiteral("Alle"));
    m_combo1->addItems(recipeCategories());
    keepTypedCase(m_combo1);
    m_combo1->setCurrentIndex(0);
    // Wide enough for a name of 60 characters in the result list.
    m_combo2->setMinimumWidth(m_combo2->fontMetrics().averageCharWidth() * 62);
    // The display panels are one line of the font high.
    for (QLabel* l : {m_category, m_persons, m_amount, m_unit})
        l->setMinimumHeight(l->fontMetrics().height() + 6);

    connect(m_suchen, &QPushButton::clicked, this, &Rezepte1::searchByButton);
    // activated fires on a choice by the user, not on setCurrentIndex, so filling the list in
    // search() does not run displayResult as well.
    connect(m_combo2, &QComboBox::activated, this, &Rezepte1::displayResult);
    // currentRowChanged also fires when code changes the row. display() and computeDisplayedValues
    // rely on that, and rebuilding the list needs a signal blocker because of it.
    connect(m_list, &QListWidget::currentRowChanged, this, &Rezepte1::selectIngredient);
}

// Defined here because the unique_ptr needs the complete Ui::Rezepte1, which the header only
// declares.
Rezepte1::~Rezepte1() = default;

void Rezepte1::buildMenus()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* rezept = bar->addMenu(QStringLiteral("&Rezept "));
    rezept->setObjectName(QStringLiteral("rezeptmenu"));
    // The handler parameter is auto so that each entry can pass its own lambda; the object name
    // gives the action a key independent of its visible caption.
    auto add = [this](QMenu* m, const char* name, const QString& caption, auto handler) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QString::fromUtf8(name));
        connect(a, &QAction::triggered, this, handler);
    };
    // Menu entries pass false for raise, the matching toolbar buttons true. Printing differs too:
    // this menu prints at once, the button shows the printer setup first.
    add(rezept, "editieren", QStringLiteral("&Editieren"), [this] { editRecipe(false); });
    add(rezept, "loeschen", QStringLiteral("&Löschen"), [this] { openDeleteList(false); });
    add(rezept, "neu", QStringLiteral("&Neu"), [this] { newRecipe(false); });
    add(rezept, "drucken", QStringLiteral("&Drucken"), [this] { printAtOnce(); });
    add(rezept, "summe", QStringLiteral("&Summe Nährwerte"), [this] { showNutrients(false); });
    add(rezept, "druckvorschau", QStringLiteral("Druckvorschau"), [this] { print(ReportOutput::Preview); });
    QMenu* hilfe = bar->addMenu(QStringLiteral("&Hilfe"));
    hilfe->setObjectName(QStringLiteral("hilfemenu"));
    add(hilfe, "index", QStringLiteral("Index"), [this] { showHelp(); });
}

void Rezepte1::connectToolbar()
{
    struct Tool {
        QToolButton* button;
        const char* icon;
        QStyle::StandardPixmap fallback;
        std::function<void()> command;
    };
    const Tool tools[] = {
        {ui->rezneu, "hinzufuegen.png", QStyle::SP_FileDialogNewFolder, [this] { newRecipe(true); }},
        {ui->rezedit, "editieren.png", QStyle::SP_FileDialogDetailedView, [this] { editRecipe(true); }},
        {ui->rezlöschen, "loeschen.png", QStyle::SP_TrashIcon, [this] { openDeleteList(true); }},
        {ui->Command3D1, "drucken.png", QStyle::SP_DriveFDIcon, [this] { printWithSetup(); }},
        {ui->Command3D2, "calculator.png", QStyle::SP_FileDialogInfoView, [this] { showNutrients(true); }},
        {ui->Command3D4, "schliessen.png", QStyle::SP_DialogCloseButton, [this] { closeBrowser(); }},
    };
    // The tool tip also shows in the status line while the pointer is on the button.
    for (const Tool& t : tools) {
        t.button->setIcon(toolIcon(this, t.icon, t.fallback));
        // eventFilter reads this property when the pointer enters the button; a widget without it
        // leaves the status line alone.
        t.button->setProperty("statusHint", t.button->toolTip());
        t.button->installEventFilter(this);
        connect(t.button, &QToolButton::clicked, this, t.command);
    }
}

void Rezepte1::setStatus(const QString& text)
{
    // Calling an empty std::function throws, so a browser without a status sink skips the text.
    if (m_status)
        m_status(text);
}

void Rezepte1::showDbError(const Failure& failure)
{
    showDatabaseError(m_run.dialogs(), failure);
}

bool Rezepte1::eventFilter(QObject* watched, QEvent* event)
{
    // Enter events are only observed and go on to the base class, so the buttons keep their normal
    // hover behaviour.
    if (event->type() == QEvent::Enter) {
        const QVariant hint = watched->property("statusHint");
        if (hint.isValid())
            setStatus(hint.toString());
    } else if (event->type() == QEvent::KeyPress && watched == m_text1) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true consumes
        // the key, so the line edit does not handle it as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            searchByEnter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Rezepte1::mouseMoveEvent(QMouseEvent* event)
{
    // A move that reaches the browser itself means the pointer has left the button, so its hint
    // goes.
    setStatus(QString());
    QWidget::mouseMoveEvent(event);
}

void Rezepte1::closeEvent(QCloseEvent* event)
{
    setStatus(QString());
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Search and display

void Rezepte1::clearDisplays()
{
    {
        // Without the blocker, clearing a list with a current row would call selectIngredient in
        // the middle of the reset.
        const QSignalBlocker block(m_list);
        m_list->clear();
    }
    // Must be emptied together with m_list, since a row number is looked up in both.
    m_slots.clear();
    m_preparation->clear();
    m_category->clear();
    m_persons->clear();
    m_amount->clear();
    m_unit->clear();
}

void Rezepte1::searchByButton()
{
    search();
}

void Rezepte1::searchByEnter()
{
    search();
}

void Rezepte1::search()
{
    clearDisplays();
    m_combo2->clear();
    m_hits.clear();
    m_displayed.reset();
    // Marks a query as made even when it finds nothing, which is what print() tests; no recipe is
    // current until display() has read one.
    m_recipes.query() = RecipeQuery{true, std::nullopt};
    const RecipeCriteria criteria{m_text1->text(), m_combo1->currentText(), m_check->isChecked(), m_text3->text()};
    // A failing query reports as finding nothing.
    m_hits = m_recipes.search(criteria, m_run.settings.autojoker).valueOr({});
    for (const RecipeHit& h : m_hits)
        m_combo2->addItem(h.name);
    m_text1->setFocus();
    if (m_hits.empty()) {
        m_run.dialogs().message(QStringLiteral("Keinen Datensatz gefunden"), QStringLiteral("Fehler"), MsgIcon::Stop);
        m_preparation->clear();
        return;
    }
    m_combo2->setCurrentIndex(0);
    // Selecting the first ingredient also fills amount and unit. After a choice from the result
    // list these two stay blank until an ingredient is selected.
    display(0, true);
}

void Rezepte1::displayResult(int index)
{
    display(index, false);
}

void Rezepte1::display(int index, bool selectFirstIngredient)
{
    clearDisplays();
    // Cleared before the read, so a failed read or a deleted recipe leaves nothing displayed
    // instead of the previous recipe.
    m_displayed.reset();
    if (index < 0 || index >= int(m_hits.size()))
        return;
    m_recipes.query().current.reset();
    const Result<std::optional<Recipe>> found = m_recipes.read(m_hits[size_t(index)].id);
    if (!found) {
        showDbError(found.failure());
        return;
    }
    const std::optional<Recipe>& recipe = *found;
    if (!recipe)
        return; // deleted meanwhile: nothing to show
    m_displayed = recipe;
    // Set only after a successful read; editRecipe takes the recipe to open from here.
    m_recipes.query().current = recipe->id;
    m_preparation->setPlainText(recipe->preparation);
    m_category->setText(recipe->category);
    m_persons->setText(recipe->persons ? formatPlain(*recipe->persons) : QString());
    {
        const QSignalBlocker block(m_list);
        // Empty slots get no row, so m_slots records where each row came from. With slots 0 and 2
        // filled and 1 empty, m_slots is {0, 2}, and list row 1 leads to slot 2.
        for (int k = 0; k < rezepte::kIngredientSlots; ++k) {
            const QString& name = recipe->ingredients[size_t(k)].name;
            if (name.isEmpty())
                continue;
            m_list->addItem(name);
            m_slots.push_back(k);
        }
    }
    // Runs after the blocker's scope has ended, so the row change reaches selectIngredient.
    if (selectFirstIngredient && m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void Rezepte1::selectIngredient(int row)
{
    // Qt reports row -1 when no row is current; the panels then keep their text.
    if (!m_displayed || row < 0 || row >= int(m_slots.size()))
        return;
    const RecipeIngredient& ing = m_displayed->ingredients[size_t(m_slots[size_t(row)])];
    m_amount->setText(ing.amount ? formatPlain(*ing.amount) : QString());
    m_unit->setText(ing.unit);
}

// ---------------------------------------------------------------------------------------------
// Editor, delete list, nutrients

void Rezepte1::newRecipe(bool raise)
{
    if (m_windows.newRecipe)
        m_windows.newRecipe(raise);
}

void Rezepte1::editRecipe(bool raise)
{
    if (!m_windows.editRecipe)
        return;
    std::optional<Recipe> current;
    // Without a current id, or when the recipe has been deleted since, the editor callback
    // receives an empty optional. A failed read shows the error and opens nothing.
    if (const std::optional<qint64> id = m_recipes.query().current) {
        const Result<std::optional<Recipe>> stored = m_recipes.read(*id); // as stored now
        if (!stored) {
            showDbError(stored.failure());
            return;
        }
        current = *stored;
    }
    m_windows.editRecipe(current, raise);
}

void Rezepte1::openDeleteList(bool raise)
{
    // Opening the delete list ends the current selection, so editRecipe hands over no recipe until
    // another one is displayed.
    m_recipes.query() = RecipeQuery{true, std::nullopt};
    m_displayed.reset();
    // A failing query reports as finding nothing.
    const std::vector<RecipeHit> hits =
        m_recipes.searchByNameAndCategory(m_text1->text(), m_combo1->currentText(), m_run.settings.autojoker)
            .valueOr({});
    // The window opens even with no hits, before the message. The callback captures this browser,
    // which must still exist when it runs.
    if (m_windows.deleteList)
        m_windows.deleteList(
            hits, [this] { afterDelete(); }, raise);
    if (hits.empty()) {
        m_run.dialogs().message(QStringLiteral("Keinen Datensatz gefunden"), kProgramTitle);
        m_preparation->clear();
    }
}

void Rezepte1::afterDelete()
{
    // The old hits may name recipes that are now gone, so the result list and the hits are emptied
    // together.
    m_combo2->clear();
    m_hits.clear();
    m_displayed.reset();
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }
    m_slots.clear();
    m_preparation->clear();
    m_category->clear();
    m_persons->clear();
}

Result<Naehrwerte> Rezepte1::computeDisplayedValues()
{
    // Nothing displayed is not a failure: the caller gets default values and still opens the
    // window.
    if (m_combo2->currentText().isEmpty() || !m_displayed)
        return Naehrwerte{};
    std::vector<AmountOf> amounts;
    for (int i = 0; i < m_list->count(); ++i) {
        // Moving the selection updates amount and unit through selectIngredient for each row.
        m_list->setCurrentRow(i);
        const RecipeIngredient& ing = m_displayed->ingredients[size_t(m_slots[size_t(i)])];
        // An ingredient without an amount counts as 0.
        amounts.push_back({ing.name, ing.amount.value_or(0)});
    }
    // A food that cannot be read stops the computation.
    std::optional<Failure> lookupFailed;
    // The number of persons is read back from the display label; an empty label gives 0. The
    // lookup reports through lookupFailed, so that is checked after the computation.
    const Naehrwerte values =
        perPersonValues(amounts, amountNumber(m_persons->text()).value_or(0), m_recipes.valuesLookup(lookupFailed));
    if (lookupFailed)
        return *lookupFailed;
    return values;
}

void Rezepte1::showNutrients(bool raise)
{
    const Result<Naehrwerte> values = computeDisplayedValues();
    if (!values) {
        showDbError(values.failure());
        return;
    }
    if (m_windows.showNutrients)
        m_windows.showNutrients(*values, raise);
}

// ---------------------------------------------------------------------------------------------
// Print, help, close

void Rezepte1::printWithSetup()
{
    // A cancelled setup prints nothing; otherwise print() uses the settings in m_run.printer.
    if (!m_run.dialogs().printerSetup(m_run.printer))
        return;
    print();
}

void Rezepte1::printAtOnce()
{
    print();
}

void Rezepte1::print(ReportOutput output)
{
    BusyPointer busy(m_run.dialogs());
    if (!m_recipes.query().made) {
        m_run.dialogs().message(QStringLiteral("Sie haben noch kein Rezept gewählt !"), QStringLiteral("Fehler"),
                                MsgIcon::Stop);
        return;
    }
    // Exactly the entry the result list shows, even beside names that differ only in case.
    const int index = m_combo2->currentIndex();
    if (index < 0 || index >= int(m_hits.size()) || m_combo2->currentText().isEmpty())
        return;
    // A recipe that cannot be read ends the print quietly, as every other print failure.
    const Result<std::optional<std::vector<QVariant>>> row = m_recipes.storedRow(m_hits[size_t(index)].id);
    // The first test catches a failed read, the second a recipe that no longer exists.
    if (!row || !*row)
        return;
    const PrintJob job{m_run.dataPath(QStringLiteral("zub.rpt")), recipePrintTable(**row), m_run.printer,
                       m_run.clock().today()};
    runReport(m_run.reports(), job, output); // a failing print ends quietly
}

void Rezepte1::showHelp()
{
    m_run.help().showHelp(m_run.dataPath(QStringLiteral("kostmo.hlp")), QStringLiteral("index"));
}

void Rezepte1::closeBrowser()
{
    setStatus(QString());
    // Inside an MDI area the surrounding frame is closed, taking the browser with it; standing
    // alone, the widget closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace kostmo
