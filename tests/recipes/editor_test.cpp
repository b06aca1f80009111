// The recipe editor: start state, food search and choice, the row rules, save and the food copy.
#include "tests/recipes/windowfixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QScrollBar>

using namespace kostmo;
using namespace Qt::StringLiterals;
using namespace kostmo::test;

namespace {

// Fixture that seeds foods before the program starts and reaches the editor's widgets by object
// name. The helpers count rows from 1 as the messages do, while the table counts from 0, so each
// helper shifts the index by one. Columns stay zero-based: 0 name, 1 amount, 2 amount with unit.
class Editor : public RecipeWindows {
protected:
    void SetUp() override
    {
        RecipeWindows::SetUp();
        // The foods differ in unit and usual amount so that each takes another path: Karotte and
        // Reis are weighed in grams, Milch is in litres, Salz has a usual amount of 0, and
        // (R)Kuchen is in the category Rezept. Tests derive their numbers from these values, so
        // changing one changes results further down.
        env.addFood(food("Karotte", 40, "Stück", 60));
        env.addFood(food("Reis", 350, "Portion", 150));
        env.addFood(food("Milch", 64, "Liter", 0.2));
        env.addFood(food("Salz", 0, "Prise", 0));
        env.addFood(food("(R)Kuchen", 300, "", 0, "Rezept"));
    }

    // The check here is EXPECT because ASSERT needs a function returning void. A null editor is
    // therefore handed on to the caller, and a test that must not go on with it asserts the result
    // itself.
    QWidget* openEditor()
    {
        start();
        click(browser, "rezneu");
        QWidget* e = editor();
        EXPECT_TRUE(e);
        QCoreApplication::processEvents();
        return e;
    }
    QTableWidget* grid() { return child<QTableWidget>(editor(), "Grid1"); }
    // A cell without an item reads as empty text, so a comparison with empty strings accepts both
    // a missing item and an item with no text.
    QString cell(int row, int column)
    {
        const QTableWidgetItem* item = grid()->item(row - 1, column);
        return item ? item->text() : QString();
    }
    // Writes straight into the table, without a food search, so the name need not belong to a
    // stored food. The three items of the row must already exist, because they are used without a
    // null check.
    void fillRow(int row, const QString& name = QStringLiteral("X"))
    {
        grid()->item(row - 1, 0)->setText(name);
        grid()->item(row - 1, 1)->setText(QStringLiteral("1"));
        grid()->item(row - 1, 2)->setText(QStringLiteral("1,0 Stück"));
    }
    // Gives 0 when the table has no current cell, because Qt then reports row -1.
    int currentRow() { return grid()->currentRow() + 1; }
    // Takes the scroll bar value as the index of the top row. This holds as long as the table
    // scrolls by rows and not by pixels.
    int topRow() { return grid()->verticalScrollBar()->value() + 1; }
    // A successful search also puts the usual amount into Text2. A test that wants another amount
    // has to type it after this call, or the search replaces it.
    void chooseFood(const QString& name)
    {
        typeInto(editor(), "Text1", name);
        click(editor(), "SSCommand2");
    }
    QStringList rowTexts(int row) { return {cell(row, 0), cell(row, 1), cell(row, 2)}; }
};

} // namespace

TEST_F(Editor, OpensInItsStartStateAndNewSetsTheCategory)
{
    QWidget* e = openEditor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Kostmo Rezepte"));
    QStringList headers;
    for (int c = 0; c < 3; ++c)
        headers << grid()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Zutat"), QStringLiteral("Gramm"), QStringLiteral("Einheit")}));
    // The table has a fixed size of 25 rows, and the cases for row 25 and for removal rely on it.
    EXPECT_EQ(grid()->rowCount(), 25);
    QComboBox* category = child<QComboBox>(e, "Combo1");
    EXPECT_EQ(category->count(), 48);
    EXPECT_EQ(category->itemText(0), QStringLiteral("Auflauf"));
    EXPECT_EQ(category->itemText(47), QStringLiteral("Zutaten"));
    EXPECT_EQ(category->currentText(), QStringLiteral("Hauptspeise"));
    EXPECT_EQ(textOf(e, "Label11"), QStringLiteral("1"));
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(child<QCheckBox>(e, "SSCheck2")->text(), QStringLiteral("Nahrungsmittel"));

    // "Neu" again keeps what an open editor holds, and there is still one editor.
    typeInto(e, "Text4", QStringLiteral("Eintopf"));
    // This edit is the one that does not survive: "Neu" puts the category back to Hauptspeise
    // while the recipe name above stays.
    typeInto(category, QStringLiteral("Suppen"));
    click(browser, "rezneu");
    EXPECT_EQ(editor(), e);
    // Counting by object name under the main window would find a second editor even if the lookup
    // helper still returned the first.
    EXPECT_EQ(main->findChildren<QWidget*>(QStringLiteral("Rezepte")).size(), 1);
    EXPECT_EQ(child<QLineEdit>(e, "Text4")->text(), QStringLiteral("Eintopf"));
    EXPECT_EQ(category->currentText(), QStringLiteral("Hauptspeise"));
    checkMessages();
}

TEST_F(Editor, ChoosingAFoodShowsItsUnitAndUsualAmount)
{
    QWidget* e = openEditor();
    chooseFood(QStringLiteral("Milch"));
    EXPECT_EQ(items(child<QListWidget>(e, "List1")), QStringList{QStringLiteral("Milch")});
    // The unit Liter turns both captions to l; a food counted in pieces, such as Karotte below,
    // gets g.
    EXPECT_EQ(child<QGroupBox>(e, "Mengenpanel")->title(), QStringLiteral("Menge in l"));
    EXPECT_EQ(child<QGroupBox>(e, "Ueblichpanel")->title(), QStringLiteral("Übliche Menge in l"));
    EXPECT_EQ(textOf(e, "Label2"), QStringLiteral("Liter"));
    // The usual amount is shown with one decimal and a comma, so 0.2 becomes "0,2" and 60 becomes
    // "60,0". It is also offered as the amount in Text2.
    EXPECT_EQ(textOf(e, "label1"), QStringLiteral("0,2"));
    EXPECT_EQ(child<QLineEdit>(e, "Text2")->text(), QStringLiteral("0,2"));
    // The search text is left selected, so that the next key typed replaces it.
    EXPECT_TRUE(child<QLineEdit>(e, "Text1")->hasSelectedText());

    // Enter searches as well; the key does not reach the text.
    typeInto(e, "Text1", QStringLiteral("Karotte"));
    pressKey(e, Qt::Key_Return);
    EXPECT_EQ(child<QGroupBox>(e, "Mengenpanel")->title(), QStringLiteral("Menge in g"));
    EXPECT_EQ(child<QGroupBox>(e, "Ueblichpanel")->title(), QStringLiteral("Übliche Menge in g"));
    EXPECT_EQ(textOf(e, "label1"), QStringLiteral("60,0"));
    EXPECT_EQ(child<QLineEdit>(e, "Text1")->text(), QStringLiteral("Karotte"));

    // Nothing found: message, amount and usual amount emptied.
    expectMessage(QStringLiteral("Keinen Datensatz gefunden"));
    chooseFood(QStringLiteral("Birne"));
    checkMessages();
    EXPECT_EQ(child<QLineEdit>(e, "Text2")->text(), QString());
    EXPECT_EQ(textOf(e, "label1"), QString());

    // A quote is a literal character of the search text.
    expectMessage(QStringLiteral("Keinen Datensatz gefunden"));
    // Pasted unquoted into an SQL comparison, this text would make the condition true for every
    // row and a food would turn up. The expected "not found" message shows that it is compared as
    // plain text.
    chooseFood(QStringLiteral("' OR ''='"));
    checkMessages();
}

TEST_F(Editor, SpinnersAndTheDecimalSign)
{
    QWidget* e = openEditor();
    chooseFood(QStringLiteral("Reis"));
    QLineEdit* amount = child<QLineEdit>(e, "Text2");
    // One step is the usual amount of the chosen food: the search put 150 for Reis into the box,
    // and one step up gives 300.
    spin(e, "Spin1", true);
    EXPECT_EQ(amount->text(), QStringLiteral("300,0"));
    typeInto(e, "Text2", QStringLiteral("100"));
    // 100 - 150 would be negative, so the amount stops at zero. The text expected at this limit is
    // "0.0" with a full stop, unlike the comma after a step up.
    spin(e, "Spin1", false);
    EXPECT_EQ(amount->text(), QStringLiteral("0.0"));
    typeInto(e, "Text2", QStringLiteral("12.5"));
    EXPECT_EQ(amount->text(), QStringLiteral("12,5"));
    // Text that is no number gives the spinner nothing to count from, so it stays unchanged and no
    // message appears.
    typeInto(e, "Text2", QStringLiteral("abc"));
    spin(e, "Spin1", true);
    EXPECT_EQ(amount->text(), QStringLiteral("abc"));

    // The number of persons starts at 1 and does not go below it. The two steps up then lead from
    // 1 to 3.
    spin(e, "Spin2", false);
    EXPECT_EQ(textOf(e, "Label11"), QStringLiteral("1"));
    spin(e, "Spin2", true);
    spin(e, "Spin2", true);
    EXPECT_EQ(textOf(e, "Label11"), QStringLiteral("3"));
    checkMessages();
}

TEST_F(Editor, ATypedFullStopIsACommaWhateverTheLocale)
{
    struct KeepLocale {
        // A default-constructed QLocale takes the current default, so this object has to exist
        // before the first setDefault. The destructor restores it however the test ends, which
        // keeps the changed locale out of later tests.
        QLocale before;
        ~KeepLocale() { QLocale::setDefault(before); }
    } keep;
    QWidget* e = openEditor();
    // Both locales use a full stop as their decimal sign, so a comma in the box cannot come from
    // the locale.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        // Clearing empties the table and returns to row 1, so both passes write to row 1.
        click(e, "masklösch");
        chooseFood(QStringLiteral("Karotte"));
        typeInto(e, "Text2", QStringLiteral("12.5"));
        EXPECT_EQ(textOf(e, "Text2"), QStringLiteral("12,5"));
        click(e, "Anfügen");
        checkMessages();
        // The table follows the locale although the amount box shows a comma: "12,5" is read as
        // 12.5, and 12.5 / 60 = 0.208 is shown as "0.2 Stück".
        EXPECT_EQ(rowTexts(1), (QStringList{u"Karotte"_s, u"12.5"_s, u"0.2 Stück"_s}));
    }
}

// A plain text edit normally inserts a tab character on this key. Here the text has to stay
// unchanged and the focus has to move on.
TEST_F(Editor, TabLeavesThePreparationText)
{
    QWidget* e = openEditor();
    typeInto(e, "Text3", QStringLiteral("Kochen"));
    pressKey(e, Qt::Key_Tab);
    EXPECT_EQ(textOf(e, "Text3"), QStringLiteral("Kochen"));
    EXPECT_NE(keyTarget(e), child<QWidget>(e, "Text3"));
}

TEST_F(Editor, AppendAndOverwriteFollowTheRowScrollAndUnitRules)
{
    enum Action { Append, Overwrite };
    struct Case {
        const char* what;
        Action action;
        // One-based rows that fillRow fills with X, 1 and "1,0 Stück" before the action, so that
        // an unwanted change to them is noticed.
        std::vector<int> filled;
        // Append starts its search for a free row here, while Overwrite takes its target from the
        // selection instead.
        int current;
        int selected; // Overwrite: the row of the selected cell, 0 for none
        const char* food;
        const char* amount;
        int written; // 0: nothing written
        QStringList row;
        int currentAfter;
        int topAfter; // 0: not checked
        // Null means that no message may appear. A message does not imply a refusal: overwriting
        // row 25 writes the row and reports as well.
        const char* message;
    };
    const std::vector<int> rows1to3{1, 2, 3};
    // With these rows filled and row 20 current, rows 1 to 19 are still free. Append refuses all
    // the same, because its search runs down to row 25 and does not start again at the top.
    std::vector<int> rows20to25{20, 21, 22, 23, 24, 25};
    // With rows 1 to 3 filled and row 2 current, Append skips 2 and 3, writes 4 and moves to 5.
    // The expected top row is the new current row minus 4, but at least 1: 5 gives 1, 11 gives 7,
    // 25 gives 21. Pieces are amount / usual amount, so 120 / 60 = 2,0, and only exactly one
    // portion is singular. Litres are stored times 1000: 0,33 gives 330. Salz with amount 0 shows
    // that the amount is checked before the usual amount. 1e309 exceeds a double, and 1e308 litres
    // would do so once multiplied.
    const Case cases[] = {
        {"first free row at or below the current row",
         Append,
         rows1to3,
         2,
         0,
         "Karotte",
         "120",
         4,
         {u"Karotte"_s, u"120"_s, u"2,0 Stück"_s},
         5,
         1,
         nullptr},
        {"an empty current row is used as it is",
         Append,
         rows1to3,
         10,
         0,
         "Karotte",
         "60",
         10,
         {u"Karotte"_s, u"60"_s, u"1,0 Stück"_s},
         11,
         7,
         nullptr},
        {"row 25 scrolls row 21 to the top",
         Append,
         {24},
         24,
         0,
         "Karotte",
         "30",
         25,
         {u"Karotte"_s, u"30"_s, u"0,5 Stück"_s},
         25,
         21,
         nullptr},
        {"no free row below",
         Append,
         rows20to25,
         20,
         0,
         "Karotte",
         "60",
         0,
         {},
         20,
         0,
         "Sie koennen nur 25 Zutaten eingeben"},
        {"litres become millilitres",
         Append,
         {},
         1,
         0,
         "Milch",
         "0,33",
         1,
         {u"Milch"_s, u"330"_s, u"0,33 Liter"_s},
         2,
         1,
         nullptr},
        {"one portion", Append, {}, 1, 0, "Reis", "150", 1, {u"Reis"_s, u"150"_s, u"1,0 Portion"_s}, 2, 1, nullptr},
        {"two portions", Append, {}, 1, 0, "Reis", "300", 1, {u"Reis"_s, u"300"_s, u"2,0 Portionen"_s}, 2, 1, nullptr},
        {"half a portion", Append, {}, 1, 0, "Reis", "75", 1, {u"Reis"_s, u"75"_s, u"0,5 Portionen"_s}, 2, 1, nullptr},
        {"decimal amount",
         Append,
         {},
         1,
         0,
         "Karotte",
         "12,5",
         1,
         {u"Karotte"_s, u"12,5"_s, u"0,2 Stück"_s},
         2,
         1,
         nullptr},
        {"amount 0", Append, {}, 1, 0, "Karotte", "0", 0, {}, 1, 0, "Wert Null bei Mengenangabe nicht zulässig !!"},
        {"amount 0 beats usual 0",
         Append,
         {},
         1,
         0,
         "Salz",
         "0",
         0,
         {},
         1,
         0,
         "Wert Null bei Mengenangabe nicht zulässig !!"},
        {"usual amount 0",
         Append,
         {},
         1,
         0,
         "Salz",
         "5",
         0,
         {},
         1,
         0,
         "Wert Null bei 'üblicher Menge' nicht zulässig !!"},
        {"no number", Append, {}, 1, 0, "Karotte", "abc", 0, {}, 1, 0, "Fehlende oder falsche Mengenangabe !!"},
        {"negative", Append, {}, 1, 0, "Karotte", "-5", 0, {}, 1, 0, "Fehlende oder falsche Mengenangabe !!"},
        {"too large", Append, {}, 1, 0, "Karotte", "1e309", 0, {}, 1, 0, "Fehlende oder falsche Mengenangabe !!"},
        {"not a number", Append, {}, 1, 0, "Karotte", "NaN", 0, {}, 1, 0, "Fehlende oder falsche Mengenangabe !!"},
        {"infinite", Append, {}, 1, 0, "Karotte", "inf", 0, {}, 1, 0, "Fehlende oder falsche Mengenangabe !!"},
        {"1e23", Append, {}, 1, 0, "Karotte", "1e23", 0, {}, 1, 0, "Fehlende oder falsche Mengenangabe !!"},
        {"largest double", Append, {}, 1, 0, "Milch", "1e308", 0, {}, 1, 0, "Fehlende oder falsche Mengenangabe !!"},
        {"a recipe copy",
         Append,
         {},
         1,
         0,
         "(R)Kuchen",
         "1",
         0,
         {},
         1,
         0,
         "Komplette Gerichte können nicht in die Zutatenliste aufgenommen werden"},
        {"overwrite keeps the current row",
         Overwrite,
         rows1to3,
         3,
         2,
         "Milch",
         "0,33",
         2,
         {u"Milch"_s, u"330"_s, u"0,3 Liter"_s},
         3,
         0,
         nullptr},
        {"overwrite of an empty row",
         Overwrite,
         {},
         1,
         7,
         "Reis",
         "300",
         7,
         {u"Reis"_s, u"300"_s, u"2,0 Portionen"_s},
         1,
         0,
         nullptr},
        {"overwrite of row 25 starts again at row 1",
         Overwrite,
         rows20to25,
         25,
         25,
         "Karotte",
         "60",
         25,
         {u"Karotte"_s, u"60"_s, u"1,0 Stück"_s},
         1,
         0,
         "Sie können maximal 25 Zutaten auswählen. Nächste Übernahme erfolgt in Reihe 1 der Tabelle !!"},
        {"overwrite with amount 0",
         Overwrite,
         rows1to3,
         1,
         1,
         "Karotte",
         "0",
         0,
         {},
         1,
         0,
         "Wert Null bei Mengenangabe nicht zulässig !!"},
        {"overwrite with no number ends quietly", Overwrite, rows1to3, 1, 1, "Karotte", "abc", 0, {}, 1, 0, nullptr},
        {"overwrite without a selected cell ends quietly",
         Overwrite,
         rows1to3,
         1,
         0,
         "Karotte",
         "60",
         0,
         {},
         1,
         0,
         nullptr},
        {"overwrite with a recipe copy",
         Overwrite,
         rows1to3,
         1,
         2,
         "(R)Kuchen",
         "1",
         0,
         {},
         1,
         0,
         "Komplette Gerichte können nicht in die Zutatenliste aufgenommen werden"},
    };
    // One editor serves all cases, so each case has to set up its whole state and must not depend
    // on the one before.
    QWidget* e = openEditor();
    ASSERT_TRUE(e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the rows, search text and amount of the previous case. The exact comparison of
        // all 25 rows below needs this empty start.
        click(e, "masklösch");
        for (int r : c.filled)
            fillRow(r);
        grid()->setCurrentCell(c.current - 1, 0);
        // Making a cell current can select it too. Dropping that selection keeps the two apart, so
        // that "without a selected cell" really has none and the other Overwrite cases have just
        // the cell chosen next.
        grid()->clearSelection();
        if (c.selected)
            grid()->item(c.selected - 1, 1)->setSelected(true);
        chooseFood(QString::fromUtf8(c.food));
        // Comes after the search, which has just filled this box with the usual amount.
        typeInto(e, "Text2", QString::fromUtf8(c.amount));
        // True when a message goes with nothing written. The message for row 25 is left out,
        // because that case does write.
        const bool refusedBeforeChecks = c.message && c.written == 0;
        if (c.message)
            expectMessage(QString::fromUtf8(c.message));
        click(e, c.action == Append ? "Anfügen" : "Überschreiben");
        // Also covers the quiet cases: with nothing expected, a message that appears has to fail
        // the case.
        checkMessages();
        // Going through the whole table catches a write to a wrong row as well as a missing one:
        // the target must hold the new values, filled rows their old ones, and the rest must be
        // empty.
        for (int r = 1; r <= 25; ++r) {
            const bool wasFilled = std::find(c.filled.begin(), c.filled.end(), r) != c.filled.end();
            if (r == c.written)
                EXPECT_EQ(rowTexts(r), c.row);
            else if (wasFilled)
                EXPECT_EQ(rowTexts(r), (QStringList{u"X"_s, u"1"_s, u"1,0 Stück"_s})) << "row " << r;
            else
                EXPECT_EQ(rowTexts(r), (QStringList{u""_s, u""_s, u""_s})) << "row " << r;
        }
        EXPECT_EQ(currentRow(), c.currentAfter);
        if (c.topAfter) {
            EXPECT_EQ(topRow(), c.topAfter);
        }
        // Writing and the amount refusals empty the search box; a quiet end leaves it.
        const bool emptied =
            c.written != 0 || (refusedBeforeChecks && QString::fromUtf8(c.message).contains(QStringLiteral("Menge")));
        // The amount refusals are recognised by "Menge" in their text, which also matches
        // "Mengenangabe". The messages about complete dishes and about 25 ingredients do not
        // contain it, and for them the search box is left unchecked.
        if (emptied) {
            EXPECT_EQ(child<QLineEdit>(e, "Text1")->text(), QString());
        }
    }
}

TEST_F(Editor, RemoveMovesTheRowsBelowUpAndKeeps25Rows)
{
    QWidget* e = openEditor();
    // Distinct names Z1 to Z6 make it visible which row moved where.
    for (int r = 1; r <= 6; ++r)
        fillRow(r, QStringLiteral("Z%1").arg(r));
    grid()->clearSelection();
    // The range is zero-based and inclusive, given as top, left, bottom, right: 1 to 3 are the
    // rows of Z2, Z3 and Z4. Once they are gone, Z5 moves from row 5 to row 2 and Z6 to row 3.
    grid()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 2), true);
    click(e, "Entfernen");
    // Three rows leave, so three empty ones have to be added at the end to keep the size that the
    // other row rules count on.
    EXPECT_EQ(grid()->rowCount(), 25);
    EXPECT_EQ(cell(1, 0), QStringLiteral("Z1"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("Z5"));
    EXPECT_EQ(cell(3, 0), QStringLiteral("Z6"));
    for (int r = 4; r <= 25; ++r)
        EXPECT_EQ(rowTexts(r), (QStringList{u""_s, u""_s, u""_s})) << r;
    // Afterwards the selection is a single range on the first row, so a second click on remove
    // would act on row 1 and no longer on the rows that moved up.
    const auto ranges = grid()->selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges.first().topRow(), 0);
    EXPECT_EQ(ranges.first().bottomRow(), 0);
    EXPECT_EQ(currentRow(), 1);
    checkMessages();
}

TEST_F(Editor, ClearEmptiesAllButTheCategoryAndTheCopySwitch)
{
    QWidget* e = openEditor();
    typeInto(e, "Text4", QStringLiteral("Suppe"));
    typeInto(e, "Text3", QStringLiteral("Kochen"));
    clickOption(e, "SSCheck2");
    chooseFood(QStringLiteral("Karotte"));
    // Appending writes row 1 and makes row 2 current, which gives the clearing a current row to
    // reset.
    click(e, "Anfügen");
    for (int r = 0; r < 8; ++r)
        fillRow(10 + r);
    // Scroll value 10 puts row 11 at the top, so the later check for row 1 shows that clearing
    // scrolls back.
    grid()->verticalScrollBar()->setValue(10);
    click(e, "masklösch");
    for (int r = 1; r <= 25; ++r)
        EXPECT_EQ(rowTexts(r), (QStringList{u""_s, u""_s, u""_s}));
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(topRow(), 1);
    for (const char* box : {"Text4", "Text1", "Text2"})
        EXPECT_EQ(child<QLineEdit>(e, box)->text(), QString()) << box;
    EXPECT_EQ(child<QPlainTextEdit>(e, "Text3")->toPlainText(), QString());
    EXPECT_EQ(textOf(e, "label1"), QString());
    EXPECT_EQ(textOf(e, "Label2"), QString());
    EXPECT_EQ(child<QListWidget>(e, "List1")->count(), 0);
    EXPECT_EQ(textOf(e, "Label11"), QStringLiteral("1"));
    EXPECT_EQ(child<QComboBox>(e, "Combo1")->currentText(), QStringLiteral("Hauptspeise"));
    // The switch was turned on above, so finding it still checked shows that clearing leaves it
    // alone.
    EXPECT_TRUE(child<QCheckBox>(e, "SSCheck2")->isChecked());
    checkMessages();
}

// Each case passes the checks tested before it and still breaks later ones, so the message shows
// which check comes first. The case with 61 characters also has a quote in its category, yet the
// length is reported; O'Neils with O'Suppen reports the name before the category.
TEST_F(Editor, SaveChecksComeInOrder)
{
    struct Case {
        const char* preparation;
        QString name;
        const char* category;
        const char* message;
    };
    // The longest name allowed. One more letter makes 61 and is refused, while these 60 are stored
    // at the end of the test.
    const QString sixty(60, QLatin1Char('a'));
    const Case cases[] = {
        {"", QString(), "", "Bitte geben Sie einen Text zur Zubereitung ein"},
        {"Kochen", QString(), "", "Bitte geben Sie einen Rezeptnamen ein"},
        {"Kochen", QStringLiteral("Suppe"), "", "Bitte geben Sie eine Kategorie ein"},
        {"Kochen", sixty + QLatin1Char('a'), "O'Suppen", "Der Rezeptname ist zu lang. Max. 60 Zeichen sind erlaubt!"},
        {"Kochen", QStringLiteral("O'Neils"), "O'Suppen", "Unzulässige Zeichen im Rezeptnamen"},
        {"Kochen", QStringLiteral("Suppe"), "O'Suppen", "Unzulässige Zeichen im Kategorienamen"},
    };
    QWidget* e = openEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        typeInto(e, "Text3", QString::fromUtf8(c.preparation));
        typeInto(e, "Text4", c.name);
        // Typing an empty text removes the preset Hauptspeise; otherwise the check for a missing
        // category could not be reached.
        typeInto(e, "Combo1", QString::fromUtf8(c.category));
        expectMessage(QString::fromUtf8(c.message));
        click(e, "rezspeichern");
        checkMessages();
    }
    // None of the six refused attempts may have left a row behind.
    EXPECT_TRUE(recipeRows().isEmpty());
    // Exactly 60 characters are stored.
    typeInto(e, "Text4", sixty);
    typeInto(e, "Combo1", QStringLiteral("Suppen"));
    click(e, "rezspeichern");
    checkMessages();
    ASSERT_EQ(recipeRows().size(), 1);
    EXPECT_EQ(recipeRows().first()[rezepte::Name].toString(), sixty);
}

TEST_F(Editor, SavesTheTableWithPerPersonValuesAndOverwritesOnlyOnYes)
{
    QWidget* e = openEditor();
    typeInto(e, "Text4", QStringLiteral("Gemüsesuppe"));
    typeInto(e, "Combo1", QStringLiteral("Suppen"));
    typeInto(e, "Text3", QStringLiteral("Alles kochen.\nSalzen."));
    clickOption(e, "SSCheck2");
    chooseFood(QStringLiteral("Karotte"));
    typeInto(e, "Text2", QStringLiteral("120"));
    click(e, "Anfügen");
    chooseFood(QStringLiteral("Milch"));
    typeInto(e, "Text2", QStringLiteral("0,25"));
    click(e, "Anfügen");
    // An ingredient whose food is gone by the time of saving adds nothing.
    fillRow(5, QStringLiteral("Gelöscht"));
    // Raises the number of persons from 1 to 2, by which the stored nutrient values are divided.
    spin(e, "Spin2", true);
    click(e, "rezspeichern");
    checkMessages();
    // The two appends had moved the current row to 3, so saving itself must have set it back to 1.
    EXPECT_EQ(currentRow(), 1);

    ASSERT_EQ(recipeRows().size(), 1);
    const Row row = recipeRows().first();
    EXPECT_EQ(row[0].toString(), QStringLiteral("Gemüsesuppe"));
    EXPECT_EQ(row[1].toString(), QStringLiteral("Karotte"));
    EXPECT_EQ(row[2].toDouble(), 120);
    EXPECT_EQ(row[3].toString(), QStringLiteral("2,0 Stück"));
    EXPECT_EQ(row[4].toString(), QStringLiteral("Milch"));
    EXPECT_EQ(row[5].toDouble(), 250);
    EXPECT_EQ(row[6].toString(), QStringLiteral("0,25 Liter"));
    // An unused table row is stored as null and not as empty text.
    EXPECT_TRUE(row[7].isNull());
    // Table row r starts at field 3 × (r - 1) + 1, so row 5 starts at 13. The gap at rows 3 and 4
    // is kept and later ingredients are not moved up.
    EXPECT_EQ(row[13].toString(), QStringLiteral("Gelöscht"));
    // The 25 rows of three fields fill 1 to 75, which puts the number of persons at 76.
    EXPECT_EQ(row[76].toDouble(), 2);
    EXPECT_EQ(row[77].toString(), QStringLiteral("Alles kochen.\nSalzen."));
    EXPECT_EQ(row[86].toString(), QStringLiteral("Suppen"));
    // Karotte 40 kcal/100 g, the other values 4 × (n+1) per 100 g; Milch 64 kcal/100 ml, 6.4 × (n+1).
    // kcal: (120 × 40 + 250 × 64) / 100 / 2 = 104; nutrient n ≥ 1: (1.2 × 4 + 2.5 × 6.4) × (n+1) / 2.
    const int valuePos[] = {78, 79, 80, 81, 82, 83, 84, 85, 87, 88};
    EXPECT_DOUBLE_EQ(row[78].toDouble(), 104);
    // Field 86 holds the category, so the value positions jump from 85 to 87 and have to be looked
    // up instead of counted on from 78.
    for (Nutrient n : kAllNutrients)
        if (n != Nutrient::Energy) {
            // For index 1 the sum is (4.8 + 16) × 2 / 2 = 20.8, which equals 10.4 × 2. The
            // tolerance allows for rounding in the sums of doubles.
            EXPECT_NEAR(row[valuePos[index(n)]].toDouble(), 10.4 * (index(n) + 1), 1e-9) << valuePos[index(n)];
        }

    const QList<Row> copies = foodsNamed(QStringLiteral("(R)Gemüsesuppe"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first()[kaltab::Kategorie].toString(), QStringLiteral("Rezept"));
    // The food copy carries the values per person, the same 104 kcal as the recipe row, and not
    // the 208 of the whole dish.
    EXPECT_DOUBLE_EQ(copies.first()[kaltab::Kcal].toDouble(), 104);
    EXPECT_NEAR(copies.first()[kaltab::Cholesterin].toDouble(), 104, 1e-9);

    // The editor keeps its contents; saving again asks, No keeps the stored row.
    EXPECT_EQ(child<QLineEdit>(e, "Text4")->text(), QStringLiteral("Gemüsesuppe"));
    // Raises the persons to 3, so that a stored 2 after No and a stored 3 after Yes tell the two
    // answers apart.
    spin(e, "Spin2", true);
    expectMessage(QStringLiteral("Dieser Rezeptname existiert bereits. Überschreiben ?"), kProgramTitle, MsgIcon::Stop,
                  MsgButtons::YesNo, MsgResult::No);
    click(e, "rezspeichern");
    checkMessages();
    EXPECT_EQ(recipeRows().first()[76].toDouble(), 2);

    // Yes replaces that row under the name as typed; still one copy with the latest values.
    typeInto(e, "Text4", QStringLiteral("GEMÜSESUPPE"));
    // The capitals still have to match the stored name, including Ü against ü. A comparison that
    // folds only ASCII letters would take this for a new recipe and would not ask.
    expectMessage(QStringLiteral("Dieser Rezeptname existiert bereits. Überschreiben ?"), kProgramTitle, MsgIcon::Stop,
                  MsgButtons::YesNo, MsgResult::Yes);
    click(e, "rezspeichern");
    checkMessages();
    ASSERT_EQ(recipeRows().size(), 1);
    EXPECT_EQ(recipeRows().first()[0].toString(), QStringLiteral("GEMÜSESUPPE"));
    EXPECT_EQ(recipeRows().first()[76].toDouble(), 3);
    QList<Row> all;
    // The search ignores case so that a copy left under the old spelling would be counted beside
    // the new one.
    for (const Row& r : foodRows())
        if (r[0].toString().startsWith(QStringLiteral("(R)G"), Qt::CaseInsensitive))
            all << r;
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first()[0].toString(), QStringLiteral("(R)GEMÜSESUPPE"));
    // The whole dish has (4800 + 16000) / 100 = 208 kcal, now divided by 3 persons, about 69.33.
    EXPECT_NEAR(all.first()[kaltab::Kcal].toDouble(), 208.0 / 3, 1e-9);
}

TEST_F(Editor, ATypedCategoryKeepsItsCase)
{
    QWidget* e = openEditor();
    typeInto(e, "Text4", QStringLiteral("Brühe"));
    typeInto(e, "Text3", QStringLiteral("Kochen"));
    // The box completes the beginning "Supp" to the entry Suppen. A full word that differs from
    // the entry in case alone stays as typed and is not replaced by the entry's spelling.
    for (const char* typed : {"suppen", "SUPPEN", "Supp"}) {
        SCOPED_TRACE(typed);
        typeInto(e, "Combo1", QString::fromUtf8(typed));
        pressKey(e, Qt::Key_Tab); // the focus leaves the box
        EXPECT_EQ(textOf(e, "Combo1"), QString::fromUtf8(typed == std::string("Supp") ? "Suppen" : typed));
    }
    typeInto(e, "Combo1", QStringLiteral("suppen"));
    click(e, "rezspeichern");
    checkMessages();
    ASSERT_EQ(recipeRows().size(), 1);
    EXPECT_EQ(recipeRows().first()[rezepte::Kategorie].toString(), QStringLiteral("suppen"));
}

TEST_F(Editor, AStoreFailureWhileSavingIsReportedAndWritesNothing)
{
    QWidget* e = openEditor();
    typeInto(e, "Text4", QStringLiteral("Suppe"));
    typeInto(e, "Text3", QStringLiteral("Kochen"));
    // A category longer than its field cannot be stored.
    typeInto(e, "Combo1", QString(51, QLatin1Char('k')));
    // With the copy switched on, the check for (R)Suppe at the end also shows that no food copy
    // remains when the recipe cannot be stored.
    clickOption(e, "SSCheck2");
    // Supplies just the answer, without fixing the text in advance. The test looks at the title
    // and icon afterwards and asks of the text only that it is not empty.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(e, "rezspeichern");
    // Has to be an ASSERT, since the lines below use the pointer.
    ASSERT_NE(env.dialogs.lastMessage(), nullptr);
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);
    EXPECT_FALSE(env.dialogs.lastMessage()->text.isEmpty());
    EXPECT_TRUE(recipeRows().isEmpty());
    EXPECT_TRUE(foodsNamed(QStringLiteral("(R)Suppe")).isEmpty());
}

TEST_F(Editor, ASavedFoodCopyShowsInTheOpenFoodBrowserWhenAutorefreshIsOn)
{
    for (const char* autorefresh : {"1", "0"}) {
        SCOPED_TRACE(autorefresh);
        // The running program is closed before the setting changes, and openEditor starts it
        // again, so each pass runs with its own value from the start.
        app.reset();
        settle();
        env.setIni(QStringLiteral("Allgemeines"), QStringLiteral("Autorefresh"), QString::fromLatin1(autorefresh));
        QWidget* e = openEditor();
        QWidget* foods = main->showModule(Module::FoodBrowser);
        ASSERT_TRUE(foods);
        typeInto(foods, "Text1", QStringLiteral("(R)"));
        click(foods, "Suchbutton");
        QListWidget* list = child<QListWidget>(foods, "List1");
        // The list is recorded before saving, so the check afterwards depends on what changed and
        // not on a fixed set of foods.
        const QStringList before = items(list);
        ASSERT_TRUE(before.contains(u"(R)Kuchen"_s));

        // The names Suppe1 and Suppe0 differ, so the second pass does not meet an existing recipe
        // and its question about overwriting.
        const QString name = QStringLiteral("Suppe") + QString::fromLatin1(autorefresh);
        typeInto(e, "Text4", name);
        child<QPlainTextEdit>(e, "Text3")->setPlainText(QStringLiteral("Kochen"));
        child<QComboBox>(e, "Combo1")->setEditText(QStringLiteral("Suppen"));
        child<QCheckBox>(e, "SSCheck2")->setChecked(true);
        click(e, "rezspeichern");
        checkMessages();
        // Confirms that the copy was stored in both passes, so an unchanged list with the setting
        // at 0 means a missing refresh and not a missing copy.
        ASSERT_EQ(foodsNamed(QStringLiteral("(R)") + name).size(), 1);

        if (QLatin1String(autorefresh) == QLatin1String("1")) {
            // The browser searches again with its search text and shows the first entry.
            EXPECT_EQ(items(list), before + QStringList{u"(R)"_s + name});
            EXPECT_EQ(list->currentRow(), 0);
        } else {
            EXPECT_EQ(items(list), before);
        }
    }
}

TEST_F(Editor, AFoodThatCannotBeReadStopsTheSave)
{
    QWidget* e = openEditor();
    typeInto(e, "Text4", QStringLiteral("Suppe"));
    typeInto(e, "Text3", QStringLiteral("Kochen"));
    fillRow(1, QStringLiteral("Karotte"));
    // The values per person need the food table; without it nothing is saved, not even without
    // the food copy.
    rawSql(diaet(), "DROP TABLE kaltab");
    // The table is dropped after the editor has opened, so the failure falls into the save and
    // this answer is meant for its message.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(e, "rezspeichern");
    ASSERT_NE(env.dialogs.lastMessage(), nullptr);
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);
    // The failure is reported once and ends the save; further steps must not add messages of their
    // own.
    EXPECT_EQ(env.dialogs.messages().size(), 1);
    EXPECT_TRUE(recipeRows().isEmpty());
}
