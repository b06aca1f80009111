// The settings dialog.
#include "app/ui/settingss.h"

#include "platform/ui/centre.h"

#include "ui_settingss.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace kostmo {

namespace {

// The form in which the on/off settings are stored; the constructor compares against the same two
// texts.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

Settingss::Settingss(AppContext& ctx, ModuleHost* host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_host(host), m_frame(parent), ui(std::make_unique<Ui::Settingss>())
{
    ui->setupUi(this);
    // Closing destroys the dialog, so a pointer kept elsewhere must be able to notice that, as a
    // QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);

    // The controls the commands work on.
    m_kcal = ui->Kalorien;
    m_kj = ui->Joule;
    m_grams = ui->Kohlenhydrate;
    m_breadUnits = ui->Broteinheiten;
    m_autojoker = ui->Autojoker;
    m_autorefresh = ui->Refreshanzeige;
    m_overwrite = ui->Option3D2;
    m_append = ui->Option3D3;
    m_ignore = ui->Option3D1;
    connect(ui->OK, &QPushButton::clicked, this, &Settingss::apply);
    connect(ui->Command3D1, &QPushButton::clicked, this, &QWidget::close);

    // Preset choices; a setting outside its values leaves its group at the preset.
    m_kcal->setChecked(true);
    m_grams->setChecked(true);
    m_ignore->setChecked(true);

    const Settings& s = m_ctx.settings;
    // For the two check boxes anything other than "1" counts as off; they have no preset to fall
    // back on.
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

    // The size is settled before centring, since the position depends on it.
    adjustSize();
    centreOnScreen(this);
}

Settingss::~Settingss() = default;

// The shared settings change in memory before they are written. If writing fails, the message
// appears, the new values still hold for this run, and the dialog closes all the same. The other
// button only closes, so nothing is taken over.
void Settingss::apply()
{
    Settings& s = m_ctx.settings;
    s.autorefresh = flag(m_autorefresh->isChecked());
    s.autojoker = flag(m_autojoker->isChecked());
    s.kalorien = flag(m_kcal->isChecked());
    s.be = flag(m_breadUnits->isChecked());
    // "3" covers whatever is neither overwrite nor append. A stored "7" matches no case in the
    // constructor, leaves the preset `m_ignore` checked and is saved here as "3".
    s.importoptionen = m_overwrite->isChecked() ? QStringLiteral("1")
                       : m_append->isChecked()  ? QStringLiteral("2")
                                                : QStringLiteral("3");
    QString error;
    if (!s.write(m_ctx.iniFile(), &error))
        m_ctx.dialogs().message(
            QStringLiteral("Die Einstellungen konnten nicht in %1 gespeichert werden.\n%2").arg(m_ctx.iniFile(), error),
            QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::Ok);
    close();
}

void Settingss::closeEvent(QCloseEvent* event)
{
    // The status text is cleared however the dialog is closed, but only when it has both a host
    // and a parent window.
    if (m_host && m_frame)
        m_host->setStatusText(QString());
    QWidget::closeEvent(event);
}

} // namespace kostmo
