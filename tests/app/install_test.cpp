// Installation: program directory, seeded food table, table layouts, ko20.ini, failures.
#include "app/about.h"
#include "app/install.h"
#include "core/naehrwerte.h"
#include "core/usertables.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "platform/profile.h"
#include "recipes/rezepte.h"
#include "statistics/statistiktabelle.h"
#include "tests/testlib/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

// Records of the shipped seed table: one line each (no name holds a line break).
int seedRecordCount()
{
    // trimmed() removes the final line break, which would otherwise add an empty last line to the
    // count.
    const QList<QByteArray> lines = test::fileBytes(QStringLiteral(":/data/kaltab_seed.csv")).trimmed().split('\n');
    // The first line holds the column names. A header and three foods make four lines, so the
    // result is 3.
    return int(lines.size()) - 1;
}

// The default "<missing>" makes an absent key stand out from one that is present but empty.
QString ini(const char* section, const char* key, const QString& file)
{
    return getProfileString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<missing>"), file);
}

// The same names serve for the resources under :/data/ and for the copies in the program
// directory.
const char* const kShippedFiles[] = {"nahdruck.rpt", "zub.rpt", "mmzub.rpt", "kostmo.hlp"};

} // namespace

TEST(Install, CreatesProgramDirectoryDatabasesFilesAndSettings)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("daten/kostmo")); // neither level exists yet
    const QString iniFile = tmp.filePath(QStringLiteral("config/ko20.ini"));
    QString error;
    ASSERT_TRUE(installProgram(dir, iniFile, &error)) << error.toStdString();

    for (const char* name : kShippedFiles) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        // The copies must match the resources byte for byte.
        EXPECT_EQ(test::fileBytes(path), test::fileBytes(QStringLiteral(":/data/") + QLatin1String(name))) << name;
        // Files copied out of Qt resources arrive read-only, so the installation has to add the
        // write permission itself.
        EXPECT_TRUE(QFileInfo(path).permissions() & QFile::WriteOwner) << name << " stays editable";
    }

    // The stored path is absolute and ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(ini("Programmpfad", "Pfad", iniFile), QDir(dir).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(ini("Allgemeines", "Autojoker", iniFile), QStringLiteral("1"));
    EXPECT_EQ(ini("Allgemeines", "Autorefresh", iniFile), QStringLiteral("1"));
    EXPECT_EQ(ini("Einheiten", "Kalorien", iniFile), QStringLiteral("1"));
    EXPECT_EQ(ini("Einheiten", "BE", iniFile), QStringLiteral("0"));
    EXPECT_EQ(ini("Meal-Master", "Importoptionen", iniFile), QStringLiteral("3"));

    auto mainDb = Database::open(dir + QStringLiteral("/diaet.mdb"));
    auto userDb = Database::open(dir + QStringLiteral("/kostat.mdb"));
    // Expected number of fields for each table, with the database the table belongs in. A field
    // added to a layout has to be counted here too.
    const struct {
        Database* db;
        const char* table;
        int fields;
    } layouts[] = {
        {mainDb.get(), kaltab::kTable, 14},           {mainDb.get(), rezepte::kTable, 89},
        {userDb.get(), userdaten::kTable, 14},        {userDb.get(), kobenutzer::kTable, 2},
        {userDb.get(), statistiktabelle::kTable, 16},
    };
    for (const auto& l : layouts)
        EXPECT_EQ(l.db->tableDefinition(QString::fromLatin1(l.table)).fieldCount(), l.fields) << l.table;
    // A new installation has no users, no current user and no statistics. On the main side the
    // recipes are empty as well; only the food table comes filled.
    for (const char* table : {userdaten::kTable, kobenutzer::kTable, statistiktabelle::kTable})
        EXPECT_EQ(userDb->openTable(QString::fromLatin1(table))->recordCount(), 0) << table;
    EXPECT_EQ(mainDb->openTable(QString::fromLatin1(rezepte::kTable))->recordCount(), 0);
}

TEST(Install, SeedsEveryFoodWithAValidKeyNumbersAndAUnit)
{
    QTemporaryDir tmp;
    QString error;
    ASSERT_TRUE(installProgram(tmp.path(), tmp.filePath(QStringLiteral("ko20.ini")), &error)) << error.toStdString();
    auto db = Database::open(tmp.filePath(QStringLiteral("diaet.mdb")));
    auto foods = db->openTable(QString::fromLatin1(kaltab::kTable));

    // Guards the comparison below: an unreadable resource would give a count of 0, and an equally
    // empty table would then pass.
    ASSERT_GT(seedRecordCount(), 1000);
    EXPECT_EQ(foods->recordCount(), seedRecordCount());

    // The categories the category buttons search: every shipped food is found by one of them.
    const QSet<QString> categories{u"Obst"_s,  u"Gemüse"_s,   u"Fleisch"_s,       u"Geflügel"_s, u"Süsswaren"_s,
                                   u"Fisch"_s, u"Getränke"_s, u"Milchprodukte"_s, u"Getreide"_s, u"Sonstiges"_s};
    // The loop below accepts no unit outside this set, so a new unit in the seed data has to be
    // added here.
    const QSet<QString> units{u"Portion"_s, u"Glas"_s,    u"Stück"_s,  u"EL"_s,    u"TL"_s,     u"Bund"_s,
                              u"Priese"_s,  u"Flasche"_s, u"Becher"_s, u"Liter"_s, u"Scheibe"_s};
    QSet<QString> keys;
    int rows = 0;
    // Walks the table record by record and counts along; the total at the end shows that the walk
    // reached every seeded row.
    for (foods->moveFirst(); !foods->eof(); foods->moveNext(), ++rows) {
        const QString name = foods->text(kaltab::Nahrungsmittel);
        SCOPED_TRACE(name.toStdString());
        EXPECT_LE(name.size(), 50);
        EXPECT_FALSE(name.contains(QLatin1Char('\'')));
        EXPECT_FALSE(name.trimmed().isEmpty());
        // Names are compared case-folded, so "Apfel" and "APFEL" would count as duplicates. The
        // name is inserted only after the check, or it would find itself.
        EXPECT_FALSE(keys.contains(name.toCaseFolded())) << "duplicate name";
        keys.insert(name.toCaseFolded());
        for (Nutrient n : kAllNutrients)
            EXPECT_GE(foods->number(kaltabPosition(n)), 0.0); // throws on an empty field
        EXPECT_TRUE(categories.contains(foods->text(kaltab::Kategorie)));
        const QString unit = foods->text(kaltab::Einheit);
        EXPECT_TRUE(units.contains(unit)) << unit.toStdString();
        const double usual = foods->number(kaltab::Menge);
        EXPECT_GT(usual, 0.0);
        // The usual amount is in litres for this unit and in grams for the others, even for pieces
        // or spoons. Milk with 0.2 passes the first branch, an apple with 150 the second; milk
        // entered as 200 would fail.
        if (unit == QLatin1String(kaltab::kLitre)) {
            EXPECT_LE(usual, 1.0) << "litres, not millilitres";
        } else {
            EXPECT_GE(usual, 1.0) << "grams";
        }
    }
    EXPECT_EQ(rows, seedRecordCount());
}

TEST(Install, SeedRowsKeepQuotedNamesAndTheirValues)
{
    QTemporaryDir tmp;
    QString error;
    ASSERT_TRUE(installProgram(tmp.path(), tmp.filePath(QStringLiteral("ko20.ini")), &error)) << error.toStdString();
    auto db = Database::open(tmp.filePath(QStringLiteral("diaet.mdb")));
    auto foods = db->openTable(QString::fromLatin1(kaltab::kTable));
    // seek() searches through the current index, so one has to be set before the first lookup.
    foods->setIndex(QString::fromLatin1(kaltab::kIndex));

    // name; kcal, fat, carbohydrates, protein, vitamin C, vitamin E, K, Ca, Mg, cholesterol; category, unit, usual
    const struct {
        // The names are chosen for what can go wrong on the way from the CSV file into the table:
        // commas, doubled quotes, umlauts and a typographic apostrophe. That apostrophe, U+2019,
        // is a different character from the plain one the test above forbids.
        QString name;
        // Must be in the order of index(), because the loop below picks the expected number by it.
        std::array<double, 10> values;
        QString category, unit;
        double usual;
    } cases[] = {
        // commas and doubled quotes inside a quoted field
        {QStringLiteral("Lamm, Filet, \"medium\" gebraten (o. Fett/Salz)"),
         {147, 4.8, 0, 25.8, 0, 0.2, 290, 14, 31, 88},
         QStringLiteral("Fleisch"),
         QStringLiteral("Portion"),
         150},
        // vitamin C, vitamin E and cholesterol are unknown in the source: stored as 0
        {QStringLiteral("Agar Agar"),
         {160, 0.2, 0, 2.4, 0, 0, 52, 660, 100, 0},
         QStringLiteral("Sonstiges"),
         QStringLiteral("TL"),
         2},
        {QStringLiteral("Vollmilch, UHT"),
         {70, 4.22, 4.74, 3.3, 1.03, 0.134, 165, 124, 10.3, 16.5},
         QStringLiteral("Milchprodukte"),
         QStringLiteral("Liter"),
         0.2},
        {QStringLiteral("Apfel, roh"),
         {52, 0.3, 11.6, 0.3, 7.2, 0.09, 120, 5.3, 6.5, 0},
         QStringLiteral("Obst"),
         QStringLiteral("Stück"),
         150},
        {QStringLiteral("Vacherin Mont d\u2019Or"),
         {278, 23.2, 0, 17.2, 0, 0.64, 78, 430, 20, 70},
         QStringLiteral("Milchprodukte"),
         QStringLiteral("Portion"),
         30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        foods->seek(c.name);
        // Stops here if nothing was found, since there would be no matching record to read the
        // fields from.
        ASSERT_FALSE(foods->noMatch());
        // Compares the name exactly as well, whatever spelling the index itself treats as equal.
        EXPECT_EQ(foods->text(kaltab::Nahrungsmittel), c.name);
        for (Nutrient n : kAllNutrients)
            EXPECT_DOUBLE_EQ(foods->number(kaltabPosition(n)), c.values[index(n)]) << index(n);
        EXPECT_EQ(foods->text(kaltab::Kategorie), c.category);
        EXPECT_EQ(foods->text(kaltab::Einheit), c.unit);
        EXPECT_DOUBLE_EQ(foods->number(kaltab::Menge), c.usual);
    }
}

TEST(Install, SecondInstallKeepsDataAndSettingsAndRestoresMissingFiles)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    const QString iniFile = tmp.filePath(QStringLiteral("ko20.ini"));
    QString error;
    ASSERT_TRUE(installProgram(dir, iniFile, &error)) << error.toStdString();
    // Counted from the resource, so the later check for one food less does not depend on the size
    // of the shipped table.
    const int seeded = seedRecordCount();
    {
        // The block ends the life of these handles, so the second installation does not run
        // against databases this test still has open.
        auto db = Database::open(dir + QStringLiteral("diaet.mdb"));
        auto foods = db->openTable(QString::fromLatin1(kaltab::kTable));
        foods->moveFirst();
        // Removes whichever food comes first. A second installation that filled the table again
        // would bring it back.
        foods->remove();
        auto userDb = Database::open(dir + QStringLiteral("kostat.mdb"));
        auto users = userDb->openTable(QString::fromLatin1(userdaten::kTable));
        users->addNew();
        users->setValue(userdaten::Name, QStringLiteral("Anna"));
        users->update();
    }
    // Three different states for the second run: a changed file, a missing file and a changed
    // setting. The changed ones must survive and the missing one must return.
    test::writeFile(dir + QStringLiteral("nahdruck.rpt"), "my own layout");
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("zub.rpt")));
    ASSERT_TRUE(
        writeProfileString(QStringLiteral("Allgemeines"), QStringLiteral("Autojoker"), QStringLiteral("0"), iniFile));

    ASSERT_TRUE(installProgram(dir, iniFile, &error)) << error.toStdString();

    auto db = Database::open(dir + QStringLiteral("diaet.mdb"));
    // Exactly one less than seeded: the deleted food stays deleted and no other was added twice.
    EXPECT_EQ(db->openTable(QString::fromLatin1(kaltab::kTable))->recordCount(), seeded - 1);
    auto userDb = Database::open(dir + QStringLiteral("kostat.mdb"));
    auto users = userDb->openTable(QString::fromLatin1(userdaten::kTable));
    ASSERT_EQ(users->recordCount(), 1);
    EXPECT_EQ(users->text(userdaten::Name), QStringLiteral("Anna"));
    EXPECT_EQ(test::fileBytes(dir + QStringLiteral("nahdruck.rpt")), QByteArray("my own layout"));
    EXPECT_EQ(test::fileBytes(dir + QStringLiteral("zub.rpt")), test::fileBytes(QStringLiteral(":/data/zub.rpt")));
    EXPECT_EQ(ini("Allgemeines", "Autojoker", iniFile), QStringLiteral("0"));
    // The directory was passed with its final slash, and the stored path must not gain a second
    // one.
    EXPECT_EQ(ini("Programmpfad", "Pfad", iniFile), dir);
}

TEST(Install, FailsCleanlyWhereNothingCanBeWritten)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("a-file"));
    // An ordinary file used as a parent directory below. Nothing can be created under it, not even
    // by root, so those cases need no skip.
    test::writeFile(file, "x");
    const QString readOnly = tmp.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Reading and entering stay allowed and only writing is denied, so the failure comes when the
    // first file is created.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    const bool root = geteuid() == 0; // root writes into read-only directories

    // In the third case the program directory itself can be written and only the settings file
    // fails, which must still make the whole installation fail.
    const struct {
        const char* what;
        QString dir, iniFile;
        bool skip;
        QString absent; // no half-created database is left here
    } cases[] = {
        {"directory below a file", file + QStringLiteral("/kostmo"), tmp.filePath(QStringLiteral("a.ini")), false, {}},
        {"read-only directory", readOnly, tmp.filePath(QStringLiteral("b.ini")), root,
         readOnly + QStringLiteral("/diaet.mdb")},
        {"settings file below a file",
         tmp.filePath(QStringLiteral("prog")),
         file + QStringLiteral("/ko20.ini"),
         false,
         {}},
    };
    for (const auto& c : cases) {
        if (c.skip)
            continue;
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(installProgram(c.dir, c.iniFile, &error));
        EXPECT_FALSE(error.isEmpty());
        // No settings file may exist after a failure; otherwise it could point to a program
        // directory that was never completed.
        EXPECT_FALSE(QFileInfo::exists(c.iniFile));
        if (!c.absent.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.absent));
        }
    }
    // Gives write access back so that the temporary directory can be cleared away with everything
    // in it.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(Install, NeverCreatesADatabaseOverAnExistingFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("diaet.mdb"));
    // The name is that of the main database but the content is not, so a check by name alone would
    // not be enough to spare it.
    test::writeFile(path, "not a database, but somebody's file");
    QString error;
    EXPECT_FALSE(createMainDatabase(path, true, &error));
    EXPECT_FALSE(createUserDatabase(path, &error));
    EXPECT_FALSE(error.isEmpty());
    // Both functions were given this path, and neither may have changed a byte of the file.
    EXPECT_EQ(test::fileBytes(path), QByteArray("not a database, but somebody's file"));
}

TEST(Install, HelpFileLinksResolveAndNameTheDataSource)
{
    const QString help = QString::fromUtf8(test::fileBytes(QStringLiteral(":/data/kostmo.hlp")));
    QSet<QString> anchors;
    // All anchors are collected before any link is checked, because the index at the top points
    // forward to sections that come later.
    for (const auto& m : QRegularExpression(QStringLiteral("<a name=\"([^\"]+)\"")).globalMatch(help))
        anchors.insert(m.captured(1));
    EXPECT_TRUE(anchors.contains(QStringLiteral("index")));
    int links = 0;
    // Matches only links within the page, those whose target begins with "#"; the captured part is
    // the bare anchor name.
    for (const auto& m : QRegularExpression(QStringLiteral("href=\"#([^\"]+)\"")).globalMatch(help)) {
        EXPECT_TRUE(anchors.contains(m.captured(1))) << m.captured(1).toStdString();
        ++links;
    }
    // Also keeps the loop above from passing without having found a single link.
    EXPECT_GE(links, 9); // the index links every section
    EXPECT_TRUE(help.contains(QString::fromUtf8(kSeedSourceNote)));
    // The eating section names the button by its caption, not by its status hint.
    const QString eating = help.section(QStringLiteral("<h3>Essen</h3>"), 1).section(QStringLiteral("<h3>"), 0, 0);
    // The text searched runs from the heading "Essen" to the next h3 heading, so the same words
    // elsewhere in the help do not count.
    EXPECT_TRUE(eating.contains(QStringLiteral("Schaltfläche „Essen“"))) << eating.toStdString();
}
