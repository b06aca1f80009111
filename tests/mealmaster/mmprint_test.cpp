// The Meal-Master print: the selected mmrezepte record through mmzub.rpt, and its text helpers.
#include "mealmaster/mmprint.h"
#include "mealmaster/mmreader.h"
#include "mealmaster/mmrezepte.h"
#include "platform/database.h"
#include "tests/testlib/printtext.h"
#include "tests/testlib/tablerows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

// Drives the Meal-Master card from a stored record to the words on the PDF page, and checks the
// text helpers the card relies on. The first test finds a record by title in a small database,
// puts its rows into a print job and searches the printed text. The second goes from recipe text
// through the reader to a record, prints that without a database and measures where each word
// lies. The last two feed tables of strings to the paragraph and heading helpers. The printing
// tests skip when no text can be taken from the PDF.
TEST(MealMasterPrint, CardShowsLinesHeadingsAndDirections)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The directions carry a run of empty lines in the middle and at the end, and the ingredient
    // fields mix both heading forms, "(SAUCE)" and "-----FILLING-----", with ordinary lines.
    test::FieldValues mm{
        {mmrezepte::Titel, QStringLiteral("Grüne Soße & Kartoffeln")},
        {mmrezepte::Kategorien, QStringLiteral("Saucen, Hessen")},
        {mmrezepte::Personen, 1},
        {mmrezepte::Zubereitung, QStringLiteral("Kräuter fein hacken.\r\n\r\n\r\n\r\nMit Schmand verrühren.\r\n\r\n")},
        {mmrezepte::zutat(1), QStringLiteral("    300 g  Kräuter; gemischt")},
        {mmrezepte::zutat(2), QStringLiteral("(SAUCE)")},
        {mmrezepte::zutat(3), QStringLiteral("    200 g  Schmand")},
        {mmrezepte::zutat(4), QStringLiteral("-----FILLING-----")},
        {mmrezepte::zutat(5), QStringLiteral("      1 kg Kartoffeln")}};
    test::FieldValues other{{mmrezepte::Titel, QStringLiteral("Grüne Bohnen")},
                            {mmrezepte::Personen, 2},
                            {mmrezepte::Zubereitung, QStringLiteral("Kochen.")},
                            {mmrezepte::zutat(1), QStringLiteral("Bohnen")}};
    // `other` is stored first and its title also begins with "Grüne", so a lookup that takes the
    // first record or compares only the beginning would print the wrong recipe.
    auto db = Database::open(
        test::makeTableFile(dir.filePath(QStringLiteral("mm.mdb")), mmrezepte::definition(), {other, mm}));

    ReportTable rows;
    QString error;
    // The title is given in small letters while the record has "Grüne Soße & Kartoffeln", so the
    // lookup has to ignore case, for the umlaut word too.
    ASSERT_TRUE(mealMasterPrintRows(*db, QStringLiteral("grüne soße & kartoffeln"), &rows, &error))
        << error.toStdString();
    ASSERT_EQ(rows.rows.size(), 1u);
    // A star is no wildcard here: "Grüne*" would fit both stored titles, yet it has to find
    // nothing. `rows` may be null on this path because the call fails.
    EXPECT_FALSE(mealMasterPrintRows(*db, QStringLiteral("Grüne*"), nullptr, &error));

    const PrintJob job{QStringLiteral(":/data/mmzub.rpt"), rows, {}, QDate(2026, 12, 22)};
    const auto text = test::printedText(job, dir.filePath(QStringLiteral("out.pdf")));
    // Has to come before the first use of `text`, which is dereferenced in both loops below.
    SKIP_WITHOUT_PDFTOTEXT(text);
    // The field holds "300 g  Kräuter" with two blanks, the expected text one, so this compares
    // the laid-out card and not the stored field. One person gives the singular "Portion".
    for (const char* seen :
         {"Grüne Soße & Kartoffeln", "Saucen, Hessen", "Ergibt: 1 Portion", "300 g Kräuter; gemischt", "SAUCE",
          "FILLING", "1 kg Kartoffeln", "Kräuter fein hacken.", "Mit Schmand verrühren."})
        EXPECT_TRUE(text->contains(QString::fromUtf8(seen))) << seen;
    // "Portionen" would mean the plural was chosen for a yield of 1, the bracket and dash forms
    // that heading marks were printed raw, and the last two that text of the other record got onto
    // the card.
    for (const char* hidden : {"Portionen", "(SAUCE)", "-----FILLING", "Bohnen", "Kochen."})
        EXPECT_FALSE(text->contains(QString::fromUtf8(hidden))) << hidden;
}

TEST(MealMasterPrint, TwoColumnLinesAndDirectionLinesStayWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two ingredient columns of 80 characters as the text format writes them, one half longer
    // than a column holds, and numbered steps one to a line.
    const QByteArray file = "---------- Recipe via Meal-Master (tm) v8.01\r\n"
                            "\r\n"
                            "      Title: West Indies Pepper Pot Soup\r\n"
                            " Categories: Soups/stews, Beef\r\n"
                            "      Yield: 8 servings\r\n"
                            "\r\n"
                            "    1/4 lb Salt Pork                           2 x  Scallions, with some tops *\r\n"
                            "  1 1/2 lb Short Rib of Beef, 3\" pieces        2 tb Salad oil\r\n"
                            "  1 1/2 lb Stew Beef, cut into 2\" cubes        1 x  Lg Green Pepper, cleaned  **\r\n"
                            "     12 c  Water                              10 oz Fresh Spinach, washed, trimm\r\n"
                            "    1/2 ts Dried Thyme                        10 oz Fresh Kale, washed & trimmed\r\n"
                            "\r\n"
                            "  1. Brown the ribs on all sides.\r\n"
                            "  2. Bake 30 minutes at 180 degrees.\r\n"
                            "  Serves 8.\r\n"
                            "\r\n"
                            "-----\r\n";
    const std::vector<MmRecipe> read = MmReader::readAll(file);
    ASSERT_EQ(read.size(), 1u);
    MmRecord record = read[0].record;
    // Five lines of two columns fill slots 0 to 9, which leaves 10 and 11 free for the lines added
    // below.
    ASSERT_EQ(record.ingredientCount(), 10);
    // A line typed in the entry form may fill its whole field, in one word.
    record.ingredients[11] = QStringLiteral("Vollkornmehlmischungspackungsinhaltsangabenzettel1");
    // The word above has 50 characters and no blank where a line could break; this short line sits
    // in the slot before it, so the filled slots stay without a gap.
    record.ingredients[10] = QStringLiteral("      1 x  Tomato");

    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    const auto text =
        test::printedText(PrintJob{QStringLiteral(":/data/mmzub.rpt"), mealMasterPrintTable(record), {}, {}}, pdf);
    SKIP_WITHOUT_PDFTOTEXT(text);
    QSizeF page;
    const std::vector<test::PdfWord> words = test::pdfWords(pdf, &page);
    ASSERT_FALSE(words.empty());

    // Every character of every line is there, and every word lies inside the printed area
    // (15 mm margins left and right).
    const qreal margin = 15 / 25.4 * 72;
    QString all;
    for (const test::PdfWord& w : words) {
        // Words are joined without blanks, so a line that wraps on the card still appears as one
        // unbroken run, provided its words follow one another.
        all += w.text;
        // 15 mm are about 42.5 points; one point of tolerance lets a word start at 41.5 at the
        // earliest.
        EXPECT_GE(w.box.left(), margin - 1) << w.text.toStdString();
        EXPECT_LE(w.box.right(), page.width() - margin + 1) << w.text.toStdString();
    }
    for (int k = 0; k < record.ingredientCount(); ++k) {
        QString line = record.ingredients[size_t(k)];
        // `all` has no blanks, so the stored line must lose its own: "      1 x  Tomato" is looked
        // up as "1xTomato".
        line.remove(QLatin1Char(' '));
        EXPECT_TRUE(all.contains(line)) << record.ingredients[size_t(k)].toStdString();
    }
    // The directions keep their lines.
    const QStringList lines = text->split(QLatin1Char('\n'));
    // QStringList::contains compares whole entries, so a step that was wrapped, indented or joined
    // with its neighbour does not count as found.
    for (const char* line : {"1. Brown the ribs on all sides.", "2. Bake 30 minutes at 180 degrees.", "Serves 8."})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line << "\n" << text->toStdString();
}

// What one empty line means depends on the whole text. In the first case it separates paragraphs;
// in the second an empty line follows each text line, so "Cover the beans" and "and soak." stay
// together, and only the gap of three blank lines before "Drain." starts a new paragraph. Lines
// lose their outer blanks, and a text of blanks alone gives no paragraph.
TEST(MealMasterText, DirectionParagraphs)
{
    struct Case {
        QString text;
        std::vector<QStringList> paragraphs;
    };
    const Case cases[] = {
        // Typed text: lines joined by single breaks, a blank line between paragraphs.
        {QStringLiteral("Erst dies,\r\ndann das.\r\n\r\nZuletzt."),
         {{u"Erst dies,"_s, u"dann das."_s}, {u"Zuletzt."_s}}},
        // As the line-by-line import stores it: a blank line after every line, wider gaps between paragraphs.
        {QStringLiteral("  Cover the beans\r\n\r\n  and soak.\r\n\r\n \r\n\r\n  Drain.\r\n\r\n"),
         {{u"Cover the beans"_s, u"and soak."_s}, {u"Drain."_s}}},
        {QStringLiteral("Eine Zeile"), {{u"Eine Zeile"_s}}},
        {QStringLiteral("a\nb\rc"), {{u"a"_s, u"b"_s, u"c"_s}}},
        {QStringLiteral("\r\n \r\n"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directionParagraphs(c.text), c.paragraphs) << c.text.toStdString();
}

// The marks must enclose the whole field to make a heading: "(optional) salt" and "Egg (large)"
// contain brackets but stay ingredients. A heading loses its marks and outer blanks, while the
// dash inside "STIR-FRY" stays.
TEST(MealMasterText, MealMasterHeadings)
{
    struct Case {
        QString field;
        QString text;
        bool heading;
    };
    const Case cases[] = {
        {QStringLiteral("(SAUCE)"), QStringLiteral("SAUCE"), true},
        {QStringLiteral("( FOR THE TOPPING )"), QStringLiteral("FOR THE TOPPING"), true},
        {QStringLiteral("-----STIR-FRY SAUCE-----"), QStringLiteral("STIR-FRY SAUCE"), true},
        {QStringLiteral("===== FILLING ====="), QStringLiteral("FILLING"), true},
        {QStringLiteral("      1 ea Egg (large)"), QStringLiteral("      1 ea Egg (large)"), false},
        {QStringLiteral("(optional) salt"), QStringLiteral("(optional) salt"), false},
        {QStringLiteral("  1 c  Flour - sifted"), QStringLiteral("  1 c  Flour - sifted"), false},
    };
    for (const Case& c : cases) {
        const MealMasterLine line = mealMasterLine(c.field);
        // Ordinary lines are compared as well: they must come back unchanged, with the leading
        // blanks that place amount and unit in their columns.
        EXPECT_EQ(line.text, c.text) << c.field.toStdString();
        EXPECT_EQ(line.heading, c.heading) << c.field.toStdString();
    }
}
