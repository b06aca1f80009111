// Start-up entry of the program.
#include "app/ui/kostmoapp.h"

#include "app/commandline.h"
#include "app/install.h"
#include "app/startup.h"
#include "app/startupcheck.h"
#include "app/ui/mdiform1.h"
#include "app/ui/programchannel.h"
#include "app/ui/programicon.h"
#include "app/ui/start.h"
#include "core/settings.h"
#include "platform/dbfailure.h"
#include "platform/profile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <utility>

namespace kostmo {

KostmoApp::~KostmoApp()
{
    if (m_ctx)
        m_ctx->reports().setFileWrittenHandler({});
    m_channel.reset();
    delete m_start.data();
    delete m_main.data();
    if (!m_ctx)
        return;
    const QString programDir = m_ctx->programDir;
    m_ctx.reset(); // closes the databases
    // A run that saw a damaged page leaves the next start its page check.
    if (m_started && DbError::damageCount() == m_damageAtStart)
        CleanEnd(programDir).record({QStringLiteral("diaet.mdb"), QStringLiteral("kostat.mdb")});
}

std::unique_ptr<KostmoApp> KostmoApp::start(const QStringList& arguments, Services services, QString* failure,
                                            bool* handedOver)
{
    if (handedOver)
        *handedOver = false;
    // A usage error: the caller prints it with the options.
    WindowCommandLine commandLine;
    if (!commandLine.parse(arguments)) {
        if (failure)
            *failure = commandLine.errorText();
        return nullptr;
    }
    const QString ini = locateIniFile(commandLine.iniFile());
    const QString installDir = commandLine.installDir();
    // A failed start is told on standard error by the caller and in a box, for desktop starts.
    auto told = [&](const QString& text) -> std::unique_ptr<KostmoApp> {
        if (failure)
            *failure = text;
        return nullptr;
    };
    auto fail = [&](const QString& text, const QString& title) {
        services.dialogs.message(text, title, MsgIcon::Stop);
        return told(text);
    };
    if (!installDir.isEmpty() || !QFileInfo::exists(ini)) {
        QString error;
        const QString dir = installDir.isEmpty() ? defaultProgramDir() : installDir;
        if (!installProgram(dir, ini, &error))
            return fail(QStringLiteral("Installation in %1 fehlgeschlagen: %2").arg(dir, error),
                        QStringLiteral("Fehler"));
    }

    // Windows without an icon of their own (dialogs, lists) show the program's.
    QApplication::setWindowIcon(programIcon());
    std::unique_ptr<KostmoApp> app(new KostmoApp);
    const QString programDir =
        getProfileString(QString::fromLatin1(ini::kPathSection), QString::fromLatin1(ini::kPathKey), QString(), ini);
    const QStringList files = commandLine.files();
    if (!app->m_lock.acquire(programDir)) {
        // The program running there imports the files; without files this start has no task.
        if (!files.isEmpty() && ProgramChannel::send(programDir, files)) {
            if (handedOver)
                *handedOver = true;
            return nullptr;
        }
        return fail(programDirInUseMessage(programDir), QStringLiteral("Fehler"));
    }
    if (app->m_lock.held()) {
        app->m_channel = std::make_unique<ProgramChannel>();
        if (app->m_channel->listen(programDir)) {
            KostmoApp* self = app.get();
            QObject::connect(app->m_channel.get(), &ProgramChannel::filesReceived, app->m_channel.get(),
                             [self](const QStringList& received) { self->openFiles(received); });
        } else {
            app->m_channel.reset();
        }
    }
    app->m_pendingFiles = files;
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
    case StartupResult::Outcome::Failed: {
        const QString text = result.failure.isEmpty() ? QStringLiteral("Start fehlgeschlagen") : result.failure;
        showDatabaseError(services.dialogs, text);
        return told(text);
    }
    }
    app->m_started = true;
    app->m_damageAtStart = DbError::damageCount();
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
    if (!m_main) {
        // The top-level window: no parent, deleted by this object.
        m_main = new MDIForm1(*m_ctx);
        // The status line says where a print into a file went.
        m_ctx->reports().setFileWrittenHandler([main = m_main](const QString& file) {
            if (main)
                main->setStatusText(QStringLiteral("Gedruckt in die Datei %1").arg(QDir::toNativeSeparators(file)));
        });
    }
    m_main->updateTitle();
    m_main->show();
    // Files of the command line, or handed over during the first start: once the window shows.
    if (!m_pendingFiles.isEmpty())
        QTimer::singleShot(0, m_main.data(), [this] { openFiles({}); });
    return m_main.data();
}

void KostmoApp::openFiles(const QStringList& files)
{
    m_pendingFiles += files;
    if (m_main) {
        m_main->openMealMasterFiles(std::exchange(m_pendingFiles, {}));
    } else if (m_start) {
        m_start->raise();
        m_start->activateWindow();
    }
}

} // namespace kostmo
