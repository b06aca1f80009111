// The statistics window Statistik.
#include "statistics/ui/statistik.h"

#include "platform/dbfailure.h"
#include "platform/numbers.h"
#include "statistics/statistics.h"
#include "statistics/ui/csvexport.h"
#include "statistics/ui/gruppenloesch.h"
#include "statistics/ui/verlauf.h"

#include "ui_statistik.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>

namespace kostmo {

namespace {

// Shows the current user's intake as a chain of two lists and a grid of value panels. fill() loads
// the dates and the last day in one read; choosing another date runs showDay(), and choosing an
// entry runs showEntry(). Deletions go through the store and then come back to fill(), so the
// lists are rebuilt from stored data. As the lists drive the reads through their selection
// signals, code that changes a list blocks its signals wherever a read must not follow. The panels
// live in one array, addressed through the three element functions.
const QString kTitle = QStringLiteral("Nahrungsmittelstatistik");
const QString kNumberPattern = QStringLiteral("0.0");

QLabel* makePanel(QWidget* parent, int element, bool number)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(QStringLiteral("SSPanel1_%1").arg(element));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setMargin(2);
    if (number) {
        panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        panel->setMinimumWidth(70);
    } else {
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return panel;
}

// A read past the last record ends the step quietly; every other failure is shown.
void reportFailure(Dialogs& dialogs, const Failure& failure)
{
    // Such a read brings no values; the callers return right after this call, so the panels are
    // left as they are.
    if (failure.kind != DbErrorKind::NoCurrentRecord)
        showDatabaseError(dialogs, failure);
}

} // namespace

int Statistik::captionElement(Nutrient n)
{
    // Cholesterol cannot follow the other captions, as element 9 is already the first day total;
    // it takes 19, the one number free between the totals (9 to 18) and the entry values (20 to
    // 29).
    return n == Nutrient::Cholesterol ? 19 : index(n);
}

int Statistik::totalElement(Nutrient n)
{
    // A nutrient of index 0 has its total in element 9, one of index 9 in element 18.
    return 9 + index(n);
}

int Statistik::entryElement(Nutrient n)
{
    // Entry values count downwards: index 0 is element 29, index 9 is element 20. Together the
    // three functions give each of the 30 array places to exactly one panel.
    return 29 - index(n);
}

Statistik::Statistik(RunState& run, IntakeStore& intake, QWidget* parent)
    : QWidget(parent), m_run(run), m_intake(intake), ui(std::make_unique<Ui::Statistik>())
{
    // Must come first: the lists, the grid and the buttons used below exist only after it.
    ui->setupUi(this);

    // The controls the commands work on.
    m_dates = ui->List1;
    m_entries = ui->List2;
    // Thousands of dates: no measuring of every item when scrolling to the last.
    m_dates->setUniformItemSizes(true);

    // The panel array: captions, day totals and entry values, one row per nutrient.
    for (Nutrient n : kAllNutrients) {
        // The nutrient's index is its grid row, so caption, total and entry value of one nutrient
        // stand side by side although their element numbers are far apart.
        const int row = index(n);
        QLabel* caption = makePanel(this, captionElement(n), false);
        QLabel* total = makePanel(this, totalElement(n), true);
        QLabel* entry = makePanel(this, entryElement(n), true);
        resetValue(total);
        resetValue(entry);
        m_panels[captionElement(n)] = caption;
        m_panels[totalElement(n)] = total;
        m_panels[entryElement(n)] = entry;
        ui->grid->addWidget(caption, row, 1);
        ui->grid->addWidget(total, row, 2);
        ui->grid->addWidget(entry, row, 4);
    }
    // Needs the whole panel array, so it follows the loop.
    showCaptions();

    // These signals come for selections made in code as well as by the user, which is why fill()
    // and showDay() use signal blockers.
    connect(m_dates, &QListWidget::itemSelectionChanged, this, &Statistik::showDay);
    connect(m_entries, &QListWidget::itemSelectionChanged, this, &Statistik::showEntry);
    connect(ui->Command3D2, &QPushButton::clicked, this, &Statistik::closeWindow);
    connect(ui->Command3D1, &QPushButton::clicked, this, &Statistik::openGroupDialog);
    connect(ui->einzellöschen, &QPushButton::clicked, this, &Statistik::deleteSelectedEntry);
    connect(ui->verlauf, &QPushButton::clicked, this, [this] { Verlauf::open(m_run, m_intake, this); });
    connect(ui->csvexport, &QPushButton::clicked, this, [this] { Csvexport::open(m_run, m_intake, this); });
}

Statistik::~Statistik() = default;

Gruppenloesch* Statistik::groupDialog() const
{
    // Null before the first use and again once the dialog has been deleted, as the QPointer clears
    // itself.
    return m_group.data();
}

void Statistik::showCaptions()
{
    const DisplayUnits units = m_run.settings.units();
    for (Nutrient n : kAllNutrients)
        m_panels[captionElement(n)]->setText(nutrientCaption(n, units));
}

void Statistik::setTitle()
{
    setWindowTitle(kTitle + QStringLiteral(" (") + m_run.currentUser + QLatin1Char(')'));
}

void Statistik::fill()
{
    BusyPointer busy(m_run.dialogs());
    // Inside an MDI area the frame around this widget is what has to be shown; without one the
    // widget is a window of its own. closeWindow() makes the same distinction.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->show();
    else
        show();
    update();

    {
        // Clearing a list that has a selection would otherwise run showDay() or showEntry() in the
        // middle of the refill.
        const QSignalBlocker blockDates(m_dates);
        const QSignalBlocker blockEntries(m_entries);
        m_dates->clear();
        m_entries->clear();
    }
    // Only the totals go back to zero here; deleteSelectedEntry() resets the entry column itself
    // before it calls this.
    for (Nutrient n : kAllNutrients)
        resetValue(m_panels[totalElement(n)]);
    // The units may have changed in the settings dialog since the window was opened.
    showCaptions();

    setTitle();
    const Result<StatisticsView> read = statisticsView(m_intake, m_run.currentUser);
    if (!read) {
        reportFailure(m_run.dialogs(), read.failure());
        return;
    }
    const StatisticsView& view = read.value();
    // A user without records is left with empty lists and zero totals.
    if (view.dates.isEmpty())
        return;
    // Selecting the last date shows its totals, read together with the dates.
    const QSignalBlocker block(m_dates);
    m_dates->addItems(view.dates);
    // The blocker keeps this from running showDay(), which would read the same day a second time;
    // the totals come from the view instead.
    m_dates->setCurrentRow(view.dates.size() - 1);
    showDayTotals(view.lastDay);
}

void Statistik::fillAndSelectFirstEntry()
{
    fill();
    // The entry list is not blocked here, so this selection runs showEntry() and fills the entry
    // column too.
    if (m_entries->count() > 0)
        m_entries->setCurrentRow(0);
}

QString Statistik::selectedDate() const
{
    const QList<QListWidgetItem*> selected = m_dates->selectedItems();
    // An empty text stands for "no date selected"; showDay() relies on that.
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void Statistik::showDay()
{
    const QString date = selectedDate();
    if (date.isEmpty())
        return;
    {
        // Emptied before the read, so that a failed read does not leave the entries of the
        // previous date under the new one.
        const QSignalBlocker block(m_entries);
        m_entries->clear();
    }
    const Result<DayTotals> day = dayTotals(m_intake, m_run.currentUser, date);
    if (!day) {
        reportFailure(m_run.dialogs(), day.failure());
        return;
    }
    showDayTotals(day.value());
}

void Statistik::showDayTotals(const DayTotals& day)
{
    {
        // New entries arrive without a selection, so there is nothing for showEntry() to do yet.
        const QSignalBlocker block(m_entries);
        m_entries->clear();
        m_entries->addItems(day.entries);
    }
    for (Nutrient n : kAllNutrients)
        showValue(m_panels[totalElement(n)], n, day.totals[n]);
}

void Statistik::showEntry()
{
    const QList<QListWidgetItem*> selected = m_entries->selectedItems();
    if (selected.isEmpty())
        return;
    setTitle();
    // The record is looked up by user, date and entry text, not by its row: of equal texts on one
    // day the first stored record is the one shown. deleteSelectedEntry() looks it up the same
    // way, so the record deleted is the one whose values were shown.
    const Result<std::optional<Naehrwerte>> values =
        entryValues(m_intake, m_run.currentUser, selectedDate(), selected.first()->text());
    if (!values) {
        reportFailure(m_run.dialogs(), values.failure());
        return;
    }
    if (!values.value())
        return;
    for (Nutrient n : kAllNutrients)
        showValue(m_panels[entryElement(n)], n, (*values.value())[n]);
}

void Statistik::deleteSelectedEntry()
{
    const QList<QListWidgetItem*> selected = m_entries->selectedItems();
    if (selected.isEmpty()) {
        m_run.dialogs().message(QStringLiteral("Sie müssen zuerst ein Nahrungsmittel wählen !"), kProgramTitle,
                                MsgIcon::None, MsgButtons::Ok);
        return;
    }
    const Result<bool> deleted = deleteEntry(m_intake, m_run.currentUser, selectedDate(), selected.first()->text());
    if (!deleted) {
        reportFailure(m_run.dialogs(), deleted.failure());
        return;
    }
    // The store found no such record: nothing has changed, so the window is not filled again.
    if (!deleted.value())
        return;
    // The entry column showed the deleted entry: back to its opening state.
    for (Nutrient n : kAllNutrients)
        resetValue(m_panels[entryElement(n)]);
    fill();
}

void Statistik::openGroupDialog()
{
    // One dialog at a time: while it exists, the button only brings it forward. The signal is
    // connected once for each new dialog, so a deletion refills the window once.
    if (!m_group) {
        m_group = new Gruppenloesch(m_run, m_intake, this);
        connect(m_group, &Gruppenloesch::finished, this, [this](bool refresh) {
            if (refresh)
                fillAndSelectFirstEntry();
        });
    }
    m_group->open();
}

void Statistik::closeWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void Statistik::resetValue(QLabel* panel)
{
    panel->setText(QStringLiteral("0"));
    QPalette plain = panel->palette();
    // Takes the window's own text colour, which undoes a mark colour set by showValue().
    plain.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    panel->setPalette(plain);
}

void Statistik::showValue(QLabel* panel, Nutrient n, double stored)
{
    const DisplayUnits units = m_run.settings.units();
    // Only the text is converted to the display units. The mark is worked out from the stored
    // value and the user's reference, with the units passed along, so rounding in the text cannot
    // change the colour.
    panel->setText(formatNumber(toDisplay(n, stored, units), kNumberPattern));
    const Rgb c = markColour(mark(n, stored, m_run.reference[n], units));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, QColor(c.red, c.green, c.blue));
    panel->setPalette(palette);
}

} // namespace kostmo
