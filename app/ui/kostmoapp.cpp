// Start-up entry of the program.
#include "app/ui/kostmoapp.h"

#include "app/commandline.h"
#include "app/install.h"
#include "app/startup.h"
#include "app/ui/mainwindow.h"
#include "app/ui/startdialog.h"
#include "platform/profile.h"

#include <QFileInfo>

namespace kostmo {

KostmoApp::~KostmoApp()
{
    delete m_start.data();
    delete m_main.data();
}

std::unique_ptr<KostmoApp> KostmoApp::start(const QStringList& arguments, Services services, QString* failure)
{
    WindowCommandLine commandLine;
    if (!commandLine.parse(arguments)) {
        if (failure)
            *failure = commandLine.errorText();
        return nullptr;
    }
    const QString ini = locateIniFile(commandLine.iniFile());
    const QString installDir = commandLine.installDir();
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
        app->m_start = new StartDialog(*app->m_ctx, [self] { self->showMainWindow(); });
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

MainWindow* KostmoApp::mainWindow() const
{
    return m_main.data();
}

StartDialog* KostmoApp::startDialog() const
{
    return m_start.data();
}

MainWindow* KostmoApp::showMainWindow()
{
    if (!m_main)
        m_main = new MainWindow(*m_ctx);
    m_main->updateTitle();
    m_main->show();
    return m_main.data();
}

} // namespace kostmo
