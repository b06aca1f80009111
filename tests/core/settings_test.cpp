// The five settings values of ko20.ini.
#include "core/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kostmo {
namespace {

// The fixture gives each test its own temporary folder and the path of a ko20.ini in it, which
// does not exist until put writes it. Tests then go through Settings::read or Settings::write and
// compare either single values or the complete bytes of the file.
class SettingsFile : public ::testing::Test {
protected:
    // Opening with WriteOnly empties an existing file, and the QFile closes on return, so the
    // content is on disk before Settings reads it.
    void put(const QByteArray& content)
    {
        QFile f(m_ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray contents() const
    {
        QFile f(m_ini);
        // An unreadable file gives empty bytes, which makes the caller's comparison fail.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    // Must stay below m_dir: members are initialised in declaration order and this path is built
    // from the folder.
    QString m_ini = m_dir.filePath(QStringLiteral("ko20.ini"));
};

TEST_F(SettingsFile, ReadsEachKeyFromItsSection)
{
    // The spelling [allgemeines] and AUTOJOKER differs from what write produces, so names are
    // matched without case. [Andere] comes last, so a lookup that ignored sections and took the
    // last hit would return 9.
    put("[Programmpfad]\nPfad=/opt/kostmo/\n"
        "[allgemeines]\nAUTOJOKER=0\nAutorefresh=1\n"
        "[Einheiten]\nKalorien=0\nBE=1\n"
        "[Meal-Master]\nImportoptionen=2\n"
        // The same keys elsewhere must not be taken.
        "[Andere]\nKalorien=9\nImportoptionen=9\n");
    const Settings s = Settings::read(m_ini);
    EXPECT_EQ(s.autojoker, QStringLiteral("0"));
    EXPECT_EQ(s.autorefresh, QStringLiteral("1"));
    EXPECT_EQ(s.kalorien, QStringLiteral("0"));
    EXPECT_EQ(s.be, QStringLiteral("1"));
    EXPECT_EQ(s.importoptionen, QStringLiteral("2"));
    EXPECT_FALSE(s.autojokerOn());
    EXPECT_TRUE(s.autorefreshOn());
    EXPECT_TRUE(s.units().kilojoule);
    EXPECT_TRUE(s.units().breadUnits);
}

TEST_F(SettingsFile, MissingKeysReadEmpty)
{
    put("[Programmpfad]\nPfad=/opt/kostmo/\n[Einheiten]\nBE=1\n");
    const Settings s = Settings::read(m_ini);
    EXPECT_EQ(s.be, QStringLiteral("1"));
    for (const QString& v : {s.autojoker, s.autorefresh, s.kalorien, s.importoptionen})
        EXPECT_TRUE(v.isEmpty()) << v.toStdString();
    EXPECT_FALSE(s.units().kilojoule); // a missing Kalorien keeps kcal
}

TEST_F(SettingsFile, WritesInTheDialogsOrderAndKeepsTheRest)
{
    put("[Programmpfad]\nPfad=/opt/kostmo/\n; keep me\n");
    Settings s;
    s.autojoker = QStringLiteral("1");
    s.autorefresh = QStringLiteral("0");
    s.kalorien = QStringLiteral("0");
    s.be = QStringLiteral("1");
    s.importoptionen = QStringLiteral("3");
    ASSERT_TRUE(s.write(m_ini));
    // The full comparison shows that existing lines and the comment stay untouched, that missing
    // sections are appended, and that Autorefresh comes before Autojoker.
    EXPECT_EQ(contents(), QByteArray("[Programmpfad]\nPfad=/opt/kostmo/\n; keep me\n"
                                     "[Allgemeines]\nAutorefresh=0\nAutojoker=1\n"
                                     "[Einheiten]\nKalorien=0\nBE=1\n"
                                     "[Meal-Master]\nImportoptionen=3\n"));
    const Settings back = Settings::read(m_ini);
    EXPECT_EQ(back.autojoker, s.autojoker);
    EXPECT_EQ(back.autorefresh, s.autorefresh);
    EXPECT_EQ(back.kalorien, s.kalorien);
    EXPECT_EQ(back.be, s.be);
    EXPECT_EQ(back.importoptionen, s.importoptionen);

    // A second write changes the values in place.
    s.autojoker = QStringLiteral("0");
    s.importoptionen = QStringLiteral("1");
    ASSERT_TRUE(s.write(m_ini));
    // Only the two changed values differ from the first result: no section or key is repeated or
    // moved.
    EXPECT_EQ(contents(), QByteArray("[Programmpfad]\nPfad=/opt/kostmo/\n; keep me\n"
                                     "[Allgemeines]\nAutorefresh=0\nAutojoker=0\n"
                                     "[Einheiten]\nKalorien=0\nBE=1\n"
                                     "[Meal-Master]\nImportoptionen=1\n"));
}

} // namespace
} // namespace kostmo
