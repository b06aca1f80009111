// The group deletion dialog Gruppenlösch.
#include "statistics/ui/gruppenloesch.h"

#include "platform/dbfailure.h"
#include "platform/ui/centre.h"
#include "platform/ui/combos.h"
#include "statistics/statistics.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

// Builds and runs the dialog that deletes a whole month of intake records. The constructor fills
// two editable boxes, month and year, and deleteGroup() hands their current texts to
// deleteMonth(). Whatever the outcome, the dialog then closes and emits finished(), which tells
// the statistics window whether to fill itself again. Closing also deletes the dialog, so it is
// built anew, with the years read again, for the next use.
Gruppenloesch::Gruppenloesch(RunState& run, IntakeStore& intake, QWidget* parent)
    : QWidget(parent, Qt::Window), m_run(run), m_intake(intake)
{
    setObjectName(QStringLiteral("Gruppenlösch"));
    setWindowTitle(QStringLiteral("Datensatzgruppen löschen"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("Combo1"));
    m_month->setEditable(true);
    // A typed text is used as it stands but does not become an item of the list.
    m_month->setInsertPolicy(QComboBox::NoInsert);
    m_month->addItems(monthNames());
    // A month is one of the twelve names as written; a typed "märz" is not turned into one.
    keepTypedCase(m_month);
    m_month->setCurrentText(QStringLiteral("Januar"));

    QStringList years;
    for (int y = 1995; y <= 2000; ++y)
        years << QString::number(y);
    // The years 1995 to 2000 are offered in any case, and stored years not among them are
    // appended: with 1998 and 2003 stored, only 2003 is added, after 2000. If the read fails, the
    // error is shown and the dialog still opens with the fixed years.
    if (const Result<QStringList> stored = storedYears(m_intake)) {
        for (const QString& y : stored.value()) {
            if (!years.contains(y))
                years << y;
        }
    } else {
        showDatabaseError(m_run.dialogs(), stored.failure());
    }
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("Combo2"));
    m_year->setEditable(true);
    m_year->setInsertPolicy(QComboBox::NoInsert);
    m_year->addItems(years);
    m_year->setCurrentText(QStringLiteral("1995"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Monat"), this), 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("Jahr"), this), 0, 1);
    fields->addWidget(m_month, 1, 0);
    fields->addWidget(m_year, 1, 1);
    fields->setColumnMinimumWidth(0, 130);
    fields->setColumnMinimumWidth(1, 90);

    auto* remove = new QPushButton(QStringLiteral("Ausgewählte löschen"), this);
    remove->setObjectName(QStringLiteral("Gruppenlöschen"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("Command3D1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(remove, &QPushButton::clicked, this, &Gruppenloesch::deleteGroup);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void Gruppenloesch::open()
{
    // Only a hidden dialog is sized and centred; one already on screen keeps the place the user
    // gave it and is just brought to the front.
    if (!isVisible()) {
        adjustSize();
        centreOnScreen(this);
    }
    show();
    raise();
    activateWindow();
}

void Gruppenloesch::deleteGroup()
{
    // The lambda limits the life of the busy pointer to the deletion, so it is gone before a
    // message box opens below.
    const Result<int> removed = [&] {
        BusyPointer busy(m_run.dialogs());
        return deleteMonth(m_intake, m_month->currentText(), m_year->currentText());
    }();
    if (!removed)
        showDatabaseError(m_run.dialogs(), removed.failure());
    else if (removed.value() == 0)
        m_run.dialogs().message(QStringLiteral("Keinen Datensatz mit passendem Kriterium gefunden"),
                                QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::Ok);
    // Read before close(), and handed on with the signal.
    const bool refresh = m_run.settings.autorefreshOn();
    close();
    // Emitting after close() works because WA_DeleteOnClose deletes the widget later, from the
    // event loop, not inside close().
    Q_EMIT finished(refresh);
}

} // namespace kostmo
