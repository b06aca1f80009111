// The written Meal-Master format byte for byte, the encoding rule and the export of records.
#include "mealmaster/mmreader.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/mmwriter.h"
#include "mmtestutil.h"
#include "tests/testlib/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

MmRecord sauce()
{
    MmRecord r;
    r.title = u"Grüne Soße"_s;
    r.categories = u"Saucen, Hessen"_s;
    r.servings = 4;
    r.directions = u"Kräuter hacken.\r\nRühren."_s; // no final line feed
    r.ingredients[0] = u"    300 g  Kräuter"_s;
    r.ingredients[1] = u"(DAZU)"_s;
    r.ingredients[2] = u"      6    Eier  "_s; // trailing blanks stay
    r.ingredients[4] = u"(EINE SEHR LANGE ÜBERSCHRIFT FÜR DIESE SOSSE HIER)"_s.left(50);
    return r;
}

} // namespace

TEST(MmWriter, RecipeLinesByteForByte)
{
    const QByteArray expected = "----- Meal-Master (tm) Rezept exportiert mit Kostmo\r\n"
                                "\r\n"
                                "      Title: Gr\xFCne So\xDF" "e\r\n"
                                " Categories: Saucen, Hessen\r\n"
                                "      Yield: 4  servings\r\n"
                                "\r\n"
                                "    300 g  Kr\xE4uter\r\n"
                                "\r\n"
                                "--------------------------DAZU--------------------------\r\n"
                                "      6    Eier  \r\n"
                                "\r\n"
                                "----EINE SEHR LANGE \xDC" "BERSCHRIFT F\xDCR DIESE SOSSE HIER----\r\n"
                                "\r\n"
                                "Kr\xE4uter hacken.\r\nR\xFChren.\r\n"
                                "-----\r\n";
    EXPECT_EQ(mmEncodeFile(mmRecipeText(sauce())), expected);
}

TEST(MmWriter, HeadingDashesAndYield)
{
    struct Case {
        QString field;
        QString line;
    };
    // n = (58 - L) / 2 rounded down, none below 2.
    for (const Case& c : {Case{u"(AB)"_s, QString(27, u'-') + u"AB"_s + QString(27, u'-')},
                          Case{u"(ABC)"_s, QString(26, u'-') + u"ABC"_s + QString(26, u'-')},
                          Case{u"("_s + QString(55, u'x') + u")"_s, QString(55, u'x')},
                          Case{u"("_s + QString(54, u'x') + u")"_s, u"-"_s + QString(54, u'x') + u"-"_s}}) {
        MmRecord r;
        r.ingredients[0] = c.field;
        EXPECT_TRUE(mmRecipeText(r).contains(u"\r\n\r\n"_s + c.line + u"\r\n"_s)) << c.field.toStdString();
    }
    MmRecord r;
    r.servings = -3;
    EXPECT_TRUE(mmRecipeText(r).contains(u"      Yield:-3  servings\r\n"_s));
    r.servings.reset(); // an empty yield is written as 0
    EXPECT_TRUE(mmRecipeText(r).contains(u"      Yield: 0  servings\r\n"_s));
    EXPECT_TRUE(mmRecipeText(r).contains(u"      Title: \r\n Categories: \r\n"_s));

    // What the reader makes of it again: headings with n >= 6, the yield.
    MmRecord back = sauce();
    back.ingredients[4].clear();
    back.directions += u"\r\n"_s;
    const auto recipes = MmReader::readAll(mmEncodeFile(mmRecipeText(back)));
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].record.ingredientCount(), 3);
    EXPECT_EQ(recipes[0].record.ingredients[1], u"(DAZU)"_s);
    EXPECT_EQ(recipes[0].record.ingredients[2], u"      6    Eier  "_s);
    EXPECT_EQ(recipes[0].record.servings, 4);
    EXPECT_EQ(recipes[0].record.directions, back.directions);
}

TEST(MmWriter, EncodingRule)
{
    EXPECT_EQ(mmEncodeFile(u"Käse € „gut“"_s), QByteArray("K\xE4se \x80 \x84gut\x93"));
    // One character outside Windows-1252 makes the whole file UTF-8, without BOM.
    const QString mixed = u"Käse ─ Łódź"_s;
    EXPECT_EQ(mmEncodeFile(mixed), mixed.toUtf8());
    EXPECT_EQ(detectMmEncoding(mmEncodeFile(mixed)), MmEncoding::Utf8);
}

TEST(MmWriter, ExportSavesTheLineFeedAndReports)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(u"mm.mdb"_s);
    ASSERT_TRUE(MmStore::create(db).ok());
    MmStore store;
    ASSERT_TRUE(store.open(db).ok());
    const qint64 a = store.insert(sauce()).id;
    MmRecord plain = sauce();
    plain.title = u"Plain"_s;
    plain.directions = u"Done.\r\n"_s;
    const qint64 b = store.insert(plain).id;

    const QString out = dir.filePath(u"mmexp.txt"_s);
    const MmExportResult r = exportMealMaster(store, {b, a, 999}, out);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.exported, 2);
    EXPECT_EQ(r.message, u"Es wurden  2  Rezepte exportiert"_s);
    EXPECT_EQ(store.record(a)->directions, u"Kräuter hacken.\r\nRühren.\r\n"_s); // saved
    EXPECT_EQ(store.record(b)->directions, u"Done.\r\n"_s);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    MmRecord savedA = *store.record(a);
    EXPECT_EQ(f.readAll(), mmEncodeFile(mmRecipeText(plain) + mmRecipeText(savedA))); // in the given order

    EXPECT_EQ(mmExportMessage(1), u"Es wurde  1  Rezept exportiert"_s);
    EXPECT_EQ(mmExportMessage(0), u"Sie haben kein Rezept exportiert"_s);

    // A file that cannot be written: nothing written, nothing changed in the store.
    const qint64 c = store.insert(sauce()).id;
    const MmExportResult bad = exportMealMaster(store, {c}, dir.filePath(u"no/such/dir/x.txt"_s));
    EXPECT_FALSE(bad.written);
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_EQ(store.record(c)->directions, sauce().directions);
}

// The character set is chosen for the whole file even though it is written recipe by recipe: a
// recipe late in the file that does not fit Windows-1252 makes all of the file UTF-8, each
// recipe once and in order.
TEST(MmWriter, ALateRecipeOutsideWindows1252MakesTheWholeFileUtf8)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(u"mm.mdb"_s);
    ASSERT_TRUE(MmStore::create(db).ok());
    MmStore store;
    ASSERT_TRUE(store.open(db).ok());
    std::vector<qint64> ids;
    QString text;
    for (const QString& title : {u"Käse"_s, u"Żurek"_s, u"Plain"_s}) {
        MmRecord r = sauce();
        r.title = title;
        r.directions = u"Rühren.\r\n"_s;
        ids.push_back(store.insert(r).id);
        text += mmRecipeText(r);
    }
    const QString out = dir.filePath(u"mmexp.txt"_s);
    const MmExportResult r = exportMealMaster(store, ids, out);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.exported, 3);
    EXPECT_EQ(test::fileBytes(out), text.toUtf8());
    // Without it the same recipes stay in Windows-1252.
    const MmExportResult two = exportMealMaster(store, {ids[0], ids[2]}, out);
    EXPECT_EQ(two.exported, 2);
    EXPECT_EQ(test::fileBytes(out), mmEncodeFile(mmRecipeText(*store.record(ids[0])) + mmRecipeText(*store.record(ids[2]))));
}
