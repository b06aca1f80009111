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
    r.ingredients[2] = u"      6    Eier  "_s; // trailing blanks: not written
    r.ingredients[4] = u"(EINE SEHR LANGE ÜBERSCHRIFT FÜR DIESE SOSSE HIER)"_s.left(50);
    return r;
}

} // namespace

TEST(MmWriter, RecipeLinesByteForByte)
{
    const QByteArray expected = "----- Meal-Master (tm) Rezept exportiert mit Kostmo\r\n"
                                "\r\n"
                                "      Title: Gr\xFCne So\xDF"
                                "e\r\n"
                                " Categories: Saucen, Hessen\r\n"
                                "      Yield: 4 servings\r\n"
                                "\r\n"
                                "    300 g  Kr\xE4uter\r\n"
                                "\r\n"
                                "--------------------------DAZU--------------------------\r\n"
                                "      6    Eier\r\n"
                                "\r\n"
                                "----EINE SEHR LANGE \xDC"
                                "BERSCHRIFT F\xDCR DIESE SOSSE HIER----\r\n"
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
    // One blank each side of the number, as other programs read it; an empty yield is written as 0.
    struct YieldCase {
        std::optional<int> servings;
        QString line;
    };
    for (const YieldCase& c :
         {YieldCase{-3, u"      Yield: -3 servings"_s}, YieldCase{{}, u"      Yield: 0 servings"_s},
          YieldCase{32767, u"      Yield: 32767 servings"_s}}) {
        MmRecord r;
        r.servings = c.servings;
        EXPECT_TRUE(mmRecipeText(r).contains(u"\r\n"_s + c.line + u"\r\n"_s)) << c.line.toStdString();
    }
    EXPECT_TRUE(mmRecipeText(MmRecord{}).contains(u"      Title: \r\n Categories: \r\n"_s));
    // The reader takes the yield line of earlier exports (two blanks after the number) as well.
    for (const QString& yield : {u"      Yield: 4 servings"_s, u"      Yield: 4  servings"_s,
                                 u"      Yield:-3  servings"_s, u"      Yield: -3 servings"_s}) {
        QString text = mmRecipeText(MmRecord{});
        text.replace(u"      Yield: 0 servings"_s, yield);
        const auto recipes = MmReader::readAll(text.toUtf8());
        ASSERT_EQ(recipes.size(), 1u);
        EXPECT_EQ(recipes[0].record.servings, yield.contains(u'-') ? -3 : 4) << yield.toStdString();
    }

    // What the reader makes of it again: headings with n >= 6, the yield.
    MmRecord back = sauce();
    back.ingredients[4].clear();
    back.directions += u"\r\n"_s;
    const auto recipes = MmReader::readAll(mmEncodeFile(mmRecipeText(back)));
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].record.ingredientCount(), 3);
    EXPECT_EQ(recipes[0].record.ingredients[1], u"(DAZU)"_s);
    EXPECT_EQ(recipes[0].record.ingredients[2], u"      6    Eier"_s);
    EXPECT_EQ(recipes[0].record.servings, 4);
    EXPECT_EQ(recipes[0].record.directions, back.directions);
}

// A line that holds one entry is written without the blanks at its end, except those that decide
// how the reader takes the line; read back, it is the entry without those blanks.
TEST(MmWriter, EntryLinesWithoutTrailingBlanks)
{
    struct Case {
        QString entry;
        QString line;
    };
    const std::vector<Case> cases = {
        {u"      1 c  Milk"_s.leftJustified(39), u"      1 c  Milk"_s}, // left column of a two-column line
        {u"      1 t  Salt "_s, u"      1 t  Salt"_s},
        {u"    3/4 c  packed cup garlic cloves, peeled  "_s, u"    3/4 c  packed cup garlic cloves, peeled"_s},
        {u"      2    "_s.leftJustified(39), u"      2    "_s}, // column 11 makes it an ingredient line
        {QString(39, u' '), QString(11, u' ')},
        {u"1234567890 -- "_s, u"1234567890 -- "_s},
        {u"      1 c  Milk\t"_s, u"      1 c  Milk"_s},
        {u"      1 c  Milk"_s, u"      1 c  Milk"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        MmRecord r;
        r.ingredients[0] = c.entry;
        r.ingredients[1] = u"      2 c  Water"_s;
        const QString text = mmRecipeText(r);
        EXPECT_TRUE(text.contains(u"\r\n"_s + c.line + u"\r\n      2 c  Water\r\n"_s));
        const auto back = MmReader::readAll(text.toUtf8());
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].record.ingredients[0], c.line);
        EXPECT_EQ(back[0].record.ingredients[1], u"      2 c  Water"_s);
    }
}

// Directions of empty lines only come back as written, with or without ingredients; empty
// directions come back as the line break the export gives them.
TEST(MmWriter, DirectionsOfEmptyLinesReadBack)
{
    for (const bool withIngredients : {true, false}) {
        for (const QString& directions : {u"\r\n"_s, u"\r\n\r\n"_s, QString(), u"\r\nText\r\n"_s}) {
            SCOPED_TRACE(directions.size());
            MmRecord r;
            r.title = u"Leer"_s;
            if (withIngredients)
                r.ingredients[0] = u"      1 c  Milk"_s;
            r.directions = directions;
            const auto back = MmReader::readAll(mmEncodeFile(mmRecipeText(r)));
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(back[0].record.directions, directions.isEmpty() ? u"\r\n"_s : directions);
            EXPECT_EQ(back[0].record.ingredientCount(), withIngredients ? 1 : 0);
        }
    }
}

TEST(MmWriter, EncodingRule)
{
    // A lone sign that both code pages read as plausibly: the export, written in Windows-1252,
    // is read back in it.
    for (const QString& text : {u"Bei 350F° backen."_s, u"Version 1.80ß"_s}) {
        MmRecord r;
        r.title = u"Probe"_s;
        r.directions = text + u"\r\n"_s;
        const QByteArray bytes = mmEncodeFile(mmRecipeText(r));
        EXPECT_EQ(detectMmEncoding(bytes), MmEncoding::Cp1252) << text.toStdString();
        const auto back = MmReader::readAll(bytes);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].record.directions, r.directions);
    }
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
    const qint64 a = orThrow(store.insert(sauce())).id;
    MmRecord plain = sauce();
    plain.title = u"Plain"_s;
    plain.directions = u"Done.\r\n"_s;
    const qint64 b = orThrow(store.insert(plain)).id;

    const QString out = dir.filePath(u"mmexp.txt"_s);
    const MmExportResult r = orThrow(exportMealMaster(store, {b, a, 999}, out));
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.exported, 2);
    EXPECT_EQ(r.message, u"Es wurden  2   Rezepte exportiert"_s);
    EXPECT_EQ(orThrow(store.record(a))->directions, u"Kräuter hacken.\r\nRühren.\r\n"_s); // saved
    EXPECT_EQ(orThrow(store.record(b))->directions, u"Done.\r\n"_s);
    EXPECT_EQ(orThrow(store.record(a))->ingredients[2], u"      6    Eier  "_s); // the record keeps its blanks
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    MmRecord savedA = *orThrow(store.record(a));
    EXPECT_EQ(f.readAll(), mmEncodeFile(mmRecipeText(plain) + mmRecipeText(savedA))); // in the given order

    EXPECT_EQ(mmExportMessage(1), u"Es wurde  1   Rezept exportiert"_s);
    EXPECT_EQ(mmExportMessage(0), u"Sie haben kein Rezept exportiert"_s);

    // A file that cannot be written: nothing written, nothing changed in the store.
    const qint64 c = orThrow(store.insert(sauce())).id;
    const MmExportResult bad = orThrow(exportMealMaster(store, {c}, dir.filePath(u"no/such/dir/x.txt"_s)));
    EXPECT_FALSE(bad.written);
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_EQ(orThrow(store.record(c))->directions, sauce().directions);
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
        ids.push_back(orThrow(store.insert(r)).id);
        text += mmRecipeText(r);
    }
    const QString out = dir.filePath(u"mmexp.txt"_s);
    const MmExportResult r = orThrow(exportMealMaster(store, ids, out));
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.exported, 3);
    EXPECT_EQ(test::fileBytes(out), text.toUtf8());
    // Without it the same recipes stay in Windows-1252.
    const MmExportResult two = orThrow(exportMealMaster(store, {ids[0], ids[2]}, out));
    EXPECT_EQ(two.exported, 2);
    EXPECT_EQ(test::fileBytes(out), mmEncodeFile(mmRecipeText(*orThrow(store.record(ids[0]))) +
                                                 mmRecipeText(*orThrow(store.record(ids[2])))));
}
