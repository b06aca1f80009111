// The windowed program's command line: --help, --version, --install DIR, --ini FILE.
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
    // option, a missing value or a stray argument.
    bool parse(const QStringList& arguments);

    bool helpRequested() const;
    bool versionRequested() const;
    QString iniFile() const;    // empty when not given
    QString installDir() const; // empty when not given
    QString errorText() const;
    QString helpText() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_install;
    QCommandLineOption m_ini;
    QString m_strayArgument;
};

} // namespace kostmo
