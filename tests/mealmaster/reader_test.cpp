// The Meal-Master reader: line rules, recipe boundaries, damaged files, character sets.
#include "mealmaster/mmreader.h"
#include "mmtestutil.h"

#include <QIODevice>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

// Feeds the reader recipe files built in memory and checks the records, line numbers, problems,
// character sets and byte progress it reports. Small helpers build a recipe around given body
// lines and read it back, so most cases state only the part they are about. Later tests use inputs
// larger than the reader handles in one piece, and finally compare reading through a device with
// reading the same bytes from memory. Strings are encoded as UTF-8 unless a test picks another
// character set.
const QString kHeader = u"---------- Recipe via Meal-Master (tm) v8.05"_s;

// One recipe: header, title, categories, yield, the body lines, footer; CR LF line ends.
QByteArray recipe(const QStringList& body, const QString& title = u"Test"_s, const QString& footer = u"-----"_s)
{
    QStringList lines = {
        kHeader, u" "_s, u"      Title: "_s + title, u" Categories: Soups, Test"_s, u"      Yield: 4 servings"_s,
        u" "_s};
    lines += body;
    lines += footer;
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

std::vector<MmRecipe> read(const QByteArray& data)
{
    return MmReader::readAll(data);
}

QStringList slots(const MmRecord& r)
{
    QStringList out;
    for (int i = 0; i < r.ingredientCount(); ++i)
        out << r.ingredients[static_cast<size_t>(i)];
    return out;
}

// Only fills up: leftJustified does not cut by default, so a text longer than `width` comes back
// whole and would shift the second column.
QString pad(const QString& s, int width)
{
    return s.leftJustified(width, u' ');
}

} // namespace

// Each case: the ingredient part of a recipe and the slots it yields (and the directions).
struct SlotCase {
    const char* name;
    QStringList body;
    QStringList slots;
    // An empty initializer gives a null QString, which compares equal to an empty one, so such a
    // case expects no directions.
    QString directions;
};

TEST(MmReader, IngredientPartRules)
{
    // 41 + 39 makes the full 80 characters. The first slot takes columns 0 to 38 and the second 41
    // to 79; columns 39 and 40 are the gap and belong to neither.
    const QString twoColumns = pad(u"      1 c  Flour, sifted"_s, 41) + pad(u"    1/2 ts Salt; or to taste"_s, 39);
    // Lengths matter in several cases. "@@@@@@ TOPPING" has 14 characters and is padded to 40 with
    // 26 blanks; those blanks stay inside the brackets of the expected heading. The unpadded
    // "@@@@@@ short" falls below 40 and becomes directions. Once directions have begun, nothing
    // returns to the slots, even a line shaped like an ingredient.
    const std::vector<SlotCase> cases = {
        {"two columns of an 80-character line", {twoColumns}, {twoColumns.left(39), twoColumns.mid(41, 39)}, {}},
        {"a blank second column adds no field", {pad(u"      1 cn Peas"_s, 45)}, {pad(u"      1 cn Peas"_s, 39)}, {}},
        {"running text past column 42 begins the directions, even when shaped like an ingredient",
         {u"      1 c  Milk"_s, u" "_s, u"  Place in a greased bowl, cover and let rise until doubled, about"_s,
          u"  1 hour."_s},
         {u"      1 c  Milk"_s},
         u"  Place in a greased bowl, cover and let rise until doubled, about\r\n  1 hour.\r\n"_s},
        {"short ingredient line kept as it is", {u"      2    Eggs"_s}, {u"      2    Eggs"_s}, {}},
        {"' -- ' and ' - ' at position 11",
         {u"1234567890 -- dash form"_s, u"1234567890 - short dash"_s},
         {u"1234567890 -- dash form"_s, u"1234567890 - short dash"_s},
         {}},
        {"MMMMM dash heading", {u"MMMMM-----------------SAUCE-----------------"_s}, {u"(SAUCE)"_s}, {}},
        {"dash heading keeps inner blanks",
         {u"------------ FOR THE SAUCE ------------"_s},
         {u"( FOR THE SAUCE )"_s},
         {}},
        {"equals heading drops =, - and @", {u"======= A-B=C@D ======="_s}, {u"( ABCD )"_s}, {}},
        {"@@@@@@ heading needs 40 characters",
         {pad(u"@@@@@@ TOPPING"_s, 40), u"@@@@@@ short"_s},
         {u"( TOPPING"_s + QString(26, u' ') + u")"_s},
         u"@@@@@@ short\r\n"_s},
        {"empty lines of length 0 and 1 are skipped",
         {u"      1 c  Milk"_s, u""_s, u" "_s, u"      2 c  Water"_s},
         {u"      1 c  Milk"_s, u"      2 c  Water"_s},
         {}},
        {"directions take every further line once, with CR LF",
         {u"      1 c  Milk"_s, u" "_s, u"Stir well."_s, u""_s, u"      3 c  looks like an ingredient"_s},
         {u"      1 c  Milk"_s},
         u"Stir well.\r\n\r\n      3 c  looks like an ingredient\r\n"_s},
        {"a footer right after the ingredients leaves no directions",
         {u"      1 c  Milk"_s},
         {u"      1 c  Milk"_s},
         {}},
        {"tabs stay and count as one column", {u"\t1 c\tx   y"_s, u"Mix\tit"_s}, {}, u"\t1 c\tx   y\r\nMix\tit\r\n"_s},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto recipes = read(recipe(c.body));
        ASSERT_EQ(recipes.size(), 1u);
        EXPECT_EQ(slots(recipes[0].record), c.slots);
        EXPECT_EQ(recipes[0].record.directions, c.directions);
    }
}

TEST(MmReader, HeaderFields)
{
    // The title column decides where categories and yield are read, whatever their labels say.
    const QByteArray data = u"MMMMM----- Recipe via Meal-Master (tm) v8.05\n"
                            "some noise line\n"
                            "  Title: Shifted Title That Is Longer Than Sixty Characters In Total, Surely\n"
                            "Xyz: Main dish, Pasta\n"
                            "   Servings: ignored\n"
                            "MMMMM\n"
                            "MMMMM----- Recipe via Meal-Master (tm) v8.05\n"
                            "      Title: Y\n"
                            "\n"
                            "      Yield: 2.5 dozen\n"
                            "MMMMM\n"
                            "-----  Meal-Master\n"
                            "      Title: Z\n"
                            " Categories: \n"
                            "      Yield: abc\n"
                            "MMMMM\n"_s.toUtf8();
    const auto recipes = read(data);
    // The three start lines differ: five M with dashes, the same again, and a bare "-----
    // Meal-Master" with no version.
    ASSERT_EQ(recipes.size(), 3u);
    // Cut after 60 characters, which here falls right behind the comma of "Total,".
    EXPECT_EQ(recipes[0].record.title, u"Shifted Title That Is Longer Than Sixty Characters In Total,"_s);
    // Lines count from 1 and the noise line before the title counts too.
    EXPECT_EQ(recipes[0].titleLine, 3);
    // "  Title: " is 9 characters wide, so the next line is read from column 9. In "Xyz: Main
    // dish, Pasta" those 9 characters are "Xyz: Main", which leaves " dish, Pasta" with its
    // leading blank.
    EXPECT_EQ(recipes[0].record.categories, u" dish, Pasta"_s);
    EXPECT_EQ(recipes[0].record.servings, 0); // "ignored" holds no number
    EXPECT_EQ(recipes[1].record.servings, 3); // 2.5 rounded
    // A blank categories line gives a null string. Comparing with an empty string would not tell
    // the two apart, hence isNull.
    EXPECT_TRUE(recipes[1].record.categories.isNull());
    EXPECT_EQ(recipes[2].record.servings, 0);
    EXPECT_TRUE(recipes[2].record.categories.isNull());
}

TEST(MmReader, FootersEndRecipes)
{
    // A footer with trailing blanks, "MMMMM", and a long line of dashes all end the recipe.
    for (const QString& footer : {u"-----"_s, u"-----   "_s, u"MMMMM"_s, u"MMMMM \t"_s, QString(70, u'-')}) {
        SCOPED_TRACE(footer.toStdString());
        QByteArray data = recipe({u"      1 c  Milk"_s, u"Stir."_s}, u"A"_s, footer);
        data += recipe({u"      2 c  Water"_s}, u"B"_s);
        const auto recipes = read(data);
        ASSERT_EQ(recipes.size(), 2u);
        // This is the check that proves the footer was recognized. The next start line would end
        // recipe A anyway, but an unrecognized footer would then stand in its directions.
        EXPECT_EQ(recipes[0].record.directions, u"Stir.\r\n"_s);
        EXPECT_EQ(recipes[1].record.title, u"B"_s);
    }
    // "----- x" is no footer: it stays in the directions.
    const auto recipes = read(recipe({u"Stir."_s, u"----- x"_s}));
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].record.directions, u"Stir.\r\n----- x\r\n"_s);
}

TEST(MmReader, StartLineInsideARecipeBeginsTheNext)
{
    // No footer after A: its ingredients (B in the ingredient part) and its directions (C) end at the next header.
    QByteArray data = kHeader.toUtf8() + "\r\n      Title: A\r\n x\r\n      Yield: 1\r\n      1 c  Milk\r\n";
    data += kHeader.toUtf8() + "\r\n      Title: B\r\n x\r\n      Yield: 2\r\nMix it.\r\n";
    data += u"  MMMMM----- Recipe via Meal-Master (tm) v7.01\r\n      Title: C\r\n x\r\n      Yield: 3\r\n-----\r\n"_s
                .toUtf8();
    // The recipes are taken one by one through next() because the reader itself is asked for
    // damage and problems afterwards, which readAll does not return.
    MmReader reader(data);
    std::vector<MmRecipe> recipes;
    MmRecipe r;
    while (reader.next(&r))
        recipes.push_back(r);
    ASSERT_EQ(recipes.size(), 3u);
    EXPECT_EQ(slots(recipes[0].record), QStringList{u"      1 c  Milk"_s});
    EXPECT_EQ(recipes[1].record.directions, u"Mix it.\r\n"_s);
    EXPECT_EQ(recipes[2].record.title, u"C"_s); // indented header
    EXPECT_EQ(recipes[2].startLine, 11);
    // A footer left out before another start line is not damage; only the end of the data inside a
    // recipe is.
    EXPECT_FALSE(reader.damaged());
    EXPECT_TRUE(reader.problems().empty());
}

TEST(MmReader, DamagedFiles)
{
    {
        // Cut off by the end of the file: stored as read, reported with the title's line.
        QByteArray data = recipe({u"      1 c  Milk"_s}, u"Whole"_s);
        data += kHeader.toUtf8() + "\r\n      Title: Cut\r\n x\r\n      Yield: 2\r\n      1 c  Milk\r\nStir";
        MmReader reader(data);
        MmRecipe a, b, c;
        ASSERT_TRUE(reader.next(&a));
        ASSERT_TRUE(reader.next(&b));
        EXPECT_FALSE(reader.next(&c));
        EXPECT_FALSE(a.cutOff);
        EXPECT_TRUE(b.cutOff);
        EXPECT_EQ(b.record.title, u"Cut"_s);
        // The file stops right after "Stir", yet the stored line gets its CR LF like any other.
        EXPECT_EQ(b.record.directions, u"Stir\r\n"_s);
        EXPECT_TRUE(reader.damaged());
        ASSERT_EQ(reader.problems().size(), 1u);
        EXPECT_EQ(reader.problems()[0].kind, MmProblem::CutOff);
        EXPECT_EQ(reader.problems()[0].line, 10);
    }
    {
        // The file ends after the start line: nothing to store, but damaged.
        MmReader reader(kHeader.toUtf8() + "\r\n\r\n");
        MmRecipe r;
        // Without a title there is no record to return, so damaged() is the only sign of the
        // broken file.
        EXPECT_FALSE(reader.next(&r));
        EXPECT_TRUE(reader.damaged());
    }
}

TEST(MmReader, EntriesAfterTheFiftiethGoToTheDirections)
{
    QStringList body;
    // 24 lines with two columns each give 48 entries and fill slots 0 to 47, leaving exactly two
    // free.
    for (int i = 1; i <= 24; ++i)
        body << pad(u"%1 c  Left %2"_s.arg(i, 7).arg(i), 41) + u"%1 ts Right %2"_s.arg(i, 7).arg(i);
    body << u"------SAUCE------"_s;                                       // entry 49
    body << u"      1 c  Entry 50"_s;                                     // entry 50
    body << pad(u"      1 c  Entry 51"_s, 41) + u"      1 c  Entry 52"_s; // entries 51 and 52
    body << u"------TOPPING------"_s;                                     // entry 53
    body << u"Bake."_s;
    const auto recipes = read(recipe(body));
    ASSERT_EQ(recipes.size(), 1u);
    const MmRecord& r = recipes[0].record;
    EXPECT_EQ(r.ingredientCount(), 50);
    EXPECT_EQ(r.ingredients[48], u"(SAUCE)"_s);
    EXPECT_EQ(r.ingredients[49], u"      1 c  Entry 50"_s);
    // The limit counts entries, not lines: entries 51 and 52 share a line and the heading is the
    // third to move.
    EXPECT_EQ(recipes[0].movedEntries, 3);
    // Moved entries come before the real directions, in file order and each on its own line. Entry
    // 51 keeps the 39 characters of its column, trailing blanks included, and the heading keeps
    // its bracket form.
    EXPECT_EQ(r.directions, pad(u"      1 c  Entry 51"_s, 39) + u"\r\n      1 c  Entry 52\r\n(TOPPING)\r\nBake.\r\n"_s);

    // 200 headings: nothing is lost either.
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << u"------H%1------"_s.arg(i);
    const auto big = read(recipe(many));
    ASSERT_EQ(big.size(), 1u);
    // Headings count from H0, so the fiftieth is H49 in slot 49 and the remaining 150 move.
    EXPECT_EQ(big[0].record.ingredients[49], u"(H49)"_s);
    EXPECT_EQ(big[0].movedEntries, 150);
    EXPECT_TRUE(big[0].record.directions.startsWith(u"(H50)\r\n(H51)\r\n"_s));
}

TEST(MmReader, LineEndsNulAndCtrlZ)
{
    const QByteArray crlf = recipe({u"      1 c  Milk"_s, u"Stir."_s});
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    QByteArray dirty = crlf;
    // The NUL needs the explicit length, as a plain literal "\0" would give an empty array. It
    // lands between the unit and "Milk" and must vanish, or the slot would be one character
    // longer.
    dirty.insert(dirty.indexOf("Milk"), QByteArray("\0", 1));
    // A Ctrl-Z after the last line must not become a line or a recipe of its own.
    dirty += "\x1a";
    for (const QByteArray& data : {crlf, lf, cr, dirty}) {
        const auto recipes = read(data);
        ASSERT_EQ(recipes.size(), 1u);
        EXPECT_EQ(slots(recipes[0].record), QStringList{u"      1 c  Milk"_s});
        EXPECT_EQ(recipes[0].record.directions, u"Stir.\r\n"_s);
    }
}

TEST(MmReader, NoRecipes)
{
    QByteArray binary;
    // 37 is odd, so the low byte runs through all 256 values every 256 steps; NUL, CR, LF and
    // Ctrl-Z all occur.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 37) & 0xFF);
    // 20 MB without a line end, so the search for a start line has to get through one huge line.
    const QByteArray noLineEnd(20 * 1024 * 1024, 'x');
    const QByteArray base64 = "Content-Transfer-Encoding: base64\n\nLS0tLS0gTWVhbC1NYXN0ZXI=\n";
    for (const QByteArray& data : {QByteArray(), binary, noLineEnd, base64}) {
        MmReader reader(data);
        MmRecipe r;
        EXPECT_FALSE(reader.next(&r));
        // Data without any start line is simply free of recipes; damage needs a recipe that was
        // begun.
        EXPECT_FALSE(reader.damaged());
        // The end must be reached even when nothing was found; for the empty array both values are
        // 0.
        EXPECT_EQ(reader.bytesDone(), reader.bytesTotal());
    }
}

TEST(MmReader, TitlesMatchRecipes)
{
    // Between the two recipes stand a junk line and a start line followed by no title, which must
    // not add an empty entry to the list.
    QByteArray data =
        recipe({}, u"One"_s) + "junk\r\n" + kHeader.toUtf8() + "\r\nno title here\r\n" + recipe({}, u"Two"_s);
    EXPECT_EQ(MmReader::titles(data), (QStringList{u"One"_s, u"Two"_s}));
}

TEST(MmReader, CharacterSets)
{
    const QString german = u"Käse, Würstchen, süße Soße und Öl; 180°C; 1½ Tassen"_s;
    const auto bytes = [&](const char* codec) {
        QStringEncoder enc(codec);
        // encode() returns a helper object that does its work when converted, so the result is put
        // into a named QByteArray.
        QByteArray b = enc.encode(german);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray data;
        MmEncoding expected;
    };
    // The same byte means different things: 0x84 is "ä" in CP850 and a low quote in CP1252, so its
    // neighbours have to decide. The single-quote case splits its literal because the hex escape
    // would otherwise swallow the "Be" of "Best". The UTF-16 cases pass a length of 10, two bytes
    // of BOM and four characters of two bytes, since the zero bytes would end a plain literal
    // early.
    const std::vector<Case> cases = {
        {"utf-8", german.toUtf8(), MmEncoding::Utf8},
        {"utf-8 with BOM", QByteArray("\xEF\xBB\xBF") + german.toUtf8(), MmEncoding::Utf8},
        {"cp850", bytes("IBM850"), MmEncoding::Cp850},
        {"cp1252", bytes("windows-1252"), MmEncoding::Cp1252},
        {"cp1252 quotes", QByteArray("He said \x84gut\x93 \x96 it was"), MmEncoding::Cp1252},
        {"cp850 drawn rule", QByteArray("\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 Rezept \xC4\xC4\xC4\xC4\xC4"),
         MmEncoding::Cp850},
        {"cp850 degree", QByteArray("350\xF8 F"), MmEncoding::Cp850},
        {"cp850 no-break blanks", QByteArray("Lemon Juice \xFF\xFF\xFF\xFF\xFF pt NUTMEG"), MmEncoding::Cp850},
        {"cp1252 degree", QByteArray("350\xB0 F"), MmEncoding::Cp1252},
        {"cp1252 apostrophes in capitals", QByteArray("DON\x92T STIR; IT\x92S DONE"), MmEncoding::Cp1252},
        {"cp1252 quote pair", QByteArray("Serve \x93hot,\x94 she said\x85"), MmEncoding::Cp1252},
        {"cp1252 single quote pair",
         QByteArray("\x91"
                    "Best,\x92 she said\x85"),
         MmEncoding::Cp1252},
        {"cp850 words starting with a-umlaut", QByteArray("\x84hnlich wie K\x84se, \x84ndern"), MmEncoding::Cp850},
        {"tie goes to cp850", QByteArray("x \xA9 y"), MmEncoding::Cp850},
        {"utf-16 little-endian with BOM", QByteArray("\xFF\xFEK\0\xE4\0s\0e\0", 10), MmEncoding::Utf16},
        {"utf-16 big-endian with BOM", QByteArray("\xFE\xFF\0K\0\xE4\0s\0e", 10), MmEncoding::Utf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectMmEncoding(c.data), c.expected);
    }
    // Decoding follows the guess or the override; columns count characters.
    const QString line = pad(u"      1 c  Käse"_s, 41) + u"      1 ts Öl"_s;
    for (const char* codec : {"IBM850", "windows-1252", "UTF-8"}) {
        SCOPED_TRACE(codec);
        QStringEncoder enc(codec);
        // recipe() returns UTF-8, so its bytes are decoded first and then encoded in the set under
        // test.
        const QByteArray data = enc.encode(QString::fromUtf8(recipe({line, u"Rühren."_s})));
        const auto recipes = read(data);
        ASSERT_EQ(recipes.size(), 1u);
        // In UTF-8 "ä" takes two bytes. Cutting columns by bytes would move the second column by
        // one there and not in the other two sets.
        EXPECT_EQ(slots(recipes[0].record), (QStringList{line.left(39), u"      1 ts Öl"_s}));
    }
    const QByteArray cp850 = bytes("IBM850");
    // The table above has these very bytes guessed as CP850, so the result shows that a given
    // character set wins over the guess.
    EXPECT_EQ(MmReader(cp850, MmEncoding::Cp1252).encoding(), MmEncoding::Cp1252);
    MmEncoding e;
    EXPECT_TRUE(parseMmEncoding(u"CP850"_s, &e));
    EXPECT_EQ(e, MmEncoding::Cp850);
    EXPECT_FALSE(parseMmEncoding(u"latin9"_s, &e));
}

// Files far larger than the reader's decoding chunk: every recipe reads the same wherever the
// chunk borders fall, for each kind of line end, and progress by bytes only grows.
TEST(MmReader, LargeFilesReadTheSameAcrossChunks)
{
    // CP850: "ä" is 0x84, "ö" 0x94; the title and an ingredient carry them.
    const QByteArray title = "K\x84se-Suppe \x94l";
    const auto oneRecipe = [&](const QByteArray& eol, int n) {
        QByteArray r = "MMMMM----- Recipe via Meal-Master (tm) v8.05" + eol + eol + "      Title: " + title + " " +
                       QByteArray::number(n) + eol + " Categories: Soups" + eol + "      Yield: 4" + eol + eol +
                       "      1 c  K\x84se" + eol + "Alles r\x81hren." + eol + "MMMMM" + eol;
        return r;
    };
    struct Case {
        const char* name;
        QByteArray eol;
    };
    // CR NUL LF has to count as a single line break, or the line numbers checked below would
    // drift. Its length is given because of the NUL inside.
    const std::vector<Case> cases = {
        {"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}, {"CR NUL LF", QByteArray("\r\0\n", 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data;
        const int count = 12000; // about 1.3 MB: several chunks
        for (int i = 0; i < count; ++i)
            data += oneRecipe(c.eol, i);
        // The character set is given, so only decoding and line splitting are tested, not the
        // guess.
        MmReader reader(data, MmEncoding::Cp850);
        MmRecipe r;
        int n = 0;
        qint64 lastBytes = reader.bytesDone();
        EXPECT_EQ(lastBytes, 0);
        while (reader.next(&r)) {
            // ASSERT stops at the first difference; otherwise one misread chunk border could print
            // thousands of failures.
            ASSERT_EQ(r.record.title, u"Käse-Suppe öl %1"_s.arg(n));
            ASSERT_EQ(r.record.ingredients[0], u"      1 c  Käse"_s);
            ASSERT_EQ(r.record.directions, u"Alles rühren.\r\n"_s);
            // The title is the third of the nine lines: for n = 2 that is 2 * 9 + 3 = 21.
            ASSERT_EQ(r.titleLine, n * 9 + 3); // nine lines a recipe
            ASSERT_GE(reader.bytesDone(), lastBytes);
            lastBytes = reader.bytesDone();
            ++n;
        }
        EXPECT_EQ(n, count);
        // Progress counts bytes of the file, not decoded characters, and includes the line ends.
        EXPECT_EQ(reader.bytesDone(), data.size());
        EXPECT_TRUE(reader.problems().empty());
    }
}

// One line longer than a chunk (no line break in it) stays one line.
TEST(MmReader, LineLongerThanAChunk)
{
    const QByteArray longLine(600 * 1024, 'x');
    const QByteArray data = "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Lang\n Categories: A\n"
                            "      Yield: 1\n\n" +
                            longLine + "\nMMMMM\n";
    const std::vector<MmRecipe> all = MmReader::readAll(data);
    ASSERT_EQ(all.size(), 1u);
    // The line must come back complete and once, with a single CR LF at its end and none where
    // pieces were joined.
    EXPECT_EQ(all[0].record.directions, QString::fromLatin1(longLine) + u"\r\n"_s);
    EXPECT_FALSE(all[0].cutOff);
}

// Progress by bytes never passes the file's size nor goes back, also when the last line of the
// file has no line end.
TEST(MmReader, ProgressStaysWithinTheFile)
{
    QByteArray noLastLineEnd = recipe({u"      1 c  Milk"_s}) + recipe({u"Stir."_s}, u"Zwei"_s);
    // Removes the CR LF behind the last footer, so the file ends directly with "-----".
    noLastLineEnd.chop(2);
    QStringEncoder utf16(QStringConverter::Utf16LE);
    // The BOM is put in front by hand; it tells the reader that the data is UTF-16, little-endian.
    const QByteArray inUtf16 = "\xFF\xFE" + QByteArray(utf16.encode(QString::fromUtf8(noLastLineEnd)));
    for (const QByteArray& data : {noLastLineEnd, noLastLineEnd + "\x1a", inUtf16}) {
        MmReader reader(data);
        MmRecipe r;
        qint64 last = 0;
        int n = 0;
        while (reader.next(&r)) {
            ++n;
            EXPECT_GE(reader.bytesDone(), last);
            EXPECT_LE(reader.bytesDone(), reader.bytesTotal());
            last = reader.bytesDone();
        }
        // A footer without a line end still closes the second recipe.
        EXPECT_EQ(n, 2);
        // The total includes the BOM, the Ctrl-Z and both bytes of each UTF-16 character here, so
        // progress must be measured in the original data and not in the decoded text.
        EXPECT_EQ(reader.bytesDone(), data.size());
    }
}

namespace {

// A file in memory that remembers the largest single read and refuses readAll-sized requests
// of more than `limit` bytes, so a reader that takes the whole file at once is caught.
class WindowOnlyDevice : public QIODevice {
public:
    WindowOnlyDevice(QByteArray bytes, qint64 limit) : m_bytes(std::move(bytes)), m_limit(limit) {}
    // Declares random access, so a reader may seek and size() and pos() have a meaning.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    qint64 largestRead() const { return m_largest; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // Noted before the limit is checked, so largestRead() also shows a request that was
        // refused.
        m_largest = std::max(m_largest, max);
        if (max > m_limit)
            return -1;
        // The class keeps no read position; QIODevice moves pos() as data is read, and only what
        // is left behind it is copied.
        const qint64 n = std::min<qint64>(max, m_bytes.size() - pos());
        if (n <= 0)
            return 0; // `out` may be null for an empty read
        std::memcpy(out, m_bytes.constData() + pos(), static_cast<size_t>(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_limit;
    qint64 m_largest = 0;
};

// Everything one pass over a reader yields, so that two passes over the same bytes can be compared
// field by field.
struct Reading {
    std::vector<MmRecipe> recipes;
    std::vector<MmProblem> problems;
    MmEncoding encoding = MmEncoding::Auto;
    bool damaged = false;
    // One value after each recipe and one after the end, so an empty file still has a single
    // entry.
    std::vector<qint64> progress;
};

Reading readWith(MmReader& reader)
{
    Reading out;
    // Taken before the first next(): the character set must be settled by then, as each record is
    // decoded with it.
    out.encoding = reader.encoding();
    MmRecipe r;
    while (reader.next(&r)) {
        out.recipes.push_back(r);
        out.progress.push_back(reader.bytesDone());
    }
    // The last value is taken after next() returned false, when the reader has also passed
    // whatever follows the last recipe.
    out.progress.push_back(reader.bytesDone());
    out.problems = reader.problems();
    out.damaged = reader.damaged();
    return out;
}

} // namespace

// A file read from disk a window at a time gives what its bytes in memory give: the same
// recipes, problems, character set and progress, wherever the windows end; and no read asks for
// much more than a window.
TEST(MmReader, FilesAreReadAWindowAtATime)
{
    QByteArray large;
    for (int i = 0; i < 9000; ++i) {
        // High bytes late in the file decide the character set (CP850 "ä" 0x84).
        const QByteArray title = i == 8990 ? QByteArray("K\x84se") : "Suppe " + QByteArray::number(i);
        large += "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: " + title +
                 "\r\n Categories: Soups\r\n      Yield: 4\r\n\r\n      1 c  Milch\r\nR\x81hren.\r\nMMMMM\r\n";
    }
    // The 20 bytes removed are the footer line (7), the directions line (9) and the last 4 of the
    // ingredient line, so the file ends in "      1 c  Mil".
    QByteArray cut = large.left(large.size() - 20); // ends inside a recipe
    // 700 KB exceed the 512 KB the device grants per read, so this line has to be put together
    // from several reads. Its line break, CR, three NULs and LF, must still count as one.
    QByteArray longLine = "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Lang\n Categories: A\n"
                          "      Yield: 1\n\n" +
                          QByteArray(700 * 1024, 'x') + "\r" + QByteArray(3, '\0') + "\nMMMMM\n";
    // Thousands of NULs and two Ctrl-Z follow the last footer; they must give neither a recipe nor
    // a problem that the in-memory pass does not have.
    QByteArray tail = recipe({u"Stir."_s}) + QByteArray(5000, '\0') + "\x1a\x1a";
    QByteArray utf8 = recipe({u"      1 c  Käse"_s, u"Rühren."_s}, u"Süß"_s);
    struct Case {
        const char* name;
        QByteArray data;
        MmEncoding encoding;
    };
    const std::vector<Case> cases = {
        {"large, guessed", large, MmEncoding::Auto},
        {"large, cp1252", large, MmEncoding::Cp1252},
        {"cut off", cut, MmEncoding::Auto},
        {"line longer than a window", longLine, MmEncoding::Auto},
        {"trailing NULs and Ctrl-Z", tail, MmEncoding::Auto},
        {"utf-8", utf8, MmEncoding::Auto},
        {"empty", QByteArray(), MmEncoding::Auto},
        {"only Ctrl-Z", QByteArray(9000, '\x1a'), MmEncoding::Auto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pass over the bytes in memory is the reference; expected values are not written out
        // for each case.
        MmReader inMemory(c.data, c.encoding);
        const Reading expected = readWith(inMemory);
        // A request above 512 KB gets -1 from the device, so reading everything at once fails for
        // the large inputs.
        WindowOnlyDevice device(c.data, 512 * 1024);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        MmReader windowed(&device, c.encoding);
        const Reading got = readWith(windowed);
        EXPECT_EQ(got.encoding, expected.encoding);
        EXPECT_EQ(got.damaged, expected.damaged);
        EXPECT_EQ(got.progress, expected.progress);
        ASSERT_EQ(got.recipes.size(), expected.recipes.size());
        for (size_t i = 0; i < got.recipes.size(); ++i) {
            // The index is printed because it tells how far into the file, and so near which
            // window border, the two passes part.
            ASSERT_EQ(got.recipes[i].record, expected.recipes[i].record) << i;
            ASSERT_EQ(got.recipes[i].titleLine, expected.recipes[i].titleLine) << i;
        }
        ASSERT_EQ(got.problems.size(), expected.problems.size());
        for (size_t i = 0; i < got.problems.size(); ++i)
            EXPECT_EQ(got.problems[i].line, expected.problems[i].line);
        EXPECT_LE(device.largestRead(), 512 * 1024);
    }
    // The comparison above only shows that both ways agree; this pins the guess itself, which both
    // could otherwise get wrong alike.
    EXPECT_EQ(MmReader(large, MmEncoding::Auto).encoding(), MmEncoding::Cp850);
}
