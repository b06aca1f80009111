// The export dialog Csvexport.
#include "statistics/ui/csvexport.h"

#include "platform/dbfailure.h"
#include "platform/filewrite.h"
#include "platform/savefile.h"
#include "platform/ui/centre.h"
#include "statistics/history.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kostmo {

namespace {

// Lets the user pick a period and writes the current user's records in it to a CSV file. The
// constructor builds two date fields, which stay plain text until exportRecords() parses them.
// From there control runs in one line: parse both dates, check their order, read the records,
// check that there are some, ask for a file, write it. Each step that fails returns early and
// leaves the dialog open with the typed dates in place; only a written file closes it.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// A date typed as text, taken as typed when the export starts, with a calendar to pick it from.
QWidget* dateField(const QString& name, QDate date, QLineEdit** edit, QWidget* parent)
{
    auto* row = new QWidget(parent);
    *edit = new QLineEdit(date.toString(kDateFormat), row);
    (*edit)->setObjectName(name);
    (*edit)->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    auto* pick = new QToolButton(row);
    pick->setObjectName(name + QStringLiteral("Kalender"));
    pick->setText(QStringLiteral("…"));
    pick->setToolTip(QStringLiteral("Kalender"));
    pick->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(pick);
    auto* calendar = new QCalendarWidget(menu);
    calendar->setGridVisible(true);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    pick->setMenu(menu);
    // The handlers below run long after this function has returned, so they capture the pointer to
    // the line edit itself and not the parameter `edit`, which points at the caller's variable.
    QLineEdit* text = *edit;
    // Each time the menu opens, the calendar moves to the typed date; a text that does not parse
    // leaves its selection as it was. Setting the selection does not emit clicked(), so the typed
    // text is not rewritten by this.
    QObject::connect(menu, &QMenu::aboutToShow, calendar, [text, calendar] {
        if (const std::optional<QDate> typed = parseTypedDate(text->text()))
            calendar->setSelectedDate(*typed);
    });
    // A click writes the date back in the field's own format and closes the menu, which a widget
    // inside a QWidgetAction does not do by itself.
    QObject::connect(calendar, &QCalendarWidget::clicked, menu, [text, menu](QDate picked) {
        text->setText(picked.toString(kDateFormat));
        menu->close();
    });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(*edit, 1);
    layout->addWidget(pick);
    return row;
}

} // namespace

// Both references are kept for as long as the dialog lives, so the run state and the store must
// outlast it.
Csvexport::Csvexport(RunState& run, IntakeStore& intake, QWidget* parent)
    : QDialog(parent), m_run(run), m_intake(intake)
{
    setObjectName(QStringLiteral("Csvexport"));
    setWindowTitle(QStringLiteral("Einträge exportieren"));

    const QDate today = currentDay(m_run.today, m_run.clock());
    // Both ends of the period count, so 29 days back makes 30 days: with today the 30.06. the
    // field starts at 01.06. dateField() also sets m_from, and the next call m_to, which
    // exportRecords() reads.
    QWidget* fromRow = dateField(QStringLiteral("DateVon"), today.addDays(-29), &m_from, this);
    QWidget* toRow = dateField(QStringLiteral("DateBis"), today, &m_to, this);

    auto* note = new QLabel(QStringLiteral("Die Einträge von %1 im gewählten Zeitraum werden als CSV-Datei "
                                           "für Tabellenkalkulationen gespeichert, mit Tagessummen.")
                                .arg(m_run.currentUser),
                            this);
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Von"), fromRow);
    form->addRow(QStringLiteral("Bis"), toRow);

    auto* ok = new QPushButton(QStringLiteral("Exportieren"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &Csvexport::exportRecords);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

Csvexport* Csvexport::open(RunState& run, IntakeStore& intake, QWidget* parent)
{
    auto* dialog = new Csvexport(run, intake, parent);
    // The dialog owns itself from here on: closing it by either button or by the window frame
    // deletes it, so a caller must not keep the returned pointer beyond that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->adjustSize();
    centreOnScreen(dialog);
    dialog->show();
    return dialog;
}

void Csvexport::exportRecords()
{
    QDate dates[2];
    QLineEdit* const edits[2] = {m_from, m_to};
    // The fields are checked in the order shown, and the first one that does not parse stops the
    // export with its text selected, ready to be typed over.
    for (int i = 0; i < 2; ++i) {
        const std::optional<QDate> typed = parseTypedDate(edits[i]->text());
        if (!typed) {
            m_run.dialogs().message(
                QStringLiteral("„%1“ ist kein Datum. Bitte als TT.MM.JJJJ eingeben.").arg(edits[i]->text().trimmed()),
                kProgramTitle, MsgIcon::Exclamation, MsgButtons::Ok);
            edits[i]->setFocus();
            edits[i]->selectAll();
            return;
        }
        dates[i] = *typed;
    }
    const QDate from = dates[0];
    const QDate to = dates[1];
    // Equal dates pass: they make a period of one day.
    if (from > to) {
        m_run.dialogs().message(QStringLiteral("Der Anfang des Zeitraums liegt nach seinem Ende."), kProgramTitle,
                                MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    const Result<std::vector<IntakeRecord>> read = m_intake.records(m_run.currentUser, from, to);
    if (!read) {
        showDatabaseError(m_run.dialogs(), read.failure());
        return;
    }
    const std::vector<IntakeRecord>& records = read.value();
    // Counted before the file is asked for, so that nobody chooses a name for an export without
    // records.
    if (recordsInPeriod(records, from, to) == 0) {
        m_run.dialogs().message(QStringLiteral("Im gewählten Zeitraum gibt es keine Einträge."), kProgramTitle,
                                MsgIcon::Information, MsgButtons::Ok);
        return;
    }

    FileRequest request;
    request.title = QStringLiteral("Einträge exportieren");
    request.filter = QStringLiteral("CSV-Dateien (*.csv)|*.csv");
    // The dates are written year first, so that files sorted by name are also in order of time:
    // "kostmo-2024-06-01_2024-06-30.csv".
    request.fileName = QStringLiteral("kostmo-%1_%2.csv")
                           .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
    const std::optional<QString> file = chooseSaveFile(m_run.dialogs(), request, QStringLiteral(".csv"));
    // No file chosen: the dialog stays open and nothing is written.
    if (!file)
        return;

    QString error;
    // The CSV takes the display units set at this moment, not those of the time the dialog was
    // opened.
    if (!writeWholeFile(*file, intakeCsv(records, from, to, m_run.settings.units()), &error)) {
        m_run.dialogs().message(error, QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::Ok);
        return;
    }
    close();
}

} // namespace kostmo
