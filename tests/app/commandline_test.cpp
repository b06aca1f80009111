// The windowed program's command line.
#include "app/commandline.h"
#include "tests/testlib/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace kostmo {
namespace {

// Checks the command line of the windowed program both inside this process and from outside.
// Tables of arguments go through WindowCommandLine and withoutToolkitOptions, with Case holding
// one argument list and the values expected after parsing it; the built binary is also run as a
// child process and judged by its exit code and output. One test installs Qt's German texts for
// the whole application and removes them at its end. The last one hands a bad option to
// KostmoApp::start and expects no application back.
struct Case {
    QStringList args;
    bool ok;
    QString ini;
    QString install;
    bool help;
    bool version;
    QStringList files = {};
};

TEST(WindowCommandLine, OptionsAndErrors)
{
    // The list starts with the program name, as argv does; it is skipped and never appears among
    // the files.
    const QString k = QStringLiteral("kostmo");
    // An option's value may follow as its own argument or after an equals sign, and an option
    // without its value is an error. Rows that give no files expect an empty list.
    const Case cases[] = {
        {{k}, true, {}, {}, false, false},
        {{k, QStringLiteral("--ini"), QStringLiteral("/a/b.ini")}, true, QStringLiteral("/a/b.ini"), {}, false, false},
        {{k, QStringLiteral("--ini=/c/d.ini"), QStringLiteral("--install"), QStringLiteral("/p")},
         true,
         QStringLiteral("/c/d.ini"),
         QStringLiteral("/p"),
         false,
         false},
        {{k, QStringLiteral("--help")}, true, {}, {}, true, false},
        {{k, QStringLiteral("-v")}, true, {}, {}, false, true},
        {{k, QStringLiteral("--ini")}, false, {}, {}, false, false},
        {{k, QStringLiteral("--bogus")}, false, {}, {}, false, false},
        // Files to import, made absolute; a file: URL is its local file; after "--" a name may
        // start with "-".
        {{k, QStringLiteral("rezepte.mmf"), QStringLiteral("/a/B.MMF")},
         true,
         {},
         {},
         false,
         false,
         {QDir::current().absoluteFilePath(QStringLiteral("rezepte.mmf")), QStringLiteral("/a/B.MMF")}},
        {{k, QStringLiteral("--ini"), QStringLiteral("/a/b.ini"), QStringLiteral("file:///c/Suppen%20alt.txt"),
          QStringLiteral("--"), QStringLiteral("-x.mmf")},
         true,
         QStringLiteral("/a/b.ini"),
         {},
         false,
         false,
         {QStringLiteral("/c/Suppen alt.txt"), QDir::current().absoluteFilePath(QStringLiteral("-x.mmf"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        WindowCommandLine line;
        ASSERT_EQ(line.parse(c.args), c.ok) << line.errorText().toStdString();
        // After a parse that is meant to fail only the error text counts; the getters are not
        // compared.
        if (!c.ok) {
            EXPECT_FALSE(line.errorText().isEmpty());
            continue;
        }
        EXPECT_EQ(line.iniFile(), c.ini);
        EXPECT_EQ(line.installDir(), c.install);
        EXPECT_EQ(line.helpRequested(), c.help);
        EXPECT_EQ(line.versionRequested(), c.version);
        EXPECT_EQ(line.files(), c.files);
    }
}

TEST(WindowCommandLine, HelpNamesEveryOption)
{
    const QString help = WindowCommandLine().helpText();
    // The names are decoded as UTF-8 because the ellipsis is not ASCII: its three bytes would
    // become three characters in Latin-1 and never match.
    for (const char* option : {"--help", "--version", "--install <VERZEICHNIS>", "--ini <DATEI>", "[DATEI …]"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
}

TEST(WindowCommandLine, ToolkitOptionsAreLeftToTheToolkit)
{
    // Splits at spaces, so no argument in the table can contain one.
    const auto list = [](const char* line) { return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts); };
    // An option that takes a value must take it along: -platform removes offscreen too, while
    // -reverse removes only itself and --style=Fusion carries its value inside. After "--"
    // everything stays, so -style there is a file name. Unknown options such as --bogus are kept
    // for the program's own parser to refuse.
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"kostmo -platform offscreen --ini a.ini", "kostmo --ini a.ini"},
        {"kostmo --style=Fusion -reverse -display :1 --help", "kostmo --help"},
        {"kostmo -qwindowgeometry 800x600+0+0 -name x --bogus", "kostmo --bogus"},
        {"kostmo --install /p -- -style", "kostmo --install /p -- -style"},
        {"kostmo datei.mdb -x", "kostmo datei.mdb -x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutToolkitOptions(list(c.given)), list(c.kept)) << c.given;
}

TEST(WindowCommandLine, QtTextsAreGerman)
{
    // Installing does not hand over ownership, so the translator has to live as long as its texts
    // are used.
    QTranslator qtTexts;
    ASSERT_TRUE(installGermanQtTexts(qtTexts)) << "qtbase_de.qm is missing (Debian: qt6-translations-l10n)";
    WindowCommandLine line;
    EXPECT_FALSE(line.parse({QStringLiteral("kostmo"), QStringLiteral("--bogus")}));
    EXPECT_EQ(line.errorText(), QStringLiteral("Unbekannte Option 'bogus'."));
    const QString help = line.helpText();
    EXPECT_TRUE(help.contains(QLatin1String("Aufruf: "))) << help.toStdString();
    EXPECT_TRUE(help.contains(QLatin1String("[Optionen]"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QLatin1String("\nOptionen:\n"))) << help.toStdString();
    QCoreApplication::removeTranslator(&qtTexts);
}

// The program itself, without any display: the command line is answered before a window
// system is asked for.
TEST(WindowCommandLine, ProgramAnswersWithoutADisplay)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed so that the child finds no display even when the tests themselves run on a desktop.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    // Home and ini file point into the temporary directory, which keeps the child away from the
    // settings of whoever runs the tests.
    env.insert(QStringLiteral("KOSTMO_INI"), home.filePath(QStringLiteral("ko20.ini")));
    // A wrong option ends with 2, a missing display with 1. The file argument alone is valid, so
    // that run gets as far as the display check, while help and version succeed without one.
    const struct {
        QStringList args;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {{QStringLiteral("--bogus")}, 2, "", "kostmo: Unbekannte Option 'bogus'.\nAufruf: "},
        {{QStringLiteral("rezepte.mmf")}, 1, "", "kostmo: Es ist keine Anzeige da (DISPLAY ist nicht gesetzt)"},
        {{QStringLiteral("--help")}, 0, "Aufruf: ", ""},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")},
         0,
         "kostmo 2.0\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KOSTMO_BINARY), c.args);
        // Gives the program 20 seconds; a run that hangs fails here instead of blocking the tests.
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.code) << err.toStdString();
        // A reverse search from position 0 can match only at the start, so this is a prefix test.
        // An empty expectation matches any text, which is why empty output is checked separately
        // below.
        EXPECT_EQ(out.toStdString().rfind(c.out, 0), 0u) << out.toStdString();
        EXPECT_EQ(err.toStdString().rfind(c.err, 0), 0u) << err.toStdString();
        // The option list goes to standard error after a wrong option and to standard output for
        // --help, so the two are joined before the search.
        if (c.code == 2 || out.startsWith(QLatin1String("Aufruf"))) {
            EXPECT_TRUE((out + err).contains(QLatin1String("\nOptionen:\n")));
        }
        if (c.code != 0) {
            EXPECT_TRUE(out.isEmpty());
        }
    }
}

TEST(WindowCommandLine, ProgramStartRefusesAnUnknownOption)
{
    test::TestEnv env;
    env.install();
    QString failure;
    auto app =
        KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), env.iniFile(), QStringLiteral("-x")},
                         env.services(), &failure);
    // The option -x is not known to the program, so start returns null and reports the name
    // without its dash.
    EXPECT_FALSE(app);
    EXPECT_TRUE(failure.contains(QLatin1String("'x'"))) << failure.toStdString();
}

} // namespace
} // namespace kostmo
