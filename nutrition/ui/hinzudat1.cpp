// The food editor "hinzudat1".
#include "nutrition/ui/hinzudat1.h"

#include "nutrition/kaltab.h"
#include "nutrition/ui/childclose.h"
#include "platform/dbfailure.h"
#include "platform/numbers.h"
#include "platform/ui/combos.h"

#include "ui_hinzudat1.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace kostmo {

namespace {

// kaltab position of each box Text1_0 .. Text1_11.
const int kBoxes[Hinzudat1::kBoxCount] = {
    kaltab::Nahrungsmittel, kaltab::Kcal,   kaltab::Fett,    kaltab::Kohleh,    kaltab::Proteine,    kaltab::VitaminC,
    kaltab::VitaminE,       kaltab::Kalium, kaltab::Calcium, kaltab::Magnesium, kaltab::Cholesterin, kaltab::Menge,
};

// An index into m_boxes and kBoxes, not a table position: box 11 stands for kaltab::Menge, which
// is position 13.
constexpr int kUsualBox = 11;
constexpr int kMaxNameLength = 50;

// The editor's numbers always use "." as the decimal sign.
QString editorNumber(double v)
{
    // The C locale fits the point that eventFilter() puts in for a typed comma, so loaded and
    // typed numbers look alike.
    return formatNumber(v, QStringLiteral("###0.0###"), QLocale::c());
}

} // namespace

int Hinzudat1::boxPosition(int i)
{
    // `i` must lie in 0 to kBoxCount - 1. Box and position drift apart where a field has a combo
    // box instead: box 4 is Proteine at 5, because Kategorie takes 4.
    return kBoxes[i];
}

Hinzudat1::Hinzudat1(const RunState& run, FoodStore& foods, QWidget* parent)
    : QWidget(parent), m_run(run), m_foods(foods), ui(std::make_unique<Ui::Hinzudat1>())
{
    // Creates the controls, so it must run before the pointers below are taken from ui.
    ui->setupUi(this);

    // The controls the commands work on.
    m_boxes = {ui->Text1_0, ui->Text1_1, ui->Text1_2, ui->Text1_3, ui->Text1_4,  ui->Text1_5,
               ui->Text1_6, ui->Text1_7, ui->Text1_8, ui->Text1_9, ui->Text1_10, ui->Text1_11};
    m_unit = ui->Combo2;
    m_category = ui->Combo1;
    m_add = ui->dsneu;
    m_change = ui->dsändern;
    m_cancel = ui->Command3;

    for (QLineEdit* box : m_boxes)
        box->installEventFilter(this);
    for (QComboBox* combo : {m_unit, m_category}) {
        keepTypedCase(combo);
        combo->installEventFilter(this);
        // In an editable combo box the inner line edit has the focus and gets the keys, so it
        // needs the filter as well.
        combo->lineEdit()->installEventFilter(this);
    }
    // openAdd() does not set the unit, so this default is what a new food starts with.
    m_unit->setCurrentText(QStringLiteral("Portion"));
    m_category->setCurrentText(QString());

    connect(m_add, &QPushButton::clicked, this, &Hinzudat1::addRecord);
    connect(m_change, &QPushButton::clicked, this, &Hinzudat1::changeRecord);
    connect(m_cancel, &QPushButton::clicked, this, &Hinzudat1::cancel);
}

Hinzudat1::~Hinzudat1() = default;

// Enter moves to the next control and is swallowed. A comma typed in one of the twelve boxes
// becomes a point; the combo boxes keep theirs.
bool Hinzudat1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (key->text() == QLatin1String(",")) {
            for (QLineEdit* box : m_boxes) {
                if (watched == box) {
                    box->insert(QStringLiteral("."));
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Hinzudat1::centreInFrame()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    // Resized first, because the position is worked out from the new size. An area 800 wide and a
    // frame 500 wide give x = 150; a frame larger than the area starts at 0, so its top left
    // corner stays in view.
    sub->resize(sub->sizeHint().expandedTo(sub->minimumSizeHint()));
    sub->move(qMax(0, (area.width() - sub->width()) / 2), qMax(0, (area.height() - sub->height()) / 2));
}

void Hinzudat1::openAdd()
{
    m_add->show();
    m_change->hide();
    m_row.reset();
    m_boxes[0]->clear();
    // Boxes 1 to 10, the nutrients, start at 0; the usual quantity in box 11 gets 100 below.
    for (int i = 1; i < kUsualBox; ++i)
        m_boxes[i]->setText(QStringLiteral("0"));
    m_boxes[kUsualBox]->setText(QStringLiteral("100"));
    m_category->setCurrentText(QStringLiteral("Obst"));
    centreInFrame();
    m_boxes[0]->setFocus();
}

void Hinzudat1::openChange(std::optional<qint64> id)
{
    m_add->hide();
    m_change->show();
    m_change->setEnabled(true);
    centreInFrame();
    // Dropped before the read, so a failed one cannot leave an earlier row as the target of
    // changeRecord().
    m_row.reset();
    // A missing id becomes a failure here, so it takes the same path as a food that cannot be
    // read.
    const Result<RowValues> found =
        id ? m_foods.food(*id) : Result<RowValues>(Failure{DbErrorKind::NoCurrentRecord, QString()});
    Status shown = found ? Status() : Status(found.failure());
    // Reading the row stops at an empty field (a recipe copy has no usual amount): what is filled
    // in by then stays.
    if (found)
        shown = guarded([this, &row = *found] {
            // The order decides what is left after a stop: unit, category, name and row id come
            // before the numbers, and the usual quantity is last. A recipe copy's unit is not read
            // at all.
            const bool recipe = row.value(kaltab::Kategorie).toString() == QLatin1String(kaltab::kRecipeCategory);
            m_unit->setCurrentText(recipe ? QStringLiteral("Portion") : row.text(kaltab::Einheit));
            m_category->setCurrentText(row.text(kaltab::Kategorie));
            m_boxes[0]->setText(row.text(kaltab::Nahrungsmittel));
            m_row = row.id();
            for (int i = 1; i < kBoxCount; ++i)
                m_boxes[i]->setText(editorNumber(row.number(kBoxes[i])));
        });
    // No food, none found or an empty field: the same notice whatever the cause.
    if (!shown) {
        showDatabaseError(m_run.dialogs(), QStringLiteral("Kein Datensatz zum editieren vorhanden"));
        // Without a complete row there is nothing to change; the next openChange() enables the
        // button again.
        m_change->setEnabled(false);
    }
    m_boxes[0]->setFocus();
}

// `adding` switches on the question about a usual quantity of 0, which changeRecord() does not
// ask. The first check that fails ends the others.
bool Hinzudat1::checkName(bool adding)
{
    const QString name = m_boxes[0]->text();
    Dialogs& dialogs = m_run.dialogs();
    if (name.isEmpty()) {
        dialogs.message(QStringLiteral("Das Feld Nahrungsmittel muß Daten enthalten"), kProgramTitle);
        return false;
    }
    if (name.size() > kMaxNameLength) {
        dialogs.message(QStringLiteral("Der Name ist zu lang. Max. 50 Zeichen sind erlaubt!"), kProgramTitle);
        return false;
    }
    if (adding && leadingNumber(m_boxes[kUsualBox]->text()) == 0) {
        const MsgResult answer = dialogs.message(
            QStringLiteral("Die Eingabe 0 im Feld übliche Menge kann zu Problemen in der Rezeptdatenbank führen, "
                           "totzdem speichern ?"),
            kProgramTitle, MsgIcon::Stop, MsgButtons::YesNo);
        if (answer != MsgResult::Yes)
            return false;
    }
    if (name.contains(QLatin1Char('\''))) {
        dialogs.message(QStringLiteral("Unzulässiges Zeichen im Namen"), kProgramTitle);
        return false;
    }
    return true;
}

// Gives pairs of table position and value, so their order need not follow the table.
FieldValues Hinzudat1::fields() const
{
    FieldValues out{{kaltab::Nahrungsmittel, m_boxes[0]->text()}};
    for (int i = 1; i < kBoxCount; ++i)
        out.emplace_back(kBoxes[i], leadingNumber(m_boxes[i]->text()));
    out.emplace_back(kaltab::Einheit, m_unit->currentText());
    out.emplace_back(kaltab::Kategorie, m_category->currentText());
    return out;
}

// Writes to the row openChange() remembered. Without one there is nothing to write, the empty
// Status counts as success and the editor closes.
void Hinzudat1::changeRecord()
{
    if (!checkName(false))
        return;
    // The browser follows through the store's foodChanged.
    const Status changed = m_row ? m_foods.change(*m_row, fields()) : Status();
    // A row that went away meanwhile just closes the editor (quietly); a write that failed keeps
    // the editor open with the input, so nothing typed is lost.
    if (!changed && changed.failure().kind != DbErrorKind::NoCurrentRecord &&
        changed.failure().kind != DbErrorKind::RecordDeleted) {
        showDatabaseError(m_run.dialogs(), changed.failure());
        return;
    }
    closeChildWindow(this);
}

void Hinzudat1::addRecord()
{
    if (!checkName(true))
        return;
    const QString name = m_boxes[0]->text();
    const Result<std::optional<RowValues>> existing = m_foods.findByName(name);
    if (!existing) {
        showDatabaseError(m_run.dialogs(), existing.failure());
        return;
    }
    // Stays empty for a new name. Otherwise it carries the id of the food with that name, so add()
    // knows which row to replace; any answer but Yes returns with the editor still open.
    std::optional<qint64> replacing;
    if (*existing) {
        if (m_run.dialogs().message(QStringLiteral("Dieser Name existiert bereits. Überschreiben ?"), kProgramTitle,
                                    MsgIcon::Stop, MsgButtons::YesNo) != MsgResult::Yes)
            return;
        replacing = (*existing)->id();
    }
    // The browser follows through the store's foodAdded.
    if (const Result<qint64> added = m_foods.add(fields(), replacing); !added) {
        showDatabaseError(m_run.dialogs(), added.failure());
        return;
    }
    closeChildWindow(this);
}

void Hinzudat1::cancel()
{
    closeChildWindow(this);
}

} // namespace kostmo
