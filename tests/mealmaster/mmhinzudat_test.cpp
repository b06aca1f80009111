// The record editor mmhinzudat: filling, the ingredient dialog, the line-break view, changing and deleting.
#include "mealmaster/ui/form1.h"
#include "mealmaster/ui/mmhinzudat.h"
#include "tests/mealmaster/mmentryfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>

using namespace kostmo;
using namespace kostmo::test;

namespace {

// Drives the record editor the way a user does, by typing, choosing, pressing keys and clicking,
// and then compares the stored record with the expected one. A test adds recipes to the fixture's
// store, opens the editor on an id and works on the widgets, which hold the edits until Command2
// writes them. Counters fed by the editor's two hooks and by the store's change signal show who
// was told. Messages are scripted: an answer is queued before the step that shows the message, and
// the message is checked afterwards.
const QString kTitle = QStringLiteral("Kostmo");
const QString kBreakViewMessage = QStringLiteral("Sie müssen zuerst in die Normalansicht umschalten !");

class MmhinzudatTest : public MmEntryFixture {
protected:
    // Opens an editor on the id, or on no record when it is empty. The hooks are set before
    // openRecord() so that calls made while filling would be counted too. The window is kept as a
    // QPointer, which turns null once the editor deletes itself; TearDown() then deletes null,
    // which does nothing.
    Mmhinzudat* open(std::optional<qint64> id)
    {
        auto* e = new Mmhinzudat(*ctx, store);
        e->runSearch = [this] { ++searches; };
        e->clearTitle = [this] { ++titleCleared; };
        windows.emplace_back(e);
        e->openRecord(id);
        return e;
    }
    QComboBox* list(Mmhinzudat* e) { return child<QComboBox>(e, QStringLiteral("Eingabefeld")); }
    // Chooses an entry of Eingabefeld the way the user does, from its drop-down list.
    void choose(Mmhinzudat* e, int index)
    {
        QComboBox* c = list(e);
        // The row rectangle is asked for after the popup is open, as the view has to be laid out
        // first. A real click is used because setCurrentIndex() would not count as a choice by the
        // user.
        c->showPopup();
        QAbstractItemView* view = c->view();
        const QRect r = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        // ASSERT_EQ in a helper ends only the helper, so after a failure here the calling test is
        // marked as failed but runs on.
        ASSERT_EQ(c->currentIndex(), index);
    }
    // Types a new text into the box and presses Enter.
    void enter(Mmhinzudat* e, const QString& textTyped)
    {
        typeInto(list(e), textTyped);
        pressKey(e, Qt::Key_Return);
    }
    // Builds a recipe with as many ingredient fields filled as lines says; arg() replaces both %1,
    // so i = 0 gives "1 g  Zutat 1" behind the leading blanks. The index is not checked, so lines
    // must not exceed the number of fields.
    static MmRecord recipe(const QString& title, int lines = 2)
    {
        MmRecord r;
        r.title = title;
        r.categories = QStringLiteral("Fisch, Suppen");
        r.servings = 4;
        r.directions = QStringLiteral("Kochen.\r\nServieren.\r\n");
        for (int i = 0; i < lines; ++i)
            r.ingredients[std::size_t(i)] = QStringLiteral("      %1 g  Zutat %1").arg(i + 1);
        return r;
    }
    int titleCleared = 0;
};

} // namespace

TEST_F(MmhinzudatTest, OpensFilledFromTheRecord)
{
    MmRecord r = recipe(QStringLiteral("Fischsuppe 🐟"), 0);
    r.ingredients[0] = QStringLiteral("(Suppe)");
    r.ingredients[1] = QStringLiteral("    500 g  Kabeljau");
    r.ingredients[3] = QStringLiteral("      1 l  Wasser"); // after an empty field
    // The last of the 50 fields. Fields 2 and 4 to 48 stay empty, and the list closes these gaps:
    // four entries, with the one from field 49 at index 3.
    r.ingredients[49] = QStringLiteral("      1    Zitrone");
    Mmhinzudat* e = open(add(r));
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(e->objectName(), QStringLiteral("mmhinzudat"));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Datenbankeditor Meal Master"));
    EXPECT_TRUE(e->isWindow());
    EXPECT_FALSE(e->isModal());
    EXPECT_EQ(env.dialogs.busyDepth(), 0);
    EXPECT_EQ(textOf(e, QStringLiteral("Text2_0")), QStringLiteral("Fischsuppe 🐟"));
    EXPECT_EQ(textOf(e, QStringLiteral("Text2_1")), QStringLiteral("4"));
    EXPECT_EQ(textOf(e, QStringLiteral("Text2_2")), QStringLiteral("Fisch, Suppen"));
    EXPECT_EQ(textOf(e, QStringLiteral("Text1")), QStringLiteral("Kochen.\nServieren.\n"));
    EXPECT_EQ(list(e)->currentText(), QStringLiteral("(Suppe)"));
    EXPECT_EQ(itemsOf(list(e)),
              (QStringList{QStringLiteral("(Suppe)"), QStringLiteral("    500 g  Kabeljau"),
                           QStringLiteral("      1 l  Wasser"), QStringLiteral("      1    Zitrone")}));
    QStringList labels;
    for (QLabel* l : e->findChildren<QLabel*>())
        labels << l->text();
    for (const char* l :
         {"Rezeptname", "Personen", "Kategorien", "Zutaten", "Zubereitung", "Änderungen mit >Return< abschliessen !"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(l))) << l;
    const std::pair<const char*, const char*> buttons[] = {{"Command2", "Rezept ändern"},
                                                           {"Command1", "Rezept löschen"},
                                                           {"Command3D1", "Umbrüche"},
                                                           {"Command4", "Zurück"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(child<QPushButton>(e, QString::fromLatin1(name))->text(), QString::fromUtf8(caption)) << name;
    EXPECT_TRUE(child<QPlainTextEdit>(e, QStringLiteral("Text1"))->font().fixedPitch());

    // The insertion point goes to the end when the directions get the focus.
    QApplication::setActiveWindow(e);
    auto* directions = child<QPlainTextEdit>(e, QStringLiteral("Text1"));
    directions->moveCursor(QTextCursor::Start);
    child<QLineEdit>(e, QStringLiteral("Text2_0"))->setFocus();
    directions->setFocus();
    EXPECT_TRUE(directions->textCursor().atEnd());
}

TEST_F(MmhinzudatTest, WithoutARecordOnlyTheMessageShows)
{
    // An empty id and an id that the still empty collection does not hold must end the same way.
    for (std::optional<qint64> id : {std::optional<qint64>(), std::optional<qint64>(4711)}) {
        env.dialogs.answerMessage(MsgResult::Ok);
        Mmhinzudat* e = open(id);
        expectMessage(QStringLiteral("Kein Datensatz zum editieren vorhanden"), kTitle);
        EXPECT_FALSE(e->isVisible());
    }
}

TEST_F(MmhinzudatTest, IngredientDialogChangesAppendsAndRemovesEveryEqualEntry)
{
    MmRecord r = recipe(QStringLiteral("Liste"), 0);
    r.ingredients[0] = QStringLiteral("A");
    r.ingredients[1] = QStringLiteral("B");
    r.ingredients[2] = QStringLiteral("A");
    r.ingredients[3] = QStringLiteral("C");
    const qint64 id = add(r);
    Mmhinzudat* e = open(id);
    Form1* dialog = e->ingredientDialog();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Zutat"));
    EXPECT_EQ(child<QPushButton>(dialog, QStringLiteral("Command3"))->text(), QStringLiteral("Löschen"));
    EXPECT_EQ(child<QPushButton>(dialog, QStringLiteral("Command2"))->text(), QStringLiteral("Anhängen"));
    EXPECT_EQ(child<QPushButton>(dialog, QStringLiteral("Command1"))->text(), QStringLiteral("Ändern"));

    // Enter on the chosen entry unchanged opens nothing.
    choose(e, 2);
    focus(list(e));
    pressKey(e, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());

    // Entry 2 is chosen, but entry 0 has the same text "A", so Command1 rewrites both: A, B, A, C
    // becomes A2, B, A2, C.
    enter(e, QStringLiteral("A2"));
    ASSERT_TRUE(dialog->isVisible());
    click(dialog, QStringLiteral("Command1"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(itemsOf(list(e)),
              (QStringList{QStringLiteral("A2"), QStringLiteral("B"), QStringLiteral("A2"), QStringLiteral("C")}));

    choose(e, 1);
    enter(e, QStringLiteral("D"));
    click(dialog, QStringLiteral("Command2"));
    EXPECT_EQ(itemsOf(list(e)), (QStringList{QStringLiteral("A2"), QStringLiteral("B"), QStringLiteral("A2"),
                                             QStringLiteral("C"), QStringLiteral("D")}));

    choose(e, 2);
    // The typed text only serves to open the dialog, which an unchanged entry does not. Command3
    // removes by the chosen entry, A2, not by what was typed, and takes both A2 entries out.
    enter(e, QStringLiteral("egal"));
    click(dialog, QStringLiteral("Command3"));
    EXPECT_EQ(itemsOf(list(e)), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));

    // Nothing is stored before "Rezept ändern".
    EXPECT_EQ(*orThrow(store.record(id)), r);
    click(e, QStringLiteral("Command2"));
    const MmRecord saved = *orThrow(store.record(id));
    EXPECT_EQ(saved.ingredients[0], QStringLiteral("B"));
    EXPECT_EQ(saved.ingredients[1], QStringLiteral("C"));
    EXPECT_EQ(saved.ingredients[2], QStringLiteral("D"));
    EXPECT_EQ(saved.ingredientCount(), 3);
    // Field 3 held C before. Saving must empty the fields past the end of the shortened list,
    // otherwise C would be stored twice, in fields 1 and 3.
    for (std::size_t i = 3; i < saved.ingredients.size(); ++i)
        EXPECT_TRUE(saved.ingredients[i].isEmpty()) << i;
}

TEST_F(MmhinzudatTest, ATypedEntryKeepsItsCaseWhereAnotherEntryDiffersOnlyInCase)
{
    MmRecord r = recipe(QStringLiteral("Einheiten"), 0);
    r.ingredients[0] = QStringLiteral("      1 T  Salz");
    r.ingredients[1] = QStringLiteral("      1 t  salz");
    const qint64 id = add(r);
    Mmhinzudat* e = open(id);
    // Both entries equal the text typed below when case is ignored. A combo box that looked for a
    // match without regard to case on leaving would replace the typed text with an existing entry.
    choose(e, 1);
    // Leaving the box keeps the text as typed; Enter back in it opens the dialog.
    typeInto(list(e), QStringLiteral("      1 T  SALZ"));
    pressKey(e, Qt::Key_Tab);
    EXPECT_EQ(list(e)->currentText(), QStringLiteral("      1 T  SALZ"));
    focus(list(e));
    pressKey(e, Qt::Key_Return);
    ASSERT_TRUE(e->ingredientDialog()->isVisible());
    click(e->ingredientDialog(), QStringLiteral("Command1"));
    // Replacing equal entries is case-sensitive as well: the old text "1 t  salz" does not match
    // entry 0, which keeps its Salz.
    EXPECT_EQ(itemsOf(list(e)), (QStringList{QStringLiteral("      1 T  Salz"), QStringLiteral("      1 T  SALZ")}));
    click(e, QStringLiteral("Command2"));
    EXPECT_EQ(orThrow(store.record(id))->ingredients[1], QStringLiteral("      1 T  SALZ"));
}

TEST_F(MmhinzudatTest, LineBreakViewMarksEveryLineFeedAndDropsItsChanges)
{
    MmRecord r = recipe(QStringLiteral("Zehn Zeilen"));
    r.directions.clear();
    for (int i = 1; i <= 10; ++i)
        r.directions += QStringLiteral("Zeile %1\r\n").arg(i);
    const qint64 id = add(r);
    // Held as a QPointer because the editor deletes itself on a successful save; e would dangle
    // from then on, while w reads as null.
    const QPointer<QWidget> w = open(id);
    Mmhinzudat* e = static_cast<Mmhinzudat*>(w.data());
    auto* view = child<QPushButton>(e, QStringLiteral("Command3D1"));
    const QString normal = textOf(e, QStringLiteral("Text1"));

    click(e, QStringLiteral("Command3D1"));
    EXPECT_EQ(view->text(), QStringLiteral("Normalansicht"));
    const QString marked = textOf(e, QStringLiteral("Text1"));
    EXPECT_EQ(marked.count(QChar(0xB6)), 10);
    const QStringList lines = marked.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("Zeile 1"));
    // The mark follows the line feed and so opens the next line: Zeile 1 stays bare and the line
    // below it reads ¶Zeile 2. Ten line feeds split the text into eleven parts, the last holding
    // nothing but its mark.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(lines[i], QStringLiteral("\u00B6Zeile %1").arg(i + 1));
    EXPECT_EQ(lines[10], QStringLiteral("\u00B6"));

    // Neither saving nor deleting in this view.
    for (const char* button : {"Command2", "Command1"}) {
        env.dialogs.answerMessage(MsgResult::Ok);
        click(e, QString::fromLatin1(button));
        expectMessage(kBreakViewMessage, QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::OkCancel);
    }
    EXPECT_EQ(*orThrow(store.record(id)), r);

    // The marked text is for viewing: switching back restores the text from before the switch, so
    // neither the marks nor this typing can reach the store.
    typeInto(e, QStringLiteral("Text1"), QStringLiteral("Alles anders"));
    click(e, QStringLiteral("Command3D1"));
    EXPECT_EQ(view->text(), QStringLiteral("Umbrüche"));
    EXPECT_EQ(textOf(e, QStringLiteral("Text1")), normal);

    // Back in the normal view the directions are saved as they were: short lines stay.
    click(e, QStringLiteral("Command2"));
    EXPECT_TRUE(closedAndGone(w));
    EXPECT_EQ(*orThrow(store.record(id)), r);
}

TEST_F(MmhinzudatTest, ChangeWritesEveryFieldAndCloses)
{
    const qint64 other = add(recipe(QStringLiteral("Zielname")));
    // 49 filled fields leave one free. With three appended entries the list holds 52, so "neu 50"
    // lands in field 49 and the last two are not written.
    MmRecord r = recipe(QStringLiteral("Alter Name"), 49);
    const qint64 id = add(r);
    const QPointer<QWidget> w = open(id);
    Mmhinzudat* e = static_cast<Mmhinzudat*>(w.data());
    typeInto(e, QStringLiteral("Text2_0"), QStringLiteral("Zielname"));
    typeInto(e, QStringLiteral("Text2_1"), QStringLiteral("6"));
    typeInto(e, QStringLiteral("Text2_2"), QStringLiteral("Gemuese, Ä 🍅"));
    const QString longLine = QStringLiteral("Die Tomaten kurz in kochendes Wasser legen, abschrecken, haeuten und "
                                            "in Wuerfel schneiden.");
    typeInto(e, QStringLiteral("Text1"), QStringLiteral("Kurz.\n") + longLine);
    // Three more entries: 52 in the list, the first 50 are written.
    for (const char* extra : {"neu 50", "neu 51", "neu 52"}) {
        choose(e, 0);
        enter(e, QString::fromLatin1(extra));
        click(e->ingredientDialog(), QStringLiteral("Command2"));
    }
    ASSERT_EQ(list(e)->count(), 52);

    changes = 0;
    click(e, QStringLiteral("Command2"));
    EXPECT_EQ(messageCount(), 0);
    EXPECT_TRUE(closedAndGone(w));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(searches, 0);

    const MmRecord saved = *orThrow(store.record(id));
    EXPECT_EQ(saved.title, QStringLiteral("Zielname"));
    EXPECT_EQ(saved.servings, 6);
    EXPECT_EQ(saved.categories, QStringLiteral("Gemuese, Ä 🍅"));
    // The long line is broken at the last space at or before index 76. That is index 71, behind
    // "und in", so the first part has 71 characters, the space gives way to the line break, and
    // the second part starts with "Wuerfel".
    const int cut = int(longLine.lastIndexOf(QLatin1Char(' '), 76));
    EXPECT_EQ(saved.directions,
              QStringLiteral("Kurz.\r\n") + longLine.left(cut) + QStringLiteral("\r\n") + longLine.mid(cut + 1));
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(saved.ingredients[std::size_t(i)], r.ingredients[std::size_t(i)]) << i;
    EXPECT_EQ(saved.ingredients[49], QStringLiteral("neu 50"));
    // A title another recipe has keeps both records.
    EXPECT_EQ(orThrow(store.record(other))->title, QStringLiteral("Zielname"));
    EXPECT_EQ(orThrow(store.count()), 2);
}

TEST_F(MmhinzudatTest, ValuesThatDoNotFitAreSkippedAndNamed)
{
    struct Case {
        const char* field;
        QString typed;
        QString notWritten; // empty: written, no message
    };
    // Values on both sides of the limits: 60 characters fit the title and 61 do not. For the yield
    // -1 is written, while text, 40000 and an emptied box are refused. A refused value leaves the
    // old one in the record.
    const Case cases[] = {
        {"Text2_0", QString(60, QLatin1Char('t')), QString()},
        {"Text2_0", QString(61, QLatin1Char('t')), QStringLiteral("Titel")},
        {"Text2_1", QStringLiteral("abc"), QStringLiteral("Personen")},
        {"Text2_1", QStringLiteral("40000"), QStringLiteral("Personen")},
        {"Text2_1", QStringLiteral("-1"), QString()},
        {"Text2_1", QString(), QStringLiteral("Personen")},
        {"Text2_2", QString(71, QLatin1Char('k')), QStringLiteral("Kategorien")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const MmRecord old = recipe(QStringLiteral("Passt"));
        const qint64 id = add(old);
        const QPointer<QWidget> w = open(id);
        Mmhinzudat* e = static_cast<Mmhinzudat*>(w.data());
        typeInto(e, QString::fromLatin1(c.field), c.typed);
        // Changed in each case, so that the comparison below also shows that one refused field
        // does not hold back the others.
        typeInto(e, QStringLiteral("Text1"), QStringLiteral("Neu."));
        // Queued only where a message is due, since TearDown() fails the test for an answer that
        // was left unused.
        if (!c.notWritten.isEmpty())
            env.dialogs.answerMessage(MsgResult::Ok);
        click(e, QStringLiteral("Command2"));
        if (!c.notWritten.isEmpty())
            expectMessage(QStringLiteral("Diese Felder wurden nicht gespeichert, weil der Wert nicht hineinpasst: ") +
                              c.notWritten,
                          kTitle, MsgIcon::Exclamation);
        EXPECT_TRUE(closedAndGone(w));
        MmRecord expected = old;
        expected.directions = QStringLiteral("Neu.");
        // Only titles and yields occur among the written cases, so this choice knows two fields; a
        // written case for Text2_2 would need a branch of its own.
        if (c.notWritten.isEmpty())
            expected.setField(QString::fromLatin1(c.field) == QLatin1String("Text2_0") ? mmrezepte::Titel
                                                                                       : mmrezepte::Personen,
                              QString::fromLatin1(c.field) == QLatin1String("Text2_0") ? QVariant(c.typed)
                                                                                       : QVariant(c.typed.toInt()));
        EXPECT_EQ(*orThrow(store.record(id)), expected);
        orThrow(store.remove(id));
    }

    // A recipe without a yield saved with the yield left empty says nothing.
    MmRecord none = recipe(QStringLiteral("Ohne Angabe"));
    // The empty box is refused above because the record had a yield of 4. Here there was none, so
    // nothing is lost and no message comes.
    none.servings.reset();
    const qint64 id = add(none);
    const QPointer<QWidget> w = open(id);
    click(w, QStringLiteral("Command2"));
    EXPECT_TRUE(closedAndGone(w));
    EXPECT_EQ(*orThrow(store.record(id)), none);
}

TEST_F(MmhinzudatTest, DeleteShowsTheNextRecipeInTitleOrder)
{
    // Inserted out of title order, so following ids would give the wrong neighbour. By title the
    // order is Apfelstrudel, Birne Helene, birne helene, Zitronenkuchen. The two pears differ in
    // ingredient count, 1 against 3, which shows that the list is refilled.
    const qint64 zitrone = add(recipe(QStringLiteral("Zitronenkuchen")));
    const qint64 birne1 = add(recipe(QStringLiteral("Birne Helene"), 1));
    const qint64 apfel = add(recipe(QStringLiteral("Apfelstrudel")));
    const qint64 birne2 = add(recipe(QStringLiteral("birne helene"), 3));
    const MmRecord apfelRecord = *orThrow(store.record(apfel));

    Mmhinzudat* e = open(birne1);
    changes = 0;
    click(e, QStringLiteral("Command1"));
    EXPECT_TRUE(e->isVisible());
    EXPECT_FALSE(orThrow(store.record(birne1)));
    EXPECT_EQ(e->recordId(), birne2);
    EXPECT_EQ(textOf(e, QStringLiteral("Text2_0")), QStringLiteral("birne helene"));
    EXPECT_EQ(list(e)->count(), 3);
    EXPECT_EQ(titleCleared, 1);
    EXPECT_EQ(changes, 1);

    click(e, QStringLiteral("Command1"));
    EXPECT_EQ(e->recordId(), zitrone);
    EXPECT_EQ(textOf(e, QStringLiteral("Text2_0")), QStringLiteral("Zitronenkuchen"));

    // The last one in title order: the editor keeps its texts but has nothing left to write.
    click(e, QStringLiteral("Command1"));
    EXPECT_TRUE(e->isVisible());
    // Apfelstrudel is still stored, but it sorts before the deleted recipe and the editor does not
    // start again from the top.
    EXPECT_EQ(textOf(e, QStringLiteral("Text2_0")), QStringLiteral("Zitronenkuchen"));
    EXPECT_EQ(textOf(e, QStringLiteral("Text1")), QStringLiteral("Kochen.\nServieren.\n"));
    EXPECT_EQ(titleCleared, 3);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(searches, 0);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(e, QStringLiteral("Command2"));
    expectMessage(QStringLiteral("Kein Datensatz zum editieren vorhanden"), kTitle);
    EXPECT_TRUE(e->isVisible());
    ASSERT_EQ(orThrow(store.count()), 1);
    EXPECT_EQ(*orThrow(store.record(apfel)), apfelRecord);
    // Deleting again does nothing.
    click(e, QStringLiteral("Command1"));
    EXPECT_EQ(orThrow(store.count()), 1);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(MmhinzudatTest, StoreFailureShowsDatenbankfehlerAndLeavesTheRecord)
{
    const MmRecord old = recipe(QStringLiteral("Fest"));
    // Has to come before breakWrites(), whose trigger would refuse this insert too.
    const qint64 id = add(old);
    Mmhinzudat* e = open(id);
    breakWrites();
    typeInto(e, QStringLiteral("Text2_0"), QStringLiteral("Anders"));
    // This value would normally bring up the message about fields that do not fit. As the write
    // itself fails, the database error must be the one message shown.
    typeInto(e, QStringLiteral("Text2_1"), QStringLiteral("40000"));
    choose(e, 0);
    enter(e, QStringLiteral("Neue Zeile"));
    click(e->ingredientDialog(), QStringLiteral("Command1"));
    env.dialogs.answerMessage(MsgResult::Ok);
    click(e, QStringLiteral("Command2"));
    ASSERT_EQ(messageCount(), 1);
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);
    EXPECT_TRUE(env.dialogs.lastMessage()->text.contains(QStringLiteral("Schreibfehler")));
    env.dialogs.clearShown();
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(*orThrow(store.record(id)), old);
    EXPECT_EQ(searches, 0);
}

TEST_F(MmhinzudatTest, BackClosesAndSearchesWithAutorefresh)
{
    for (const char* autorefresh : {"1", "0"}) {
        ctx->settings.autorefresh = QString::fromLatin1(autorefresh);
        searches = 0;
        const MmRecord old = recipe(QStringLiteral("Unveraendert"));
        const qint64 id = add(old);
        const QPointer<QWidget> w = open(id);
        typeInto(static_cast<QWidget*>(w.data()), QStringLiteral("Text2_0"), QStringLiteral("verworfen"));
        click(w, QStringLiteral("Command4"));
        EXPECT_TRUE(closedAndGone(w));
        // Back leaves the record alone and calls the search hook, once with "1" and not at all
        // with "0"; the typed title is dropped.
        EXPECT_EQ(searches, autorefresh[0] == '1' ? 1 : 0);
        EXPECT_EQ(*orThrow(store.record(id)), old);
        orThrow(store.remove(id));
    }
}

TEST_F(MmhinzudatTest, ARecordGoneElsewhereIsNeverWrittenOver)
{
    add(recipe(QStringLiteral("Erstes")));
    const qint64 last = add(recipe(QStringLiteral("Letztes")));
    Mmhinzudat* e = open(last);
    typeInto(e, QStringLiteral("Text2_0"), QStringLiteral("Aus dem Editor"));

    // Deleted elsewhere, and a new recipe that may get the same id.
    orThrow(store.remove(last));
    const MmRecord newcomer = recipe(QStringLiteral("Neu dazu"), 5);
    // The checks go by the id returned here, so they hold whether or not the deleted id was given
    // out again.
    const qint64 added = add(newcomer);
    click(e, QStringLiteral("Command2"));
    EXPECT_EQ(*orThrow(store.record(added)), newcomer);
    EXPECT_EQ(messageCount(), 0);
    EXPECT_TRUE(e->isVisible());

    // Another collection opened meanwhile: its record of the same id stays as it is.
    const QString otherPath = env.path(QStringLiteral("andere.mdb"));
    ASSERT_TRUE(MmStore::create(otherPath).ok());
    // Opened while the store still has the first collection. Both records are the first insert of
    // their collection, which is how their ids can come to be equal.
    Mmhinzudat* e2 = open(orThrow(store.findTitle(QStringLiteral("Erstes"))));
    ASSERT_TRUE(store.open(otherPath).ok());
    const MmRecord other = recipe(QStringLiteral("Andere Sammlung"));
    const qint64 otherId = add(other);
    typeInto(e2, QStringLiteral("Text2_0"), QStringLiteral("Aus dem Editor"));
    click(e2, QStringLiteral("Command2"));
    // Both buttons are tried: saving must not rename the other collection's recipe, and deleting
    // must not remove it.
    click(e2, QStringLiteral("Command1"));
    EXPECT_EQ(*orThrow(store.record(otherId)), other);
    EXPECT_EQ(orThrow(store.count()), 1);
    EXPECT_EQ(messageCount(), 0);
}
