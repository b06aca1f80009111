// The food browser: opening, searching, sorting, showing, eating, deleting, printing, help.
#include "tests/nutrition/browserfixture.h"

#include "platform/profile.h"

#include <QActionGroup>
#include <QEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>

using namespace kostmo;
using namespace Qt::StringLiterals;
using namespace kostmo::test;

namespace {

// Adds to the fixture what these tests share. The ini units and the foods are put in place first,
// then start() brings up the browser, and from there a test works through the widgets and compares
// the grid, the list, the recorded dialogs and the stored rows.
class Browser : public BrowserFixture {
protected:
    void addFoods(std::initializer_list<FoodRow> rows)
    {
        for (const FoodRow& f : rows)
            env.addFood(f);
    }

    // The second argument of makeFood is the same 50 for each of these foods, so a sort by
    // potassium cannot come out right by way of the energy value.
    FoodRow withPotassium(const char* name, double k, const char* category = "Obst")
    {
        FoodRow f = makeFood(name, 50, category);
        f.per100[Nutrient::Potassium] = k;
        return f;
    }

    // Closes the window and points browser at a new one, because the old pointer must not be used
    // after closeModule. An ASSERT in a helper leaves just the helper, so after a failure here the
    // calling test goes on with a null browser.
    void reopen()
    {
        main->closeModule(Module::FoodBrowser);
        browser = dynamic_cast<Nahrungsmittel*>(main->showModule(Module::FoodBrowser));
        ASSERT_TRUE(browser);
    }

    QPushButton* essich() { return child<QPushButton>(browser, "Essich"); }
    // Returns a list and not a single name, so that two items checked at once, or none, show up as
    // a failed comparison. The sort items are the browser's checkable actions, which the sort test
    // confirms against the full list of names.
    QStringList checkedSortItems()
    {
        QStringList names;
        for (QAction* a : browser->findChildren<QAction*>())
            if (a->isCheckable() && a->isChecked())
                names << a->objectName();
        return names;
    }
    // The key goes to the browser and not to the text field, so the window's own handling of Enter
    // is tested. This is a different path from search(), and the two treat an empty result
    // differently.
    void pressEnterInSearch(const QString& text)
    {
        typeInto(text1(), text);
        pressKey(browser, Qt::Key_Return);
    }
    // Returns a reference, so the case without any message needs an object that outlives the call,
    // hence the static. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value; the caller then compares against empty fields and fails there too.
    const ScriptedDialogs::Shown& lastMessage()
    {
        static const ScriptedDialogs::Shown none{};
        const ScriptedDialogs::Shown* m = env.dialogs.lastMessage();
        EXPECT_TRUE(m);
        return m ? *m : none;
    }
};

} // namespace

TEST_F(Browser, OpensUnsortedWithCaptionsReferenceValuesAndTodaysTotals)
{
    // Both units are set before start(), since the browser takes them when it opens. Here energy
    // is shown in kJ and carbohydrates in BE, which the captions and the reference column below
    // must both follow.
    env.setIni(QStringLiteral("Einheiten"), QStringLiteral("Kalorien"), QStringLiteral("0"));
    env.setIni(QStringLiteral("Einheiten"), QStringLiteral("BE"), QStringLiteral("1"));
    start();
    EXPECT_EQ(browser->objectName(), QStringLiteral("Nahrungsmittel"));
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Nahrungsmittel"));

    QStringList headers;
    for (int c = 0; c < grid()->columnCount(); ++c)
        headers << grid()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Art der Nährstoffe"), QStringLiteral("Gewähltes"),
                                    QStringLiteral("Summe"), QStringLiteral("Sollwerte")}));
    QStringList captions;
    for (int r = 0; r < grid()->rowCount(); ++r)
        captions << grid()->item(r, 0)->text();
    EXPECT_EQ(captions, (QStringList{u"kJ"_s, u"Fett in g"_s, u"Cholesterin in mg"_s, u"BE"_s, u"Proteine in g"_s,
                                     u"Vitamin C in mg"_s, u"Vitamin E in mg"_s, u"Kalium in mg"_s, u"Calcium in mg "_s,
                                     u"Magnesium in mg"_s}));

    // Reference values in display units without a pattern: 2000 kcal, 268 g carbohydrates.
    EXPECT_EQ(reference(Nutrient::Energy), QStringLiteral("8280"));
    // 268 g at 12 g for one BE gives 22,33…, shown without rounding to one decimal. The energy
    // above it is 2000 × 4.14 = 8280.
    EXPECT_EQ(reference(Nutrient::Carbohydrates), QStringLiteral("22,3333333333333"));
    EXPECT_EQ(reference(Nutrient::Protein), QStringLiteral("48"));
    // With nothing eaten today the sums read zero; they are not left blank.
    for (Nutrient n : kAllNutrients)
        EXPECT_EQ(sum(n), QStringLiteral("0,0"));
    EXPECT_EQ(list()->count(), 0);

    EXPECT_EQ(checkedSortItems(), QStringList{QStringLiteral("keine")});
    EXPECT_FALSE(ctx().foodListSorted);
    // The clause has a default even while sorting is off; foodListSorted says whether it applies.
    EXPECT_EQ(ctx().foodSortClause, QStringLiteral("[Nahrungsmittel] asc"));

    // A sort choice lives in the shared state, but reopening switches sorting off again.
    action("kab")->trigger();
    EXPECT_TRUE(ctx().foodListSorted);
    EXPECT_EQ(ctx().foodSortClause, QStringLiteral("[K in mg] desc"));
    // Leaves by the window's own button instead of closeModule. The null module checked below
    // shows that the browser opened afterwards is a new one, so the reset sort state comes from
    // opening and not from a window kept alive.
    click(child<QToolButton>(browser, "command3d3"));
    settle();
    EXPECT_EQ(main->module(Module::FoodBrowser), nullptr);
    browser = dynamic_cast<Nahrungsmittel*>(main->showModule(Module::FoodBrowser));
    ASSERT_TRUE(browser);
    EXPECT_EQ(checkedSortItems(), QStringList{QStringLiteral("keine")});
    EXPECT_FALSE(ctx().foodListSorted);
    EXPECT_EQ(ctx().foodSortClause, QStringLiteral("[Nahrungsmittel] asc"));
}

// The values stored per 100 are scaled to the food's usual quantity as soon as it is found. For
// the apple that is 52 × 150 / 100 = 78.
TEST_F(Browser, ShowsAFoodScaledToItsUsualQuantity)
{
    addFoods({makeFood("Apfel", 52, "Obst", "Stück", 150), makeFood("Milch", 64, "Milchprodukte", "Liter", 0.25)});
    start();
    search(QStringLiteral("Apfel"));
    EXPECT_EQ(selected(), QStringLiteral("Apfel"));
    EXPECT_EQ(label("Label1"), QStringLiteral("150,0"));
    EXPECT_EQ(label("Label2"), QStringLiteral("Stück"));
    EXPECT_EQ(label("Label6"), QStringLiteral("g"));
    EXPECT_EQ(label("Label7"), QStringLiteral("g"));
    EXPECT_EQ(text6()->text(), QStringLiteral("150,0"));
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("78,0"));
    EXPECT_EQ(chosen(Nutrient::Fat), QStringLiteral("0,0"));
    // The search text stays selected after a hit, so the next typing replaces it.
    EXPECT_TRUE(text1()->hasSelectedText());

    search(QStringLiteral("Milch"));
    EXPECT_EQ(label("Label6"), QStringLiteral("l"));
    EXPECT_EQ(label("Label7"), QStringLiteral("l"));
    EXPECT_EQ(label("Label2"), QStringLiteral("Liter"));
    EXPECT_EQ(text6()->text(), QStringLiteral("0,25"));
    // A quantity in litres counts as 1000 units each before scaling: 0.25 l is 250, and 64 × 250 /
    // 100 = 160. Without that step the result would be 0,16.
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("160,0"));

    // Display units are taken when the browser opens.
    ctx().settings.kalorien = QStringLiteral("0");
    reopen();
    search(QStringLiteral("Apfel"));
    // The same 78 kcal in the other unit: 78 × 4.14 = 322.92, shown with one decimal.
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("322,9"));
    EXPECT_EQ(grid()->item(0, 0)->text(), QStringLiteral("kJ"));
}

// Typing and the spin buttons both end in the same recomputation. The step of the spin is the
// usual quantity of the food shown, here 150.
TEST_F(Browser, QuantityTypingAndSpinRecomputeTheChosenColumn)
{
    addFoods({makeFood("Apfel", 52, "Obst", "Stück", 150)});
    start();
    search(QStringLiteral("Apfel"));
    auto* spin = child<QWidget>(browser, "Spin2");
    auto* up = spin->findChild<QToolButton*>(QStringLiteral("up"));
    auto* down = spin->findChild<QToolButton*>(QStringLiteral("down"));
    ASSERT_TRUE(up && down);

    click(up);
    click(up);
    // Two steps on top of the initial 150 make 450, and 52 × 450 / 100 = 234.
    EXPECT_EQ(text6()->text(), QStringLiteral("450,0"));
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("234,0"));

    setQuantity(QStringLiteral("12.5")); // "." arrives as ","
    EXPECT_EQ(text6()->text(), QStringLiteral("12,5"));
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("6,5"));

    setQuantity(QStringLiteral("viel")); // not a number: values stay
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("6,5"));

    // One step down from 100 would give -50, so the quantity stops at zero. That text is written
    // with a point while the computed column has a comma; the next step up must still read it as
    // zero and arrive at 150,0.
    setQuantity(QStringLiteral("100"));
    click(down);
    EXPECT_EQ(text6()->text(), QStringLiteral("0.0"));
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("0,0"));
    click(up);
    EXPECT_EQ(text6()->text(), QStringLiteral("150,0"));
}

// A recipe's values stand for one whole portion and are shown and stored as they are, whatever the
// quantity field says.
TEST_F(Browser, RecipeEntryShowsAndEatsItsPortion)
{
    FoodRow gulasch = makeFood("(R)Gulasch", 450, "Rezept");
    gulasch.per100[Nutrient::Protein] = 32.5;
    addFoods({gulasch});
    {
        // A recipe copy has no unit and no usual quantity.
        auto db = Database::open(env.path(QStringLiteral("diaet.mdb")));
        // The edit below changes the row the table stands on after opening, which is the recipe
        // because it is the one food stored. The braces end the life of the table and the database
        // handle before start() opens the browser.
        auto t = db->openTable(QString::fromLatin1(kaltab::kTable));
        t->edit();
        // An invalid QVariant writes Null, which is not the same as an empty text or a zero
        // quantity.
        t->setValue(kaltab::Einheit, QVariant());
        t->setValue(kaltab::Menge, QVariant());
        t->update();
    }
    start();
    // The name begins with "(R)", so this hit also shows that the search text may stand anywhere
    // in the name.
    search(QStringLiteral("Gulasch"));
    EXPECT_EQ(selected(), QStringLiteral("(R)Gulasch"));
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("450,0"));
    setQuantity(QStringLiteral("300"));
    click(child<QWidget>(browser, "Spin2")->findChild<QToolButton*>(QStringLiteral("up")));
    // With no usual quantity there is no step, so the spin leaves the typed text alone. The energy
    // stays at 450 and does not become 1350 for the 300 entered.
    EXPECT_EQ(text6()->text(), QStringLiteral("300"));
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("450,0"));
    EXPECT_EQ(chosen(Nutrient::Protein), QStringLiteral("32,5"));

    click(essich());
    const QList<Row> rows = intake();
    ASSERT_EQ(rows.size(), 1);
    // A recipe is recorded under its bare name; an ordinary food gets its quantity appended, as
    // the next test shows.
    EXPECT_EQ(rows[0][statistiktabelle::Nahrungsmittel].toString(), QStringLiteral("(R)Gulasch"));
    EXPECT_DOUBLE_EQ(rows[0][statistiktabelle::Kcal].toDouble(), 450);
    EXPECT_DOUBLE_EQ(rows[0][statistiktabelle::Proteine].toDouble(), 32.5);
    EXPECT_EQ(sum(Nutrient::Energy), QStringLiteral("450,0"));
}

// Eating writes the values on display back in kcal and grams, together with the user, the date,
// the unit and the quantity, and then sums the day again.
TEST_F(Browser, EatStoresTheShownValuesAndRefreshesTodaysTotals)
{
    env.setIni(QStringLiteral("Einheiten"), QStringLiteral("Kalorien"), QStringLiteral("0"));
    FoodRow brot = makeFood("Brot", 100, "Getreide", "Stück", 100);
    brot.per100[Nutrient::Carbohydrates] = 48;
    brot.per100[Nutrient::Fat] = 1.25;
    addFoods({brot, makeFood("Milch", 64, "Milchprodukte", "Liter", 0.25)});
    start();
    EXPECT_EQ(ctx().today, QStringLiteral("22-12-26"));

    search(QStringLiteral("Brot"));
    // 100 kcal × 4.14. The record must nevertheless hold 100, so the shown figure is divided by
    // the factor again before it is stored; that is why the checks below allow a tiny
    // floating-point difference.
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("414,0"));
    env.clock.set(QDate(2026, 12, 23)); // past midnight: the eat action takes the date anew
    click(essich());
    search(QStringLiteral("Milch"));
    click(essich());
    EXPECT_EQ(ctx().today, QStringLiteral("23-12-26"));

    const QList<Row> rows = intake();
    ASSERT_EQ(rows.size(), 2);
    const Row& b = rows[0];
    // The name carries the quantity as shown, after two spaces. A food measured in litres takes
    // another form: 0,25 l becomes 250 g, without decimals and after three spaces, while its
    // quantity column keeps the text 0,25.
    EXPECT_EQ(b[statistiktabelle::Nahrungsmittel].toString(), QStringLiteral("Brot  100,0 g"));
    EXPECT_NEAR(b[statistiktabelle::Kcal].toDouble(), 100, 1e-9);
    EXPECT_NEAR(b[statistiktabelle::Kohleh].toDouble(), 48, 1e-9);
    EXPECT_NEAR(b[statistiktabelle::Fett].toDouble(), 1.3, 1e-9); // as shown, one decimal
    EXPECT_TRUE(b[statistiktabelle::Unused].isNull());
    EXPECT_EQ(b[statistiktabelle::Einheit].toString(), QStringLiteral("Stück"));
    EXPECT_EQ(b[statistiktabelle::Menge].toString(), QStringLiteral("100,0"));
    EXPECT_EQ(b[statistiktabelle::User].toString(), QStringLiteral("Anna"));
    EXPECT_EQ(b[statistiktabelle::Datum].toString(), QStringLiteral("23-12-26"));
    const Row& m = rows[1];
    EXPECT_EQ(m[statistiktabelle::Nahrungsmittel].toString(), QStringLiteral("Milch   250 g"));
    EXPECT_EQ(m[statistiktabelle::Einheit].toString(), QStringLiteral("Liter"));
    EXPECT_EQ(m[statistiktabelle::Menge].toString(), QStringLiteral("0,25"));
    EXPECT_NEAR(m[statistiktabelle::Kcal].toDouble(), 160, 1e-9);

    // Today's totals in kJ: (100 + 160) kcal × 4.14; energy below its limit, protein below its target.
    EXPECT_EQ(sum(Nutrient::Energy), QStringLiteral("1076,4"));
    EXPECT_EQ(sum(Nutrient::Carbohydrates), QStringLiteral("48,0"));
    const QColor darkGreen(0, 128, 0), darkRed(128, 0, 0);
    // Green means a limit kept: 1076,4 kJ is under the 8280 allowed. For protein and carbohydrates
    // the reference is a goal, so falling short of it is red: 0 of 48 and 48 of 268.
    EXPECT_EQ(sumColour(Nutrient::Energy), darkGreen);
    EXPECT_EQ(sumColour(Nutrient::Fat), darkGreen);
    EXPECT_EQ(sumColour(Nutrient::Protein), darkRed);
    EXPECT_EQ(sumColour(Nutrient::Carbohydrates), darkRed); // grams: a target missed

    // Writes a picture into the directory named by the variable and checks nothing, so a normal
    // run is unaffected. The events are processed first so that the shown window is laid out and
    // painted before it is grabbed.
    if (qEnvironmentVariableIsSet("KOSTMO_SHOTS")) {
        main->show(); // at its own size
        QCoreApplication::processEvents();
        main->grab().save(qEnvironmentVariable("KOSTMO_SHOTS") + QStringLiteral("/foodbrowser.png"));
    }

    // Marking again against changed reference values (the calculator's hook).
    ctx().reference[Nutrient::Energy] = 200;
    // Changing the shared reference does not recolour anything by itself; this call does. The
    // day's 260 kcal are now above the limit of 200, so energy turns from green to red.
    browser->markTodayTotals();
    EXPECT_EQ(sumColour(Nutrient::Energy), darkRed);
    // The cell takes the finished display text, so the caller converts first: 200 × 4.14 = 828.
    browser->setReferenceCell(Nutrient::Energy, QStringLiteral("828"));
    EXPECT_EQ(reference(Nutrient::Energy), QStringLiteral("828"));
}

TEST_F(Browser, EatWithoutAShownFoodIsRefused)
{
    addFoods({makeFood("Apfel", 52, "Obst")});
    start();
    // An answer has to be queued before the click, because the dialog is opened and answered while
    // the click is still being handled.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(essich());
    EXPECT_EQ(lastMessage().text, QStringLiteral("Sie müssen zuerst ein Nahrungsmittel auswählen"));
    EXPECT_EQ(lastMessage().title, QStringLiteral("Fehler"));
    EXPECT_EQ(lastMessage().icon, MsgIcon::Exclamation);

    // Enter-search that finds nothing keeps the eat button, but there is still nothing to eat.
    env.dialogs.answerMessage(MsgResult::Ok);
    pressEnterInSearch(QStringLiteral("Birne"));
    // An ASSERT, since a click on a disabled button would do nothing and the message checked below
    // would still be the earlier one.
    ASSERT_TRUE(essich()->isEnabled());
    env.dialogs.answerMessage(MsgResult::Ok);
    click(essich());
    EXPECT_EQ(lastMessage().text, QStringLiteral("Sie müssen zuerst ein Nahrungsmittel auswählen"));
    // Neither of the two refused attempts may leave a row behind.
    EXPECT_TRUE(intake().isEmpty());
}

// Both searches report an empty result in the same way. Enter leaves the eat button and the
// category window as they were, while the button search disables the one and closes the other.
TEST_F(Browser, SearchByButtonAndByEnterDifferWhenNothingIsFound)
{
    addFoods({makeFood("Apfel", 52), makeFood("Apfelsaft", 45), makeFood("Birne", 55)});
    start();

    // Opened beforehand so that there is a window for the first search to leave open and for the
    // second to close.
    browser->openCategoryWindow();
    ASSERT_TRUE(browser->categoryWindow());
    env.dialogs.answerMessage(MsgResult::Ok);
    pressEnterInSearch(QStringLiteral("Kiwi"));
    EXPECT_EQ(lastMessage().text, QStringLiteral("Keinen Datensatz mit passendem Kriterium gefunden"));
    EXPECT_EQ(lastMessage().title, QStringLiteral("Suchergebnis"));
    EXPECT_EQ(lastMessage().icon, MsgIcon::Information);
    EXPECT_TRUE(essich()->isEnabled());
    EXPECT_TRUE(browser->categoryWindow() && browser->categoryWindow()->isVisible());
    EXPECT_EQ(text1()->text(), QStringLiteral("Kiwi")); // the Enter key is not typed into the text

    env.dialogs.answerMessage(MsgResult::Ok);
    search(QStringLiteral("Kiwi"));
    // One message from each of the two searches so far. The count is checked again after the
    // successful search, which must add none.
    EXPECT_EQ(env.dialogs.messages().size(), 2);
    EXPECT_FALSE(essich()->isEnabled());
    // Holds both when the window is gone and when it is just hidden.
    EXPECT_FALSE(browser->categoryWindow() && browser->categoryWindow()->isVisible());
    EXPECT_TRUE(text1()->hasSelectedText());

    // A hit enables the eat button again, and the lower-case text finds names that begin with a
    // capital.
    pressEnterInSearch(QStringLiteral("apfel"));
    EXPECT_TRUE(essich()->isEnabled());
    EXPECT_EQ(listed(), (QStringList{u"Apfel"_s, u"Apfelsaft"_s}));
    EXPECT_EQ(selected(), QStringLiteral("Apfel"));
    EXPECT_EQ(env.dialogs.messages().size(), 2);
}

TEST_F(Browser, SearchTextIsALiteralOrAPatternByAutojoker)
{
    addFoods({makeFood("O'Neil Käse", 380), makeFood("Äpfel, roh", 52), makeFood("Apfelsaft", 45),
              makeFood("Reis*Mix", 350), makeFood("Reisflocken", 360), makeFood("Birne", 55)});
    start();
    struct Case {
        const char* text;
        const char* autojoker;
        // An empty list also means that the search reports its empty result, so the loop queues an
        // answer for that case.
        QStringList expected;
    };
    // With Autojoker "1" the text is matched literally anywhere in the name: "*Mix" finds a real
    // asterisk and an apostrophe stays part of the text. With "0" the text is a pattern for the
    // whole name, so "apfel" finds nothing, "birne" finds Birne, and "?pfel*" finds both Äpfel,
    // roh and Apfelsaft. Case is ignored in both, for umlauts too, but Ä and A remain different
    // letters.
    const Case cases[] = {
        {"o'neil", "1", {u"O'Neil Käse"_s}},
        {"' or '1'='1", "1", {}},
        {"ÄPFEL", "1", {u"Äpfel, roh"_s}},
        {"*Mix", "1", {u"Reis*Mix"_s}},
        {"reis", "1", {u"Reis*Mix"_s, u"Reisflocken"_s}},
        {"", "1", {u"O'Neil Käse"_s, u"Äpfel, roh"_s, u"Apfelsaft"_s, u"Reis*Mix"_s, u"Reisflocken"_s, u"Birne"_s}},
        {"", "0", {}},
        {"apfel", "0", {}},
        {"?pfel*", "0", {u"Äpfel, roh"_s, u"Apfelsaft"_s}},
        {"birne", "0", {u"Birne"_s}},
        {"O'Neil*", "0", {u"O'Neil Käse"_s}},
    };
    for (const Case& c : cases) {
        // Read at each search, unlike the display units, so the cases can share one open browser.
        ctx().settings.autojoker = QString::fromLatin1(c.autojoker);
        // Queued just where a message is expected; a leftover answer would be taken by a later
        // dialog.
        if (c.expected.isEmpty()) // "Keinen Datensatz mit passendem Kriterium gefunden"
            env.dialogs.answerMessage(MsgResult::Ok);
        // The texts contain umlauts, so they must be decoded as UTF-8; the Autojoker values are
        // plain digits.
        pressEnterInSearch(QString::fromUtf8(c.text));
        EXPECT_EQ(listed(), c.expected) << c.text << " Autojoker " << c.autojoker;
    }
    // The search texts must not have changed the table, whatever quotes they contain.
    EXPECT_EQ(foodNames().size(), 6);
}

// Choosing a sort item changes the shared state and the check mark; the list on screen is rebuilt
// by the next search.
TEST_F(Browser, SortChoiceAppliesAtTheNextSearch)
{
    addFoods({withPotassium("Banane", 360), withPotassium("Apfel", 120), withPotassium("Kiwi", 310, "Süsswaren"),
              withPotassium("Dattel", 650, "Süsswaren"), withPotassium("Birne", 130)});
    start();
    // An empty text matches each name here, which gives the stored order as a baseline. It differs
    // from the alphabetical and from both potassium orders, so no two expectations below can be
    // confused.
    search(QString());
    const QStringList stored{u"Banane"_s, u"Apfel"_s, u"Kiwi"_s, u"Dattel"_s, u"Birne"_s};
    EXPECT_EQ(listed(), stored);

    action("kauf")->trigger();
    EXPECT_EQ(checkedSortItems(), QStringList{QStringLiteral("kauf")});
    EXPECT_EQ(listed(), stored); // nothing reordered on screen yet
    search(QString());
    // Ascending potassium: 120, 130, 310, 360, 650. The first entry of the sorted list becomes the
    // selected one.
    EXPECT_EQ(listed(), (QStringList{u"Apfel"_s, u"Birne"_s, u"Kiwi"_s, u"Banane"_s, u"Dattel"_s}));
    EXPECT_EQ(selected(), QStringLiteral("Apfel"));

    action("kab")->trigger();
    search(QString());
    EXPECT_EQ(listed(), (QStringList{u"Dattel"_s, u"Banane"_s, u"Kiwi"_s, u"Birne"_s, u"Apfel"_s}));

    // The category search ignores the sort state.
    browser->categorySearch(QStringLiteral("Süsswaren"));
    // Stored order, although "kab" is still active; sorted by it, Dattel with 650 would come
    // before Kiwi with 310.
    EXPECT_EQ(listed(), (QStringList{u"Kiwi"_s, u"Dattel"_s}));

    action("alpha")->trigger();
    search(QString());
    EXPECT_EQ(listed(), (QStringList{u"Apfel"_s, u"Banane"_s, u"Birne"_s, u"Dattel"_s, u"Kiwi"_s}));
    action("keine")->trigger();
    EXPECT_FALSE(ctx().foodListSorted);
    search(QString());
    EXPECT_EQ(listed(), stored);

    // All 22 items are there, each with its caption.
    const QStringList expectedItems{u"keine"_s,   u"alpha"_s,  u"kalauf"_s,   u"kalab"_s,   u"fettauf"_s, u"fettab"_s,
                                    u"cholauf"_s, u"cholab"_s, u"kohleauf"_s, u"kohleab"_s, u"protauf"_s, u"protab"_s,
                                    u"VCauf"_s,   u"vcab"_s,   u"veauf"_s,    u"veab"_s,    u"mgauf"_s,   u"Mgab"_s,
                                    u"caauf"_s,   u"caab"_s,   u"kauf"_s,     u"kab"_s};
    // Collected in the order of the child objects, so the comparison also fixes the order of the
    // items. The mixed upper and lower case in the names matters, because actions are looked up by
    // these exact names.
    QStringList names;
    for (QAction* a : browser->findChildren<QAction*>())
        if (a->isCheckable())
            names << a->objectName();
    EXPECT_EQ(names, expectedItems);
    // The trailing space here and the capital in the next caption are part of the texts and are
    // compared exactly.
    EXPECT_EQ(action("protab")->text(), QStringLiteral("Proteine absteigend "));
    EXPECT_EQ(action("fettab")->text(), QStringLiteral("Fett Absteigend"));
}

// A category button searches for its category and for the current name text together, then closes
// its window and leaves no entry selected.
TEST_F(Browser, CategoryWindowSearchesItsCategoryWithinTheNameSearch)
{
    addFoods({makeFood("Schokolade", 530, "Süsswaren"), makeFood("Gummibärchen", 340, "Süsswaren"),
              makeFood("Apfel", 52, "Obst"), makeFood("Brot", 240, "Getreide"), makeFood("Tofu", 120, "Sonstige")});
    start();
    search(QStringLiteral("Apfel"));
    ASSERT_EQ(selected(), QStringLiteral("Apfel"));

    browser->openCategoryWindow();
    Kategorie1* win = browser->categoryWindow();
    ASSERT_TRUE(win);
    EXPECT_EQ(win->objectName(), QStringLiteral("Kategorie1"));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Kategoriesuche"));
    // The category window is a top-level window of its own and not a panel inside the browser.
    EXPECT_TRUE(win->isWindow());
    // The caption is spelled with ß while the foods are stored under "Süsswaren", so the button
    // cannot simply search for its caption.
    EXPECT_EQ(child<QPushButton>(win, "Suessbutton")->text(), QStringLiteral("Süßwaren"));
    if (qEnvironmentVariableIsSet("KOSTMO_SHOTS"))
        win->grab().save(qEnvironmentVariable("KOSTMO_SHOTS") + QStringLiteral("/kategorie.png"));

    // Both conditions must hold: Gummibärchen is in the category but has no "o", Brot and Tofu
    // have an "o" but belong to other categories. Schokolade remains.
    typeInto(text1(), QStringLiteral("o"));
    click(child<QPushButton>(win, "Suessbutton"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Schokolade")});
    EXPECT_FALSE(browser->categoryWindow() && browser->categoryWindow()->isVisible());
    EXPECT_EQ(selected(), QString());

    // The name text stays in force for the next category search, so it is cleared to test the
    // category alone.
    typeInto(text1(), QString());
    browser->openCategoryWindow();
    // The window is fetched again because the earlier pointer belongs to a window that has been
    // closed since.
    click(child<QPushButton>(browser->categoryWindow(), "Brotbutton"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Brot")});
    EXPECT_TRUE(essich()->isEnabled());

    // No entry is selected after a category search.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(child<QToolButton>(browser, "Command3D6"));
    EXPECT_EQ(lastMessage().text, QStringLiteral("Sie müssen erst einen Datensatz auswählen"));
    EXPECT_EQ(lastMessage().title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(lastMessage().icon, MsgIcon::Stop);

    // "Sonstiges" is not the editor's "Sonstige".
    browser->openCategoryWindow();
    env.dialogs.answerMessage(MsgResult::Ok);
    click(child<QPushButton>(browser->categoryWindow(), "Sonsbutton"));
    // The category search has its own wording, title and icon for an empty result, different from
    // those of the name search.
    EXPECT_EQ(lastMessage().text, QStringLiteral("Keinen Datensatz gefunden"));
    EXPECT_EQ(lastMessage().title, kProgramTitle);
    EXPECT_EQ(lastMessage().icon, MsgIcon::None);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(essich()->isEnabled());
    // All five foods are still stored, so the delete without a selection removed nothing.
    EXPECT_EQ(foodNames().size(), 5);
}

TEST_F(Browser, DeleteAsksFirstAndRefreshesWithAutorefresh)
{
    addFoods({makeFood("Apfel", 52), makeFood("Apfelsaft", 45), makeFood("Birne", 55)});
    start();
    search(QStringLiteral("apfel"));
    // The second entry is chosen on purpose, so that deleting the first of the list would be
    // noticed.
    select(QStringLiteral("Apfelsaft"));
    auto* del = child<QToolButton>(browser, "Command3D6");

    env.dialogs.answerMessage(MsgResult::No);
    click(del);
    EXPECT_EQ(lastMessage().text, QStringLiteral("Wollen Sie die Daten wirklich löschen"));
    EXPECT_EQ(lastMessage().buttons, MsgButtons::YesNo);
    EXPECT_EQ(lastMessage().icon, MsgIcon::Stop);
    EXPECT_EQ(lastMessage().title, kProgramTitle);
    EXPECT_EQ(foodNames().size(), 3);

    env.dialogs.answerMessage(MsgResult::Yes);
    // The menu item must ask and delete just as the toolbar button does.
    action("nmlösch")->trigger();
    EXPECT_EQ(foodNames(), (QStringList{u"Apfel"_s, u"Birne"_s}));
    // Autorefresh repeats the last search, so the list shows the remaining match for "apfel" and
    // not Birne, which is also still stored.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Apfel")});
    EXPECT_EQ(selected(), QString());

    // Without Autorefresh the list keeps the deleted entry; deleting it again finds no row.
    ctx().settings.autorefresh = QStringLiteral("0");
    search(QStringLiteral("Birne"));
    env.dialogs.answerMessage(MsgResult::Yes);
    click(del);
    EXPECT_EQ(foodNames(), QStringList{QStringLiteral("Apfel")});
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Birne")});
    // Drops the dialogs recorded so far, so that the comparison below sees just those of the
    // second attempt.
    env.dialogs.clearShown();
    env.dialogs.answerMessage(MsgResult::Yes);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(del);
    // The question comes first; that the row is gone is noticed after the answer, which is why two
    // answers are queued in this order.
    EXPECT_EQ(env.dialogs.messages(), (QStringList{u"Wollen Sie die Daten wirklich löschen"_s,
                                                   u"Sie müssen erst einen Datensatz auswählen"_s}));
    EXPECT_EQ(lastMessage().title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(foodNames(), QStringList{QStringLiteral("Apfel")});
}

TEST_F(Browser, DeleteActsOnTheShownFoodWhateverElseTheStoreWasAsked)
{
    addFoods({makeFood("Apfel", 52), makeFood("Birne", 55)});
    start();
    search(QStringLiteral("Apfel"));
    // Another window looks up another food meanwhile.
    ASSERT_TRUE(ctx().foods().findByName(QStringLiteral("Birne")).value());
    env.dialogs.answerMessage(MsgResult::Yes);
    click(child<QToolButton>(browser, "Command3D6"));
    // The lookup above goes through the shared store and finds Birne last. A delete that acted on
    // the record last found would remove Birne and leave Apfel.
    EXPECT_EQ(foodNames(), QStringList{QStringLiteral("Birne")});
}

TEST_F(Browser, PrintFromToolbarAsksForThePrinterFromTheMenuAtOnce)
{
    addFoods({makeFood("Apfel", 52), makeFood("Birne", 55)});
    start();
    search(QStringLiteral("Apfel"));
    auto* print = child<QToolButton>(browser, "Command3D2");

    // Cancelling the printer setup must stop the job before anything is recorded as printed.
    env.dialogs.answerPrinterSetup(false);
    click(print);
    EXPECT_TRUE(env.reports.printed().empty());

    const QString pdf = env.path(QStringLiteral("liste.pdf"));
    // The printer name is left empty and a file path is given instead; the job must carry that
    // path on to the report.
    env.dialogs.answerPrinterSetup(true, PrinterChoice{QString(), pdf});
    click(print);
    ASSERT_EQ(env.reports.printed().size(), 1u);
    EXPECT_EQ(env.reports.printed()[0].job.printer.pdfFile, pdf);
    EXPECT_TRUE(env.reports.printed()[0].job.layoutFile.endsWith(QStringLiteral("nahdruck.rpt")));
    // The report holds the result of the search, one food of the two stored.
    EXPECT_EQ(env.reports.printed()[0].rows, 1);

    action("nd")->trigger(); // no printer setup dialog: an unexpected one would fail the test
    EXPECT_EQ(env.reports.printed().size(), 2u);
    // One setup dialog for each of the two toolbar clicks, the cancelled one included; the menu
    // command adds none.
    EXPECT_EQ(env.dialogs.shown().size(), 2u);
}

TEST_F(Browser, PrintPreviewIsTheLastMenuItemAndShowsTheLastSearch)
{
    env.dialogs.setAutoConfirmOk(false);
    addFoods({makeFood("Apfel", 52), makeFood("Birne", 55), makeFood("Apfelmus", 70)});
    start();
    auto* bar = child<QMenuBar>(browser, "menuBar");
    ASSERT_FALSE(bar->actions().isEmpty());
    EXPECT_EQ(bar->actions().constLast(), action("druckvorschau"));
    EXPECT_EQ(action("druckvorschau")->text(), QStringLiteral("Druckvorschau"));

    search(QStringLiteral("Apfel"));
    action("druckvorschau")->trigger();
    EXPECT_TRUE(env.reports.printed().empty());
    ASSERT_EQ(env.reports.previewed().size(), 1u);
    // A reference into the recorded previews, so it is used up before the second trigger below.
    const auto& shown = env.reports.previewed()[0];
    EXPECT_EQ(shown.job.layoutFile, ctx().dataPath(QStringLiteral("nahdruck.rpt")));
    // Apfel and Apfelmus match the search. The preview takes the whole result, not just the
    // selected food.
    EXPECT_EQ(shown.rows, 2);
    EXPECT_TRUE(shown.html.contains(QStringLiteral("Apfelmus")));
    EXPECT_FALSE(shown.html.contains(QStringLiteral("Birne")));

    // Like the print command, an empty search result shows nothing and says nothing.
    env.dialogs.answerMessage(MsgResult::Ok); // the search's own notice
    search(QStringLiteral("gibtsnicht"));
    // Removes the notice of the search itself, so that an empty record afterwards proves the
    // preview silent.
    env.dialogs.clearShown();
    action("druckvorschau")->trigger();
    EXPECT_EQ(env.reports.previewed().size(), 1u);
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST_F(Browser, HelpAndStatusTexts)
{
    start();
    action("helper1")->trigger();
    EXPECT_EQ(env.help.calls(), QStringList{ctx().dataPath(QStringLiteral("kostmo.hlp")) + QStringLiteral("#index")});
    EXPECT_EQ(action("helper1")->text(), QStringLiteral("Index "));

    const std::pair<const char*, const char*> hints[] = {
        {"Command3D1", "Nahrungsmittel editieren"},
        {"Command3D5", "Neues Nahrungsmittel eingeben"},
        {"Command3D6", "Nahrungsmittel löschen"},
        {"Command3D2", "Druckt ausgewählte Nahrungsmittel aus"},
        {"command3d3", "Verlassen der Nahrungsmitteldatenbank"},
        {"Essich", "Übernahme des Nahrungsmittels in persönliche Statistik"},
    };
    for (const auto& [name, hint] : hints) {
        QWidget* w = child<QWidget>(browser, name);
        // The events are built by hand and sent straight to the widget, so the test does not
        // depend on a real pointer or its position.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(w, &enter);
        EXPECT_EQ(main->statusText(), QString::fromUtf8(hint)) << name;
    }
    // Moving over the search field, which has no hint of its own, clears the hint left by the last
    // button.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(text1(), &move);
    EXPECT_EQ(main->statusText(), QString());

    // Puts a hint back before closing, because leaving no stale text in the main window can be
    // tested only while one is showing.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(child<QWidget>(browser, "Command3D1"), &enter);
    main->closeModule(Module::FoodBrowser);
    // The window has been closed, so the fixture's pointer to it must not be used any more.
    browser = nullptr;
    settle();
    EXPECT_EQ(main->statusText(), QString());
}

TEST_F(Browser, EatTakesOnlyAQuantityTheRecordCanHold)
{
    addFoods({makeFood("Apfel, roh", 52)});
    start();
    env.dialogs.setAutoConfirmOk(false);
    search(QStringLiteral("Apfel"));

    // The column still shows 12,5 g when the text is no number any more: eating is refused.
    setQuantity(QStringLiteral("12,5"));
    // The text is invalid but the column keeps the last good result, 52 × 12.5 / 100 = 6.5. Eating
    // must therefore check the quantity text itself and cannot rely on the column being filled.
    setQuantity(QStringLiteral("abc"));
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("6,5"));
    env.dialogs.answerMessage(MsgResult::Ok);
    click(essich());
    EXPECT_EQ(lastMessage().text, QStringLiteral("Fehlende oder falsche Mengenangabe !!"));
    EXPECT_EQ(lastMessage().title, kProgramTitle);
    EXPECT_EQ(lastMessage().icon, MsgIcon::None);
    EXPECT_TRUE(intake().isEmpty());

    // A pasted 10,000-character quantity is cut to the amount field; text and amount are stored.
    text6()->setText(QString(10000, QLatin1Char('1')));
    // Fifty characters are kept. The limit has to hold for text set in one go as well, not just
    // for single key presses.
    const QString kept(50, QLatin1Char('1'));
    EXPECT_EQ(text6()->text(), kept);
    click(essich());
    const QList<Row> rows = intake();
    ASSERT_EQ(rows.size(), 1);
    // The name is built from the food, two spaces, the quantity and the unit, here 10 + 2 + 50 + 2
    // = 64 characters, and must be stored without being cut.
    EXPECT_EQ(rows[0][statistiktabelle::Nahrungsmittel].toString(), u"Apfel, roh  "_s + kept + u" g"_s);
    EXPECT_EQ(rows[0][statistiktabelle::Menge].toString(), kept);
}

// After a delete the values, the quantity and the label are blank whether or not the list is
// refreshed, so that no figures of a food that is gone stay on display.
TEST_F(Browser, DeletedFoodLeavesNothingOnScreen)
{
    addFoods({makeFood("Apfel", 52), makeFood("Birne", 55)});
    start();
    env.dialogs.setAutoConfirmOk(false);
    for (const char* autorefresh : {"0", "1"}) {
        SCOPED_TRACE(autorefresh);
        ctx().settings.autorefresh = QString::fromLatin1(autorefresh);
        search(QStringLiteral("Apfel"));
        ASSERT_EQ(chosen(Nutrient::Energy), QStringLiteral("52,0"));
        env.dialogs.answerMessage(MsgResult::Yes);
        click(child<QToolButton>(browser, "Command3D6"));
        // Blank, not "0,0", which would look like a food without nutrients.
        for (Nutrient n : kAllNutrients)
            EXPECT_EQ(chosen(n), QString());
        EXPECT_EQ(text6()->text(), QString());
        EXPECT_EQ(label("Label1"), QString());
        // Puts the food back so that the second round starts from the same two foods.
        env.addFood(makeFood("Apfel", 52));
    }
    // Deleting again without a new choice still finds nothing to delete.
    ctx().settings.autorefresh = QStringLiteral("0");
    search(QStringLiteral("Birne"));
    env.dialogs.answerMessage(MsgResult::Yes);
    click(child<QToolButton>(browser, "Command3D6"));
    // The first answer is for the question, the second for the notice that follows when no row is
    // found.
    env.dialogs.answerMessage(MsgResult::Yes);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(child<QToolButton>(browser, "Command3D6"));
    EXPECT_EQ(lastMessage().text, QStringLiteral("Sie müssen erst einen Datensatz auswählen"));
}
