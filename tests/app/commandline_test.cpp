// The windowed program's command line.
#include "app/commandline.h"
#include "tests/testlib/testenv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kostmo {
namespace {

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
    const QString k = QStringLiteral("kostmo");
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
    for (const char* option : {"--help", "--version", "--install <VERZEICHNIS>", "--ini <DATEI>", "[DATEI …]"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
}

TEST(WindowCommandLine, ProgramStartRefusesAnUnknownOption)
{
    test::TestEnv env;
    env.install();
    QString failure;
    auto app =
        KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), env.iniFile(), QStringLiteral("-x")},
                         env.services(), &failure);
    EXPECT_FALSE(app);
    EXPECT_TRUE(failure.contains(QLatin1String("'x'"))) << failure.toStdString();
}

} // namespace
} // namespace kostmo
