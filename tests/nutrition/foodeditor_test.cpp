// The food editor: add and change modes, the name checks, typing rules and the browser's refresh.
#include "tests/nutrition/browserfixture.h"
#include "tests/testlib/fulldevice.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>

using namespace kostmo;
using namespace Qt::StringLiterals;
using namespace kostmo::test;

namespace {

// Drives the food editor window through the running browser and checks both what the window shows
// and what reaches the stored foods. The helpers open the window in one of its two modes, find its
// boxes, lists and buttons by object name, and read saved rows back through the fixture. A test
// puts its foods in place, calls start, opens the editor and clicks a save button. After such a
// click a closed editor means the row was saved, and an open one means it was refused. Answers to
// messages are scripted, so a test queues them before the click that raises the message.
class Editor : public BrowserFixture {
protected:
    Hinzudat1* openAdd()
    {
        click(child<QToolButton>(browser, "Command3D5"));
        return editor();
    }
    Hinzudat1* openChange()
    {
        action("nmed")->trigger();
        return editor();
    }
    // Gives the open editor or null, so tests use it both to reach the window and to ask whether
    // it has closed. Pending events are settled first, because a click may open or close the
    // window through them. The cast yields null when the module has no editor behind it, and
    // isVisibleTo(main) judges a window that exists but is hidden without needing the main window
    // itself on screen.
    Hinzudat1* editor()
    {
        settle();
        auto* e = dynamic_cast<Hinzudat1*>(main->module(Module::FoodEditor));
        return e && e->isVisibleTo(main) ? e : nullptr;
    }
    // Box 0 holds the name, 1 to 10 the nutrients in per-100 amounts and 11 the usual quantity.
    // The order is the editor's own: box 1 is saved as Kcal, 2 as Fett, 9 as Magnesium and 10 as
    // Cholesterin. The editor is looked up anew at each call, so it has to be open.
    QLineEdit* box(int i) { return child<QLineEdit>(editor(), QStringLiteral("Text1_%1").arg(i)); }
    QComboBox* combo(const char* name) { return child<QComboBox>(editor(), name); }
    QPushButton* button(const char* name) { return child<QPushButton>(editor(), name); }
    void type(int i, const QString& text) { typeInto(box(i), text); }
    // Compares the name with its case, so a row saved as "apfel" is not found as "Apfel". A
    // missing food is recorded as a non-fatal failure and gives an empty row; a test that goes on
    // to read several fields asserts first that the row is not empty.
    Row food(const QString& name)
    {
        for (const Row& r : foods())
            if (r[kaltab::Nahrungsmittel].toString() == name)
                return r;
        ADD_FAILURE() << "no food " << name.toStdString();
        return {};
    }
};

} // namespace

TEST_F(Editor, AddModeStartsEmptyAndSavesTheTypedRow)
{
    start();
    Hinzudat1* e = openAdd();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->objectName(), QStringLiteral("hinzudat1"));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Datensatzeditor"));
    EXPECT_TRUE(button("dsneu")->isVisibleTo(e));
    EXPECT_FALSE(button("dsändern")->isVisibleTo(e));
    EXPECT_EQ(button("dsneu")->text(), QStringLiteral("Datensatz hinzufügen"));
    EXPECT_EQ(button("Command3")->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(box(0)->text(), QString());
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(box(i)->text(), QStringLiteral("0")) << i;
    EXPECT_EQ(box(11)->text(), QStringLiteral("100"));
    EXPECT_EQ(combo("Combo2")->currentText(), QStringLiteral("Portion"));
    EXPECT_EQ(combo("Combo1")->currentText(), QStringLiteral("Obst"));

    QStringList units, categories;
    for (int i = 0; i < combo("Combo2")->count(); ++i)
        units << combo("Combo2")->itemText(i);
    for (int i = 0; i < combo("Combo1")->count(); ++i)
        categories << combo("Combo1")->itemText(i);
    EXPECT_EQ(units, (QStringList{u"Portion"_s, u"Glas"_s, u"Stück"_s, u"EL"_s, u"TL"_s, u"Bund"_s, u"Priese"_s,
                                  u"Flasche"_s, u"Becher"_s, u"Liter"_s}));
    EXPECT_EQ(categories, (QStringList{u"Obst"_s, u"Gemüse"_s, u"Fleisch"_s, u"Geflügel"_s, u"Süsswaren"_s, u"Fisch"_s,
                                       u"Getränke"_s, u"Milchprodukte"_s, u"Getreide"_s, u"Sonstige"_s}));

    // A comma arrives as a full stop, in the name as well; numbers are read up to their end.
    type(0, QStringLiteral("Apfel, roh"));
    EXPECT_EQ(box(0)->text(), QStringLiteral("Apfel. roh"));
    type(1, QStringLiteral("52,5"));
    EXPECT_EQ(box(1)->text(), QStringLiteral("52.5"));
    // Leading blanks are skipped and reading stops at the blank before "g", which leaves 0.4. In
    // the next box "viel" does not begin with a number and is saved as 0, without a message and
    // without keeping the editor open.
    type(2, QStringLiteral("  0.4 g"));
    type(10, QStringLiteral("viel"));
    type(11, QStringLiteral("150"));
    typeInto(combo("Combo2"), QStringLiteral("Stück"));
    typeInto(combo("Combo1"), QStringLiteral("Südfrüchte")); // any text may be typed
    // The search text in the browser is changed while the editor is open. The refresh after the
    // save takes this text, which is why the new food turns up in the list below even though the
    // search had not been run with it before.
    typeInto(text1(), QStringLiteral("apfel"));
    click(button("dsneu"));

    EXPECT_EQ(editor(), nullptr);
    const Row r = food(QStringLiteral("Apfel. roh"));
    ASSERT_FALSE(r.isEmpty());
    EXPECT_DOUBLE_EQ(r[kaltab::Kcal].toDouble(), 52.5);
    EXPECT_DOUBLE_EQ(r[kaltab::Fett].toDouble(), 0.4);
    EXPECT_DOUBLE_EQ(r[kaltab::Cholesterin].toDouble(), 0);
    EXPECT_DOUBLE_EQ(r[kaltab::Menge].toDouble(), 150);
    EXPECT_EQ(r[kaltab::Einheit].toString(), QStringLiteral("Stück"));
    EXPECT_EQ(r[kaltab::Kategorie].toString(), QStringLiteral("Südfrüchte"));

    // Autorefresh: the browser's search runs again and shows the first entry.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Apfel. roh")});
    EXPECT_EQ(selected(), QStringLiteral("Apfel. roh"));
    // The browser shows the amount for the usual quantity, not for 100: 52.5 * 150 / 100 = 78.75,
    // rounded to one decimal and written with a comma.
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("78,8"));
}

TEST_F(Editor, TypedUnitAndCategoryKeepTheirCase)
{
    start();
    ASSERT_TRUE(openAdd());
    type(0, QStringLiteral("Kresse"));
    // "el" and "gemüse" differ from the list entries "EL" and "Gemüse" in case alone. Qt's default
    // completer for an editable combo box ignores case, so the entry's spelling could replace the
    // typed one on the way to the row.
    typeInto(combo("Combo2"), QStringLiteral("el"));
    typeInto(combo("Combo1"), QStringLiteral("gemüse"));
    click(button("dsneu"));
    EXPECT_EQ(editor(), nullptr);
    const Row r = food(QStringLiteral("Kresse"));
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r[kaltab::Einheit].toString(), QStringLiteral("el"));
    EXPECT_EQ(r[kaltab::Kategorie].toString(), QStringLiteral("gemüse"));
}

TEST_F(Editor, NameChecksInOrder)
{
    start();
    const QString fifty(50, QLatin1Char('x'));
    struct Case {
        QString name;
        const char* usual;
        std::optional<MsgResult> answer; // to the question about a usual quantity of 0
        QStringList messages;
        bool saved;
    };
    const QString question = QStringLiteral(
        "Die Eingabe 0 im Feld übliche Menge kann zu Problemen in der Rezeptdatenbank führen, totzdem speichern ?");
    // The usual quantity of 0 in the first two cases shows the order of the checks: an empty or
    // overlong name is refused before the quantity is looked at. "Null'2" shows that the
    // apostrophe comes last, since its message follows the answered question. The question has the
    // same text for "0", "0,0" and "abc", which all read as 0. Exactly 50 characters are still
    // accepted.
    const Case cases[] = {
        {QString(), "0", std::nullopt, {u"Das Feld Nahrungsmittel muß Daten enthalten"_s}, false},
        {fifty + QLatin1Char('y'),
         "0",
         std::nullopt,
         {u"Der Name ist zu lang. Max. 50 Zeichen sind erlaubt!"_s},
         false},
        {QStringLiteral("O'Neil"), "100", std::nullopt, {u"Unzulässiges Zeichen im Namen"_s}, false},
        {QStringLiteral("Null1"), "0", MsgResult::No, {question}, false},
        {QStringLiteral("Null'2"), "0,0", MsgResult::Yes, {question, u"Unzulässiges Zeichen im Namen"_s}, false},
        {QStringLiteral("Null3"), "abc", MsgResult::Yes, {question}, true},
        {fifty, "100", std::nullopt, {}, true},
    };
    for (const Case& c : cases) {
        env.dialogs.clearShown();
        openAdd();
        ASSERT_TRUE(editor());
        box(0)->setText(c.name);
        box(11)->setText(QString::fromUtf8(c.usual));
        // One answer is queued per expected message, in the order they appear. The optional answer
        // is read just for the question, so a case that lists the question must also set it.
        for (const QString& m : c.messages)
            env.dialogs.answerMessage(m == question ? *c.answer : MsgResult::Ok);
        click(button("dsneu"));
        const std::string what = c.name.toStdString();
        EXPECT_EQ(env.dialogs.messages(), c.messages) << what;
        for (const auto& shown : env.dialogs.shown()) {
            EXPECT_EQ(shown.title, kProgramTitle) << what;
            if (shown.text == question) {
                EXPECT_EQ(shown.icon, MsgIcon::Stop);
                EXPECT_EQ(shown.buttons, MsgButtons::YesNo);
            } else {
                EXPECT_EQ(shown.icon, MsgIcon::None) << what;
            }
        }
        EXPECT_EQ(foodNames().contains(c.name), c.saved) << what;
        EXPECT_EQ(editor() == nullptr, c.saved) << what; // a refused save keeps the editor open
    }
    EXPECT_DOUBLE_EQ(food(QStringLiteral("Null3"))[kaltab::Menge].toDouble(), 0);
    // Two cases are saved, "Null3" and the name of 50 characters. A refused case that had still
    // written a row would raise this count.
    EXPECT_EQ(foods().size(), 2);
}

TEST_F(Editor, AddingAnExistingNameInOtherCaseAsksToOverwrite)
{
    env.addFood(makeFood("Apfel", 52));
    env.addFood(makeFood("Birne", 55));
    start();
    openAdd();
    box(0)->setText(QStringLiteral("apfel"));
    box(1)->setText(QStringLiteral("60"));

    // Refusing to overwrite must leave both the table and the typed input alone, because the
    // second click below saves the same input without filling the boxes again.
    env.dialogs.answerMessage(MsgResult::No);
    click(button("dsneu"));
    EXPECT_EQ(env.dialogs.messages(), QStringList{QStringLiteral("Dieser Name existiert bereits. Überschreiben ?")});
    EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);
    EXPECT_EQ(env.dialogs.lastMessage()->buttons, MsgButtons::YesNo);
    ASSERT_TRUE(editor());
    EXPECT_EQ(foodNames(), (QStringList{u"Apfel"_s, u"Birne"_s}));

    env.dialogs.answerMessage(MsgResult::Yes);
    click(button("dsneu"));
    EXPECT_EQ(editor(), nullptr);
    // The row is replaced, not joined by a second one: there are still two foods, and the first
    // now carries the newly typed spelling.
    EXPECT_EQ(foodNames(), (QStringList{u"apfel"_s, u"Birne"_s}));
    EXPECT_DOUBLE_EQ(food(QStringLiteral("apfel"))[kaltab::Kcal].toDouble(), 60);
}

TEST_F(Editor, ChangeModeRoundTripsTheRowAndRefreshesByAutorefresh)
{
    FoodRow apfel = makeFood("Apfel", 52, "Obst", "Stück", 150);
    apfel.per100[Nutrient::Fat] = 12.5;
    apfel.per100[Nutrient::Magnesium] = 0.00016; // beyond "###0.0###"
    env.addFood(apfel);
    env.addFood(makeFood("Apfelsaft", 45, "Getränke", "Liter", 0.2));
    start();
    ctx().settings.autorefresh = QStringLiteral("0");
    search(QStringLiteral("Apfel"));

    Hinzudat1* e = openChange();
    ASSERT_TRUE(e);
    EXPECT_FALSE(button("dsneu")->isVisibleTo(e));
    EXPECT_TRUE(button("dsändern")->isVisibleTo(e));
    EXPECT_TRUE(button("dsändern")->isEnabled());
    EXPECT_EQ(box(0)->text(), QStringLiteral("Apfel"));
    EXPECT_EQ(box(1)->text(), QStringLiteral("52.0"));
    EXPECT_EQ(box(2)->text(), QStringLiteral("12.5"));
    // The format gives at least one decimal and at most four, so 52 appears as "52.0" and 0.00016
    // is rounded to "0.0002". Saving reads the boxes, hence the rounded value is what the row
    // holds afterwards.
    EXPECT_EQ(box(9)->text(), QStringLiteral("0.0002"));
    EXPECT_EQ(box(11)->text(), QStringLiteral("150.0"));
    EXPECT_EQ(combo("Combo2")->currentText(), QStringLiteral("Stück"));
    EXPECT_EQ(combo("Combo1")->currentText(), QStringLiteral("Obst"));

    // Untouched, the row is saved back as it was, apart from the rounding of the boxes.
    const Row before = food(QStringLiteral("Apfel"));
    click(button("dsändern"));
    EXPECT_EQ(editor(), nullptr);
    Row after = food(QStringLiteral("Apfel"));
    // Magnesium is put back to its old value so that one comparison can cover the rest of the row.
    // The rounded amount is checked by itself in the line after.
    after[kaltab::Magnesium] = before[kaltab::Magnesium];
    EXPECT_EQ(after, before);
    EXPECT_DOUBLE_EQ(food(QStringLiteral("Apfel"))[kaltab::Magnesium].toDouble(), 0.0002);
    EXPECT_TRUE(listed().isEmpty()); // Autorefresh "0": the list stays empty
    EXPECT_EQ(text1()->text(), QStringLiteral("Apfel"));

    // With Autorefresh the changed name is searched and its food shown.
    ctx().settings.autorefresh = QStringLiteral("1");
    search(QStringLiteral("Apfel"));
    openChange();
    box(0)->setText(QStringLiteral("Apfel gerieben"));
    box(1)->setText(QStringLiteral("60"));
    click(button("dsändern"));
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(foodNames(), (QStringList{u"Apfel gerieben"_s, u"Apfelsaft"_s}));
    // Unlike after adding, where the text in the browser's search box is used as it stands, a
    // change puts the new name into that box and searches for it. The old text "Apfel" would have
    // listed "Apfelsaft" as well.
    EXPECT_EQ(text1()->text(), QStringLiteral("Apfel gerieben"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Apfel gerieben")});
    EXPECT_EQ(selected(), QStringLiteral("Apfel gerieben"));
    // The new energy value scaled to the usual quantity of this food: 60 * 150 / 100 = 90.
    EXPECT_EQ(chosen(Nutrient::Energy), QStringLiteral("90,0"));
}

TEST_F(Editor, ChangeWritesTheRowItWasOpenedOn)
{
    env.addFood(makeFood("Apfel", 52));
    env.addFood(makeFood("Birne", 55));
    start();
    search(QStringLiteral("Apfel"));
    openChange();
    box(1)->setText(QStringLiteral("53"));
    // Meanwhile the user looks at another food in the browser.
    search(QStringLiteral("Birne"));
    click(button("dsändern"));
    EXPECT_DOUBLE_EQ(food(QStringLiteral("Apfel"))[kaltab::Kcal].toDouble(), 53);
    EXPECT_DOUBLE_EQ(food(QStringLiteral("Birne"))[kaltab::Kcal].toDouble(), 55);
}

TEST_F(Editor, RecipeEntryOrNoRowCannotBeChanged)
{
    env.addFood(makeFood("(R)Gulasch", 450, "Rezept", "Teller", 1));
    {
        auto db = Database::open(env.path(QStringLiteral("diaet.mdb")));
        auto t = db->openTable(QString::fromLatin1(kaltab::kTable));
        t->edit();
        t->setValue(kaltab::Menge, QVariant());
        t->update();
    }
    start();

    // Nothing shown yet: there is no food to change.
    env.dialogs.answerMessage(MsgResult::Ok);
    openChange();
    ASSERT_TRUE(editor());
    EXPECT_EQ(env.dialogs.messages(), QStringList{QStringLiteral("Kein Datensatz zum editieren vorhanden")});
    EXPECT_FALSE(button("dsändern")->isEnabled());
    click(button("Command3"));
    EXPECT_EQ(editor(), nullptr);

    env.dialogs.clearShown();
    search(QStringLiteral("Gulasch"));
    env.dialogs.answerMessage(MsgResult::Ok);
    openChange();
    EXPECT_EQ(env.dialogs.messages(), QStringList{QStringLiteral("Kein Datensatz zum editieren vorhanden")});
    // The row's unit is "Teller", yet the list shows "Portion", the same entry as in add mode. The
    // category did come from the row.
    EXPECT_EQ(combo("Combo2")->currentText(), QStringLiteral("Portion"));
    EXPECT_EQ(combo("Combo1")->currentText(), QStringLiteral("Rezept"));
    EXPECT_EQ(box(0)->text(), QStringLiteral("(R)Gulasch"));
    EXPECT_EQ(box(1)->text(), QStringLiteral("450.0")); // filled before the empty usual quantity
    EXPECT_EQ(box(11)->text(), QString());
    EXPECT_FALSE(button("dsändern")->isEnabled());
}

TEST_F(Editor, EnterMovesToTheNextBox)
{
    start();
    Hinzudat1* e = openAdd();
    ASSERT_TRUE(e);
    typeInto(box(0), QStringLiteral("Kiwi"));
    pressKey(e, Qt::Key_Return);
    EXPECT_EQ(box(0)->text(), QStringLiteral("Kiwi"));
    EXPECT_EQ(QApplication::focusWidget(), box(1));
    pressKey(e, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), box(2));
    // The drop-down lists move on as well; the key does not end up in their text.
    typeInto(box(11), QStringLiteral("50"));
    pressKey(e, Qt::Key_Return);
    // The path of the key goes from the usual quantity to the unit, then to the category and on to
    // the save button. Reaching the button does not press it, which the empty food table at the
    // end confirms.
    EXPECT_EQ(keyTarget(e), combo("Combo2"));
    typeKeys(e, QStringLiteral("Glas"));
    pressKey(e, Qt::Key_Return);
    EXPECT_EQ(keyTarget(e), combo("Combo1"));
    typeKeys(e, QStringLiteral("Fisch"));
    pressKey(e, Qt::Key_Enter);
    EXPECT_EQ(keyTarget(e), button("dsneu"));
    EXPECT_EQ(combo("Combo2")->currentText(), QStringLiteral("Glas"));
    EXPECT_EQ(combo("Combo1")->currentText(), QStringLiteral("Fisch"));
    EXPECT_TRUE(foods().isEmpty());

    if (qEnvironmentVariableIsSet("KOSTMO_SHOTS")) {
        // Outstanding paint and layout events are handled first, so that the picture shows the
        // window in its final state. The environment variable names the folder that receives it.
        QCoreApplication::processEvents();
        e->parentWidget()->grab().save(qEnvironmentVariable("KOSTMO_SHOTS") + QStringLiteral("/foodeditor.png"));
    }
}

TEST_F(Editor, AChangeThatCannotBeWrittenKeepsTheEditorAndTheInput)
{
    FullDevice device;
    env.addFood(makeFood("Apfel", 52));
    start();
    env.dialogs.setAutoConfirmOk(false);
    search(QStringLiteral("Apfel"));
    ASSERT_TRUE(openChange());
    type(0, QStringLiteral("Apfel, gross"));
    type(1, QStringLiteral("60"));
    device.setFull(true);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(button("dsändern"));
    // Lifted right after the click, so that the checks and the second save below run with room on
    // the device again.
    device.setFull(false);
    const ScriptedDialogs::Shown* m = env.dialogs.lastMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(m->icon, MsgIcon::Stop);
    EXPECT_TRUE(m->text.contains(QStringLiteral("database or disk is full"))) << m->text.toStdString();
    ASSERT_TRUE(editor());
    EXPECT_EQ(box(0)->text(), QStringLiteral("Apfel. gross"));
    EXPECT_EQ(box(1)->text(), QStringLiteral("60"));
    // The old row is still there under its old name and with its old value, so the failed write
    // has not left a half-changed record behind.
    EXPECT_DOUBLE_EQ(food(QStringLiteral("Apfel"))[kaltab::Kcal].toDouble(), 52);

    // Once there is room again, the same input is saved and the editor closes.
    click(button("dsändern"));
    EXPECT_FALSE(editor());
    EXPECT_DOUBLE_EQ(food(QStringLiteral("Apfel. gross"))[kaltab::Kcal].toDouble(), 60);
}
