// Kostmo: builds the Qt services and runs the application.
#include "app/commandline.h"
#include "app/ui/kostmoapp.h"
#include "mealmaster/mmcli.h"
#include "platform/ui/qtdialogs.h"
#include "platform/ui/qthelpviewer.h"
#include "platform/ui/qtreportengine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>
#include <cstdio>
#include <optional>

namespace {

// --help and --version, answered before any window system is needed; nothing when the window
// program is to start. An unknown option is left to the second parse, once Qt has taken its own
// options (-platform, -style, ...) out of the command line.
std::optional<int> answerInformation(const QStringList& arguments, bool strict)
{
    kostmo::WindowCommandLine commandLine;
    if (!commandLine.parse(arguments)) {
        if (!strict)
            return std::nullopt;
        std::fprintf(stderr, "kostmo: %s\n%s", qPrintable(commandLine.errorText()), qPrintable(commandLine.helpText()));
        return 2;
    }
    if (commandLine.helpRequested()) {
        std::fputs(qPrintable(commandLine.helpText()), stdout);
        return 0;
    }
    if (commandLine.versionRequested()) {
        std::printf("%s\n", qPrintable(kostmo::versionText()));
        return 0;
    }
    return std::nullopt;
}

QStringList argumentList(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    // Headless Meal-Master commands: no display, no window toolkit.
    if (argc > 1 && kostmo::isMealMasterCommand(QString::fromLocal8Bit(argv[1]))) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return kostmo::runMealMasterCommand(QCoreApplication::arguments().mid(1), out, err);
    }

    // Window mode.
    QCoreApplication::setApplicationName(QStringLiteral("kostmo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0"));
    if (const std::optional<int> exitCode = answerInformation(argumentList(argc, argv), false))
        return *exitCode;

    QApplication app(argc, argv);
    // No display name: the window system would append it to every window title.
    // Ties the windows to the menu entry (task bar icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral("de.kostmo.Kostmo"));

    // Without a real locale ("C"), numbers follow the German conventions the program is made for.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // German captions for Qt's own buttons ("Ja", "Nein", "Abbrechen").
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    if (const std::optional<int> exitCode = answerInformation(QApplication::arguments(), true))
        return *exitCode;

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
        return 1;
    }
    return QApplication::exec();
}
