// The recipe print: the selected rezepte record with its lists, through zub.rpt.
#include "platform/database.h"
#include "platform/reportdata.h"
#include "recipes/recipeprint.h"
#include "recipes/rezepte.h"
#include "tests/testlib/printtext.h"
#include "tests/testlib/tablerows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kostmo;
using kostmo::test::FieldValues;

namespace {

// Checks that a recipe print takes one record from the recipe table, chosen by its whole name, and
// that the printed text carries that record and none of its neighbours. A helper builds a table
// row from three varying texts and fixed remaining fields; the fixture writes three such rows into
// a temporary database file and opens it. The tests hand that database to recipePrintRows, and the
// rows it fills go into a print job whose output is searched as text.
FieldValues recipe(const QString& name, const QString& ingredient, const QString& preparation)
{
    FieldValues r{{rezepte::Name, name},
                  {rezepte::Kategorie, QStringLiteral("Eintopf")},
                  {rezepte::Personen, 4.0},
                  {rezepte::Zubereitung, preparation},
                  {rezepte::ingredientName(1), ingredient},
                  {rezepte::ingredientAmount(1), 500.0},
                  {rezepte::ingredientUnit(1), QStringLiteral("2,0 Stück")},
                  // A free slot between two ingredients.
                  {rezepte::ingredientName(3), QStringLiteral("Kartoffeln")},
                  {rezepte::ingredientAmount(3), 62.5},
                  {rezepte::ingredientUnit(3), QStringLiteral("1,0 Portion")}};
    const int values[] = {rezepte::Kcal,      rezepte::Fett,       rezepte::Kohleh, rezepte::Proteine,
                          rezepte::VitaminC,  rezepte::VitaminE,   rezepte::Kalium, rezepte::Calcium,
                          rezepte::Magnesium, rezepte::Cholesterin};
    // Gives every nutrient its own figure, so two swapped columns would show: Kcal at i = 0
    // becomes 100.3 and Cholesterin at i = 9 becomes 1000.3, the numbers the print test looks for.
    for (int i = 0; i < 10; ++i)
        r.push_back({values[i], 100.0 * (i + 1) + 0.3});
    return r;
}

class RecipePrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString prep = QStringLiteral("Fleisch würfeln und anbraten.\r\nMit Brühe 2 Stunden schmoren.");
        // The three recipes differ in name, first ingredient and preparation, so text from a
        // wrongly chosen record can be recognised on the page. "Brien's Stew" is the selected name
        // without its first two characters.
        const QString file = test::makeTableFile(
            dir.filePath(QStringLiteral("diaet.mdb")), rezepte::definition(),
            {recipe(QStringLiteral("Brien's Stew"), QStringLiteral("Lammfleisch"), QStringLiteral("Anders.")),
             recipe(QStringLiteral("O'Brien's Stew"), QStringLiteral("Rind <mager>"), prep),
             recipe(QStringLiteral("Obstsalat"), QStringLiteral("Äpfel"), QStringLiteral("Schneiden."))});
        db = Database::open(file);
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

} // namespace

TEST_F(RecipePrint, PrintsOnlyTheSelectedRecipeWithItsLists)
{
    ReportTable rows;
    QString error;
    // The name is asked for in lower case and with its apostrophes, and must still find the record
    // stored as "O'Brien's Stew".
    ASSERT_TRUE(recipePrintRows(*db, QStringLiteral("o'brien's stew"), &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.rows.size(), 1u);
    ASSERT_EQ(rows.extras.size(), 1u);
    EXPECT_EQ(rows.rows[0][rezepte::Name].toString(), QStringLiteral("O'Brien's Stew"));

    const PrintJob job{QStringLiteral(":/data/zub.rpt"), rows, {}, QDate(2026, 12, 22)};
    const auto text = test::printedText(job, dir.filePath(QStringLiteral("out.pdf")));
    // The text is dereferenced below, so this check has to come first.
    SKIP_WITHOUT_PDFTOTEXT(text);
    for (const char* seen : {"O'Brien's Stew", "Eintopf · für 4 Personen", "500,0 g Rind <mager> 2,0 Stück",
                             "62,5 g Kartoffeln 1,0 Portion", "Fleisch würfeln und anbraten.",
                             "Mit Brühe 2 Stunden schmoren.", "Energie 100,3 kcal", "Cholesterin 1000,3 mg"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(seen))) << seen;
    for (const char* other : {"Lammfleisch", "Anders.", "Obstsalat"})
        EXPECT_FALSE(text->contains(QString::fromUtf8(other))) << other;
}

TEST_F(RecipePrint, ANameThatIsNoRecipeGivesNoRows)
{
    // "O'Brien" only begins a stored name, which is not enough: the whole name must match. No row
    // table is passed, because a refusal has nothing to deliver but the error text.
    for (const char* name : {"Sup*", "O'Brien", ""}) {
        QString error;
        EXPECT_FALSE(recipePrintRows(*db, QString::fromUtf8(name), nullptr, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}
