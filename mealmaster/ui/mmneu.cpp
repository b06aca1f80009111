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

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kostmo {

using mmwidgets::boxText;
using mmwidgets::button;

namespace {

QComboBox* editableCombo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    keepTypedCase(c);
    return c;
}

QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

Mmneu::Mmneu(RunState& run, MmStore& store, QWidget* parent) : QWidget(parent), m_run(run), m_store(store)
{
    setObjectName(QStringLiteral("mmneu"));
    setWindowTitle(QStringLiteral("Meal-Master Datensatzeditor"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("Text1"));
    m_servings = new QLineEdit(this);
    m_servings->setObjectName(QStringLiteral("Text3"));
    m_servings->setMaximumWidth(80);
    m_directions = new QPlainTextEdit(this);
    m_directions->setObjectName(QStringLiteral("Text2"));
    m_directions->setFont(fixed);
    m_directions->setTabChangesFocus(true);
    m_directions->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(79, QLatin1Char('x'))));

    auto* top = new QGridLayout;
    top->addWidget(caption(this, QStringLiteral("Rezeptname"), m_title), 0, 0);
    top->addWidget(m_title, 0, 1, 1, 5);
    for (int i = 0; i < mmentry::kCategoryBoxes; ++i) {
        QComboBox* c = editableCombo(this, QStringLiteral("Combo%1").arg(4 + i), recipeCategories());
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        c->setMinimumWidth(130);
        m_categories[std::size_t(i)] = c;
        top->addWidget(caption(this, QStringLiteral("Kategorie %1").arg(i + 1), c), 1, i + 1);
        top->addWidget(c, 2, i + 1);
    }
    top->addWidget(caption(this, QStringLiteral("Portionen"), m_servings), 3, 0);
    top->addWidget(m_servings, 3, 1);

    // Ingredient entry.
    auto* ingredients = new QGroupBox(QStringLiteral("Zutaten"), this);
    m_amount = new QLineEdit(ingredients);
    m_amount->setObjectName(QStringLiteral("Text4"));
    m_amount->setMaximumWidth(90);
    m_unit = editableCombo(ingredients, QStringLiteral("Combo3"), mmunits::codes());
    m_unit->setCurrentIndex(-1);
    m_unit->setEditText(QString());
    m_unit->setMaximumWidth(70);
    m_name = new QLineEdit(ingredients);
    m_name->setObjectName(QStringLiteral("Text5"));
    auto* next = button(ingredients, QStringLiteral("Command1"), QStringLiteral("Speichern / Nächste Zutat"));
    auto* ig = new QGridLayout(ingredients);
    ig->addWidget(caption(ingredients, QStringLiteral("Menge"), m_amount), 0, 0);
    ig->addWidget(caption(ingredients, QStringLiteral("Einheit"), m_unit), 0, 1);
    ig->addWidget(caption(ingredients, QStringLiteral("Zutat"), m_name), 0, 2);
    ig->addWidget(m_amount, 1, 0);
    ig->addWidget(m_unit, 1, 1);
    ig->addWidget(m_name, 1, 2);
    ig->addWidget(next, 1, 3);
    ig->setColumnStretch(2, 1);

    // Translation table: a read-only list whose box always shows the header.
    m_translation = new QComboBox(this);
    m_translation->setObjectName(QStringLiteral("Combo2"));
    m_translation->setEditable(true);
    m_translation->setInsertPolicy(QComboBox::NoInsert);
    m_translation->addItems(mmunits::translationRows());
    m_translation->setFont(fixed);
    m_translation->lineEdit()->setReadOnly(true);
    m_translation->setCurrentIndex(-1);
    m_translation->setEditText(mmunits::translationHeader());
    connect(m_translation, &QComboBox::activated, this,
            [this] { m_translation->setEditText(mmunits::translationHeader()); });

    // Unit calculator.
    auto* calculator = new QGroupBox(QStringLiteral("Einheitenrechner"), this);
    m_calcAmount = new QLineEdit(calculator);
    m_calcAmount->setObjectName(QStringLiteral("Text7"));
    m_calcUnit = editableCombo(calculator, QStringLiteral("Combo1"), mmunits::calculatorCodes());
    m_calcResult = new QLineEdit(calculator);
    m_calcResult->setObjectName(QStringLiteral("Text9"));
    m_calcResult->setReadOnly(true);
    auto* calc = button(calculator, QStringLiteral("Command3D1"), QStringLiteral("Berechnen"));
    auto* cg = new QGridLayout(calculator);
    cg->addWidget(caption(calculator, QStringLiteral("Menge"), m_calcAmount), 0, 0);
    cg->addWidget(caption(calculator, QStringLiteral("Einheit"), m_calcUnit), 0, 1);
    cg->addWidget(caption(calculator, QStringLiteral("Ergebnis"), m_calcResult), 0, 3);
    cg->addWidget(m_calcAmount, 1, 0);
    cg->addWidget(m_calcUnit, 1, 1);
    cg->addWidget(calc, 1, 2);
    cg->addWidget(m_calcResult, 1, 3);

    auto* aids = new QHBoxLayout;
    auto* tableBox = new QVBoxLayout;
    tableBox->addWidget(caption(this, QStringLiteral("Übersetzungstabelle Meal Master Einheiten"), m_translation));
    tableBox->addWidget(m_translation);
    tableBox->addStretch();
    aids->addLayout(tableBox, 1);
    aids->addWidget(calculator);

    auto* buttons = new QHBoxLayout;
    auto* clear = button(this, QStringLiteral("Command2"), QStringLiteral("Maske löschen"));
    auto* saveClose = button(this, QStringLiteral("Command3"), QStringLiteral("Zurück und speichern"));
    auto* noSave = button(this, QStringLiteral("Command4"), QStringLiteral("Zurück ohne speichern"));
    auto* saveStay = button(this, QStringLiteral("Command3D2"), QStringLiteral("Speichern "));
    buttons->addWidget(saveStay);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(saveClose);
    buttons->addWidget(noSave);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(caption(this, QStringLiteral("Zubereitung"), m_directions));
    outer->addWidget(m_directions, 1);
    outer->addWidget(ingredients);
    outer->addLayout(aids);
    outer->addLayout(buttons);

    // Tab order: title, categories, servings, directions, ingredient entry, calculator.
    QList<QWidget*> order{m_title};
    for (QComboBox* c : m_categories)
        order << c;
    order << m_servings << m_directions << m_amount << m_unit << m_name << next << m_translation << m_calcAmount
          << m_calcUnit << calc << m_calcResult << saveStay << clear << saveClose << noSave;
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    watchSingleLine(m_title, false);
    for (QComboBox* c : m_categories)
        watchSingleLine(c, false);
    watchSingleLine(m_servings, true);
    watchSingleLine(m_amount, true);
    watchSingleLine(m_unit, false);
    watchSingleLine(m_name, false);
    watchSingleLine(m_calcAmount, true);
    watchSingleLine(m_calcUnit, false);

    connect(next, &QPushButton::clicked, this, &Mmneu::addIngredient);
    connect(clear, &QPushButton::clicked, this, &Mmneu::clearForm);
    connect(saveClose, &QPushButton::clicked, this, &Mmneu::saveAndClose);
    connect(noSave, &QPushButton::clicked, this, &Mmneu::closeWithoutSaving);
    connect(saveStay, &QPushButton::clicked, this, &Mmneu::saveAndStay);
    connect(calc, &QPushButton::clicked, this, &Mmneu::calculate);
}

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

void Mmneu::showCentred()
{
    adjustSize();
    show();
    centreOnScreen(this);
    m_title->setFocus();
}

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
        m_amount->clear();
        m_name->clear();
        return;
    case mmentry::AddResult::Added:
        break;
    }
    m_amount->clear();
    m_unit->setCurrentIndex(-1);
    m_unit->setEditText(QString());
    m_name->clear();
    m_name->setFocus();
}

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

void Mmneu::saveAndClose()
{
    const SaveOutcome outcome = save();
    if (outcome == SaveOutcome::Failed)
        return;
    if (outcome == SaveOutcome::Declined)
        searchIfAutorefresh();
    close();
}

void Mmneu::saveAndStay()
{
    if (save() == SaveOutcome::Declined) {
        searchIfAutorefresh();
        close();
    }
}

void Mmneu::closeWithoutSaving()
{
    close();
}

void Mmneu::calculate()
{
    if (const std::optional<QString> result = mmunits::convert(m_calcAmount->text(), m_calcUnit->currentText()))
        m_calcResult->setText(*result);
}

} // namespace kostmo
