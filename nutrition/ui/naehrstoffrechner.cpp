// The nutrient calculator window.
#include "nutrition/ui/naehrstoffrechner.h"

#include "nutrition/ui/form3.h"
#include "platform/dbfailure.h"
#include "platform/numbers.h"

#include "ui_naehrstoffrechner.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace kostmo {

using namespace calculator;

namespace {

QLabel* panel(const QString& name, QWidget* parent)
{
    auto* p = new QLabel(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setMinimumHeight(22);
    return p;
}

} // namespace

// The units are copied once, so this window keeps them if the settings change later. open() comes
// last, since it relies on the controls and signal connections made before it.
Naehrstoffrechner::Naehrstoffrechner(RunState& run, UserStore& users, ModuleHost* host, QWidget* frame, QWidget* parent)
    : QWidget(parent), m_run(run), m_users(users), m_host(host), m_frame(frame), m_units(run.settings.units()),
      ui(std::make_unique<Ui::Naehrstoffrechner>())
{
    ui->setupUi(this);

    // The controls the commands work on.
    m_female = ui->weiblich;
    m_male = ui->maennlich;
    m_age = ui->Text1;
    m_ageBar = ui->HScroll2;
    // The order must match the Activity values from 1 on: position i is set and read as Activity(i
    // + 1), so schwer at position 2 is Activity(3).
    m_activities = {ui->Leicht, ui->Mittel, ui->schwer, ui->schwerst};
    m_hint = ui->Label2;

    // The activity captions are the texts the user record stores.
    for (int i = 0; i < int(m_activities.size()); ++i)
        m_activities[i]->setText(activityText(Activity(i + 1)));

    // Result rows: the panel array, captions beside their values.
    for (Nutrient n : kAllNutrients) {
        const int i = index(n);
        // Nutrient 3, for example, gets SSPanel1_3 for its caption and SSPanel1_13 for its value.
        m_captions[i] = panel(QStringLiteral("SSPanel1_%1").arg(i), this);
        m_values[i] = panel(QStringLiteral("SSPanel1_%1").arg(i + kNutrientCount), this);
        m_values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[i]->setMinimumWidth(90);
        ui->rows->addWidget(m_captions[i], i, 0);
        ui->rows->addWidget(m_values[i], i, 1);
    }
    // Shown when a first start refuses to close.
    m_hint->setVisible(false);

    // Every option click and every change of the age text computes.
    for (QRadioButton* b : {m_female, m_male})
        connect(b, &QRadioButton::clicked, this, &Naehrstoffrechner::compute);
    // setChecked() does not send clicked, so open() can preset the options without computing.
    for (QRadioButton* b : m_activities)
        connect(b, &QRadioButton::clicked, this, &Naehrstoffrechner::compute);
    connect(m_age, &QLineEdit::textChanged, this, &Naehrstoffrechner::compute);
    // A typed age moves the bar too, so its next step starts from there.
    connect(m_age, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Unblocked, the bar would write its own text back over the one being typed. The value is
        // held to 1 to 85: a typed 90 leaves the bar at 85 and the text at 90.
        const QSignalBlocker quiet(m_ageBar);
        m_ageBar->setValue(qBound(1, qRound(leadingNumber(text)), 85));
    });
    // A step to 35 writes a blank and 35 into the age box. That change of text computes, and as it
    // is no edit by the user, the handler above does not run.
    connect(m_ageBar, &QScrollBar::valueChanged, this,
            [this](int value) { m_age->setText(QLatin1Char(' ') + QString::number(value)); });
    connect(ui->SSCommand1, &QPushButton::clicked, this, &Naehrstoffrechner::save);
    connect(ui->Command3D1, &QPushButton::clicked, this, &Naehrstoffrechner::requestClose);
    connect(ui->Command3D2, &QPushButton::clicked, this, &Naehrstoffrechner::manualChange);

    open();
}

Naehrstoffrechner::~Naehrstoffrechner()
{
    // Left open, it would save its values for whoever is the current user by then.
    if (m_form3)
        m_form3->close();
}

// Fills the window by user state: stored results and personal data for a normal user, zeros for
// the others.
void Naehrstoffrechner::open()
{
    for (Nutrient n : kAllNutrients)
        m_captions[index(n)]->setText(nutrientCaption(n, m_units));

    if (m_run.userState == UserState::Normal) {
        const auto read = readUserRecord(m_users, m_run.currentUser);
        if (!read)
            showDatabaseError(m_run.dialogs(), read.failure());
        // A failed read counts as no record from here on, so the value panels stay empty.
        const std::optional<UserRecord> rec = read.valueOr(std::nullopt);
        if (rec) {
            std::array<QString, kNutrientCount> texts;
            for (Nutrient n : kAllNutrients)
                texts[index(n)] = formatPlain(toDisplay(n, rec->values[n], m_units));
            // Shown before compute(), which starts from the panel texts: rows it leaves alone keep
            // the stored values.
            setShown(texts);

            const Activity a = activityFromText(rec->person.activity);
            for (int i = 0; i < int(m_activities.size()); ++i)
                m_activities[i]->setChecked(a == Activity(i + 1));
            (rec->person.sex == sexText(Sex::Female) ? m_female : m_male)->setChecked(true);
            // The age text stays exactly as stored; the scroll bar follows within its range.
            {
                const QSignalBlocker quiet(m_ageBar);
                m_ageBar->setValue(qBound(1, qRound(leadingNumber(rec->person.age)), 85));
            }
            // Set after the options, because the change of text already computes with them. The
            // call below covers a stored text equal to the one in the box, which sends no signal.
            m_age->setText(rec->person.age);
            compute();
        }
    } else {
        // Cholesterol is left out of the reset and keeps the text it has.
        std::array<QString, kNutrientCount> texts = shownTexts();
        for (Nutrient n : kAllNutrients)
            if (n != Nutrient::Cholesterol)
                texts[index(n)] = QStringLiteral("0");
        setShown(texts);
        if (m_run.userState == UserState::FirstStart)
            m_ageBar->setValue(1);
    }

    if (m_host && m_frame)
        m_host->updateTitle();
}

Sex Naehrstoffrechner::sex() const
{
    // With neither button checked this gives Male.
    return m_female->isChecked() ? Sex::Female : Sex::Male;
}

Activity Naehrstoffrechner::activity() const
{
    for (int i = 0; i < int(m_activities.size()); ++i)
        if (m_activities[i]->isChecked())
            return Activity(i + 1);
    return Activity::None;
}

QString Naehrstoffrechner::shownText(Nutrient n) const
{
    return m_values[index(n)]->text();
}

std::array<QString, kNutrientCount> Naehrstoffrechner::shownTexts() const
{
    std::array<QString, kNutrientCount> texts;
    for (Nutrient n : kAllNutrients)
        texts[index(n)] = shownText(n);
    return texts;
}

// The only place that writes the value panels, so m_lastCarbohydrates reliably holds the last
// carbohydrate text other than kNoData.
void Naehrstoffrechner::setShown(const std::array<QString, kNutrientCount>& texts)
{
    for (Nutrient n : kAllNutrients)
        m_values[index(n)]->setText(texts[index(n)]);
    const QString& carbohydrates = texts[index(Nutrient::Carbohydrates)];
    if (carbohydrates != kNoData)
        m_lastCarbohydrates = carbohydrates;
}

void Naehrstoffrechner::compute()
{
    // Starts from the shown texts, so a result that sets only some rows leaves the others as they
    // were.
    std::array<QString, kNutrientCount> texts = shownTexts();
    calculator::compute(sex(), m_age->text(), activity(), m_units).applyTo(texts);
    setShown(texts);
}

void Naehrstoffrechner::save()
{
    std::array<QString, kNutrientCount> texts = shownTexts();
    // "k.A." belongs to an age outside every bracket; the other rows still show the last
    // computed results, so the carbohydrates of that computation are saved with them.
    QString& carbohydrates = texts[index(Nutrient::Carbohydrates)];
    if (carbohydrates == kNoData)
        carbohydrates = m_lastCarbohydrates;

    // Texts that give no complete set of values end the save without a message, and the window
    // stays open.
    const std::optional<Naehrwerte> values = storedValues(texts, m_units);
    if (!values)
        return;
    const PersonalData person{activityText(activity()), m_age->text(), sexText(sex())};
    // Read before saveReference(), which gets m_run and may change the state.
    const bool creating = m_run.userState != UserState::Normal;
    if (const Status saved = saveReference(m_run, m_users, *values, person); !saved) {
        showDatabaseError(m_run.dialogs(), saved.failure());
        return;
    }

    // The food browser follows through the user store's userSaved.
    if (m_host && m_frame) {
        if (creating)
            m_host->setModuleCommandsEnabled(true);
        m_host->updateTitle();
    }
    closeWindow();
}

// Only a first start is held back; the other states close without saving.
void Naehrstoffrechner::requestClose()
{
    if (m_run.userState == UserState::FirstStart) {
        m_hint->setVisible(true);
        return;
    }
    closeWindow();
}

// Only a normal user gets the dialog. At most one is open: a second call brings the first to the
// front.
void Naehrstoffrechner::manualChange()
{
    if (m_run.userState != UserState::Normal)
        return;
    if (m_form3) {
        m_form3->show();
        m_form3->raise();
        m_form3->activateWindow();
        return;
    }
    // The dialog's parent is the frame, not the calculator, so the callback must cope with a
    // calculator that is already gone.
    QPointer<Naehrstoffrechner> self(this);
    m_form3 = new Form3(
        m_run, m_users,
        [self] {
            if (self)
                self->closeWindow();
        },
        m_frame.data());
    m_form3->show();
}

void Naehrstoffrechner::closeWindow()
{
    // The frame deletes the sub-window once it is closed.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace kostmo
