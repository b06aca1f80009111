// The windowed program's command line: --help, --version, --install DIR, --ini FILE, Meal-Master files.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class QTranslator;

namespace kostmo {

// "kostmo 2.0".
QString versionText();

// Loads Qt's own German texts (qtbase_de: "Aufruf", "Optionen", the standard buttons and context
// menus) into `translator` and installs it in the application object, which must exist. False
// when they are not installed.
bool installGermanQtTexts(QTranslator& translator);

// The command line without the options the window toolkit takes for itself ("-platform NAME",
// "-style=NAME", "-reverse", ...), so that it can be checked before the toolkit starts.
QStringList withoutToolkitOptions(const QStringList& arguments);

class WindowCommandLine {
public:
    WindowCommandLine();

    // Parses `arguments` (the program name first). False with errorText() set on an unknown
    // option or a missing value.
    bool parse(const QStringList& arguments);

    bool helpRequested() const;
    bool versionRequested() const;
    QString iniFile() const;    // empty when not given
    QString installDir() const; // empty when not given
    // The Meal-Master files to import, as absolute paths (a file: URL as its local file).
    QStringList files() const;
    QString errorText() const;
    QString helpText() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_install;
    QCommandLineOption m_ini;
};

} // namespace kostmo
