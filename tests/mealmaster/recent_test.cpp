// The list of the collections opened last, in ko20.ini.
#include "mealmaster/mmrecent.h"
#include "platform/profile.h"
#include "tests/testlib/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kostmo;

// A path that ko20.ini cannot give back whole (a line break, more than 255 characters) is not
// stored, and the list stays as it was; a relative path is stored as the absolute one, once.
TEST(RecentCollections, OnlyPathsTheSettingsFileGivesBack)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ko20.ini"));
    const QString a = dir.filePath(QStringLiteral("a.mdb"));
    test::writeFile(a, "x");
    ASSERT_TRUE(rememberRecentCollection(ini, a));

    const QString longName = dir.path() + QLatin1Char('/') + QString(255, QLatin1Char('l'));
    const QString lineBreak = dir.filePath(QStringLiteral("zwei\nZuletzt1=fremd.mdb"));
    for (const QString& path : {longName, lineBreak}) {
        test::writeFile(path, "x");
        EXPECT_FALSE(rememberRecentCollection(ini, path));
        EXPECT_EQ(recentCollections(ini), QStringList{a});
    }

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    test::writeFile(dir.filePath(QStringLiteral("b.mdb")), "x");
    EXPECT_TRUE(rememberRecentCollection(ini, QStringLiteral("b.mdb")));
    EXPECT_TRUE(rememberRecentCollection(ini, dir.filePath(QStringLiteral("b.mdb"))));
    QDir::setCurrent(previous);
    EXPECT_EQ(recentCollections(ini), (QStringList{dir.filePath(QStringLiteral("b.mdb")), a}));
    EXPECT_EQ(getProfileString(QStringLiteral("Meal-Master"), QStringLiteral("Zuletzt3"), QStringLiteral("-"), ini),
              QString());
}
