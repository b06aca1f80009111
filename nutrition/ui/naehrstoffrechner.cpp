// The nutrient calculator window.
#include "nutrition/ui/naehrstoffrechner.h"

#include "nutrition/ui/form3.h"
#include "platform/dbfailure.h"
#include "platform/numbers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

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

QRadioButton* option(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

Naehrstoffrechner::Naehrstoffrechner(RunState& run, UserStore& users, ModuleHost* host, QWidget* frame, QWidget* parent)
    : QWidget(parent), m_run(run), m_users(users), m_host(host), m_frame(frame), m_units(run.settings.units())
{
    setObjectName(QStringLiteral("Nährstoffrechner"));
    setWindowTitle(QStringLiteral(" Kostmo  Nährstoffrechner "));

    // Sex.
    auto* sexFrame = new QGroupBox(QStringLiteral("Geschlecht"), this);
    sexFrame->setObjectName(QStringLiteral("Frame1"));
    m_female = option(QStringLiteral("weiblich"), QStringLiteral("weiblich"), sexFrame);
    m_male = option(QStringLiteral("maennlich"), QStringLiteral("männlich"), sexFrame);
    auto* sexLayout = new QVBoxLayout(sexFrame);
    sexLayout->addWidget(m_female);
    sexLayout->addWidget(m_male);

    // Age.
    auto* ageFrame = new QGroupBox(QStringLiteral("Alter"), this);
    ageFrame->setObjectName(QStringLiteral("Frame2"));
    m_age = new QLineEdit(QStringLiteral("30"), ageFrame);
    m_age->setObjectName(QStringLiteral("Text1"));
    m_age->setMaximumWidth(60);
    m_ageBar = new QScrollBar(Qt::Horizontal, ageFrame);
    m_ageBar->setObjectName(QStringLiteral("HScroll2"));
    m_ageBar->setRange(1, 85);
    m_ageBar->setValue(30);
    auto* ageLayout = new QVBoxLayout(ageFrame);
    ageLayout->addWidget(m_age);
    ageLayout->addWidget(m_ageBar);

    // Activity.
    auto* activityFrame = new QGroupBox(QStringLiteral("Tätigkeit"), this);
    activityFrame->setObjectName(QStringLiteral("Frame3"));
    m_activities = {option(QStringLiteral("Leicht"), activityText(Activity::Leicht), activityFrame),
                    option(QStringLiteral("Mittel"), activityText(Activity::Mittel), activityFrame),
                    option(QStringLiteral("schwer"), activityText(Activity::Schwer), activityFrame),
                    option(QStringLiteral("schwerst"), activityText(Activity::Schwerst), activityFrame)};
    auto* activityLayout = new QVBoxLayout(activityFrame);
    for (QRadioButton* b : m_activities)
        activityLayout->addWidget(b);

    auto* inputs = new QVBoxLayout;
    inputs->addWidget(sexFrame);
    inputs->addWidget(ageFrame);
    inputs->addWidget(activityFrame);
    inputs->addStretch(1);

    // Results.
    auto* heading = new QLabel(QStringLiteral("Empfehlungen für die Energie- und Nährstoffzufuhr pro Tag"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(4);
    rows->setVerticalSpacing(2);
    for (Nutrient n : kAllNutrients) {
        const int i = index(n);
        m_captions[i] = panel(QStringLiteral("SSPanel1_%1").arg(i), this);
        m_values[i] = panel(QStringLiteral("SSPanel1_%1").arg(i + kNutrientCount), this);
        m_values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[i]->setMinimumWidth(90);
        rows->addWidget(m_captions[i], i, 0);
        rows->addWidget(m_values[i], i, 1);
    }
    rows->setColumnStretch(0, 1);

    m_hint = new QLabel(QStringLiteral("Um ordnungsgemäß weiterarbeiten zu können, müssen Sie beim ersten Aufruf, "
                                       "bzw. beim Anlegen eines neuen Users, ihre persönlichen Daten Alter, "
                                       "Geschlecht und Tätigkeit einstellen und bestätigen."),
                        this);
    m_hint->setObjectName(QStringLiteral("Label2"));
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #800000"));
    m_hint->setVisible(false);

    auto* results = new QVBoxLayout;
    results->addWidget(heading);
    results->addLayout(rows);
    results->addWidget(m_hint);
    results->addStretch(1);

    // Buttons.
    auto* saveButton = new QPushButton(this);
    saveButton->setObjectName(QStringLiteral("SSCommand1"));
    saveButton->setIcon(QIcon(QStringLiteral(":/icons/speichern.png")));
    saveButton->setIconSize(QSize(24, 24));
    saveButton->setToolTip(QStringLiteral("Speichern"));
    auto* closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("Command3D1"));
    closeButton->setIcon(QIcon(QStringLiteral(":/icons/schliessen.png")));
    closeButton->setIconSize(QSize(24, 24));
    closeButton->setToolTip(QStringLiteral("Schließen"));
    auto* manualButton = new QPushButton(QStringLiteral("Manuelle Änderung"), this);
    manualButton->setObjectName(QStringLiteral("Command3D2"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    buttons->addStretch(1);
    buttons->addWidget(manualButton);

    auto* columns = new QHBoxLayout;
    columns->addLayout(inputs);
    columns->addSpacing(8);
    columns->addLayout(results, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // Every option click and every change of the age text computes.
    for (QRadioButton* b : {m_female, m_male})
        connect(b, &QRadioButton::clicked, this, &Naehrstoffrechner::compute);
    for (QRadioButton* b : m_activities)
        connect(b, &QRadioButton::clicked, this, &Naehrstoffrechner::compute);
    connect(m_age, &QLineEdit::textChanged, this, &Naehrstoffrechner::compute);
    // A typed age moves the bar too, so its next step starts from there.
    connect(m_age, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QSignalBlocker quiet(m_ageBar);
        m_ageBar->setValue(qBound(1, qRound(leadingNumber(text)), 85));
    });
    connect(m_ageBar, &QScrollBar::valueChanged, this,
            [this](int value) { m_age->setText(QLatin1Char(' ') + QString::number(value)); });
    connect(saveButton, &QPushButton::clicked, this, &Naehrstoffrechner::save);
    connect(closeButton, &QPushButton::clicked, this, &Naehrstoffrechner::requestClose);
    connect(manualButton, &QPushButton::clicked, this, &Naehrstoffrechner::manualChange);

    open();
}

Naehrstoffrechner::~Naehrstoffrechner()
{
    // Left open, it would save its values for whoever is the current user by then.
    if (m_form3)
        m_form3->close();
}

void Naehrstoffrechner::open()
{
    for (Nutrient n : kAllNutrients)
        m_captions[index(n)]->setText(nutrientCaption(n, m_units));

    if (m_run.userState == UserState::Normal) {
        const auto read = readUserRecord(m_users, m_run.currentUser);
        if (!read)
            showDatabaseError(m_run.dialogs(), read.failure());
        const std::optional<UserRecord> rec = read.valueOr(std::nullopt);
        if (rec) {
            std::array<QString, kNutrientCount> texts;
            for (Nutrient n : kAllNutrients)
                texts[index(n)] = formatPlain(toDisplay(n, rec->values[n], m_units));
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
            m_age->setText(rec->person.age);
            compute();
        }
    } else {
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

    const std::optional<Naehrwerte> values = storedValues(texts, m_units);
    if (!values)
        return;
    const PersonalData person{activityText(activity()), m_age->text(), sexText(sex())};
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

void Naehrstoffrechner::requestClose()
{
    if (m_run.userState == UserState::FirstStart) {
        m_hint->setVisible(true);
        return;
    }
    closeWindow();
}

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
