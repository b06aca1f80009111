// The manual reference dialog.
#include "nutrition/ui/form3.h"

#include "nutrition/calculator.h"
#include "platform/dbfailure.h"
#include "platform/numbers.h"
#include "platform/ui/centre.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

// Builds one caption and box per nutrient, then fills the boxes from the current user's record.
// The caller shows the window and keeps `run` and `users` alive, since both are held by reference.
Form3::Form3(RunState& run, UserStore& users, std::function<void()> saved, QWidget* parent)
    : QWidget(parent, Qt::Window), m_run(run), m_users(users), m_saved(std::move(saved))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Manuelle Änderung der Vorgabewerte"));
    // Closing deletes the dialog, so a holder needs a guarded pointer, as the calculator has in
    // m_form3.
    setAttribute(Qt::WA_DeleteOnClose);

    // Always stored units, whatever the display settings.
    const DisplayUnits stored;
    auto* rows = new QGridLayout;
    for (Nutrient n : kAllNutrients) {
        // The same index picks the slot in m_boxes, the grid row and the name suffix, so save()
        // finds a value where it was shown.
        const int i = index(n);
        auto* caption = new QLabel(nutrientCaption(n, stored), this);
        caption->setObjectName(QStringLiteral("Label1_%1").arg(i));
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        caption->setBuddy(m_boxes[i]);
        rows->addWidget(caption, i, 0);
        rows->addWidget(m_boxes[i], i, 1);
    }
    rows->setColumnStretch(1, 1);

    auto* note = new QLabel(QStringLiteral("BE mit 12 multiplizieren"), this);
    note->setObjectName(QStringLiteral("Label2"));

    auto* saveButton = new QPushButton(QStringLiteral("Daten speichern"), this);
    saveButton->setObjectName(QStringLiteral("Command3D2"));
    auto* backButton = new QPushButton(QStringLiteral("Zurück"), this);
    backButton->setObjectName(QStringLiteral("Command3D1"));
    connect(saveButton, &QPushButton::clicked, this, &Form3::save);
    connect(backButton, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    buttons->addWidget(backButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(note);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // A failed read is reported and a user without a record is not; both leave the boxes empty.
    const auto rec = calculator::readUserRecord(m_users, m_run.currentUser);
    if (!rec)
        showDatabaseError(m_run.dialogs(), rec.failure());
    else if (*rec)
        for (Nutrient n : kAllNutrients)
            m_boxes[index(n)]->setText(formatPlain((*rec)->values[n]));

    setMinimumWidth(300);
    adjustSize();
    centreOnScreen(this);
}

// Collects all values before the store is touched: the first box that does not parse ends the save
// with nothing written.
void Form3::save()
{
    const DisplayUnits stored;
    Naehrwerte values;
    for (Nutrient n : kAllNutrients) {
        QLineEdit* box = m_boxes[index(n)];
        const std::optional<double> v = parseLocaleNumber(box->text());
        if (!v) {
            m_run.dialogs().message(
                QStringLiteral("Bitte tragen Sie bei \"%1\" eine Zahl ein.").arg(nutrientCaption(n, stored)),
                kProgramTitle, MsgIcon::None, MsgButtons::Ok);
            box->setFocus();
            return;
        }
        values[n] = *v;
    }
    // A failed write leaves the dialog open with the typed values for another try.
    if (const Status saved = calculator::saveManualReference(m_run, m_users, values); !saved) {
        showDatabaseError(m_run.dialogs(), saved.failure());
        return;
    }
    // The calculator passes a callback that closes its own window, so both windows go after a
    // save.
    if (m_saved)
        m_saved();
    close();
}

} // namespace kostmo
