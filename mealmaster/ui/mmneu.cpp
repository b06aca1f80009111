// The Meal-Master entry form "mmneu".
#include "mealmaster/ui/mmneu.h"

#include "core/categories.h"
#include "core/runstate.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/mmunits.h"
#include "mealmaster/ui/mmwidgets.h"
#include "platform/dberror.h"
#include "platform/dbfailure.h"
#include "platform/ui/centre.h"
#include "platform/ui/combos.h"

#include "ui_mmneu.h"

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

// Fills an editable list that keeps the case typed into it; `empty` leaves its box empty.
void fillCombo(QComboBox* c, const QStringList& items, bool empty)
{
    c->addItems(items);
    keepTypedCase(c);
    if (empty) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

} // namespace

Mmneu::Mmneu(RunState& run, MmStore& store, QWidget* parent)
    : QWidget(parent), m_run(run), m_store(store), ui(std::make_unique<Ui::Mmneu>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);

    m_title = ui->Text1;
    m_categories = {ui->Combo4, ui->Combo5, ui->Combo6, ui->Combo7, ui->Combo8};
    m_servings = ui->Text3;
    m_directions = ui->Text2;
    m_amount = ui->Text4;
    m_unit = ui->Combo3;
    m_name = ui->Text5;
    m_translation = ui->Combo2;
    m_calcAmount = ui->Text7;
    m_calcUnit = ui->Combo1;
    m_calcResult = ui->Text9;

    // The directions and the translation table are in the fixed-pitch system font; the
    // directions take 79 columns.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_directions->setFont(fixed);
    m_directions->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(79, QLatin1Char('x'))));
    m_translation->setFont(fixed);

    // The lists' entries, and the case of what is typed into them.
    for (QComboBox* c : m_categories)
        fillCombo(c, recipeCategories(), true);
    fillCombo(m_unit, mmunits::codes(), true);
    fillCombo(m_calcUnit, mmunits::calculatorCodes(), false);

    // Translation table: a read-only list whose box always shows the header.
    m_translation->addItems(mmunits::translationRows());
    m_translation->lineEdit()->setReadOnly(true);
    m_translation->setCurrentIndex(-1);
    m_translation->setEditText(mmunits::translationHeader());
    connect(m_translation, &QComboBox::activated, this,
            [this] { m_translation->setEditText(mmunits::translationHeader()); });

    watchSingleLine(m_title, false);
    for (QComboBox* c : m_categories)
        watchSingleLine(c, false);
    watchSingleLine(m_servings, true);
    watchSingleLine(m_amount, true);
    watchSingleLine(m_unit, false);
    watchSingleLine(m_name, false);
    watchSingleLine(m_calcAmount, true);
    watchSingleLine(m_calcUnit, false);

    connect(ui->Command1, &QPushButton::clicked, this, &Mmneu::addIngredient);
    connect(ui->Command2, &QPushButton::clicked, this, &Mmneu::clearForm);
    connect(ui->Command3, &QPushButton::clicked, this, &Mmneu::saveAndClose);
    connect(ui->Command4, &QPushButton::clicked, this, &Mmneu::closeWithoutSaving);
    connect(ui->Command3D2, &QPushButton::clicked, this, &Mmneu::saveAndStay);
    connect(ui->Command3D1, &QPushButton::clicked, this, &Mmneu::calculate);
}

Mmneu::~Mmneu() = default;

void Mmneu::watchSingleLine(QWidget* w, bool numeric)
{
    // Keys reach an editable drop-down list itself, which hands them on to its text box
    // without passing that box's event filters.
    w->installEventFilter(this);
    m_singleLine << w;
    if (numeric)
        m_numeric << w;
}

bool Mmneu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_singleLine.contains(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (key->text() == QLatin1String(",") && m_numeric.contains(watched)) {
            QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
            if (auto* c = qobject_cast<QComboBox*>(watched))
                edit = c->lineEdit();
            if (edit)
                edit->insert(QStringLiteral("."));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Mmneu::enterEvent(QEnterEvent* event)
{
    if (clearStatus)
        clearStatus();
    QWidget::enterEvent(event);
}

// The size is adjusted before the window is centred, and the cursor starts in the title.
void Mmneu::showCentred()
{
    adjustSize();
    show();
    centreOnScreen(this);
    m_title->setFocus();
}

// Passes the entry row to `m_lines`, which accepts or refuses it. After a refusal for a long name,
// a long amount or a bad unit the row stays filled, so the user can correct it.
void Mmneu::addIngredient()
{
    Dialogs& dialogs = m_run.dialogs();
    switch (m_lines.add(m_amount->text(), m_unit->currentText(), m_name->text())) {
    case mmentry::AddResult::NameTooLong:
        dialogs.message(QStringLiteral("Eine Zutat darf maximal 28 Zeichen haben"), kProgramTitle);
        return;
    case mmentry::AddResult::AmountTooLong:
        dialogs.message(QStringLiteral("Die Menge darf 7 Zeichen nicht überschreiten"), kProgramTitle);
        return;
    case mmentry::AddResult::UnitInvalid:
        dialogs.message(QStringLiteral("Überprüfen Sie die Einheit auf Gültigkeit!"), QStringLiteral("Eingabefehler"),
                        MsgIcon::Stop, MsgButtons::OkCancel);
        return;
    case mmentry::AddResult::Full:
        dialogs.message(QStringLiteral("Es können nur 50 Zutaten verwendet werden"), kProgramTitle);
        // No correction helps when the list is full, so the amount and the name are emptied; the
        // unit stays.
        m_amount->clear();
        m_name->clear();
        return;
    case mmentry::AddResult::Added:
        break;
    }
    // Reached only when the line was added. The whole row is emptied, and the cursor goes to the
    // name for the next ingredient.
    m_amount->clear();
    m_unit->setCurrentIndex(-1);
    m_unit->setEditText(QString());
    m_name->clear();
    m_name->setFocus();
}

// Empties the form without asking, including the ingredients collected in `m_lines`. The
// calculator and the unit table keep their contents.
void Mmneu::clearForm()
{
    m_amount->clear();
    m_unit->setCurrentIndex(-1);
    m_unit->setEditText(QString());
    m_name->clear();
    for (QComboBox* c : m_categories) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    m_title->clear();
    m_directions->clear();
    m_servings->clear();
    m_lines.clear();
    m_title->setFocus();
}

// Does nothing when Autorefresh is off or no search was set.
void Mmneu::searchIfAutorefresh()
{
    if (m_run.settings.autorefreshOn() && runSearch) {
        BusyPointer busy(m_run.dialogs());
        runSearch();
    }
}

Mmneu::SaveOutcome Mmneu::save()
{
    Dialogs& dialogs = m_run.dialogs();
    const QString title = m_title->text();
    if (const auto failed =
            mmentry::saveCheck(title, boxText(m_directions), m_servings->text(), m_categories[0]->currentText())) {
        dialogs.message(*failed, kProgramTitle);
        return SaveOutcome::Failed;
    }

    const Result<std::optional<qint64>> found = m_store.findTitle(title);
    if (!found) {
        showDatabaseError(dialogs, found.failure());
        return SaveOutcome::Failed;
    }
    const std::optional<qint64> existing = *found;

    std::array<QString, mmentry::kCategoryBoxes> boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = m_categories[i]->currentText();
    const QString joined = mmentry::joinCategories(boxes);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        m_categories[i]->setEditText(boxes[i]);

    MmRecord rec;
    if (existing) {
        if (dialogs.message(QStringLiteral("Dieser Rezeptname existiert bereits. Überschreiben ?"), kProgramTitle,
                            MsgIcon::Stop, MsgButtons::YesNo) != MsgResult::Yes) {
            m_lines.clear();
            return SaveOutcome::Declined;
        }
        const Result<std::optional<MmRecord>> old = m_store.record(*existing);
        if (!old) {
            showDatabaseError(dialogs, old.failure());
            return SaveOutcome::Failed;
        }
        if (*old)
            rec = **old;
    }
    rec.title = title;
    rec.categories = joined;
    rec.directions = mmentry::directionsForStore(boxText(m_directions));
    for (int i = 0; i < mmrezepte::kIngredientCount; ++i)
        rec.ingredients[std::size_t(i)] = i < m_lines.count() ? m_lines.lines().at(i) : QString();
    std::vector<int> notWritten;
    if (const std::optional<double> servings = mmentry::servingsValue(m_servings->text())) {
        // Out of the 16-bit range the store refuses the value and reports it.
        rec.servings = int(std::lround(std::clamp(*servings, -100000.0, 100000.0)));
    } else {
        notWritten.push_back(mmrezepte::Personen);
    }

    const Result<MmWriteResult> written = existing ? m_store.update(*existing, rec) : m_store.insert(rec);
    if (!written) {
        showDatabaseError(dialogs, written.failure());
        return SaveOutcome::Failed;
    }
    notWritten.insert(notWritten.end(), written->skippedFields.begin(), written->skippedFields.end());
    std::sort(notWritten.begin(), notWritten.end());
    notWritten.erase(std::unique(notWritten.begin(), notWritten.end()), notWritten.end());
    if (!notWritten.empty())
        dialogs.message(mmentry::notWrittenMessage(notWritten), kProgramTitle, MsgIcon::Exclamation);
    m_lines.clear();
    return SaveOutcome::Saved;
}

// Closes after Saved and Declined, and keeps the form after Failed so the input can be corrected.
// The search is run here only after Declined.
void Mmneu::saveAndClose()
{
    const SaveOutcome outcome = save();
    if (outcome == SaveOutcome::Failed)
        return;
    if (outcome == SaveOutcome::Declined)
        searchIfAutorefresh();
    close();
}

// Keeps the form after Saved and after Failed. Declined closes it even here, after running the
// search.
void Mmneu::saveAndStay()
{
    if (save() == SaveOutcome::Declined) {
        searchIfAutorefresh();
        close();
    }
}

// Collected ingredients are lost with the form; there is no question beforehand.
void Mmneu::closeWithoutSaving()
{
    close();
}

// When convert() gives no result, the box keeps the previous one and no message appears.
void Mmneu::calculate()
{
    if (const std::optional<QString> result = mmunits::convert(m_calcAmount->text(), m_calcUnit->currentText()))
        m_calcResult->setText(*result);
}

} // namespace kostmo
