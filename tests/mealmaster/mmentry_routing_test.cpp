// The Meal-Master window opens the entry form and the record editor, and shows what they wrote.
#include "app/ui/mdiform1.h"
#include "mealmaster/ui/mm.h"
#include "mealmaster/ui/mmhinzudat.h"
#include "mealmaster/ui/mmneu.h"
#include "tests/mealmaster/mmentryfixture.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QToolButton>

using namespace kostmo;
using namespace kostmo::test;

// Starts the whole program and drives the Meal-Master window through its buttons and menu actions.
// Records go straight into the program's own store, search() fills the title box Combo1, and the
// forms opened from the window write back to that store. The tests then read the title box, the
// status panel and the store to see what came back. Autorefresh is set differently in them: with
// "1" the title list follows a save by itself, with "0" it stays empty after a deletion.
TEST(MmEntryRouting, PictureButtonsAndMenuOpenBothWindowsOnTheOpenCollection)
{
    TestEnv env;
    env.dialogs.setAutoConfirmOk(false);
    env.dialogs.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    env.install();
    env.setIni(QStringLiteral("Allgemeines"), QStringLiteral("Autorefresh"), QStringLiteral("1"));
    env.addUser(QStringLiteral("Anna"), sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    auto app = env.startProgram();
    MDIForm1* main = app->mainWindow();
    ASSERT_TRUE(main);
    // A reference to the store the program itself uses, so a record inserted here is found by the
    // window's search() and a save in a form reaches the window.
    MmStore& store = *main->context().mealMaster;
    const QString path = env.path(QStringLiteral("sammlung.mdb"));
    ASSERT_TRUE(MmStore::create(path).ok());
    ASSERT_TRUE(store.open(path).ok());
    MmRecord first;
    first.title = QStringLiteral("Apfelmus");
    first.categories = QStringLiteral("Desserts");
    first.servings = 2;
    first.directions = QStringLiteral("Kochen.\r\n");
    first.ingredients[0] = QStringLiteral("      1 kg Aepfel");
    orThrow(store.insert(first));

    auto* mm = qobject_cast<Mm*>(main->showModule(Module::MealMaster));
    ASSERT_TRUE(mm);
    mm->search();
    auto* titles = mm->findChild<QComboBox*>(QStringLiteral("Combo1"));
    ASSERT_EQ(titles->count(), 1);

    // New recipe by picture button; a second click brings the same form forward.
    QTest::mouseClick(mm->findChild<QToolButton*>(QStringLiteral("Command3D4")), Qt::LeftButton);
    // The click above has already opened a form, so the menu action must reuse it; a count of 2
    // below would mean a second form was created.
    mm->findChild<QAction*>(QStringLiteral("mmneu1"))->trigger();
    ASSERT_EQ(main->findChildren<Mmneu*>().size(), 1);
    Mmneu* form = main->findChild<Mmneu*>();
    EXPECT_TRUE(form->isVisible());
    // The mouse over the form clears the main window's status panel.
    main->setStatusText(QStringLiteral("Erstellen eines neuen Rezeptes im Meal-Master Format"));
    // Sent by hand, so the test needs no real pointer. sendEvent() does not take ownership, which
    // lets the same stack object serve for the editor further down.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(form, &enter);
    EXPECT_EQ(main->statusText(), QString());
    form->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("Birnenkompott"));
    form->findChild<QPlainTextEdit*>(QStringLiteral("Text2"))->setPlainText(QStringLiteral("Duensten."));
    form->findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("4"));
    form->findChild<QComboBox*>(QStringLiteral("Combo4"))->setEditText(QStringLiteral("Desserts"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
    // A widget released with deleteLater() lives until its DeferredDelete event is handled, and no
    // event loop runs here to do that. Without this call findChildren() would still find the
    // closed form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->findChildren<Mmneu*>().isEmpty());
    // Autorefresh: the Meal-Master window lists the new recipe.
    ASSERT_EQ(titles->count(), 2);
    EXPECT_EQ(titles->itemText(1), QStringLiteral("Birnenkompott"));

    // Edit the shown recipe by menu.
    titles->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself.
    Q_EMIT titles->activated(0);
    mm->findChild<QAction*>(QStringLiteral("mmedit"))->trigger();
    Mmhinzudat* editor = main->findChild<Mmhinzudat*>();
    ASSERT_TRUE(editor);
    main->setStatusText(QStringLiteral("Editieren des aktuellen Rezeptes"));
    QApplication::sendEvent(editor, &enter);
    EXPECT_EQ(main->statusText(), QString());
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("Text2_0"))->text(), QStringLiteral("Apfelmus"));
    editor->findChild<QLineEdit*>(QStringLiteral("Text2_0"))->setText(QStringLiteral("Zwetschgenmus"));
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->findChildren<Mmhinzudat*>().isEmpty());
    ASSERT_EQ(titles->count(), 2);
    // The rename also moves the recipe: Apfelmus stood before Birnenkompott, Zwetschgenmus sorts
    // after it, so the two rows change places.
    EXPECT_EQ(titles->itemText(0), QStringLiteral("Birnenkompott"));
    EXPECT_EQ(titles->itemText(1), QStringLiteral("Zwetschgenmus"));
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// "Rezept löschen" in the editor empties the Meal-Master window's title box; with Autorefresh
// "0" it stays empty, so the deleted title is no longer offered.
TEST(MmEntryRouting, DeletingInTheEditorClearsTheTitleBox)
{
    TestEnv env;
    env.dialogs.setAutoConfirmOk(false);
    env.dialogs.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    env.install();
    env.setIni(QStringLiteral("Allgemeines"), QStringLiteral("Autorefresh"), QStringLiteral("0"));
    env.addUser(QStringLiteral("Anna"), sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    auto app = env.startProgram();
    MDIForm1* main = app->mainWindow();
    ASSERT_TRUE(main);
    MmStore& store = *main->context().mealMaster;
    const QString path = env.path(QStringLiteral("sammlung.mdb"));
    ASSERT_TRUE(MmStore::create(path).ok());
    ASSERT_TRUE(store.open(path).ok());
    for (const char* title : {"Apfelmus", "Birnenkompott"}) {
        MmRecord r;
        r.title = QString::fromUtf8(title);
        r.directions = QStringLiteral("Kochen.\r\n");
        orThrow(store.insert(r));
    }

    auto* mm = qobject_cast<Mm*>(main->showModule(Module::MealMaster));
    ASSERT_TRUE(mm);
    mm->search();
    auto* titles = mm->findChild<QComboBox*>(QStringLiteral("Combo1"));
    ASSERT_EQ(titles->count(), 2);
    // search() leaves the first title selected, so mmedit has a record to open without a choice in
    // the box.
    EXPECT_EQ(titles->currentText(), QStringLiteral("Apfelmus"));
    mm->findChild<QAction*>(QStringLiteral("mmedit"))->trigger();
    Mmhinzudat* editor = main->findChild<Mmhinzudat*>();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    // The editor shows the next recipe; the window offers no title until the next search.
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("Text2_0"))->text(), QStringLiteral("Birnenkompott"));
    EXPECT_EQ(titles->count(), 0);
    EXPECT_EQ(titles->currentText(), QString());
    // An empty box alone would not do: the window must also let go of the deleted record, or later
    // actions could still work on it.
    EXPECT_FALSE(mm->shownRecord());
    EXPECT_EQ(orThrow(store.count()), 1);
    EXPECT_TRUE(env.dialogs.shown().empty());
}
