// The Meal-Master record editor "mmhinzudat".
#include "mealmaster/ui/mmhinzudat.h"

#include "core/runstate.h"
#include "mealmaster/mmentry.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/ui/form1.h"
#include "mealmaster/ui/mmwidgets.h"
#include "platform/dberror.h"
#include "platform/dbfailure.h"
#include "platform/ui/centre.h"
#include "platform/ui/combos.h"

#include "ui_mmhinzudat.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace kostmo {

using mmwidgets::boxText;

namespace {

// Each caption names the view that a click leads to, not the one on display: while the break marks
// are visible the button reads "Normalansicht", and in the normal view "Umbrüche".
const QString kBreakViewCaption = QStringLiteral("Normalansicht");
const QString kNormalViewCaption = QStringLiteral("Umbrüche");

} // namespace

// The record id in m_id ties the window to the store: fill() sets it, saving and deleting go
// through it, and the store's signals clear it. The widgets hold the edited values in between, so
// nothing reaches the store before saveRecord().
Mmhinzudat::Mmhinzudat(RunState& run, MmStore& store, QWidget* parent)
    : QWidget(parent), m_run(run), m_store(store), ui(std::make_unique<Ui::Mmhinzudat>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    // Closing destroys the window, so a caller that keeps a pointer to it must expect it to vanish
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);

    m_fields = {ui->Text2_0, ui->Text2_1, ui->Text2_2};
    m_ingredients = ui->Eingabefeld;
    m_directions = ui->Text1;
    m_view = ui->Command3D1;

    // Ingredients and directions are in a fixed-pitch font; the directions take 80 columns.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setFixedPitch(true);
    m_ingredients->setFont(courier);
    m_directions->setFont(courier);
    m_directions->setMinimumWidth(QFontMetrics(courier).horizontalAdvance(QString(80, QLatin1Char('x'))));

    keepTypedCase(m_ingredients);
    // Keys reach the list itself, which hands them on to its text box past that box's filters.
    m_ingredients->installEventFilter(this);
    m_directions->installEventFilter(this);

    // The dialog only reports which button was chosen. The typed text stays in the ingredient box,
    // where the three slots read it.
    m_dialog = new Form1(this);
    connect(m_dialog, &Form1::changeChosen, this, &Mmhinzudat::changeIngredient);
    connect(m_dialog, &Form1::appendChosen, this, &Mmhinzudat::appendIngredient);
    connect(m_dialog, &Form1::removeChosen, this, &Mmhinzudat::removeIngredient);

    // Record ids belong to one collection, and a deleted record's id may come back with a new
    // record: drop the record as soon as it is gone.
    connect(&m_store, &MmStore::changed, this, &Mmhinzudat::checkRecordStillThere);
    connect(&m_store, &MmStore::opened, this, &Mmhinzudat::forgetRecord);
    connect(&m_store, &MmStore::closed, this, &Mmhinzudat::forgetRecord);

    // The activated signal comes from a choice by the user, not from the index changes in fill().
    // m_remembered is therefore the row last picked, which a later change or removal looks for.
    connect(m_ingredients, &QComboBox::activated, this,
            [this](int index) { m_remembered = m_ingredients->itemText(index); });
    connect(ui->Command2, &QPushButton::clicked, this, &Mmhinzudat::saveRecord);
    connect(ui->Command1, &QPushButton::clicked, this, &Mmhinzudat::deleteRecord);
    connect(m_view, &QPushButton::clicked, this, &Mmhinzudat::toggleView);
    connect(ui->Command4, &QPushButton::clicked, this, &Mmhinzudat::back);
}

Mmhinzudat::~Mmhinzudat() = default;

bool Mmhinzudat::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ingredients && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ingredientEntered();
            // Returning true swallows the key, so the combo box's own Return handling, which may
            // insert the typed text as a new row, does not run beside the dialog.
            return true;
        }
    }
    if (watched == m_directions && event->type() == QEvent::FocusIn)
        m_directions->moveCursor(QTextCursor::End);
    return QWidget::eventFilter(watched, event);
}

void Mmhinzudat::enterEvent(QEnterEvent* event)
{
    if (clearStatus)
        clearStatus();
    QWidget::enterEvent(event);
}

// The texts stay in the fields; only the tie to the record is cut. With m_deletedHere cleared as
// well, a later save ends without a message.
void Mmhinzudat::forgetRecord()
{
    m_id.reset();
    m_deletedHere = false;
}

void Mmhinzudat::checkRecordStillThere()
{
    if (!m_id)
        return;
    // A record that cannot be read counts as gone; the next use of the window says why.
    const Result<std::optional<MmRecord>> rec = m_store.record(*m_id);
    if (!rec || !*rec)
        forgetRecord();
}

// Gives a failure when the read fails, false when there is no such record, and true once the
// fields are filled. In the first two cases the fields and m_id stay as they were.
Result<bool> Mmhinzudat::fill(qint64 id)
{
    const Result<std::optional<MmRecord>> read = m_store.record(id);
    if (!read)
        return read.failure();
    const std::optional<MmRecord>& rec = *read;
    if (!rec)
        return false;
    m_id = id;
    m_deletedHere = false;
    m_ingredients->clear();
    m_ingredients->setEditText(rec->ingredients[0]);
    for (const QString& line : rec->ingredients) {
        if (!line.isEmpty())
            m_ingredients->addItem(line);
    }
    // Adding the first row to an empty combo box selects it, and dropping the selection empties
    // the edit text. That is why the first ingredient is set once more afterwards.
    m_ingredients->setCurrentIndex(-1);
    m_ingredients->setEditText(rec->ingredients[0]);
    m_directions->setPlainText(mmentry::directionsForDisplay(rec->directions));
    m_fields[0]->setText(rec->title);
    m_fields[1]->setText(rec->servings ? QString::number(*rec->servings) : QString());
    m_fields[2]->setText(rec->categories);
    return true;
}

bool Mmhinzudat::openRecord(std::optional<qint64> id)
{
    // This must come before fill(): otherwise the next toggle would put the held directions of the
    // earlier record over the new ones.
    if (m_breakView)
        toggleView();
    bool filled = false;
    {
        BusyPointer busy(m_run.dialogs());
        const Result<bool> read = id ? fill(*id) : Result<bool>(false);
        if (!read) {
            showDatabaseError(m_run.dialogs(), read.failure());
            return false;
        }
        filled = *read;
    }
    if (!filled) {
        m_run.dialogs().message(QStringLiteral("Kein Datensatz zum editieren vorhanden"), kProgramTitle);
        return false;
    }
    adjustSize();
    show();
    centreOnScreen(this);
    return true;
}

void Mmhinzudat::ingredientEntered()
{
    // Return on an unchanged row asks nothing; only a text that differs from the row last picked
    // brings up the dialog.
    if (m_ingredients->currentText() == m_remembered)
        return;
    m_dialog->show();
    m_dialog->raise();
}

void Mmhinzudat::changeIngredient()
{
    // The text is read first because changing the current row also changes the edit text. With "2
    // Eier" picked and "3 Eier" typed, each row reading "2 Eier" becomes "3 Eier", duplicates
    // included.
    const QString text = m_ingredients->currentText();
    for (int i = 0; i < m_ingredients->count(); ++i) {
        if (m_ingredients->itemText(i) == m_remembered)
            m_ingredients->setItemText(i, text);
    }
    m_ingredients->setEditText(text);
}

void Mmhinzudat::appendIngredient()
{
    const QString text = m_ingredients->currentText();
    m_ingredients->addItem(text);
    m_ingredients->setEditText(text);
}

void Mmhinzudat::removeIngredient()
{
    const QString text = m_ingredients->currentText();
    // Counting down keeps the indexes still to be visited valid, since a removal shifts only the
    // rows after it.
    for (int i = m_ingredients->count() - 1; i >= 0; --i) {
        if (m_ingredients->itemText(i) == m_remembered)
            m_ingredients->removeItem(i);
    }
    m_ingredients->setEditText(text);
}

void Mmhinzudat::toggleView()
{
    if (!m_breakView) {
        // The unmarked text is kept aside rather than recovered from the marked one. Going back
        // restores it as it was, so typing done in the break view does not survive.
        m_held = boxText(m_directions);
        m_directions->setPlainText(mmentry::withBreakMarks(m_held));
        m_breakView = true;
        m_view->setText(kBreakViewCaption);
    } else {
        m_directions->setPlainText(m_held);
        m_held.clear();
        m_breakView = false;
        m_view->setText(kNormalViewCaption);
    }
}

// True tells the caller to stop. In the break view the directions box holds the marked text, which
// saving would otherwise write to the record.
bool Mmhinzudat::refuseInBreakView()
{
    if (!m_breakView)
        return false;
    m_run.dialogs().message(QStringLiteral("Sie müssen zuerst in die Normalansicht umschalten !"),
                            QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::OkCancel);
    return true;
}

void Mmhinzudat::searchIfAutorefresh()
{
    if (m_run.settings.autorefreshOn() && runSearch) {
        BusyPointer busy(m_run.dialogs());
        runSearch();
    }
}

void Mmhinzudat::saveRecord()
{
    if (refuseInBreakView())
        return;
    Dialogs& dialogs = m_run.dialogs();
    if (!m_id) {
        // Deleted here: nothing to write back. Gone elsewhere: no current record, no message.
        if (m_deletedHere)
            dialogs.message(QStringLiteral("Kein Datensatz zum editieren vorhanden"), kProgramTitle);
        return;
    }
    Result<std::optional<MmRecord>> read = m_store.record(*m_id);
    if (!read) {
        showDatabaseError(dialogs, read.failure());
        return;
    }
    std::optional<MmRecord>& rec = read.value();
    if (!rec)
        return;
    // Slots past the last row are emptied, so that a removed ingredient does not remain in the
    // record. With three rows, slots 0 to 2 are filled and the others cleared.
    for (int i = 0; i < mmrezepte::kIngredientCount; ++i)
        rec->ingredients[std::size_t(i)] = i < m_ingredients->count() ? m_ingredients->itemText(i) : QString();
    rec->title = m_fields[0]->text();
    rec->categories = m_fields[2]->text();
    rec->directions = mmentry::directionsForStore(boxText(m_directions));
    std::vector<int> notWritten;
    const QString servingsText = m_fields[1]->text();
    // The clamp comes before rounding so that the result fits an int: 250000 becomes 100000.
    // Without a usable number the stored servings stay, and the field is reported unless the box
    // is blank and nothing was stored. Emptying the box over a stored 4 thus keeps the 4 and says
    // so.
    if (const std::optional<double> servings = mmentry::servingsValue(servingsText))
        rec->servings = int(std::lround(std::clamp(*servings, -100000.0, 100000.0)));
    else if (!servingsText.trimmed().isEmpty() || rec->servings)
        notWritten.push_back(mmrezepte::Personen);

    const Result<MmWriteResult> written = m_store.update(*m_id, *rec);
    if (!written) {
        showDatabaseError(dialogs, written.failure());
        return;
    }
    if (written->id == 0)
        return;
    notWritten.insert(notWritten.end(), written->skippedFields.begin(), written->skippedFields.end());
    // std::unique drops only neighbouring duplicates, hence the sort. Personen may come both from
    // the check above and from the store.
    std::sort(notWritten.begin(), notWritten.end());
    notWritten.erase(std::unique(notWritten.begin(), notWritten.end()), notWritten.end());
    if (!notWritten.empty())
        dialogs.message(mmentry::notWrittenMessage(notWritten), kProgramTitle, MsgIcon::Exclamation);
    close();
}

void Mmhinzudat::deleteRecord()
{
    if (refuseInBreakView())
        return;
    if (!m_id)
        return;
    const Result<MmTitleList> all = m_store.search(MmSearch{});
    if (!all) {
        showDatabaseError(m_run.dialogs(), all.failure());
        return;
    }
    // The successor has to be found before the removal, while the id is still in the list. With
    // ids 4, 9, 12 and 9 shown, 12 follows; after 12 there is none, and the deleted record's texts
    // stay in the fields.
    std::optional<qint64> next;
    const auto at = std::find(all->ids.begin(), all->ids.end(), *m_id);
    if (at != all->ids.end() && at + 1 != all->ids.end())
        next = *(at + 1);
    if (clearTitle)
        clearTitle();
    if (const Result<bool> removed = m_store.remove(*m_id); !removed) {
        showDatabaseError(m_run.dialogs(), removed.failure());
        return;
    }
    m_id.reset();
    // Set only after the removal, because forgetRecord(), which the store's changed signal can
    // reach, clears this flag. fill() clears it again when a next record is shown.
    m_deletedHere = true;
    if (!next)
        return;
    if (const Result<bool> shown = fill(*next); !shown)
        showDatabaseError(m_run.dialogs(), shown.failure());
}

// Leaves without writing, so unsaved edits are dropped. The search runs before close(), since
// closing ends the window's life.
void Mmhinzudat::back()
{
    m_breakView = false;
    searchIfAutorefresh();
    close();
}

} // namespace kostmo
