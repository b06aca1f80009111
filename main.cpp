// Kostmo: builds the Qt services and runs the application.
#include "app/backupcli.h"
#include "app/commandline.h"
#include "app/ui/kostmoapp.h"
#include "core/exitcodes.h"
#include "mealmaster/mmcli.h"
#include "platform/ui/qtdialogs.h"
#include "platform/ui/qthelpviewer.h"
#include "platform/ui/qtreportengine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>
#include <cstdio>
#include <optional>

namespace {

// --help, --version and a command line that is wrong, answered before the window toolkit starts
// (so also without a display); nothing when the window program is to start.
std::optional<int> answerInformation(const QStringList& arguments)
{
    kostmo::WindowCommandLine commandLine;
    if (!commandLine.parse(kostmo::withoutToolkitOptions(arguments))) {
        std::fprintf(stderr, "kostmo: %s\n%s", qPrintable(commandLine.errorText()), qPrintable(commandLine.helpText()));
        return kostmo::exitcode::kUsage;
    }
    if (commandLine.helpRequested()) {
        std::fputs(qPrintable(commandLine.helpText()), stdout);
        return kostmo::exitcode::kOk;
    }
    if (commandLine.versionRequested()) {
        std::printf("%s\n", qPrintable(kostmo::versionText()));
        return kostmo::exitcode::kOk;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("kostmo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0"));

    // Headless Meal-Master commands: no display, no window toolkit.
    if (argc > 1 && kostmo::isMealMasterCommand(QString::fromLocal8Bit(argv[1]))) {
        QCoreApplication core(argc, argv);
        QTranslator qtTexts;
        kostmo::installGermanQtTexts(qtTexts);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return kostmo::runMealMasterCommand(QCoreApplication::arguments().mid(1), out, err);
    }
    if (argc > 1 && kostmo::isBackupCommand(QString::fromLocal8Bit(argv[1]))) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return kostmo::runBackupCommand(QCoreApplication::arguments().mid(1), kostmo::SystemClock(), out, err);
    }

    // The command line is checked before any window system is asked for.
    {
        QCoreApplication early(argc, argv);
        QTranslator qtTexts;
        kostmo::installGermanQtTexts(qtTexts);
        if (const std::optional<int> exitCode = answerInformation(QCoreApplication::arguments()))
            return *exitCode;
        // Without any display Qt would abort; say so in the program's words.
        const bool platformGiven = QCoreApplication::arguments().contains(QStringLiteral("-platform"));
        if (!platformGiven && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            std::fputs(
                qPrintable(QStringLiteral("kostmo: Es ist keine Anzeige da (DISPLAY ist nicht gesetzt); die Fenster "
                                          "können nicht geöffnet werden. Ohne Fenster: kostmo mm-… oder "
                                          "kostmo backup / restore.\n")),
                stderr);
            return kostmo::exitcode::kProblems;
        }
    }

    QApplication app(argc, argv);
    // No display name: the window system would append it to every window title.
    // Ties the windows to the menu entry (task bar icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral("de.kostmo.Kostmo"));

    // Without a real locale ("C"), numbers follow the German conventions the program is made for.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // German captions for Qt's own buttons ("Ja", "Nein", "Abbrechen") and context menus.
    QTranslator qtTexts;
    kostmo::installGermanQtTexts(qtTexts);

    kostmo::QtDialogs dialogs;
    kostmo::QtHelpViewer help;
    kostmo::QtReportEngine reports(dialogs);
    kostmo::SystemClock clock;

    QString failure;
    bool handedOver = false;
    auto program = kostmo::KostmoApp::start(QApplication::arguments(), kostmo::Services{dialogs, help, reports, clock},
                                            &failure, &handedOver);
    // The program already running on the directory took the files.
    if (handedOver)
        return 0;
    if (!program) {
        std::fprintf(stderr, "kostmo: %s\n", qPrintable(failure));
        return kostmo::exitcode::kProblems;
    }
    return QApplication::exec();
}
