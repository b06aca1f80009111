// Private-profile reading and writing of ini files.
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kostmo {
namespace {

// Checks reading and writing single ini entries against the exact bytes of the file. Each test
// gets its own temporary folder through the fixture: it puts raw bytes there, reads or changes an
// entry through the profile functions, and compares the file's bytes afterwards. Comparing bytes
// instead of values read back shows that everything around the entry stays as it was. Two tests
// also change state outside the folder, the read fault and an environment variable, and undo it
// before they end.
class Profile : public ::testing::Test {
protected:
    QString file(const QString& name = QStringLiteral("ko20.ini")) const { return m_dir.filePath(name); }

    void put(const QByteArray& content, const QString& name = QStringLiteral("ko20.ini")) const
    {
        QFile f(file(name));
        // The assertion returns from this helper only, not from the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QByteArray contents(const QString& name = QStringLiteral("ko20.ini")) const
    {
        QFile f(file(name));
        // A file that cannot be opened looks the same as an empty one to the caller.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString get(const char* section, const char* key, const QString& name = QStringLiteral("ko20.ini")) const
    {
        // The marker text tells a missing key from one that is present with an empty value.
        return getProfileString(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("<default>"),
                                file(name));
    }

    bool set(const char* section, const char* key, const char* value) const
    {
        // Writes go to the default file name only; reads can name another file.
        return writeProfileString(QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(value), file());
    }

    QTemporaryDir m_dir;
};

// The sample mixes the irregular forms that the reader must cope with and the writer must leave
// alone: a header with blanks inside and around its brackets, blanks around "=", a value
// containing "=", a quoted value, comment lines and a line with no "=".
const QByteArray kSample = "; Kostmo settings\n"
                           "\n"
                           "[Programmpfad]\n"
                           "Pfad=/opt/kostmo/\n"
                           "\n"
                           "  [ Allgemeines ]  \n"
                           "Autojoker = 1 \n"
                           "# own note\n"
                           "Autorefresh=0\n"
                           "Fremd=a=b=c\n"
                           "Leer=\n"
                           "Zitat=\"  quoted  \"\n"
                           "nur Text\n"
                           "\n"
                           "[Einheiten]\n"
                           "Kalorien=1\n"
                           "BE=0\n"
                           "\n"
                           "[Meal-Master]\n"
                           "Importoptionen=3\n";

TEST_F(Profile, ReadsKeysOfSectionsWithoutCase)
{
    put(kSample);
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Programmpfad", "Pfad", "/opt/kostmo/"},
        {"PROGRAMMPFAD", "pfad", "/opt/kostmo/"},
        {"allgemeines", "AUTOJOKER", "1"}, // blanks around the name and the value
        {"Allgemeines", "Autorefresh", "0"},
        {"Allgemeines", "Fremd", "a=b=c"},      // text after the first "="
        {"Allgemeines", "Leer", ""},            // present but empty: not the default
        {"Allgemeines", "Zitat", "  quoted  "}, // enclosing quotes removed
        {"Einheiten", "BE", "0"},
        {"Meal-Master", "Importoptionen", "3"},
        {"Allgemeines", "Kalorien", "<default>"}, // key of another section
        {"Einheiten", "Autojoker", "<default>"},
        {"Fehlt", "Pfad", "<default>"},
        {"Allgemeines", "nur Text", "<default>"}, // a line without "=" is no key
        {"Allgemeines", "# own note", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(c.section, c.key), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;
}

TEST_F(Profile, MissingOrUnreadableFileGivesTheDefault)
{
    EXPECT_EQ(get("Programmpfad", "Pfad"), QStringLiteral("<default>"));
    // A folder with the name of an ini file exists but cannot be read as a file, which is a
    // different failure from the missing file above.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("dir.ini")));
    EXPECT_EQ(get("Programmpfad", "Pfad", QStringLiteral("dir.ini")), QStringLiteral("<default>"));
}

TEST_F(Profile, BinaryFileIsReadAndExtendedWithoutHarm)
{
    QByteArray garbage;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (int i = 0; i < 64 * 1024; ++i)
        garbage.append(char(rng.bounded(256)));
    garbage.replace('[', 'x');  // no section may appear by chance
    garbage.replace('\r', 'y'); // and the file's line end is "\n"
    put(garbage);
    EXPECT_EQ(get("Einheiten", "BE"), QStringLiteral("<default>"));

    ASSERT_TRUE(set("Einheiten", "BE", "1"));
    EXPECT_EQ(get("Einheiten", "BE"), QStringLiteral("1"));
    const QByteArray after = contents();
    // The old bytes must all come through the rewrite, including zero bytes and sequences that are
    // not valid UTF-8.
    EXPECT_TRUE(after.startsWith(garbage));
    EXPECT_TRUE(after.endsWith("[Einheiten]\nBE=1\n")) << after.right(40).toStdString();
}

TEST_F(Profile, ValuesAreCutAt255Characters)
{
    const QByteArray longValue(300, 'v');
    // One value lies above the limit and one exactly on it: 300 characters come back as 255, while
    // 255 come back whole.
    put("[Programmpfad]\nPfad=" + longValue + "\nKurz=" + QByteArray(255, 'k') + "\n");
    EXPECT_EQ(get("Programmpfad", "Pfad"), QString(255, QLatin1Char('v')));
    EXPECT_EQ(get("Programmpfad", "Kurz"), QString(255, QLatin1Char('k')));
}

TEST_F(Profile, WritingChangesOnlyTheLineOfTheKey)
{
    put(kSample);
    ASSERT_TRUE(set("ALLGEMEINES", "autojoker", "0"));
    QByteArray expected = kSample;
    // The key keeps the spelling of the file, not that of the call, but the blanks around "=" and
    // after the value go.
    expected.replace("Autojoker = 1 \n", "Autojoker=0\n");
    EXPECT_EQ(contents(), expected);

    ASSERT_TRUE(set("Einheiten", "Kalorien", "0"));
    expected.replace("Kalorien=1\n", "Kalorien=0\n");
    EXPECT_EQ(contents(), expected);
}

TEST_F(Profile, WritingAddsKeysAndSections)
{
    put(kSample);
    ASSERT_TRUE(set("einheiten", "Neu", "x")); // after the section's last line, before the blank line
    ASSERT_TRUE(set("Andere", "Schluessel", "Wert"));
    QByteArray expected = kSample;
    expected.replace("BE=0\n", "BE=0\nNeu=x\n");
    // A new section goes to the end of the file, with no blank line put before it.
    expected += "[Andere]\nSchluessel=Wert\n";
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(get("Einheiten", "neu"), QStringLiteral("x"));
}

TEST_F(Profile, WritingKeepsLineEndsForeignBytesAndTheMissingLastLineEnd)
{
    // Windows line ends, a Windows-1252 "ü" and no line end after the last line.
    const QByteArray original = "[Programmpfad]\r\nPfad=C:\\K\xFC"
                                "che\\\r\n; Kommentar \xE4\r\n[Einheiten]\r\nBE=0";
    put(original);
    // The single byte FC is not valid UTF-8, so the value has to be read as Windows-1252 to give
    // "ü".
    EXPECT_EQ(get("Programmpfad", "Pfad"), QStringLiteral("C:\\Küche\\"));

    ASSERT_TRUE(set("Einheiten", "Kalorien", "1"));
    // The last line first gets its missing end, or the new key would run on from "BE=0". Both
    // added line ends follow the CR LF of the file.
    EXPECT_EQ(contents(), original + "\r\nKalorien=1\r\n");
    ASSERT_TRUE(set("Programmpfad", "Benutzer", "Jürgen"));
    // The new key goes directly after the last key of its section, before the comment line. Its
    // "ü" is written as the UTF-8 bytes C3 BC while the old FC stays, so the file now holds both
    // encodings. The literal is split after FC because the "c" of "che" would otherwise count as
    // another hex digit.
    EXPECT_EQ(contents(), QByteArray("[Programmpfad]\r\nPfad=C:\\K\xFC"
                                     "che\\\r\nBenutzer=J\xC3\xBCrgen\r\n"
                                     "; Kommentar \xE4\r\n[Einheiten]\r\nBE=0\r\nKalorien=1\r\n"));
    // The encoding cannot be chosen once for the whole file: the FC elsewhere must not make this
    // value read as Windows-1252.
    EXPECT_EQ(get("Programmpfad", "Benutzer"), QStringLiteral("Jürgen"));
}

TEST_F(Profile, ByteOrderMarkIsSkippedAndKept)
{
    put("\xEF\xBB\xBF[Einheiten]\nBE=1\n");
    // The section is found although its bracket is not the first byte of the file.
    EXPECT_EQ(get("Einheiten", "BE"), QStringLiteral("1"));
    ASSERT_TRUE(set("Einheiten", "BE", "0"));
    EXPECT_EQ(contents(), QByteArray("\xEF\xBB\xBF[Einheiten]\nBE=0\n"));
}

TEST_F(Profile, WritingCreatesTheFileAndItsFolder)
{
    const QString nested = m_dir.filePath(QStringLiteral("conf/sub/ko20.ini"));
    ASSERT_TRUE(writeProfileString(QStringLiteral("Einheiten"), QStringLiteral("BE"), QStringLiteral("1"), nested));
    // The second call finds the file and section made by the first and adds to them.
    ASSERT_TRUE(
        writeProfileString(QStringLiteral("Einheiten"), QStringLiteral("Kalorien"), QStringLiteral("0"), nested));
    QFile f(nested);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Einheiten]\nBE=1\nKalorien=0\n"));
}

TEST_F(Profile, RefusesWhatCannotBeWrittenAsOneEntry)
{
    put(kSample);
    // Written as it is, the line break would start a new section in the middle of this one.
    EXPECT_FALSE(set("Einheiten", "BE", "1\n[Programmpfad]"));
    // This would read back as key "B" with the value "E=1".
    EXPECT_FALSE(set("Einheiten", "B=E", "1"));
    EXPECT_FALSE(set("", "BE", "1"));
    EXPECT_EQ(contents(), kSample);
}

TEST_F(Profile, UnreadableFileIsNotReplaced)
{
    put(kSample);
    // The seam fails the read as missing permissions do (they do not apply to root).
    const QString unreadable = file();
    // The fault stays set beyond this test unless it is cleared. It hits only this path, and the
    // contents helper opens the file directly, without the profile functions.
    setProfileReadFault([unreadable](const QString& f) { return f == unreadable; });
    EXPECT_EQ(get("Einheiten", "BE"), QStringLiteral("<default>"));
    // Writing needs the old content first; going on after a failed read would leave a file with
    // just the new entry.
    EXPECT_FALSE(set("Einheiten", "BE", "1"));
    setProfileReadFault({});
    EXPECT_EQ(contents(), kSample);
    EXPECT_EQ(get("Einheiten", "BE"), QStringLiteral("0"));
}

TEST(LocateIniFile, OptionThenEnvironmentThenConfigDirectory)
{
    const QByteArray saved = qgetenv("KOSTMO_INI");
    // qgetenv gives an empty array both for an unset and for an empty variable, so whether it was
    // set is asked separately.
    const bool hadEnv = qEnvironmentVariableIsSet("KOSTMO_INI");
    qputenv("KOSTMO_INI", "/env/ko20.ini");
    EXPECT_EQ(locateIniFile(QStringLiteral("/a/b.ini")), QStringLiteral("/a/b.ini"));
    EXPECT_EQ(locateIniFile(QString()), QStringLiteral("/env/ko20.ini"));
    // From a whole command line, other options and arguments beside it.
    const QString kostmo = QStringLiteral("kostmo");
    EXPECT_EQ(locateIniFile(QStringList{kostmo, QStringLiteral("--ini"), QStringLiteral("/a/b.ini")}),
              QStringLiteral("/a/b.ini"));
    // The option also works in its "=" form and after a subcommand with options of its own.
    EXPECT_EQ(
        locateIniFile(QStringList{kostmo, QStringLiteral("mm-import"), QStringLiteral("--option"), QStringLiteral("2"),
                                  QStringLiteral("--ini=/c/d.ini"), QStringLiteral("x.mdb")}),
        QStringLiteral("/c/d.ini"));
    EXPECT_EQ(locateIniFile(QStringList{kostmo}), QStringLiteral("/env/ko20.ini"));
    // An option without its value counts as not given, and the environment decides.
    EXPECT_EQ(locateIniFile(QStringList{kostmo, QStringLiteral("--ini")}), QStringLiteral("/env/ko20.ini"));
    // Only without the variable does the lookup reach the configuration directory.
    qunsetenv("KOSTMO_INI");
    EXPECT_EQ(locateIniFile(QString()), QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                            .filePath(QStringLiteral("ko20.ini")));
    // If the variable was not set before, the unset above has already restored that state.
    if (hadEnv)
        qputenv("KOSTMO_INI", saved);
}

} // namespace
} // namespace kostmo
