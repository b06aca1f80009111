// The food editor "hinzudat1".
#include "nutrition/ui/hinzudat1.h"

#include "nutrition/kaltab.h"
#include "nutrition/ui/childclose.h"
#include "platform/dbfailure.h"
#include "platform/numbers.h"
#include "platform/ui/combos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

namespace {

struct Box {
    const char* caption;
    int position;
};

const Box kBoxes[Hinzudat1::kBoxCount] = {
    {"Nahrungsmittel", kaltab::Nahrungsmittel},
    {"kcal in 100 g", kaltab::Kcal},
    {"Fett in 100 g", kaltab::Fett},
    {"Kohlenhydrate in 100 g", kaltab::Kohleh},
    {"Proteine in g", kaltab::Proteine},
    {"Vitamin C in mg", kaltab::VitaminC},
    {"Vitamin E in mg", kaltab::VitaminE},
    {"Kalium in mg", kaltab::Kalium},
    {"Calcium in mg", kaltab::Calcium},
    {"Magnesium in mg", kaltab::Magnesium},
    {"Cholesterin in mg", kaltab::Cholesterin},
    {"Übliche Menge", kaltab::Menge},
};

constexpr int kUsualBox = 11;
constexpr int kMaxNameLength = 50;

const char* const kUnits[] = {"Portion", "Glas", "Stück", "EL", "TL", "Bund", "Priese", "Flasche", "Becher", "Liter"};
const char* const kCategories[] = {"Obst",  "Gemüse",   "Fleisch",       "Geflügel", "Süsswaren",
                                   "Fisch", "Getränke", "Milchprodukte", "Getreide", "Sonstige"};

// The editor's numbers always use "." as the decimal sign.
QString editorNumber(double v)
{
    return formatNumber(v, QStringLiteral("###0.0###"), QLocale::c());
}

} // namespace

int Hinzudat1::boxPosition(int i)
{
    return kBoxes[i].position;
}

Hinzudat1::Hinzudat1(const RunState& run, FoodStore& foods, QWidget* parent)
    : QWidget(parent), m_run(run), m_foods(foods)
{
    setObjectName(QStringLiteral("hinzudat1"));
    setWindowTitle(QStringLiteral("Datensatzeditor"));

    auto* outer = new QVBoxLayout(this);
    // The name across the top, the numbers in two columns: energy to vitamin E on the left,
    // potassium to the usual quantity, unit and category on the right.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    auto place = [grid](int i, QWidget* caption, QWidget* field) {
        const int row = i == 0 ? 0 : (i <= 6 ? i : i - 6);
        const int col = i >= 7 ? 3 : 0;
        grid->addWidget(caption, row, col);
        grid->addWidget(field, row, col + 1, 1, i == 0 ? 4 : 1);
    };
    for (int i = 0; i < kBoxCount; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->installEventFilter(this);
        if (i == 0) {
            box->setMinimumWidth(260);
        } else {
            box->setMaximumWidth(110);
            box->setAlignment(Qt::AlignRight);
        }
        m_boxes[i] = box;
        auto* caption = new QLabel(QString::fromUtf8(kBoxes[i].caption), this);
        caption->setBuddy(box);
        place(i, caption, box);
    }

    auto makeCombo = [this](const QString& name, const char* const* items, int count) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (int i = 0; i < count; ++i)
            combo->addItem(QString::fromUtf8(items[i]));
        keepTypedCase(combo);
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
        return combo;
    };
    m_unit = makeCombo(QStringLiteral("Combo2"), kUnits, int(std::size(kUnits)));
    m_unit->setCurrentText(QStringLiteral("Portion"));
    m_category = makeCombo(QStringLiteral("Combo1"), kCategories, int(std::size(kCategories)));
    m_category->setCurrentText(QString());
    place(kBoxCount, new QLabel(QStringLiteral("Einheit"), this), m_unit);
    place(kBoxCount + 1, new QLabel(QStringLiteral("Kategorie"), this), m_category);
    grid->setColumnMinimumWidth(2, 12);
    grid->setColumnStretch(5, 1);
    outer->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Datensatz hinzufügen"), this);
    m_add->setObjectName(QStringLiteral("dsneu"));
    m_change = new QPushButton(QStringLiteral("Datensatz ändern"), this);
    m_change->setObjectName(QStringLiteral("dsändern"));
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("Command3"));
    for (QPushButton* b : {m_add, m_change, m_cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    outer->addLayout(buttons);
    outer->addStretch();

    connect(m_add, &QPushButton::clicked, this, &Hinzudat1::addRecord);
    connect(m_change, &QPushButton::clicked, this, &Hinzudat1::changeRecord);
    connect(m_cancel, &QPushButton::clicked, this, &Hinzudat1::cancel);
}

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
    sub->resize(sub->sizeHint().expandedTo(sub->minimumSizeHint()));
    sub->move(qMax(0, (area.width() - sub->width()) / 2), qMax(0, (area.height() - sub->height()) / 2));
}

void Hinzudat1::openAdd()
{
    m_add->show();
    m_change->hide();
    m_row.reset();
    m_boxes[0]->clear();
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
    m_row.reset();
    const Result<RowValues> found =
        id ? m_foods.food(*id) : Result<RowValues>(Failure{DbErrorKind::NoCurrentRecord, QString()});
    Status shown = found ? Status() : Status(found.failure());
    // Reading the row stops at an empty field (a recipe copy has no usual amount): what is filled
    // in by then stays.
    if (found)
        shown = guarded([this, &row = *found] {
            const bool recipe = row.value(kaltab::Kategorie).toString() == QLatin1String(kaltab::kRecipeCategory);
            m_unit->setCurrentText(recipe ? QStringLiteral("Portion") : row.text(kaltab::Einheit));
            m_category->setCurrentText(row.text(kaltab::Kategorie));
            m_boxes[0]->setText(row.text(kaltab::Nahrungsmittel));
            m_row = row.id();
            for (int i = 1; i < kBoxCount; ++i)
                m_boxes[i]->setText(editorNumber(row.number(kBoxes[i].position)));
        });
    // No food, none found or an empty field: the same notice whatever the cause.
    if (!shown) {
        showDatabaseError(m_run.dialogs(), QStringLiteral("Kein Datensatz zum editieren vorhanden"));
        m_change->setEnabled(false);
    }
    m_boxes[0]->setFocus();
}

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

FieldValues Hinzudat1::fields() const
{
    FieldValues out{{kaltab::Nahrungsmittel, m_boxes[0]->text()}};
    for (int i = 1; i < kBoxCount; ++i)
        out.emplace_back(kBoxes[i].position, leadingNumber(m_boxes[i]->text()));
    out.emplace_back(kaltab::Einheit, m_unit->currentText());
    out.emplace_back(kaltab::Kategorie, m_category->currentText());
    return out;
}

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
