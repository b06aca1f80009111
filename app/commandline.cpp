// The windowed program's command line.
#include "app/commandline.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace kostmo {

QString versionText()
{
    return QStringLiteral("kostmo 2.0");
}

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
        if (argument.isEmpty())
            continue;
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
