// Start-up entry of the program.
#include "app/ui/kostmoapp.h"

#include "app/install.h"
#include "app/startup.h"
#include "app/ui/mdiform1.h"
#include "app/ui/start.h"
#include "platform/profile.h"

#include <QFileInfo>

namespace kostmo {

namespace {

QString optionValue(const QStringList& arguments, const QString& option)
{
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(option + QLatin1Char('=')))
            return arguments[i].mid(option.size() + 1);
    }
    return QString();
}

} // namespace

KostmoApp::~KostmoApp()
{
    delete m_start.data();
    delete m_main.data();
}

std::unique_ptr<KostmoApp> KostmoApp::start(const QStringList& arguments, Services services, QString* failure)
{
    const QString ini = locateIniFile(arguments);
    const QString installDir = optionValue(arguments, QStringLiteral("--install"));
    if (!installDir.isEmpty() || !QFileInfo::exists(ini)) {
        QString error;
        const QString dir = installDir.isEmpty() ? defaultProgramDir() : installDir;
        if (!installProgram(dir, ini, &error)) {
            if (failure)
                *failure = QStringLiteral("Installation in %1 fehlgeschlagen: %2").arg(dir, error);
            return nullptr;
        }
    }

    std::unique_ptr<KostmoApp> app(new KostmoApp);
    app->m_ctx = std::make_unique<AppContext>(services, ini);
    const StartupResult result = runStartup(*app->m_ctx);
    switch (result.outcome) {
    case StartupResult::Outcome::MainWindow:
        app->showMainWindow();
        break;
    case StartupResult::Outcome::FirstStart: {
        KostmoApp* self = app.get();
        app->m_start = new Start(*app->m_ctx, [self] { self->showMainWindow(); });
        app->m_start->show();
        break;
    }
    case StartupResult::Outcome::Failed:
        if (failure)
            *failure = result.failure.isEmpty() ? QStringLiteral("Start fehlgeschlagen") : result.failure;
        return nullptr;
    }
    return app;
}

MDIForm1* KostmoApp::mainWindow() const
{
    return m_main.data();
}

Start* KostmoApp::startDialog() const
{
    return m_start.data();
}

MDIForm1* KostmoApp::showMainWindow()
{
    if (!m_main)
        m_main = new MDIForm1(*m_ctx);
    m_main->updateTitle();
    m_main->show();
    return m_main.data();
}

} // namespace kostmo
