// The windowed program's command line.
#include "app/commandline.h"
#include "tests/testlib/testenv.h"

#include <gtest/gtest.h>

namespace kostmo {
namespace {

// Feeds argument lists to WindowCommandLine and compares the parsed paths and flags, or expects an
// error text where parsing must fail. Further tests look for the options in the help text and
// check that KostmoApp::start gives up on an unknown option. Each list starts with the program
// name, as argv does.
struct Case {
    QStringList args;
    bool ok;
    QString ini;
    QString install;
    bool help;
    bool version;
};

TEST(WindowCommandLine, OptionsAndErrors)
{
    const QString k = QStringLiteral("kostmo");
    // Both spellings of a value are covered, "--ini x" and "--ini=x". The last three must fail: a
    // missing value, an unknown option and a stray file name.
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
        {{k, QStringLiteral("datei.mdb")}, false, {}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // A new parser for each case, so nothing carries over from the one before.
        WindowCommandLine line;
        ASSERT_EQ(line.parse(c.args), c.ok) << line.errorText().toStdString();
        // After a refusal only the error text counts; the paths and flags are not looked at.
        if (!c.ok) {
            EXPECT_FALSE(line.errorText().isEmpty());
            continue;
        }
        EXPECT_EQ(line.iniFile(), c.ini);
        EXPECT_EQ(line.installDir(), c.install);
        EXPECT_EQ(line.helpRequested(), c.help);
        EXPECT_EQ(line.versionRequested(), c.version);
    }
}

TEST(WindowCommandLine, HelpNamesEveryOption)
{
    const QString help = WindowCommandLine().helpText();
    for (const char* option : {"--help", "--version", "--install <VERZEICHNIS>", "--ini <DATEI>"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

TEST(WindowCommandLine, ProgramStartRefusesAnUnknownOption)
{
    test::TestEnv env;
    // With a complete installation in place, the unknown option is the one thing left to stop the
    // start.
    env.install();
    QString failure;
    auto app =
        KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), env.iniFile(), QStringLiteral("-x")},
                         env.services(), &failure);
    EXPECT_FALSE(app);
    // The message names the option without its dash.
    EXPECT_TRUE(failure.contains(QLatin1String("'x'"))) << failure.toStdString();
}

} // namespace
} // namespace kostmo
