// Kostmo: builds the Qt services and runs the application.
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

int main(int argc, char** argv)
{
    // Headless Meal-Master commands: no display, no window toolkit.
    if (argc > 1 && kostmo::isMealMasterCommand(QString::fromLocal8Bit(argv[1]))) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return kostmo::runMealMasterCommand(QCoreApplication::arguments().mid(1), out, err);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kostmo"));
    // No display name: the window system would append it to every window title.

    // Without a real locale ("C"), numbers follow the German conventions the program is made for.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // German captions for Qt's own buttons ("Ja", "Nein", "Abbrechen").
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    kostmo::QtDialogs dialogs;
    kostmo::QtHelpViewer help;
    kostmo::QtReportEngine reports(dialogs);
    kostmo::SystemClock clock;

    QString failure;
    auto program =
        kostmo::KostmoApp::start(QApplication::arguments(), kostmo::Services{dialogs, help, reports, clock}, &failure);
    if (!program) {
        std::fprintf(stderr, "kostmo: %s\n", qPrintable(failure));
        return 1;
    }
    return QApplication::exec();
}
