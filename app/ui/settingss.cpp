// The settings dialog.
#include "app/ui/settingss.h"

#include "platform/ui/centre.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kostmo {

namespace {

QRadioButton* option(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QGroupBox* frame(const QString& name, const QString& caption, QWidget* parent)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    return f;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

Settingss::Settingss(AppContext& ctx, ModuleHost* host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_host(host), m_frame(parent)
{
    setObjectName(QStringLiteral("Settingss"));
    setWindowTitle(QStringLiteral("Kostmo Konfiguration"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* units = frame(QStringLiteral("Frame1"), QStringLiteral("Einheiten"), this);
    auto* energy = frame(QStringLiteral("Frame2"), QStringLiteral("kcal/kJ"), units);
    m_kcal = option(QStringLiteral("Kalorien"), QStringLiteral("kcal"), energy);
    m_kj = option(QStringLiteral("Joule"), QStringLiteral("kJ"), energy);
    auto* energyLayout = new QVBoxLayout(energy);
    energyLayout->addWidget(m_kcal);
    energyLayout->addWidget(m_kj);
    auto* carbohydrates = frame(QStringLiteral("Frame3"), QStringLiteral("Kohlenhydrate/BE"), units);
    m_grams = option(QStringLiteral("Kohlenhydrate"), QStringLiteral("Kohlenhydrate"), carbohydrates);
    m_breadUnits = option(QStringLiteral("Broteinheiten"), QStringLiteral("BE"), carbohydrates);
    auto* carbohydrateLayout = new QVBoxLayout(carbohydrates);
    carbohydrateLayout->addWidget(m_grams);
    carbohydrateLayout->addWidget(m_breadUnits);
    auto* unitsLayout = new QHBoxLayout(units);
    unitsLayout->addWidget(energy);
    unitsLayout->addWidget(carbohydrates);

    m_autojoker = new QCheckBox(QStringLiteral("Automatischer Joker"), this);
    m_autojoker->setObjectName(QStringLiteral("Autojoker"));
    m_autorefresh = new QCheckBox(QStringLiteral("Anzeige immer aktualisieren"), this);
    m_autorefresh->setObjectName(QStringLiteral("Refreshanzeige"));

    auto* import = frame(QStringLiteral("Frame4"), QStringLiteral("Meal-Master Import Optionen"), this);
    m_overwrite = option(QStringLiteral("Option3D2"), QStringLiteral("Doppelte überschreiben"), import);
    m_append = option(QStringLiteral("Option3D3"), QStringLiteral("Doppelte mit Erweiterung (D) anhängen"), import);
    m_ignore = option(QStringLiteral("Option3D1"), QStringLiteral("Doppelte Ignorieren"), import);
    auto* importLayout = new QVBoxLayout(import);
    importLayout->addWidget(m_overwrite);
    importLayout->addWidget(m_append);
    importLayout->addWidget(m_ignore);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("Command3D1"));
    connect(ok, &QPushButton::clicked, this, &Settingss::apply);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(units);
    layout->addWidget(m_autojoker);
    layout->addWidget(m_autorefresh);
    layout->addWidget(import);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // Preset choices; a setting outside its values leaves its group at the preset.
    m_kcal->setChecked(true);
    m_grams->setChecked(true);
    m_ignore->setChecked(true);

    const Settings& s = m_ctx.settings;
    m_autorefresh->setChecked(s.autorefresh == QLatin1String("1"));
    m_autojoker->setChecked(s.autojoker == QLatin1String("1"));
    if (s.kalorien == QLatin1String("1"))
        m_kcal->setChecked(true);
    else if (s.kalorien == QLatin1String("0"))
        m_kj->setChecked(true);
    if (s.be == QLatin1String("1"))
        m_breadUnits->setChecked(true);
    else if (s.be == QLatin1String("0"))
        m_grams->setChecked(true);
    if (s.importoptionen == QLatin1String("1"))
        m_overwrite->setChecked(true);
    else if (s.importoptionen == QLatin1String("2"))
        m_append->setChecked(true);
    else if (s.importoptionen == QLatin1String("3"))
        m_ignore->setChecked(true);

    adjustSize();
    centreOnScreen(this);
}

void Settingss::apply()
{
    Settings& s = m_ctx.settings;
    s.autorefresh = flag(m_autorefresh->isChecked());
    s.autojoker = flag(m_autojoker->isChecked());
    s.kalorien = flag(m_kcal->isChecked());
    s.be = flag(m_breadUnits->isChecked());
    s.importoptionen = m_overwrite->isChecked() ? QStringLiteral("1")
                       : m_append->isChecked()  ? QStringLiteral("2")
                                                : QStringLiteral("3");
    QString error;
    if (!s.write(m_ctx.iniFile(), &error))
        m_ctx.dialogs().message(QStringLiteral("Die Einstellungen konnten nicht in %1 gespeichert werden.\n%2")
                                    .arg(m_ctx.iniFile(), error),
                                QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::Ok);
    close();
}

void Settingss::closeEvent(QCloseEvent* event)
{
    if (m_host && m_frame)
        m_host->setStatusText(QString());
    QWidget::closeEvent(event);
}

} // namespace kostmo
