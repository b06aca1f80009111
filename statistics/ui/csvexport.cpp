// The export dialog Csvexport.
#include "statistics/ui/csvexport.h"

#include "platform/dbfailure.h"
#include "platform/savefile.h"
#include "platform/ui/centre.h"
#include "statistics/history.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

Csvexport::Csvexport(RunState& run, IntakeStore& intake, QWidget* parent)
    : QDialog(parent), m_run(run), m_intake(intake)
{
    setObjectName(QStringLiteral("Csvexport"));
    setWindowTitle(QStringLiteral("Einträge exportieren"));

    const QDate today = currentDay(m_run.today, m_run.clock());
    m_from = new QDateEdit(today.addDays(-29), this);
    m_from->setObjectName(QStringLiteral("DateVon"));
    m_to = new QDateEdit(today, this);
    m_to->setObjectName(QStringLiteral("DateBis"));
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }

    auto* note = new QLabel(QStringLiteral("Die Einträge von %1 im gewählten Zeitraum werden als CSV-Datei "
                                           "für Tabellenkalkulationen gespeichert, mit Tagessummen.")
                                .arg(m_run.currentUser),
                            this);
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Von"), m_from);
    form->addRow(QStringLiteral("Bis"), m_to);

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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->adjustSize();
    centreOnScreen(dialog);
    dialog->show();
    return dialog;
}

void Csvexport::exportRecords()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    if (from > to) {
        m_run.dialogs().message(QStringLiteral("Der Anfang des Zeitraums liegt nach seinem Ende."), kProgramTitle,
                                MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    std::vector<IntakeRecord> records;
    try {
        records = m_intake.records(m_run.currentUser, from, to);
    } catch (const DbError& e) {
        showDatabaseError(m_run.dialogs(), e);
        return;
    }
    if (recordsInPeriod(records, from, to) == 0) {
        m_run.dialogs().message(QStringLiteral("Im gewählten Zeitraum gibt es keine Einträge."), kProgramTitle,
                                MsgIcon::Information, MsgButtons::Ok);
        return;
    }

    FileRequest request;
    request.title = QStringLiteral("Einträge exportieren");
    request.filter = QStringLiteral("CSV-Dateien (*.csv)|*.csv");
    request.fileName = QStringLiteral("kostmo-%1_%2.csv")
                           .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
    const std::optional<QString> file = chooseSaveFile(m_run.dialogs(), request, QStringLiteral(".csv"));
    if (!file)
        return;

    QString error;
    if (!saveBytes(*file, intakeCsv(records, from, to, m_run.settings.units()), &error)) {
        m_run.dialogs().message(QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(*file, error),
                                QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::Ok);
        return;
    }
    close();
}

} // namespace kostmo
