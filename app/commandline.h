// The windowed program's command line: --help, --version, --install DIR, --ini FILE, Meal-Master files.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace kostmo {

// "kostmo 2.0".
QString versionText();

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
