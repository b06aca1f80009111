// The windowed program's command line.
#include "app/commandline.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QUrl>

namespace kostmo {

// Works out what the windowed program was asked to do. The raw argument list first goes through
// withoutToolkitOptions, and the rest goes to WindowCommandLine::parse, which fills the one parser
// that the query methods read. The option and file queries therefore need a parse before them,
// while helpText depends on nothing but what the constructor registered. The German Qt texts are
// separate and need the application object.
QString versionText()
{
    return QStringLiteral("kostmo 2.0");
}

// The locale is fixed to German whatever the system uses. If loading fails, the && stops before
// anything is installed. The application object keeps a pointer and does not take ownership, so
// the caller's translator must outlive its use.
bool installGermanQtTexts(QTranslator& translator)
{
    return translator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(&translator);
}

// Walks the list once and copies what is not a toolkit option. Example: kostmo -platform xcb --ini
// a.ini becomes kostmo --ini a.ini, because platform takes a value and xcb is skipped with it.
QStringList withoutToolkitOptions(const QStringList& arguments)
{
    // The options of QGuiApplication and QApplication (X11 ones included), by whether they take a value.
    static const QStringList withValue{QStringLiteral("platform"),
                                       QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),
                                       QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"),
                                       QStringLiteral("geometry"),
                                       QStringLiteral("qwindowicon"),
                                       QStringLiteral("icon"),
                                       QStringLiteral("qwindowtitle"),
                                       QStringLiteral("title"),
                                       QStringLiteral("session"),
                                       QStringLiteral("display"),
                                       QStringLiteral("name"),
                                       QStringLiteral("style"),
                                       QStringLiteral("stylesheet"),
                                       QStringLiteral("qmljsdebugger"),
                                       QStringLiteral("dialogs"),
                                       QStringLiteral("visual")};
    static const QStringList flags{QStringLiteral("reverse"),     QStringLiteral("widgetcount"),
                                   QStringLiteral("testability"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"),      QStringLiteral("sync")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--")) { // what follows is no option
            // The "--" itself is kept too, so that the parser also reads the rest as file names.
            kept << arguments.mid(i);
            break;
        }
        // The program name stays even if it begins with a dash, since parse expects it first.
        // Values of the program's own options, such as a.ini after --ini, pass through here as
        // plain words.
        if (i == 0 || !arg.startsWith(QLatin1Char('-'))) {
            kept << arg;
            continue;
        }
        // One dash or two are accepted, so -style and --style both give "style".
        QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // With "-style=NAME" the value sits in the same argument; cutting it off leaves the bare
        // name for the lookup.
        if (equals >= 0)
            name.truncate(equals);
        if (withValue.contains(name)) {
            // If the value is missing at the end of the list, the index simply runs past the end
            // and the loop stops.
            if (equals < 0)
                ++i; // the value follows
        } else if (!flags.contains(name)) {
            // Unknown options are kept on purpose of the later check: parse must still see them to
            // report them.
            kept << arg;
        }
    }
    return kept;
}

// Options built with a value name (VERZEICHNIS, DATEI) require a value; the other two are plain
// switches. The parser gets copies, and the members remain as the keys for isSet and value.
WindowCommandLine::WindowCommandLine()
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Zeigt diese Hilfe.")),
      m_version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Zeigt die Programmversion.")),
      m_install(QStringLiteral("install"),
                QStringLiteral("Richtet das Programmverzeichnis VERZEICHNIS ein und schreibt ko20.ini."),
                QStringLiteral("VERZEICHNIS")),
      m_ini(QStringLiteral("ini"), QStringLiteral("Liest die Einstellungen aus DATEI statt aus ko20.ini."),
            QStringLiteral("DATEI"))
{
    m_parser.setApplicationDescription(
        QStringLiteral("Kostmo – Nährwerte, Ernährungsstatistik und Rezepte.\n"
                       "Ohne Fenster: kostmo mm-create | mm-import | mm-export | mm-search "
                       "(Hilfe mit kostmo mm-… --help)."));
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    m_parser.addOption(m_install);
    m_parser.addOption(m_ini);
    // This shapes the help text alone; the parser takes any number of file names regardless.
    m_parser.addPositionalArgument(
        QStringLiteral("DATEI"),
        QStringLiteral("Meal-Master Dateien, die in die geöffnete Sammlung importiert werden."),
        QStringLiteral("[DATEI …]"));
}

bool WindowCommandLine::parse(const QStringList& arguments)
{
    return m_parser.parse(arguments);
}

QStringList WindowCommandLine::files() const
{
    QStringList files;
    for (const QString& argument : m_parser.positionalArguments()) {
        // An empty argument names no file.
        if (argument.isEmpty())
            continue;
        // Testing for "file:" instead of any scheme keeps a Windows path like C:/a.mmf from being
        // read as a URL with the scheme "c".
        const bool url = argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
        files << QFileInfo(url ? QUrl(argument).toLocalFile() : argument).absoluteFilePath();
    }
    return files;
}

bool WindowCommandLine::helpRequested() const
{
    return m_parser.isSet(m_help);
}

bool WindowCommandLine::versionRequested() const
{
    return m_parser.isSet(m_version);
}

// If the option is given twice, the last value counts. An empty value looks the same as no option.
QString WindowCommandLine::iniFile() const
{
    return m_parser.value(m_ini);
}

QString WindowCommandLine::installDir() const
{
    return m_parser.value(m_install);
}

QString WindowCommandLine::errorText() const
{
    return m_parser.errorText();
}

QString WindowCommandLine::helpText() const
{
    QString text = m_parser.helpText();
    // Asked before the application object exists, the parser knows no program name.
    if (!QCoreApplication::instance())
        text.replace(QLatin1String("<executable_name>"), QLatin1String("kostmo"));
    return text;
}

} // namespace kostmo
