// The recipe browser: opening, search and display, the delete list, edit, nutrient window, help.
#include "tests/recipes/windowfixture.h"

#include "statistics/statistiktabelle.h"
#include "tests/testlib/printtext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QMenuBar>

using namespace kostmo;
using namespace Qt::StringLiterals;
using namespace kostmo::test;

namespace {

// Adds two foods and three standard recipes to the recipe window fixture. A test stores its
// recipes first and then calls start(), searches through the window as a user would, and reads the
// result from the widgets or from the stored tables.
class Browser : public RecipeWindows {
protected:
    void SetUp() override
    {
        RecipeWindows::SetUp();
        // 50 kcal per 100 g and 100 g a piece; Speck has 300 kcal and 50 g a piece. The recipe
        // amounts follow from this: 200 g Kartoffel and 100 g Speck are both "2,0 Stück", 75 g
        // Speck are "1,5 Stück".
        env.addFood(food("Kartoffel", 50, "Stück", 100));
        env.addFood(food("Speck", 300, "Stück", 50));
    }

    // Stores recipes directly, as saved earlier.
    qint64 addRecipe(const Recipe& r)
    {
        // The context lives just for this call and is gone before the program under test opens the
        // same data. The last argument of save() is false here; the delete list test passes true
        // and then finds "(R)" copies among the foods.
        auto ctx = env.startContext();
        return ctx->recipes().save(r, std::nullopt, false).value();
    }
    void addStandardRecipes()
    {
        // "Zwiebel" stands in the preparation but is no ingredient, and "Suppen" is the category
        // while the name has "suppe" in the middle. The criteria test depends on both.
        Recipe a = makeRecipe(QStringLiteral("Gemüsesuppe"),
                              {{QStringLiteral("Kartoffel"), 200, QStringLiteral("2,0 Stück")},
                               {QStringLiteral("Speck"), 100, QStringLiteral("2,0 Stück")}},
                              2, QStringLiteral("Suppen"), QStringLiteral("Zwiebel anbraten."));
        addRecipe(a);
        Recipe b =
            makeRecipe(QStringLiteral("Suppentopf"), {}, 4, QStringLiteral("Eintopf"), QStringLiteral("Kochen."));
        // Filled by index to leave the first two slots free. The tests use this to check that the
        // browser skips the gap while the editor keeps it.
        b.ingredients[2] = {QStringLiteral("Speck"), 75, QStringLiteral("1,5 Stück")};
        addRecipe(b);
        addRecipe(makeRecipe(QStringLiteral("Kuchen"), {}, 8, QStringLiteral("Kuchen"), QStringLiteral("Backen.")));
    }

    QComboBox* result() { return child<QComboBox>(browser, "Combo2"); }
    QListWidget* ingredients() { return child<QListWidget>(browser, "List1"); }
    QString shown(const char* name) { return textOf(browser, name); }
    QString preparation() { return child<QPlainTextEdit>(browser, "Zubereitung")->toPlainText(); }
    QAction* action(const char* name) { return child<QAction>(browser, name); }
    // Sets name and category on each call, so a category left from an earlier search cannot narrow
    // this one. The ingredient box and its text stay as they are.
    void search(const QString& name, const QString& category = QStringLiteral("Alle"))
    {
        typeInto(browser, "Text1", name);
        typeInto(browser, "Combo1", category);
        click(browser, "Command3D3");
    }
    void expectNothingFound()
    {
        // Has to be called before the click that brings up the message, as it registers the answer
        // in advance; checkMessages() afterwards tells whether it was shown.
        expectMessage(QStringLiteral("Keinen Datensatz gefunden"), QStringLiteral("Fehler"), MsgIcon::Stop);
    }
};

} // namespace

TEST_F(Browser, OpensFromTheMainWindowWithTheCriteriaOnly)
{
    start();
    // The fixture's start() already leaves a recipe browser open. It is closed here so that the
    // button in the main window has to open a new one.
    main->closeModule(Module::RecipeBrowser);
    settle();
    click(main->findChild<QAbstractButton*>(QStringLiteral("Command3D1")));
    // The fixture's pointer still refers to the closed window and must be renewed before any
    // helper uses it.
    browser = main->module(Module::RecipeBrowser);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->objectName(), QStringLiteral("rezepte1"));
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Kostmo v2.0 Rezepte"));
    QComboBox* category = child<QComboBox>(browser, "Combo1");
    EXPECT_EQ(category->currentText(), QStringLiteral("Alle"));
    // "Alle" at index 0 and 48 categories after it.
    ASSERT_EQ(category->count(), 49);
    EXPECT_EQ(category->itemText(1), QStringLiteral("Auflauf"));
    EXPECT_EQ(category->itemText(42), QStringLiteral("Suppen"));
    EXPECT_EQ(result()->count(), 0);

    QStringList menus;
    for (QAction* a : browser->findChild<QMenuBar*>()->actions())
        menus << a->text();
    // The blank at the end of "&Rezept " is part of the expected text.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Rezept "), QStringLiteral("&Hilfe")}));
    QStringList entries;
    for (QAction* a : browser->findChild<QMenuBar*>()->actions().first()->menu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{u"&Editieren"_s, u"&Löschen"_s, u"&Neu"_s, u"&Drucken"_s, u"&Summe Nährwerte"_s,
                                    u"Druckvorschau"_s}));

    // Status texts of the picture buttons; the background clears them.
    const std::pair<const char*, const char*> hints[] = {
        {"Command3D1", "Druckt aktuelles Rezept aus"}, {"Command3D2", "Berechnet Summe der Nährwerte"},
        {"Command3D4", "Rezepte verlassen"},           {"rezedit", "Aktuelles Rezept editieren"},
        {"rezlöschen", "Löschen markierter Rezepte"},  {"rezneu", "Erstellen eines neuen Rezepts"},
    };
    // The enter events are sent straight to the buttons, so the test needs no real mouse pointer
    // and no visible window.
    for (const auto& [name, hint] : hints) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(child<QWidget>(browser, name), &enter);
        EXPECT_EQ(main->statusText(), QString::fromUtf8(hint)) << name;
    }
    // Sent to the window itself, which stands for its background. The last hint is still in the
    // status line at this point, so the empty text below is a real change.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(browser, &move);
    EXPECT_EQ(main->statusText(), QString());

    action("index")->trigger();
    EXPECT_EQ(env.help.calls(), QStringList{env.path(QStringLiteral("kostmo.hlp")) + QStringLiteral("#index")});
    checkMessages();
}

TEST_F(Browser, SearchListsTheFoundRecipesAndShowsTheFirstWithItsFirstIngredient)
{
    addStandardRecipes();
    start();
    // "sup" is found in the middle of "Gemüsesuppe" and, without regard to case, at the start of
    // "Suppentopf".
    search(QStringLiteral("sup"));
    EXPECT_EQ(itemsOf(result()), (QStringList{u"Gemüsesuppe"_s, u"Suppentopf"_s}));
    EXPECT_EQ(result()->currentText(), QStringLiteral("Gemüsesuppe"));
    EXPECT_EQ(shown("Kategorieanzeige"), QStringLiteral("Suppen"));
    EXPECT_EQ(shown("Personenanzeige"), QStringLiteral("2"));
    EXPECT_EQ(preparation(), QStringLiteral("Zwiebel anbraten."));
    EXPECT_EQ(items(ingredients()), (QStringList{u"Kartoffel"_s, u"Speck"_s}));
    EXPECT_EQ(ingredients()->currentRow(), 0);
    EXPECT_EQ(shown("Mengenanzeige"), QStringLiteral("200"));
    EXPECT_EQ(shown("Einheitanzeige"), QStringLiteral("2,0 Stück"));
    // A widget can have the focus only in an active window. Where the platform does not activate
    // test windows, the second half lets the check pass.
    EXPECT_TRUE(child<QLineEdit>(browser, "Text1")->hasFocus() || !browser->isActiveWindow());

    // Picking a result displays it without selecting an ingredient; its only ingredient sits in
    // slot 3, after two free slots.
    result()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt sends only when the user picks an
    // entry. The test emits it by hand, otherwise the browser would go on showing the first
    // recipe.
    Q_EMIT result()->activated(1);
    EXPECT_EQ(shown("Kategorieanzeige"), QStringLiteral("Eintopf"));
    EXPECT_EQ(items(ingredients()), QStringList{u"Speck"_s});
    EXPECT_EQ(shown("Mengenanzeige"), QString());
    // The list has one line, yet it belongs to slot 3 of the recipe. The amount 75 appears only if
    // the browser maps the line back to its slot.
    ingredients()->setCurrentRow(0);
    EXPECT_EQ(shown("Mengenanzeige"), QStringLiteral("75"));
    EXPECT_EQ(shown("Einheitanzeige"), QStringLiteral("1,5 Stück"));

    // Enter in the name box searches too.
    typeInto(browser, "Text1", QStringLiteral("kuchen"));
    // The category box still says "Alle" from the first search, so just the new name decides.
    pressKey(browser, Qt::Key_Return);
    EXPECT_EQ(itemsOf(result()), QStringList{u"Kuchen"_s});
    EXPECT_EQ(child<QLineEdit>(browser, "Text1")->text(), QStringLiteral("kuchen"));

    // Nothing found: the message, and nothing displayed.
    expectNothingFound();
    search(QStringLiteral("Pizza"));
    checkMessages();
    // The search before had found a recipe, so these checks prove that a search without result
    // clears the old display.
    EXPECT_EQ(result()->count(), 0);
    EXPECT_EQ(preparation(), QString());
    EXPECT_EQ(ingredients()->count(), 0);
    EXPECT_EQ(shown("Kategorieanzeige"), QString());
}

TEST_F(Browser, CriteriaUnderAutojokerOneAndZero)
{
    addStandardRecipes();
    // ingredientOn tells whether the ingredient box is ticked; the ingredient text is typed in
    // either way. The names in found are in the order in which the recipes were stored.
    struct Case {
        const char* autojoker;
        const char* name;
        const char* category;
        bool ingredientOn;
        const char* ingredient;
        QStringList found;
    };
    // With "1" a text matches anywhere: "uppe" finds the category "Suppen" but not "Eintopf". With
    // "0" it must match the whole value unless it has a star: "sup*" finds "Suppentopf" and not
    // "Gemüsesuppe", and an empty name finds nothing. The ingredient criterion looks into the
    // preparation, so "zwiebel" finds "Zwiebel anbraten." with "1", while "Zwiebel" without a star
    // finds nothing with "0".
    const Case cases[] = {
        {"1", "", "Alle", false, "", {u"Gemüsesuppe"_s, u"Suppentopf"_s, u"Kuchen"_s}},
        {"1", "", "uppe", false, "", {u"Gemüsesuppe"_s}},
        {"1", "", "Alle", false, "Zwiebel", {u"Gemüsesuppe"_s, u"Suppentopf"_s, u"Kuchen"_s}},
        {"1", "", "Alle", true, "zwiebel", {u"Gemüsesuppe"_s}},
        {"0", "", "Alle", false, "", {}},
        {"0", "SUPPENTOPF", "Alle", false, "", {u"Suppentopf"_s}},
        {"0", "sup*", "Alle", false, "", {u"Suppentopf"_s}},
        {"0", "*", "suppen", false, "", {u"Gemüsesuppe"_s}},
        {"0", "*", "Alle", true, "Zwiebel", {}},
        // An emptied category box is a criterion as well: with "0" it matches only an empty category.
        {"0", "*", "", false, "", {}},
        {"1", "", "", false, "", {u"Gemüsesuppe"_s, u"Suppentopf"_s, u"Kuchen"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.autojoker) + " " + c.name + " " + c.category + " " + c.ingredient);
        // Written before start(), so that the run beginning there already works with this setting.
        env.setIni(QStringLiteral("Allgemeines"), QStringLiteral("Autojoker"), QString::fromLatin1(c.autojoker));
        start();
        // The click toggles the box, so it is left alone when it should stay off.
        if (c.ingredientOn)
            clickOption(browser, "Check3D1");
        // Typed even when the box is off: the third case shows that the text then has no effect.
        typeInto(browser, "Text3", QString::fromUtf8(c.ingredient));
        if (c.found.isEmpty())
            expectNothingFound();
        // The expected message was registered just before, as it appears while the search button
        // is being clicked.
        search(QString::fromUtf8(c.name), QString::fromUtf8(c.category));
        checkMessages();
        EXPECT_EQ(itemsOf(result()), c.found);
        EXPECT_EQ(textOf(browser, "Combo1"), QString::fromUtf8(c.category)); // as typed
        // Cases with the ingredient ticked are left out because the delete list has no such
        // criterion and could find other recipes. When nothing is found, its message is the plain
        // one without the error title and icon, and the list opens all the same, empty.
        if (!c.ingredientOn) { // the delete list takes the same name and category criteria
            if (c.found.isEmpty())
                expectMessage(QStringLiteral("Keinen Datensatz gefunden"));
            click(browser, "rezlöschen");
            checkMessages();
            QWidget* list = window("löschliste");
            ASSERT_TRUE(list);
            EXPECT_EQ(items(child<QListWidget>(list, "List1")), c.found);
        }
        // Ends this run of the program; the next case changes the setting and starts a new one.
        app.reset();
    }
}

TEST_F(Browser, DeleteListRemovesTheMarkedRecipesAndKeepsTheirFoodCopies)
{
    {
        // The braces close this context before start() opens the data. Saved with true as the last
        // argument, each recipe also gets a food copy named "(R)" and its own name, which is
        // needed further down.
        auto ctx = env.startContext();
        for (const char* n : {"Suppe", "Kuchen", "Salat"})
            ASSERT_TRUE(ctx->recipes().save(makeRecipe(QString::fromUtf8(n), {}), std::nullopt, true).ok());
    }
    start();
    search(QString());
    click(browser, "rezlöschen");
    QWidget* list = window("löschliste");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Auswahlliste 'Löschen'"));
    QListWidget* names = child<QListWidget>(list, "List1");
    EXPECT_EQ(items(names), (QStringList{u"Suppe"_s, u"Kuchen"_s, u"Salat"_s}));
    // The first and third lines are marked and the one between is not, so removing a whole range
    // or a single line would both show.
    names->item(0)->setSelected(true);
    names->item(2)->setSelected(true);
    // The button is found by its caption. It stays null if no button has that text, which the
    // assertion below catches before the click.
    QPushButton* remove = nullptr;
    for (QPushButton* b : list->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Markierte löschen"))
            remove = b;
    ASSERT_TRUE(remove);
    click(remove);
    checkMessages();
    EXPECT_FALSE(window("löschliste"));
    QStringList left;
    // Read from the stored table and not from the window, so the recipes are really gone.
    for (const Row& r : recipeRows())
        left << r[0].toString();
    EXPECT_EQ(left, QStringList{u"Kuchen"_s});
    // The copies of the two deleted recipes have to remain as well: they are foods in their own
    // right.
    for (const char* n : {"(R)Suppe", "(R)Kuchen", "(R)Salat"})
        EXPECT_EQ(foodsNamed(QString::fromUtf8(n)).size(), 1) << n;
    EXPECT_EQ(result()->count(), 0);
    EXPECT_EQ(ingredients()->count(), 0);
    EXPECT_EQ(preparation(), QString());
    EXPECT_EQ(shown("Personenanzeige"), QString());

    // After the delete list there is no current recipe to edit.
    expectMessage(QStringLiteral("Kein Rezept zum Editieren angewählt, bzw. vorhanden !"), QStringLiteral("Fehler"),
                  MsgIcon::Stop);
    click(browser, "rezedit");
    checkMessages();
    EXPECT_FALSE(editor());

    // Nothing found: a plain message, the list stays open and empty; "Zurück" closes it.
    typeInto(browser, "Text1", QStringLiteral("Pizza"));
    expectMessage(QStringLiteral("Keinen Datensatz gefunden"));
    // Opened from the menu this time, while the first list came from the button; both lead to the
    // same window.
    action("loeschen")->trigger();
    checkMessages();
    list = window("löschliste");
    ASSERT_TRUE(list);
    EXPECT_EQ(child<QListWidget>(list, "List1")->count(), 0);
    for (QPushButton* b : list->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Zurück"))
            click(b);
    EXPECT_FALSE(window("löschliste"));
    // "Kuchen" is still stored: closing the list with "Zurück" deletes nothing.
    EXPECT_EQ(recipeRows().size(), 1);
}

TEST_F(Browser, EditLoadsTheDisplayedRecipeIntoTheEditor)
{
    addStandardRecipes();
    start();
    // Before any search there is nothing to edit.
    expectMessage(QStringLiteral("Kein Rezept zum Editieren angewählt, bzw. vorhanden !"), QStringLiteral("Fehler"),
                  MsgIcon::Stop);
    action("editieren")->trigger();
    checkMessages();
    EXPECT_FALSE(editor());

    // The whole name leaves one result, which is displayed right away and so becomes the recipe to
    // edit.
    search(QStringLiteral("Suppentopf"));
    click(browser, "rezedit");
    QWidget* e = editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(child<QLineEdit>(e, "Text4")->text(), QStringLiteral("Suppentopf"));
    EXPECT_EQ(child<QComboBox>(e, "Combo1")->currentText(), QStringLiteral("Eintopf"));
    EXPECT_EQ(textOf(e, "Label11"), QStringLiteral("4"));
    EXPECT_EQ(child<QPlainTextEdit>(e, "Text3")->toPlainText(), QStringLiteral("Kochen."));
    QTableWidget* grid = child<QTableWidget>(e, "Grid1");
    // The editor keeps the free slots: its first row is empty and "Speck" stands in the third. The
    // browser closes such gaps in its list. The current row is still the first, not the first
    // filled one.
    EXPECT_EQ(grid->item(0, 0)->text(), QString());
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("Speck"));
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("75"));
    EXPECT_EQ(grid->item(2, 2)->text(), QStringLiteral("1,5 Stück"));
    EXPECT_EQ(grid->currentRow(), 0);

    // Saving under the same name asks first; the browser's display stays as it was.
    expectMessage(QStringLiteral("Dieser Rezeptname existiert bereits. Überschreiben ?"), kProgramTitle, MsgIcon::Stop,
                  MsgButtons::YesNo, MsgResult::Yes);
    // The name is already stored, so the question comes up, and the Yes registered above lets the
    // saving go on.
    click(e, "rezspeichern");
    checkMessages();
    EXPECT_EQ(result()->currentText(), QStringLiteral("Suppentopf"));

    // Closing the browser leaves the editor open.
    click(browser, "Command3D4");
    // Lets the closing finish, so that module() no longer reports the browser.
    settle();
    EXPECT_EQ(main->module(Module::RecipeBrowser), nullptr);
    ASSERT_TRUE(editor());

    // The recipe query lives for the run: a reopened browser edits the recipe displayed last,
    // and prints nothing while its result list is empty.
    click(editor(), "masklösch");
    // The editor was emptied just before, so the name found in it after the click can only have
    // come from the recipe the new browser passed on.
    browser = main->showModule(Module::RecipeBrowser);
    ASSERT_TRUE(browser);
    click(browser, "rezedit");
    EXPECT_EQ(child<QLineEdit>(editor(), "Text4")->text(), QStringLiteral("Suppentopf"));
    action("drucken")->trigger();
    EXPECT_TRUE(env.reports.printed().empty());
    checkMessages();
}

TEST_F(Browser, NutrientWindowShowsThePerPersonValuesTakenWhenItOpens)
{
    // Values are per 100 g. "Rest" has 100 g of an unknown food and 100 g Kartoffel, so 50 kcal in
    // total, and 0 persons, by which nothing can be divided.
    addStandardRecipes();
    // A food deleted after it was used adds nothing.
    addRecipe(makeRecipe(QStringLiteral("Rest"),
                         {{QStringLiteral("Weg"), 100, QString()}, {QStringLiteral("Kartoffel"), 100, QString()}}, 0));
    start();

    // No recipe displayed: ten times 0,0.
    click(browser, "Command3D2");
    QWidget* w = window("rezeptnähr");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Nährwerte der Zutaten pro Person"));
    const char* captions[] = {
        "kcal",         "Fett in g",      "Kohleh. in g",    "Proteine in g",    "Vitamin C in mg", "Vitamin E in mg",
        "Kalium in mg", "Calcium in mg ", "Magnesium in mg", "Cholesterin in mg"};
    // All ten nutrients are shown even without a recipe. The captions are compared exactly,
    // including the blank after "Calcium in mg".
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(textOf(w, QStringLiteral("Caption_%1").arg(i)), QString::fromUtf8(captions[i]));
        EXPECT_EQ(textOf(w, QStringLiteral("Value_%1").arg(i)), QStringLiteral("0,0"));
    }
    click(child<QPushButton>(w, "Command1"));
    EXPECT_FALSE(window("rezeptnähr"));

    // 200 g × 50 + 100 g × 300 kcal per 100 g, for two: 200 kcal; fat (10, 60 per 100 g): 40.
    search(QStringLiteral("Gemüsesuppe"));
    // Opened through the menu, the other window in this test through the button. Fat works like
    // the kcal: 200 × 10 / 100 + 100 × 60 / 100 = 80, and 40 for each of two.
    action("summe")->trigger();
    w = window("rezeptnähr");
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, "Value_0"), QStringLiteral("200,0"));
    EXPECT_EQ(textOf(w, "Value_1"), QStringLiteral("40,0"));
    EXPECT_EQ(ingredients()->currentRow(), 1); // the last ingredient ends up selected
    EXPECT_EQ(shown("Mengenanzeige"), QStringLiteral("100"));

    // Left open, it keeps its values; reopened, it shows the new ones. Persons 0 keep totals.
    search(QStringLiteral("Rest"));
    // The window is still open, so this click brings back the old 200,0. After closing it, the
    // same click gives 50,0 for "Rest".
    click(browser, "Command3D2");
    EXPECT_EQ(textOf(window("rezeptnähr"), "Value_0"), QStringLiteral("200,0"));
    window("rezeptnähr")->close();
    click(browser, "Command3D2");
    EXPECT_EQ(textOf(window("rezeptnähr"), "Value_0"), QStringLiteral("50,0"));
    checkMessages();
}

TEST_F(Browser, TheEditorAndTheNutrientWindowEmptyTheStatusLineWhenTheyClose)
{
    start();
    // The two buttons open different windows, which are looked up by their object names below.
    for (const char* button : {"rezneu", "Command3D2"}) {
        SCOPED_TRACE(button);
        click(browser, button);
        QWidget* w = window(qstrcmp(button, "rezneu") == 0 ? "Rezepte" : "rezeptnähr");
        ASSERT_TRUE(w);
        // Set by hand, so there is a text to clear. With an already empty status line the check
        // below would prove nothing.
        main->setStatusText(QStringLiteral("Aufruf Rezeptmodul"));
        w->close();
        EXPECT_EQ(main->statusText(), QString());
    }
}

TEST_F(Browser, TheNutrientWindowIsWideEnoughForItsTitle)
{
    start();
    click(browser, "Command3D2");
    QWidget* w = window("rezeptnähr");
    ASSERT_TRUE(w);
    // A title bar's font is often bold; beside the title sit an icon and three buttons about as
    // wide as the bar is high.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Icon and three buttons make four parts, each taken as twice the font height wide. With a
    // font height of 16 that is 4 × 2 × 16 = 128 pixels on top of the width of the title.
    EXPECT_GE(w->width(), metrics.horizontalAdvance(w->windowTitle()) + 4 * 2 * metrics.height());
}

TEST_F(Browser, ASavedFoodCopyIsEatenAsOnePortion)
{
    start();
    click(browser, "rezneu");
    QWidget* e = editor();
    ASSERT_TRUE(e);
    typeInto(e, "Text4", QStringLiteral("Eintopf"));
    typeInto(e, "Text3", QStringLiteral("Kochen"));
    clickOption(e, "SSCheck2");
    // For each ingredient the order matters: the name is entered and taken over first, then the
    // amount, and "Anfügen" adds both as one line.
    for (const auto& [name, amount] : {std::pair{"Kartoffel", "200"}, std::pair{"Speck", "100"}}) {
        typeInto(e, "Text1", QString::fromUtf8(name));
        click(e, "SSCommand2");
        typeInto(e, "Text2", QString::fromUtf8(amount));
        click(e, "Anfügen");
    }
    // One step up sets the recipe to two persons, the divisor in the expected values below.
    spin(e, "Spin2", true);
    click(e, "rezspeichern");
    checkMessages();

    QWidget* foods = main->showModule(Module::FoodBrowser);
    ASSERT_TRUE(foods);
    // "(R)" is the start of the name that saving gives the food copy, so the food list shows the
    // new copy and no ordinary food.
    typeInto(foods, "Text1", QStringLiteral("(R)"));
    click(foods, "Suchbutton");
    QListWidget* list = child<QListWidget>(foods, "List1");
    ASSERT_EQ(items(list), QStringList{u"(R)Eintopf"_s});
    click(foods, "Essich");
    checkMessages();
    // Read back from the statistics file after "Essich" has entered the food there. There must be
    // exactly one row, and it is checked before first() is used.
    const QList<Row> intake = storedRows(env.path(QStringLiteral("kostat.mdb")), statistiktabelle::kTable);
    ASSERT_EQ(intake.size(), 1);
    const Row& r = intake.first();
    EXPECT_EQ(r[0].toString(), QStringLiteral("(R)Eintopf"));
    // (200 × 50 + 100 × 300) / 100 / 2 = 200 kcal; fat (200 × 10 + 100 × 60) / 100 / 2 = 40.
    EXPECT_DOUBLE_EQ(r[statistikPosition(Nutrient::Energy)].toDouble(), 200);
    EXPECT_DOUBLE_EQ(r[statistikPosition(Nutrient::Fat)].toDouble(), 40);
    EXPECT_DOUBLE_EQ(r[statistikPosition(Nutrient::Cholesterol)].toDouble(), 200);
}

TEST_F(Browser, PrintsExactlyTheRecipeNamedInTheResultList)
{
    // This name and the next one differ only in the first letter's case. A search finds both, but
    // a print has to hold the chosen one alone, so comparing without case would not do here.
    Recipe a = makeRecipe(QStringLiteral("Suppe"), {{QStringLiteral("Kartoffel"), 200, QStringLiteral("2,0 Stück")}}, 2,
                          QStringLiteral("Suppen"), QStringLiteral("Groß kochen."));
    addRecipe(a);
    Recipe b = makeRecipe(QStringLiteral("suppe"),
                          {{QStringLiteral("Speck"), 62.5, QStringLiteral("1,3 Stück")},
                           {QStringLiteral("Milch"), 250, QStringLiteral("0,25 Liter")}},
                          4, QStringLiteral("Eintopf"), QStringLiteral("Klein kochen.\nDann servieren."));
    // Gives each nutrient a value of its own: the first 10.25, printed as 10,3, the second 20.25,
    // the tenth 100.25. Two values in each other's place would be noticed in the printed text.
    for (Nutrient n : kAllNutrients)
        b.perPerson[n] = 10 * (index(n) + 1) + 0.25;
    addRecipe(b);
    addRecipe(makeRecipe(QStringLiteral("O'Neils Suppe"), {}, 1, QStringLiteral("Suppen"), QStringLiteral("Irisch.")));
    start();
    env.clock.set(QDate(2031, 3, 4)); // the page is dated by the run's clock

    // Before any search.
    expectMessage(QStringLiteral("Sie haben noch kein Rezept gewählt !"), QStringLiteral("Fehler"), MsgIcon::Stop);
    action("drucken")->trigger();
    checkMessages();
    EXPECT_TRUE(env.reports.printed().empty());

    search(QStringLiteral("suppe"));
    // All three recipes are found. The indexes used below depend on this order: 1 is "suppe", 2 is
    // "O'Neils Suppe".
    ASSERT_EQ(itemsOf(result()), (QStringList{u"Suppe"_s, u"suppe"_s, u"O'Neils Suppe"_s}));
    // The button asks for the printer first; cancelling prints nothing and says nothing.
    env.dialogs.answerPrinterSetup(false);
    click(browser, "Command3D1");
    EXPECT_TRUE(env.reports.printed().empty());

    // Prints the second recipe with the button, which asks for the printer, and the third from the
    // menu, which does not; a question there would have no answer ready. The first recipe is left
    // out, so none of its text may show up later.
    for (int i : {1, 2}) {
        result()->setCurrentIndex(i);
        Q_EMIT result()->activated(i);
        if (i == 1) {
            env.dialogs.answerPrinterSetup(true);
            click(browser, "Command3D1");
        } else {
            action("drucken")->trigger();
        }
    }
    checkMessages();
    // Two prints, so the cancelled one was not recorded. Asserted here because both entries are
    // used by index below.
    ASSERT_EQ(env.reports.printed().size(), 2u);
    const auto& printed = env.reports.printed();
    EXPECT_EQ(printed[0].job.layoutFile, env.path(QStringLiteral("zub.rpt")));
    // One row: the print took the exact name and left out "Suppe".
    ASSERT_EQ(printed[0].rows, 1);
    EXPECT_EQ(printed[0].value(0, rezepte::Name), QStringLiteral("suppe"));
    ASSERT_EQ(printed[1].rows, 1);
    EXPECT_EQ(printed[1].value(0, rezepte::Name), QStringLiteral("O'Neils Suppe"));
    // The date set on the clock above, in the German order; the day on which the test runs must
    // not show.
    EXPECT_TRUE(printed[1].html.contains(QStringLiteral("gedruckt am 04.03.2031")));

    // The preview, last item of the recipe menu, shows the listed recipe without asking for a printer.
    EXPECT_EQ(browser->findChild<QMenu*>(QStringLiteral("rezeptmenu"))->actions().constLast(), action("druckvorschau"));
    // The menu prints and the preview follow the recipe picked here, so the selection goes back to
    // "suppe" to make it differ from the last print.
    result()->setCurrentIndex(1);
    Q_EMIT result()->activated(1);
    action("druckvorschau")->trigger();
    // The count is unchanged: a preview is recorded in a list of its own and is no print.
    EXPECT_EQ(env.reports.printed().size(), 2u);
    ASSERT_EQ(env.reports.previewed().size(), 1u);
    ASSERT_EQ(env.reports.previewed()[0].rows, 1);
    EXPECT_EQ(env.reports.previewed()[0].value(0, rezepte::Name), QStringLiteral("suppe"));

    // Read back from the PDF: name, category, persons, ingredients, preparation, values.
    const auto text = printedText(printed[0].job, env.path(QStringLiteral("rezept.pdf")));
    // Stands after the checks that need no PDF, since skipping ends the test at this point.
    SKIP_WITHOUT_PDFTOTEXT(text);
    // The amounts show the unit of the food, g for Speck and ml for Milch, with one decimal: 62.5
    // prints as 62,5 and 250 as 250,0. The amount as it was entered follows the name.
    for (const char* seen : {"suppe", "Eintopf · für 4 Personen", "62,5 g Speck 1,3 Stück", "250,0 ml Milch 0,25 Liter",
                             "Klein kochen.", "Dann servieren.", "Energie 10,3 kcal", "Fett 20,3 g", "Calcium 80,3 mg",
                             "Magnesium 90,3 mg", "Cholesterin 100,3 mg"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(seen))) << seen << "\n" << text->toStdString();
    // Words that occur in just one of the other two recipes; finding any of them would mean that
    // more than the chosen recipe was printed.
    for (const char* other : {"Kartoffel", "Groß kochen.", "Irisch."})
        EXPECT_FALSE(text->contains(QString::fromUtf8(other))) << other;
}
