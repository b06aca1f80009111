// The Meal-Master window mm, the marked list mmlösch and the selection list mmimplist, driven
// through their controls.
#include "app/ui/mdiform1.h"
#include "core/usertables.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/ui/mm.h"
#include "mealmaster/ui/mmimplist.h"
#include "mealmaster/ui/mmloesch.h"
#include "mmtestutil.h"
#include "platform/database.h"
#include "platform/profile.h"
#include "platform/ui/qtdialogs.h"
#include "tests/testlib/dbtestaccess.h"
#include "tests/testlib/printtext.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/testfiles.h"
#include "tests/testlib/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstring>

using namespace kostmo;
using namespace kostmo::test;

namespace {

// Fills the ingredient fields from the first on, one per list entry; the list must not be longer
// than the record's array. Fields beyond the list keep their default, and the title is stored as
// given, without a check for duplicates.
MmRecord recipe(const char* title, const char* categories, int servings, QStringList ingredients,
                const char* directions)
{
    MmRecord r;
    r.title = QString::fromUtf8(title);
    r.categories = QString::fromUtf8(categories);
    r.servings = servings;
    r.directions = QString::fromUtf8(directions);
    // The position is kept, so a null string in the list leaves a gap between two filled fields,
    // which ShowsTheFirstRecipeAndTheChosenOne needs.
    for (int i = 0; i < ingredients.size(); ++i)
        r.ingredients[size_t(i)] = ingredients[i];
    return r;
}

// Six recipes whose titles and texts hold the characters a pattern could take for syntax.
std::vector<MmRecord> sampleRecipes()
{
    // Not in title order, so a sorted list proves that the sorting works. "apfel" stands in two
    // titles and in the directions of the soup; the directions of Apfelkuchen say "Äpfel", which
    // is a different letter. That separates a search in titles from one in directions.
    return {
        recipe("Apfelstrudel", "Desserts, Kuchen", 6, {QStringLiteral("  1    Strudelteig")}, "Teig ausrollen.\r\n"),
        recipe("Apfelkuchen", "Kuchen, Backen", 4,
               {QStringLiteral("    250 g  Mehl"), QStringLiteral("(BELAG)"), QStringLiteral("      3    Äpfel")},
               "Äpfel schälen.\r\nBacken.\r\n"),
        recipe("Birnen 50% fett", "Desserts", 2, {}, "Mit Zimt.\r\n"),
        recipe("Omas [Spezial] Suppe", "Suppen", 8, {}, "Mit Apfel.\r\n"),
        recipe("O'Brien Kartoffeln", "Kartoffeln", 3, {}, "Schälen.\r\n"),
        recipe("Tee_mit_Rum", "Getraenke", 1, {}, "Heiß.\r\n"),
    };
}

// One recipe in the text format; ingredient lines as given.
QByteArray mmText(const QString& title, const QStringList& ingredients, const QString& directions, bool footer = true)
{
    // Unlike the helper for records this gives file contents, with blank lines after the header,
    // after the yield and before the directions. Pieces can be joined with + to make an archive of
    // several recipes.
    QString t = QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: ") + title +
                QStringLiteral("\r\n Categories: Suppen\r\n      Yield: 4 servings\r\n\r\n");
    for (const QString& i : ingredients)
        t += i + QStringLiteral("\r\n");
    t += QStringLiteral("\r\n") + directions + QStringLiteral("\r\n");
    // Without the closing line the next recipe or the end of the file cuts this one off, and an
    // import reports the archive as damaged.
    if (footer)
        t += QStringLiteral("MMMMM\r\n\r\n");
    return t.toUtf8();
}

// Rows in the order the list shows them, so a comparison checks order and duplicates as well.
QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Reads the entries of the drop-down list, not the text in the edit field, which can differ from
// them in an editable box.
QStringList comboTexts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Drives the real window over scripted dialogs: a test queues the answers first, triggers the
// control, then reads what was shown. Settings and the remembered collection have to be written
// before the context starts, and the window is built on the context after that.
class MmWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages are not confirmed by themselves, so a test has to queue an answer for each one
        // it expects, and an unexpected message does not pass unnoticed.
        env.dialogs.setAutoConfirmOk(false);
        env.install();
        // The collection opened last is remembered in the table of users, so a current user is
        // needed for the tests that reopen it.
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
    }
    void TearDown() override
    {
        // The window goes first, while the context it refers to still exists; the events it posted
        // are then processed before the counters are read.
        window.reset();
        QApplication::processEvents();
        // An answer left over means that a dialog the test counted on never appeared.
        EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
        // Each busy state that was begun has been ended, also on the paths that finish with an
        // error.
        EXPECT_EQ(env.dialogs.busyDepth(), 0);
    }

    // A collection file holding `records`.
    QString collection(const char* name, const std::vector<MmRecord>& records)
    {
        const QString path = env.path(QString::fromUtf8(name));
        EXPECT_TRUE(MmStore::create(path).ok());
        // The store is local and closes on return, so the file is free for the window, for a copy
        // or for damage done on purpose.
        MmStore store;
        EXPECT_TRUE(store.open(path).ok());
        for (const MmRecord& r : records)
            orThrow(store.insert(r));
        return path;
    }
    // Starts the context with the settings and remembers `remembered` as the last collection.
    void start(const char* autojoker = "1", const char* autorefresh = "1", const char* option = "3",
               const QString& remembered = QString())
    {
        // These values go to the ini file before startContext; a test that changes a setting later
        // writes to ctx->settings instead.
        env.setIni(QStringLiteral("Allgemeines"), QStringLiteral("Autojoker"), QString::fromUtf8(autojoker));
        env.setIni(QStringLiteral("Allgemeines"), QStringLiteral("Autorefresh"), QString::fromUtf8(autorefresh));
        env.setIni(QStringLiteral("Meal-Master"), QStringLiteral("Importoptionen"), QString::fromUtf8(option));
        if (!remembered.isEmpty()) {
            // Writes straight to the first row of the table of users. Database and table are
            // closed at the end of this block, before the context opens the same file.
            auto db = Database::open(env.path(QStringLiteral("kostat.mdb")));
            auto t = db->openTable(QString::fromLatin1(kobenutzer::kTable));
            t->moveFirst();
            t->edit();
            t->setValue(kobenutzer::MealMaster, remembered);
            t->update();
        }
        ctx = env.startContext();
        // Stops this function only, since a fatal assertion does not leave the calling test.
        ASSERT_TRUE(ctx->users().hasCurrentUserTable());
    }
    void openWindow()
    {
        // make_unique builds the new window before the assignment destroys an old one. Tests that
        // open the window a second time therefore reset it first, so that two windows never share
        // the context.
        window = std::make_unique<Mm>(*ctx, ctx->users(), *ctx->mealMaster);
        // Takes the place of the main window's status panel; the last text sent is kept in status.
        window->setStatusSink([this](const QString& t) { status = t; });
        window->show();
    }
    // A started context with the sample collection open in the window.
    void openSample(const char* autojoker = "1", const char* autorefresh = "1", const char* option = "3")
    {
        // The path goes to start as the remembered collection, and the new window opens that one
        // without a dialog.
        sample = collection("rezepte.mdb", sampleRecipes());
        start(autojoker, autorefresh, option, sample);
        openWindow();
    }

    QAction* action(const char* name) const { return child<QAction>(window.get(), name); }
    // Puts a check box in the given state with a click, when it is not in it.
    void setOption(const QString& name, bool on) const
    {
        // A click toggles, so a box that is already in the wanted state must not be clicked.
        if (auto* box = child<QAbstractButton>(window.get(), name); box && box->isChecked() != on)
            clickOption(box);
    }
    // These lookups run anew at each call, because a test may reset the window and open another,
    // which would leave a stored pointer dangling.
    QComboBox* titles() const { return child<QComboBox>(window.get(), "Combo1"); }
    QListWidget* ingredients() const { return child<QListWidget>(window.get(), "List1"); }
    // The text edit gives line ends as "\n", whatever the record holds, so expected texts here are
    // written without "\r".
    QString directions() const { return child<QPlainTextEdit>(window.get(), "Text1")->toPlainText(); }
    QString categories() const { return child<QLineEdit>(window.get(), "Text3")->text(); }
    QString servings() const { return child<QLabel>(window.get(), "Label2")->text(); }

    // Sets the criteria and presses "Suchen".
    void search(const char* title, std::array<const char*, 3> cats = {}, const char* directionsText = nullptr)
    {
        typeInto(window.get(), "Text2", QString::fromUtf8(title));
        // All boxes are set on each call, so no criterion of an earlier search stays ticked. The
        // category lists start at Combo2, as Combo1 is the title box: index 0 means Check3D1 with
        // Combo2, index 2 means Check3D3 with Combo4.
        for (int i = 0; i < 3; ++i) {
            setOption(QStringLiteral("Check3D%1").arg(i + 1), cats[i] != nullptr);
            if (cats[i])
                typeInto(window.get(), QStringLiteral("Combo%1").arg(i + 2), QString::fromUtf8(cats[i]));
        }
        // A null pointer unticks "Zutat" and empties its text; the text itself is looked for in
        // the directions.
        setOption(QStringLiteral("checkzutat"), directionsText != nullptr);
        typeInto(window.get(), "Text7", directionsText ? QString::fromUtf8(directionsText) : QString());
        click(window.get(), "Command3D2");
    }

    // Needs at least one message to have been shown; expectMessage checks that before it calls
    // this.
    const ScriptedDialogs::Shown& last() const { return *env.dialogs.lastMessage(); }
    // Compares the most recent message in full, trailing blanks included. Earlier ones are not
    // looked at, so tests that must rule out extra messages count them separately.
    void expectMessage(const QString& text, const QString& title, MsgIcon icon = MsgIcon::None,
                       MsgButtons buttons = MsgButtons::Ok) const
    {
        ASSERT_TRUE(env.dialogs.lastMessage());
        EXPECT_EQ(last().text, text);
        EXPECT_EQ(last().title, title);
        EXPECT_EQ(last().icon, icon);
        EXPECT_EQ(last().buttons, buttons);
    }

    // The import file dialog: text files first, then the other names Meal-Master files go by.
    static void expectImportFilter(const FileRequest& request)
    {
        // The index counts from 1, so the dialog starts with the *.txt filter.
        EXPECT_EQ(request.filterIndex, 1);
        EXPECT_EQ(qtFilters(request.filter), (QStringList{QStringLiteral("Meal Master Dateien (*.txt)"),
                                                          QStringLiteral("Meal Master Dateien (*.mmf *.MMF)"),
                                                          QStringLiteral("Alle Dateien (*)")}));
    }

    // Titles of every record of a collection file, in the window's order.
    static QStringList storedTitles(const QString& path)
    {
        // Opens the file through a store of its own and so sees what has been committed, whatever
        // the window lists at that moment. An empty MmSearch selects everything.
        MmStore s;
        EXPECT_TRUE(s.open(path).ok());
        return orThrow(s.search(MmSearch{})).titles;
    }

    // Members are destroyed from the last to the first: window before the ctx it holds references
    // to, and ctx before the environment it was started from.
    TestEnv env;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Mm> window;
    // Path of the sample collection; empty in a test that starts without one.
    QString sample;
    QString status;
};

} // namespace

TEST_F(MmWindow, ControlsMenusAndStatusTexts)
{
    // No collection is remembered, so the window comes up with its plain title and nothing open.
    start();
    openWindow();
    EXPECT_EQ(window->objectName(), QStringLiteral("mm"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Meal Master Rezepte"));
    EXPECT_EQ(child<QGroupBox>(window.get(), "Frame3D1")->title(), QStringLiteral("Suchmaske"));
    EXPECT_EQ(child<QGroupBox>(window.get(), "Frame3D2")->title(), QStringLiteral("Meal Master"));
    EXPECT_EQ(child<QGroupBox>(window.get(), "Frame1")->title(), QStringLiteral("Derzeitiger Importstatus"));
    // The progress frame belongs to a running import and is hidden outside of one.
    EXPECT_FALSE(child<QGroupBox>(window.get(), "Frame1")->isVisible());
    const std::pair<const char*, const char*> captions[] = {
        {"Command3D2", "Suchen"},    {"Command3D5", "Import"},    {"Command3D6", "Export"}, {"Check3D1", "Kategorie 1"},
        {"Check3D2", "Kategorie 2"}, {"Check3D3", "Kategorie 3"}, {"checkzutat", "Zutat"},  {"Command1", "Abbrechen"}};
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(child<QAbstractButton>(window.get(), name)->text(), QString::fromUtf8(caption)) << name;

    const std::pair<const char*, const char*> items[] = {
        {"dbs", "&Datenbank"},
        {"mme", "&Rezept "},
        {"helfen", "&Hilfe"},
    };
    for (const auto& [name, caption] : items)
        EXPECT_EQ(child<QMenu>(window.get(), name)->title(), QString::fromUtf8(caption)) << name;
    // Captions are compared exactly, including the blank at the end of some and the "&" in front
    // of the access key.
    const std::pair<const char*, const char*> actions[] = {
        {"datneu", "Datenbank neu anlegen "},
        {"dböffnen", "Datenbank öffnen"},
        {"dbschließen", "Datenbank schließen"},
        {"filterlösch", "Gefilterte löschen"},
        {"gefiltschreiben", "Gefilterte in Datenbank schreiben"},
        {"mmedit", "&Editieren"},
        {"mmneu1", "&Neu"},
        {"mmmark", "Rezepte &markieren"},
        {"helpen", "Index "},
    };
    for (const auto& [name, caption] : actions)
        EXPECT_EQ(action(name)->text(), QString::fromUtf8(caption)) << name;

    for (const char* box : {"Combo2", "Combo3", "Combo4"}) {
        // The three category boxes offer the same fixed list even without a collection, so it does
        // not come from the recipes. They are editable because a recipe may carry a category that
        // is not in the list.
        const QStringList entries = comboTexts(child<QComboBox>(window.get(), box));
        ASSERT_EQ(entries.size(), 48) << box;
        EXPECT_EQ(entries.front(), QStringLiteral("Auflauf"));
        EXPECT_EQ(entries[15], QStringLiteral("Fruechte"));
        EXPECT_EQ(entries.back(), QStringLiteral("Zutaten"));
        EXPECT_EQ(child<QComboBox>(window.get(), box)->currentText(), QStringLiteral("Auflauf"));
        EXPECT_TRUE(child<QComboBox>(window.get(), box)->isEditable());
    }
    // Ingredient lines are laid out in columns with blanks, and those columns line up only in a
    // fixed-width font.
    EXPECT_TRUE(QFontInfo(ingredients()->font()).fixedPitch());

    // The mark button waits for the first search; the menu entry does not.
    EXPECT_FALSE(child<QToolButton>(window.get(), "Command3D7")->isEnabled());
    ASSERT_TRUE(action("mmmark")->isEnabled());
    action("mmmark")->trigger();
    ASSERT_TRUE(window->markList());
    EXPECT_TRUE(window->markList()->isVisible());
    // The marked list shows what the title box holds, which is nothing before a search.
    EXPECT_EQ(window->markList()->findChild<QListView*>(QStringLiteral("List1"))->model()->rowCount(), 0);
    click(window->markList()->findChild<QPushButton*>(QStringLiteral("Command3")));
    // The closed list disappears through the event loop, so the window can report it gone only
    // after events have been processed.
    QApplication::processEvents();
    EXPECT_FALSE(window->markList());

    const std::pair<const char*, const char*> hints[] = {
        {"Command3D1", "Ausdruck des aktuellen Rezeptes"},
        {"Command3D3", "Editieren des aktuellen Rezeptes"},
        {"Command3D4", "Erstellen eines neuen Rezeptes im Meal-Master Format"},
    };
    for (const auto& [name, hint] : hints) {
        // The event is sent straight to the button, which makes the test independent of where the
        // real mouse pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(child<QWidget>(window.get(), name), &enter);
        EXPECT_EQ(status, QString::fromUtf8(hint)) << name;
    }
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Moving over the window itself clears the hint of the button left before.
    QCoreApplication::sendEvent(window.get(), &move);
    EXPECT_EQ(status, QString());

    action("helpen")->trigger();
    EXPECT_EQ(env.help.calls(), QStringList{ctx->dataPath(QStringLiteral("kostmo.hlp")) + QStringLiteral("#index")});
    // Holds for the whole test: opening an empty marked list and calling the help show no dialog.
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST_F(MmWindow, WithoutCollectionEveryCommandSaysSo)
{
    start();
    openWindow();
    // Shared by search, edit and delete; closing and importing have texts of their own.
    const QString none = QStringLiteral("Sie haben noch keine Meal-Master Datenbank ausgewählt");
    struct Case {
        const char* command;
        QString message;
    };
    const Case cases[] = {
        {"Command3D2", none},
        {"mmedit", none},
        {"filterlösch", none},
        {"dbschließen", QStringLiteral("Es ist keine Datenbank geöffnet")},
        {"Command3D5", QStringLiteral("Sie müssen zuerst eine Datenbank öffnen")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Queued first, because the message comes up inside the trigger or click.
        env.dialogs.answerMessage(MsgResult::Ok);
        // The names in the table belong partly to menu actions and partly to buttons. When no
        // action has the name, the button of that name is clicked.
        if (QAction* a = window->findChild<QAction*>(QString::fromUtf8(c.command)))
            a->trigger();
        else
            click(window.get(), c.command);
        expectMessage(c.message, QStringLiteral("Datenbankfehler"), MsgIcon::Stop);
    }
    env.dialogs.answerMessage(MsgResult::Ok);
    // Export looks at the search result and not at the collection, so its message speaks of
    // recipes and has the title "Fehler".
    click(window.get(), "Command3D6");
    expectMessage(QStringLiteral("Sie haben kein Rezept zum Export ausgewählt"), QStringLiteral("Fehler"),
                  MsgIcon::Stop);
    env.dialogs.answerMessage(MsgResult::Ok);
    action("gefiltschreiben")->trigger();
    expectMessage(QStringLiteral("Sie haben noch keine Datensätze zum kopieren gewählt"),
                  QStringLiteral("Datenbankfehler"), MsgIcon::Stop);
    // Five from the table, one from the export and one from the copy: no command showed a second
    // message.
    EXPECT_EQ(env.dialogs.messages().size(), 7);
}

TEST_F(MmWindow, CreateOpenRememberAndClose)
{
    start();
    openWindow();
    const QString path = env.path(QStringLiteral("neu.mdb"));

    env.dialogs.answerSaveFile(path);
    // One dialog and no message: a successful creation is silent.
    action("datneu")->trigger();
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].title, QStringLiteral("Datenbnank neu anlegen"));
    EXPECT_EQ(env.dialogs.shown()[0].file.filter, QStringLiteral("MM Datenbanken (*.mdb)|*.mdb"));
    // The dialog does not offer to replace a file: the refusal below is the only answer.
    EXPECT_FALSE(env.dialogs.shown()[0].file.confirmOverwrite);
    EXPECT_TRUE(QFile::exists(path));
    // Creating does not open it.
    EXPECT_FALSE(ctx->mealMaster->isOpen());

    // The same path again. The dialog does not ask about replacing, so the window itself has to
    // notice the existing file.
    env.dialogs.answerSaveFile(path);
    env.dialogs.answerMessage(MsgResult::Ok);
    action("datneu")->trigger();
    expectMessage(QStringLiteral("Diese Datenbank kann nicht neu angelegt werden, sie existiert bereits!"),
                  QStringLiteral("Datenbankfehler"), MsgIcon::Stop);

    env.dialogs.answerOpenFile(path);
    action("dböffnen")->trigger();
    // The open dialog is the last thing shown, which also proves that opening succeeded without a
    // message.
    const auto& dialog = env.dialogs.shown().back();
    EXPECT_EQ(dialog.title, QStringLiteral("Access Datenbank für Meal-Master Rezepte öffnen "));
    EXPECT_EQ(dialog.file.initialDir, ctx->programDir);
    EXPECT_TRUE(dialog.file.mustExist);
    EXPECT_TRUE(ctx->mealMaster->isOpen());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Meal-Master Rezepte: ") + path);
    // The context also keeps the paths opened during this run, not just the one that is open now.
    EXPECT_TRUE(ctx->mealMasterOpened.contains(path));
    {
        // Read through a second connection, so the remembered path must have been written to the
        // file at once and not when the program ends.
        auto db = Database::open(env.path(QStringLiteral("kostat.mdb")));
        auto t = db->openTable(QString::fromLatin1(kobenutzer::kTable));
        t->moveFirst();
        EXPECT_EQ(t->value(kobenutzer::MealMaster).toString(), path);
        // Makes sure that the row just read is the one of the current user.
        EXPECT_EQ(t->value(kobenutzer::Name).toString(), QStringLiteral("Anna"));
    }

    // Closing the window keeps the collection open; closing the database and opening the window
    // again reopens the remembered one.
    window.reset();
    EXPECT_TRUE(ctx->mealMaster->isOpen());
    openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Meal-Master Rezepte: ") + path);
    // Closing the database leaves the remembered path alone, and that is what the next window
    // opens again.
    action("dbschließen")->trigger();
    EXPECT_FALSE(ctx->mealMaster->isOpen());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Meal-Master Rezepte"));
    window.reset();
    openWindow();
    EXPECT_TRUE(ctx->mealMaster->isOpen());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Meal-Master Rezepte: ") + path);
}

// A name typed without ".mdb" gets it, so that "Datenbank öffnen" (filter *.mdb) lists the file.
TEST_F(MmWindow, NewCollectionGetsItsFileExtension)
{
    start();
    openWindow();
    // The ending is compared without regard to case, so "drei.MDB" stays as it is. A different
    // ending does not count and is kept: "vier.txt" becomes "vier.txt.mdb".
    const std::pair<const char*, const char*> cases[] = {
        {"eins", "eins.mdb"},
        {"zwei.mdb", "zwei.mdb"},
        {"drei.MDB", "drei.MDB"},
        {"vier.txt", "vier.txt.mdb"},
    };
    for (const auto& [typed, created] : cases) {
        SCOPED_TRACE(typed);
        env.dialogs.answerSaveFile(env.path(QString::fromUtf8(typed)));
        action("datneu")->trigger();
        EXPECT_TRUE(QFile::exists(env.path(QString::fromUtf8(created))));
        // A file under the typed name may exist only when nothing was appended to it; otherwise
        // the collection would have been created twice or under the wrong name.
        EXPECT_EQ(QFile::exists(env.path(QString::fromUtf8(typed))), std::strcmp(typed, created) == 0);
    }
    // The same name again names the file that is there now.
    env.dialogs.answerSaveFile(env.path(QStringLiteral("eins")));
    env.dialogs.answerMessage(MsgResult::Ok);
    action("datneu")->trigger();
    expectMessage(QStringLiteral("Diese Datenbank kann nicht neu angelegt werden, sie existiert bereits!"),
                  QStringLiteral("Datenbankfehler"), MsgIcon::Stop);
    env.dialogs.answerOpenFile(env.path(QStringLiteral("eins.mdb")));
    action("dböffnen")->trigger();
    EXPECT_TRUE(ctx->mealMaster->isOpen());
    // Only the refusal; the four creations and the opening said nothing.
    EXPECT_EQ(env.dialogs.messages().size(), 1);
}

TEST_F(MmWindow, OpenFailures)
{
    const QString plain = env.path(QStringLiteral("plain.mdb"));
    {
        // A valid database without the recipe table, closed again at the end of the block before
        // the window opens it.
        auto db = Database::create(plain);
        (void)db;
    }
    const QString text = env.path(QStringLiteral("text.mdb"));
    // Not a database at all, which has to lead to a different message than a database of another
    // kind.
    test::writeFile(text, "Standard Jet DB\0 kein SQLite");
    start();
    openWindow();
    struct Case {
        QString path;
        QString message;
        MsgButtons buttons;
    };
    // The two refusals also differ in their buttons, so these are part of each case.
    const Case cases[] = {
        {plain, QStringLiteral("Dies ist keine Meal-Master Datenbank"), MsgButtons::Ok},
        {text,
         QStringLiteral("Dies ist keine Access Datenbank. Meal-Master Rezepte werden nur im Access Format gespeichert"),
         MsgButtons::OkCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        env.dialogs.answerOpenFile(c.path);
        env.dialogs.answerMessage(MsgResult::Ok);
        action("dböffnen")->trigger();
        expectMessage(c.message, QStringLiteral("Datenbankfehler"), MsgIcon::Stop, c.buttons);
        EXPECT_FALSE(ctx->mealMaster->isOpen());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Meal-Master Rezepte"));
        // Remembered all the same; the next window opens without it, and without a message.
        EXPECT_EQ(ctx->lastMealMaster, c.path);
        // No answer is queued for this second window. It tries the remembered file that cannot be
        // opened and has to stay quiet about it.
        window.reset();
        openWindow();
        EXPECT_FALSE(ctx->mealMaster->isOpen());
    }
    // Cancelling the file dialog adds no message: the count stays at the two from the loop.
    env.dialogs.answerOpenFile(std::nullopt);
    action("dböffnen")->trigger();
    EXPECT_EQ(env.dialogs.messages().size(), 2);
}

TEST_F(MmWindow, SearchCriteria)
{
    openSample();
    // Empty strings and null pointers stand for criteria that are not set. An empty expected list
    // also means that the "nothing found" message must appear.
    struct Case {
        const char* autojoker;
        const char* title;
        std::array<const char*, 3> cats;
        const char* directions;
        QStringList expected;
    };
    const QString apfelkuchen = QStringLiteral("Apfelkuchen"), apfelstrudel = QStringLiteral("Apfelstrudel");
    const QStringList all = {apfelkuchen,
                             apfelstrudel,
                             QStringLiteral("Birnen 50% fett"),
                             QStringLiteral("O'Brien Kartoffeln"),
                             QStringLiteral("Omas [Spezial] Suppe"),
                             QStringLiteral("Tee_mit_Rum")};
    // With "1" each text may stand anywhere, so "a*k" fits Apfelkuchen but not O'Brien Kartoffeln,
    // where no k follows the a. "?" stands for one character; quote, "%", "_" and brackets mean
    // themselves. Criteria must all hold: Kuchen with Desserts leaves only Apfelstrudel. With "0"
    // the text is the whole pattern, so "Kuchen" does not fit "Kuchen, Backen", while an empty
    // title still restricts nothing. With an empty setting even criteria that fit nothing return
    // all six.
    const Case cases[] = {
        {"1", "", {}, nullptr, all},
        {"1", "apfel", {}, nullptr, {apfelkuchen, apfelstrudel}},
        {"1", "a*k", {}, nullptr, {apfelkuchen}},
        {"1", "Tee?mit", {}, nullptr, {QStringLiteral("Tee_mit_Rum")}},
        {"1", "'", {}, nullptr, {QStringLiteral("O'Brien Kartoffeln")}},
        {"1", "%", {}, nullptr, {QStringLiteral("Birnen 50% fett")}},
        {"1", "_", {}, nullptr, {QStringLiteral("Tee_mit_Rum")}},
        {"1", "[Spezial]", {}, nullptr, {QStringLiteral("Omas [Spezial] Suppe")}},
        {"1", "", {"Kuchen"}, nullptr, {apfelkuchen, apfelstrudel}},
        {"1", "", {"Kuchen", "Desserts"}, nullptr, {apfelstrudel}},
        {"1", "", {nullptr, nullptr, "desserts"}, nullptr, {apfelstrudel, QStringLiteral("Birnen 50% fett")}},
        // The directions, not the ingredient lines.
        {"1", "", {}, "apfel", {QStringLiteral("Omas [Spezial] Suppe")}},
        {"1", "", {}, "äpfel", {apfelkuchen}},
        {"0", "apfel", {}, nullptr, {}},
        {"0", "apfel*", {}, nullptr, {apfelkuchen, apfelstrudel}},
        {"0", "", {}, nullptr, all},
        {"0", "", {"Kuchen"}, nullptr, {}},
        {"0", "*", {"*Kuchen*"}, nullptr, {apfelkuchen, apfelstrudel}},
        {"0", "*", {}, "Mit*", {QStringLiteral("Birnen 50% fett"), QStringLiteral("Omas [Spezial] Suppe")}},
        {"", "nichts davon", {"Fisch"}, "xyz", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.autojoker) + " / " + c.title);
        // Changed in the running context, so the window has to read the setting at each search.
        ctx->settings.autojoker = QString::fromUtf8(c.autojoker);
        if (c.expected.isEmpty())
            env.dialogs.answerMessage(MsgResult::Ok);
        search(c.title, c.cats, c.directions);
        EXPECT_EQ(comboTexts(titles()), c.expected);
        if (c.expected.isEmpty()) {
            expectMessage(QStringLiteral("Keinen Datensatz gefunden"), QStringLiteral("Kostmo"));
            // A search without a hit empties the title text and the display, so no recipe of the
            // search before stays visible under an empty result.
            EXPECT_EQ(child<QLineEdit>(window.get(), "Text2")->text(), QString());
            EXPECT_TRUE(directions().isEmpty());
            EXPECT_EQ(ingredients()->count(), 0);
        } else {
            // A search with hits shows its first recipe without a further choice.
            EXPECT_EQ(titles()->currentText(), c.expected.front());
        }
        // Keeps expectMessage from matching a message of an earlier case, and leaves the list
        // empty for the check at the end of the test.
        env.dialogs.clearShown();
    }
    EXPECT_TRUE(child<QToolButton>(window.get(), "Command3D7")->isEnabled());

    // Enter in the title text and in the "Zutat" text searches as the button does.
    ctx->settings.autojoker = QStringLiteral("1");
    // The last case above left category 1 ticked with "Fisch". The following cases set their
    // fields directly and would otherwise search within that category.
    child<QCheckBox>(window.get(), "Check3D1")->setChecked(false);
    struct EnterCase {
        const char* field;
        const char* title;
        const char* directionsText; // ticks "Zutat" when set
        QStringList expected;
    };
    const EnterCase enters[] = {
        {"Text2", "tee", nullptr, {QStringLiteral("Tee_mit_Rum")}},
        {"Text7", "", "zimt", {QStringLiteral("Birnen 50% fett")}},
        {"Text7", "", "apfel", {QStringLiteral("Omas [Spezial] Suppe")}},
    };
    for (const EnterCase& c : enters) {
        SCOPED_TRACE(c.field);
        child<QLineEdit>(window.get(), "Text2")->setText(QString::fromUtf8(c.title));
        child<QCheckBox>(window.get(), "checkzutat")->setChecked(c.directionsText != nullptr);
        child<QLineEdit>(window.get(), "Text7")->setText(QString::fromUtf8(c.directionsText ? c.directionsText : ""));
        // The field needs the focus before Return is pressed, since the case is about Enter in
        // that very field.
        focus(child<QLineEdit>(window.get(), c.field));
        pressKey(window.get(), Qt::Key_Return);
        EXPECT_EQ(comboTexts(titles()), c.expected);
    }
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST_F(MmWindow, ShowsTheFirstRecipeAndTheChosenOne)
{
    std::vector<MmRecord> records = sampleRecipes();
    // The second ingredient is a null string, so the filled fields are the first and the third.
    MmRecord gap = recipe("Suppe", "erste", 2, {QStringLiteral("a"), QString(), QStringLiteral("c")}, "Eins.\r\n");
    records.push_back(gap);
    // Differs from the record before only in case, which makes the two titles equal for the lookup
    // while both stay in the list.
    records.push_back(recipe("suppe", "zweite", 3, {QStringLiteral("z")}, "Zwei.\r\n"));
    sample = collection("rezepte.mdb", records);
    start("1", "1", "3", sample);
    openWindow();

    search("");
    // Six sample recipes and the two soups added here.
    EXPECT_EQ(titles()->count(), 8);
    EXPECT_EQ(titles()->currentText(), QStringLiteral("Apfelkuchen"));
    EXPECT_EQ(categories(), QStringLiteral("Kuchen, Backen"));
    EXPECT_EQ(servings(), QStringLiteral("4"));
    // Both the directions and all three ingredients come from the same record as the title, as
    // nothing was chosen yet.
    EXPECT_EQ(directions(), QStringLiteral("Äpfel schälen.\nBacken.\n"));
    EXPECT_EQ(texts(ingredients()), (QStringList{QStringLiteral("    250 g  Mehl"), QStringLiteral("(BELAG)"),
                                                 QStringLiteral("      3    Äpfel")}));

    // Equal titles (case ignored) list twice and show the first in index order.
    search("suppe");
    EXPECT_EQ(comboTexts(titles()),
              (QStringList{QStringLiteral("Omas [Spezial] Suppe"), QStringLiteral("Suppe"), QStringLiteral("suppe")}));
    // The third entry is "suppe", yet the data shown is that of "Suppe" with category "erste": the
    // window looks a recipe up by its title, and equal titles lead to the first.
    titles()->setCurrentIndex(2);
    EXPECT_EQ(categories(), QStringLiteral("erste"));
    EXPECT_EQ(servings(), QStringLiteral("2"));
    EXPECT_EQ(directions(), QStringLiteral("Eins.\n"));
    // A chosen recipe lists every filled ingredient field, also after an empty one.
    EXPECT_EQ(texts(ingredients()), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    // This recipe has no ingredients, so the list must be emptied and not keep "a" and "c" from
    // the one before.
    titles()->setCurrentIndex(0);
    EXPECT_EQ(categories(), QStringLiteral("Suppen"));
    EXPECT_EQ(ingredients()->count(), 0);
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST_F(MmWindow, EditAndNewRecipeGoToTheirHandlers)
{
    openSample();
    // Not set yet: nothing happens.
    action("mmneu1")->trigger();
    click(window.get(), "Command3D4");
    // The handlers only record the call; opening an editor is left to whoever sets them.
    std::vector<qint64> edited;
    int created = 0;
    window->setEditRecipeHandler([&](qint64 id) { edited.push_back(id); });
    window->setNewRecipeHandler([&] { ++created; });

    // A handler is set now, but no recipe is shown, so the window answers by itself and the
    // handler is not called.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(window.get(), "Command3D3");
    expectMessage(QStringLiteral("Kein Datensatz zum editieren vorhanden"), QStringLiteral("Kostmo"));

    search("Omas");
    click(window.get(), "Command3D3");
    action("mmedit")->trigger();
    ASSERT_EQ(edited.size(), 2u);
    // The id handed over is the one the store gives for the shown title, for the button and for
    // the menu entry alike.
    EXPECT_EQ(edited[0], orThrow(ctx->mealMaster->findTitle(QStringLiteral("Omas [Spezial] Suppe"))));
    EXPECT_EQ(edited[1], edited[0]);
    action("mmneu1")->trigger();
    click(window.get(), "Command3D4");
    // The two attempts before the handler was set were not made up for later.
    EXPECT_EQ(created, 2);
    EXPECT_EQ(env.dialogs.messages().size(), 1);
}

TEST_F(MmWindow, ChangesElsewhereRefreshTheSearchUnderAutorefresh)
{
    for (const char* autorefresh : {"1", "0"}) {
        SCOPED_TRACE(autorefresh);
        // Window, then context: the order matters because the window refers to the context. Both
        // must be gone before openSample starts the next ones.
        window.reset();
        ctx.reset();
        openSample("1", autorefresh);
        search("apfel");
        // Inserted through the shared store and not through the window, as an editor would do it.
        // The window has to learn of the change from the store.
        orThrow(ctx->mealMaster->insert(recipe("Apfelmus", "Desserts", 2, {}, "Kochen.\r\n")));
        // Apfelmus fits the search for "apfel". With Autorefresh the box goes from two titles to
        // three; without it, it stays at two although the record is stored.
        const int expected = QString::fromUtf8(autorefresh) == QLatin1String("1") ? 3 : 2;
        EXPECT_EQ(titles()->count(), expected);
        window.reset();
        ctx.reset();
        // The file is removed once nothing has it open, so the second pass builds its collection
        // anew with six recipes.
        QFile::remove(sample);
    }
}

TEST_F(MmWindow, DeleteFilteredDeletesTheResultWithoutAsking)
{
    openSample();
    // Nothing has been searched yet, so there is no result to delete, even though the collection
    // has recipes.
    env.dialogs.answerMessage(MsgResult::Ok);
    action("filterlösch")->trigger();
    expectMessage(QStringLiteral("Kein Datensatz zum Löschen vorhanden"), QStringLiteral("Kostmo"));

    search("apfel");
    // No answer is queued here: the deletion raises neither a question nor a notice.
    action("filterlösch")->trigger();
    // The search runs again with an empty title text.
    EXPECT_EQ(child<QLineEdit>(window.get(), "Text2")->text(), QString());
    // The empty title text brings up all that remains, four of six. With "apfel" still in place
    // the new search would have found nothing and shown a message.
    EXPECT_EQ(comboTexts(titles()),
              (QStringList{QStringLiteral("Birnen 50% fett"), QStringLiteral("O'Brien Kartoffeln"),
                           QStringLiteral("Omas [Spezial] Suppe"), QStringLiteral("Tee_mit_Rum")}));
    EXPECT_EQ(storedTitles(sample).size(), 4);
    EXPECT_EQ(env.dialogs.messages().size(), 1);
}

// A record of the search result deleted meanwhile (the marked list without Autorefresh, another
// program): the others are deleted, the message says one was gone already, the search runs again.
TEST_F(MmWindow, DeleteFilteredOverARecordAlreadyGone)
{
    for (const char* where : {"marked list", "other program"}) {
        SCOPED_TRACE(where);
        const bool markedList = std::strcmp(where, "marked list") == 0;
        window.reset();
        ctx.reset();
        QFile::remove(env.path(QStringLiteral("rezepte.mdb")));
        // Autorefresh has to be off for the marked list, otherwise its deletion would refresh the
        // title box and the stale entry would be gone.
        openSample("1", markedList ? "0" : "1");
        search("apfel");
        ASSERT_EQ(titles()->count(), 2);
        if (markedList) {
            click(window.get(), "Command3D7");
            ASSERT_TRUE(window->markList());
            auto* list = window->markList()->findChild<QListView*>(QStringLiteral("List1"));
            // Row 1 is Apfelstrudel, the same recipe that the other branch deletes.
            list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
            QTest::mouseClick(window->markList()->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(titles()->count(), 2); // no Autorefresh: the title box still lists it
        } else {
            // A store of its own, so the window's store gets no notice of the change and the title
            // box stays as it was in spite of Autorefresh.
            MmStore other;
            ASSERT_TRUE(other.open(sample).ok());
            ASSERT_TRUE(orThrow(other.remove(*orThrow(other.findTitle(QStringLiteral("Apfelstrudel"))))));
        }
        // Both ways lead to the same state: five stored, two still listed in the window.
        ASSERT_EQ(storedTitles(sample).size(), 5);

        env.dialogs.clearShown();
        env.dialogs.answerMessage(MsgResult::Ok);
        action("filterlösch")->trigger();
        expectMessage(QStringLiteral("Datensatz wurde gerade gelöscht"), QStringLiteral("Kostmo"));
        // One message for the whole run and not one for each recipe that was gone.
        EXPECT_EQ(env.dialogs.messages().size(), 1);
        const QStringList rest = {QStringLiteral("Birnen 50% fett"), QStringLiteral("O'Brien Kartoffeln"),
                                  QStringLiteral("Omas [Spezial] Suppe"), QStringLiteral("Tee_mit_Rum")};
        // Apfelkuchen has been deleted as well: a missing record does not stop the deletion of the
        // others.
        EXPECT_EQ(storedTitles(sample), rest);
        EXPECT_EQ(comboTexts(titles()), rest);
    }
}

TEST_F(MmWindow, CopyFilteredByImportOption)
{
    struct Case {
        const char* option;
        QStringList titles;
        const char* firstCategories;
    };
    // Option 1 replaces the recipe in the target, so its categories become those of the source.
    // Option 2 adds a second Apfelkuchen under the unchanged title, without the "(D)" that a text
    // import puts in front. Option 3 leaves the one that was there. Under option 2 the lookup
    // still returns the earlier record, hence "alt".
    const Case cases[] = {
        {"1", {QStringLiteral("Apfelkuchen"), QStringLiteral("Apfelstrudel")}, "Kuchen, Backen"},
        {"2", {QStringLiteral("Apfelkuchen"), QStringLiteral("Apfelkuchen"), QStringLiteral("Apfelstrudel")}, "alt"},
        {"3", {QStringLiteral("Apfelkuchen"), QStringLiteral("Apfelstrudel")}, "alt"},
    };
    openSample();
    // Searched once; the same result is copied in all three passes.
    search("apfel");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Each pass gets a target of its own, so the outcome of one option does not influence the
        // next.
        const QString target = collection(QStringLiteral("ziel%1.mdb").arg(++n).toUtf8().constData(),
                                          {recipe("Apfelkuchen", "alt", 1, {QStringLiteral("x")}, "Alt.\r\n")});
        ctx->settings.importoptionen = QString::fromUtf8(c.option);
        env.dialogs.clearShown();
        env.dialogs.answerMessage(MsgResult::Ok);
        env.dialogs.answerOpenFile(target);
        action("gefiltschreiben")->trigger();
        // The notice and the file dialog, with no message after a successful copy.
        ASSERT_EQ(env.dialogs.shown().size(), 2u);
        EXPECT_EQ(
            env.dialogs.shown()[0].text,
            QStringLiteral("Wählen Sie zuerst die Datenbank, in welche die Rezeptdaten geschrieben werden sollen"));
        EXPECT_EQ(env.dialogs.shown()[0].title, QStringLiteral("Datenexport Access Format"));
        EXPECT_EQ(env.dialogs.shown()[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(env.dialogs.shown()[1].title, QStringLiteral("Datei öffnen "));
        EXPECT_EQ(storedTitles(target), c.titles);
        MmStore t;
        ASSERT_TRUE(t.open(target).ok());
        // With two equal titles this gives the first, which tells whether the record that was
        // there before has been kept.
        const auto first = orThrow(t.record(*orThrow(t.findTitle(QStringLiteral("Apfelkuchen")))));
        EXPECT_EQ(first->categories, QString::fromUtf8(c.firstCategories));
    }
    // The source is unchanged; a target without mmrezepte is refused.
    EXPECT_EQ(storedTitles(sample).size(), 6);
    const QString plain = env.path(QStringLiteral("plain.mdb"));
    // A database without the recipe table; the returned handle is dropped at once and the file is
    // closed.
    Database::create(plain);
    env.dialogs.answerMessage(MsgResult::Ok);
    env.dialogs.answerOpenFile(plain);
    // The second Ok is for the refusal; the first one answers the notice that comes before the
    // file dialog.
    env.dialogs.answerMessage(MsgResult::Ok);
    action("gefiltschreiben")->trigger();
    expectMessage(QStringLiteral("Diese Datenbank ist nicht für Meal Master Rezepte ausgelegt! Wählen Sie eine andere "
                                 "Datenbank aus, oder legen Sie zuerst eine neue an !"),
                  QStringLiteral("Fehler"), MsgIcon::Stop);
    // Cancel at the notice: no file dialog.
    env.dialogs.clearShown();
    env.dialogs.answerMessage(MsgResult::Cancel);
    action("gefiltschreiben")->trigger();
    EXPECT_EQ(env.dialogs.shown().size(), 1u);
}

TEST_F(MmWindow, ExportOfTheSearchResult)
{
    openSample();
    search("apfel");
    const QString out = env.path(QStringLiteral("mmexp.txt"));

    // Cancel at the notice ends the export before a file is chosen, which is why no file answer is
    // queued.
    env.dialogs.answerMessage(MsgResult::Cancel);
    click(window.get(), "Command3D6");
    // The run of 19 blanks is part of the text, so the comparison needs exactly that number.
    const QString notice = QStringLiteral("Diese Routine exportiert alle gefilterten Rezepte.") +
                           QString(19, QLatin1Char(' ')) +
                           QStringLiteral("Wenn Sie eine Auswahl treffen wollen, wählen den Markierungstopf neben "
                                          "dem Druckersymbol");
    expectMessage(notice, QStringLiteral("Hinweis"), MsgIcon::Stop, MsgButtons::OkCancel);
    EXPECT_FALSE(QFile::exists(out));

    env.dialogs.answerMessage(MsgResult::Ok);
    env.dialogs.answerSaveFile(out);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(window.get(), "Command3D6");
    // The last entry shown is the message with the count, so the file dialog is the one before it.
    const auto& dialog = env.dialogs.shown()[env.dialogs.shown().size() - 2];
    EXPECT_EQ(dialog.title, QStringLiteral("Exportdatei erstellen"));
    EXPECT_EQ(dialog.file.filter, QStringLiteral("Meal Master Dateien (*.txt)|mmexp.txt"));
    EXPECT_TRUE(dialog.file.confirmOverwrite); // an export replaces the file: the dialog asks first
    expectMessage(QStringLiteral("Es wurden  2   Rezepte exportiert"), QStringLiteral("Kostmo"));
    // The header line opens the file, and the recipes follow in the order of the search result,
    // Apfelkuchen before Apfelstrudel.
    const QByteArray bytes = test::fileBytes(out);
    EXPECT_TRUE(bytes.startsWith("----- Meal-Master (tm) Rezept exportiert mit Kostmo\r\n"));
    const qsizetype kuchen = bytes.indexOf("      Title: Apfelkuchen\r\n");
    const qsizetype strudel = bytes.indexOf("      Title: Apfelstrudel\r\n");
    EXPECT_GE(kuchen, 0);
    EXPECT_GT(strudel, kuchen);
}

// An export never writes over a database: not the open collection, not another collection, not
// the program's own files. The file stays as it was and the open collection keeps working.
TEST_F(MmWindow, ExportRefusesToOverwriteADatabase)
{
    openSample();
    const QString other = collection("andere.mdb", {recipe("Suppe", "Suppen", 2, {}, "Kochen.\r\n")});
    const QString refusal =
        QStringLiteral("Diese Datei ist eine Datenbank und kann nicht durch den Export überschrieben "
                       "werden! Wählen Sie eine andere Exportdatei aus.");
    search("apfel");
    // The open collection, one that is closed, and a database of the program itself. The refusal
    // has to depend on what the file is and not on whether it is in use.
    for (const QString& target : {sample, other, env.path(QStringLiteral("diaet.mdb"))}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray before = test::fileBytes(target);
        // The search result and the marked list lead to an export along separate ways, and both
        // have to refuse.
        for (bool marked : {false, true}) {
            SCOPED_TRACE(marked ? "marked" : "search result");
            env.dialogs.answerSaveFile(target);
            env.dialogs.answerMessage(MsgResult::Ok);
            if (marked) {
                click(window.get(), "Command3D7");
                ASSERT_TRUE(window->markList());
                auto* list = window->markList()->findChild<QListView*>(QStringLiteral("List1"));
                list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
                QTest::mouseClick(window->markList()->findChild<QPushButton*>(QStringLiteral("Command2")),
                                  Qt::LeftButton);
                QApplication::processEvents();
            } else {
                // This way shows two messages, the notice and the refusal, and each takes one of
                // the two queued Ok answers.
                env.dialogs.answerMessage(MsgResult::Ok); // the notice before the export
                click(window.get(), "Command3D6");
            }
            expectMessage(refusal, QStringLiteral("Datenbankfehler"), MsgIcon::Stop);
            EXPECT_EQ(test::fileBytes(target), before);
        }
    }
    // The refused attempts on its own file have not closed or harmed the open collection: it can
    // still be searched and finds all six.
    search("");
    EXPECT_EQ(titles()->count(), 6);
    EXPECT_EQ(storedTitles(other), QStringList{QStringLiteral("Suppe")});
}

TEST_F(MmWindow, MarkedListDeletesAndExports)
{
    std::vector<MmRecord> records = sampleRecipes();
    // The same title as a sample recipe but another category, so the exported text tells which of
    // the two was taken.
    records.push_back(recipe("Apfelkuchen", "zweiter", 1, {}, "Zwei.\r\n"));
    sample = collection("rezepte.mdb", records);
    start("1", "1", "3", sample);
    openWindow();
    search("apfel");
    click(window.get(), "Command3D7");
    Mmloesch* marks = window->markList();
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->objectName(), QStringLiteral("mmlösch"));
    EXPECT_EQ(marks->windowTitle(), QStringLiteral("Markierungsliste Meal Master"));
    EXPECT_TRUE(marks->isVisible());
    auto* list = marks->findChild<QListView*>(QStringLiteral("List1"));
    ASSERT_TRUE(list);
    // Extended selection allows several marks at once, which both buttons work on.
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    auto* model = list->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Apfelkuchen"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Apfelkuchen"));

    // Export the second entry: equal titles stand for the first of them.
    const QString out = env.path(QStringLiteral("marked.txt"));
    // Row 1 is the second Apfelkuchen, row 2 is Apfelstrudel.
    list->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select);
    env.dialogs.answerSaveFile(out);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(marks->findChild<QPushButton*>(QStringLiteral("Command2")));
    expectMessage(QStringLiteral("Es wurden  2   Rezepte exportiert"), QStringLiteral("Kostmo"));
    const auto& saveDialog = env.dialogs.shown()[env.dialogs.shown().size() - 2];
    EXPECT_EQ(saveDialog.kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_TRUE(saveDialog.file.confirmOverwrite);
    const QByteArray bytes = test::fileBytes(out);
    // One Apfelkuchen, and with the categories of the first record although the second entry was
    // marked: the export finds its recipes by title.
    EXPECT_EQ(bytes.count("Title: Apfelkuchen"), 1);
    EXPECT_TRUE(bytes.contains(" Categories: Kuchen, Backen\r\n"));
    EXPECT_EQ(bytes.count("Title: Apfelstrudel"), 1);
    // The list closes after the export, and the pointer held by the window is cleared through the
    // event loop.
    QApplication::processEvents();
    EXPECT_FALSE(window->markList());

    // Nothing marked: an empty export and its own message.
    click(window.get(), "Command3D7");
    marks = window->markList();
    ASSERT_TRUE(marks);
    // Even with nothing marked the file dialog still comes first, as long as the list has entries;
    // an empty list closes without it.
    env.dialogs.answerSaveFile(out);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(marks->findChild<QPushButton*>(QStringLiteral("Command2")));
    expectMessage(QStringLiteral("Sie haben kein Rezept exportiert"), QStringLiteral("Kostmo"));
    QApplication::processEvents();

    // Delete both equal titles: one record per marked entry, then the search runs again.
    click(window.get(), "Command3D7");
    marks = window->markList();
    ASSERT_TRUE(marks);
    list = marks->findChild<QListView*>(QStringLiteral("List1"));
    // Both rows carry the same title. Had the deletion looked up the first record twice, one
    // Apfelkuchen would remain.
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    env.dialogs.clearShown();
    click(marks->findChild<QPushButton*>(QStringLiteral("Command1")));
    // Neither a question before the deletion nor a message after it.
    EXPECT_TRUE(env.dialogs.shown().empty());
    EXPECT_EQ(comboTexts(titles()), QStringList{QStringLiteral("Apfelstrudel")});
    // Seven records at the start, less the two marked ones.
    EXPECT_EQ(storedTitles(sample).size(), 5);
    QApplication::processEvents();
    EXPECT_FALSE(window->markList());
}

TEST_F(MmWindow, WholeFileImportCountsAndRefreshes)
{
    const QString file = env.path(QStringLiteral("import.txt"));
    // The middle recipe has a title that the sample collection already holds, and option 2 below
    // stores it as a copy.
    test::writeFile(
        file, mmText(QStringLiteral("Erbsensuppe"), {QStringLiteral("    500 g  Erbsen")}, QStringLiteral("Kochen.")) +
                  mmText(QStringLiteral("Apfelkuchen"), {}, QStringLiteral("Neu.")) +
                  mmText(QStringLiteral("Linsensuppe"), {}, QStringLiteral("Kochen.")));
    for (const char* autorefresh : {"1", "0"}) {
        SCOPED_TRACE(autorefresh);
        window.reset();
        ctx.reset();
        QFile::remove(env.path(QStringLiteral("rezepte.mdb")));
        openSample("1", autorefresh, "2");
        search("apfel");

        env.dialogs.clearShown();
        env.dialogs.answerMessage(MsgResult::No);
        // The second argument picks an entry from the character sets that the file dialog offers,
        // counted from 0.
        env.dialogs.answerOpenFile(file, 0);
        env.dialogs.answerMessage(MsgResult::Ok);
        click(window.get(), "Command3D5");
        // The question, the file dialog and the closing message, in this order.
        ASSERT_EQ(env.dialogs.shown().size(), 3u);
        EXPECT_EQ(env.dialogs.shown()[0].text, QStringLiteral("Wollen Sie die Rezepte vor dem Report auswählen?"));
        EXPECT_EQ(env.dialogs.shown()[0].title, QStringLiteral("Abfrage"));
        EXPECT_EQ(env.dialogs.shown()[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(env.dialogs.shown()[0].icon, MsgIcon::Stop);
        const FileRequest& request = env.dialogs.shown()[1].file;
        EXPECT_EQ(request.title, QStringLiteral("Datei öffnen "));
        expectImportFilter(request);
        EXPECT_TRUE(request.mustExist);
        EXPECT_EQ(request.choices.size(), 4);
        expectMessage(QStringLiteral(" 3  Rezepte wurden importiert !"), QStringLiteral("Kostmo"));
        EXPECT_FALSE(child<QGroupBox>(window.get(), "Frame1")->isVisible());
        // Six samples and the three imported, because option 2 leaves nothing out.
        EXPECT_EQ(storedTitles(sample).size(), 9);
        EXPECT_TRUE(storedTitles(sample).contains(QStringLiteral("(D)Apfelkuchen")));
        if (QString::fromUtf8(autorefresh) == QLatin1String("1")) {
            // "apfel" again: the two recipes and the copy "(D)Apfelkuchen".
            EXPECT_EQ(titles()->count(), 3);
            EXPECT_TRUE(comboTexts(titles()).contains(QStringLiteral("(D)Apfelkuchen")));
        } else {
            // Without Autorefresh the title box is emptied instead of searched again, and the
            // recipe shown goes with it.
            EXPECT_EQ(titles()->count(), 0);
            EXPECT_TRUE(directions().isEmpty());
        }
    }
}

// Under "Doppelte Ignorieren" the message tells, below the counter, how many recipes the
// collection did not take: titles already there, and a recipe the end of the file cut off.
TEST_F(MmWindow, ImportMessageTellsWhatWasLeftOut)
{
    // Both titles are in the sample collection, so option 3 takes neither.
    const QByteArray known = mmText(QStringLiteral("Apfelkuchen"), {}, QStringLiteral("Neu.")) +
                             mmText(QStringLiteral("Apfelstrudel"), {}, QStringLiteral("Neu."));
    // A header and no title: there is nothing that could be stored, so this piece counts as cut
    // off and not as imported.
    const QByteArray headerOnly = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n";
    const QString damaged = QString(59, QLatin1Char(' ')) +
                            QStringLiteral("Einige Rezepte konnten nicht korrekt importiert werden, da das Archiv "
                                           "fehlerhaft war!");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
        int added;
    };
    // In "mixed" two known titles and Linsensuppe make a counter of 3; two of them are left out as
    // known and one is added. The bare header is not part of the 3 and gets a line of its own with
    // 1. "new" leaves nothing out and has no extra line.
    const Case cases[] = {
        {"known", known,
         QStringLiteral(" 2  Rezepte wurden importiert !\nDavon nicht übernommen, da der Titel schon vorhanden war: 2"),
         0},
        {"mixed", known + mmText(QStringLiteral("Linsensuppe"), {}, QStringLiteral("Kochen.")) + headerOnly,
         QStringLiteral(" 3  Rezepte wurden importiert !") + damaged +
             QStringLiteral("\nDavon nicht übernommen, da der Titel schon vorhanden war: 2"
                            "\nNicht übernommen, da die Datei mitten im Rezept endet: 1"),
         1},
        {"new", mmText(QStringLiteral("Erbsensuppe"), {}, QStringLiteral("Kochen.")),
         QStringLiteral(" 1  Rezepte wurden importiert !"), 1},
    };
    openSample("1", "0", "3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = env.path(QStringLiteral("%1.txt").arg(QString::fromUtf8(c.name)));
        test::writeFile(file, c.bytes);
        // The cases share one collection that grows from case to case, so the number stored is
        // compared with the one just before.
        const int before = storedTitles(sample).size();
        env.dialogs.answerMessage(MsgResult::No);
        env.dialogs.answerOpenFile(file, 0);
        env.dialogs.answerMessage(MsgResult::Ok);
        click(window.get(), "Command3D5");
        expectMessage(c.message, QStringLiteral("Kostmo"));
        EXPECT_EQ(storedTitles(sample).size(), before + c.added);
    }
}

TEST_F(MmWindow, ImportQuestionCancelAndFileDialogCancel)
{
    openSample();
    env.dialogs.answerMessage(MsgResult::Cancel);
    click(window.get(), "Command3D5");
    // Cancel at the question ends it: just this one dialog and no file dialog.
    EXPECT_EQ(env.dialogs.shown().size(), 1u);
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerOpenFile(std::nullopt);
    click(window.get(), "Command3D5");
    // The total grows by two, the question and the cancelled file dialog; no result is reported
    // for a file that was not chosen.
    EXPECT_EQ(env.dialogs.shown().size(), 3u);
    env.dialogs.answerMessage(MsgResult::Yes);
    env.dialogs.answerOpenFile(std::nullopt);
    click(window.get(), "Command3D5");
    QApplication::processEvents();
    // Two more for the way through the selection list. Cancelled there, the list must not open
    // either.
    EXPECT_EQ(env.dialogs.shown().size(), 5u);
    EXPECT_FALSE(window->importList());
    EXPECT_EQ(storedTitles(sample).size(), 6);
}

TEST_F(MmWindow, DamagedArchiveAndCharacterSetChoice)
{
    const QString file = env.path(QStringLiteral("kaputt.txt"));
    // "Käse" in Windows-1252; the second recipe lacks its footer.
    QByteArray bytes = mmText(QStringLiteral("K\u00e4se"), {}, QStringLiteral("Reiben.")).replace("\xc3\xa4", "\xe4");
    // Its title has been read before the file ends, so this recipe can be stored, unlike a header
    // with nothing after it.
    bytes += mmText(QStringLiteral("Abgebrochen"), {}, QStringLiteral("Und dann"), false);
    test::writeFile(file, bytes);
    openSample("1", "1", "3");

    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerOpenFile(file, 3); // DOS (CP850): 0xE4 is "õ" there
    env.dialogs.answerMessage(MsgResult::Ok);
    click(window.get(), "Command3D5");
    expectMessage(QStringLiteral(" 2  Rezepte wurden importiert !") + QString(59, QLatin1Char(' ')) +
                      QStringLiteral("Einige Rezepte konnten nicht korrekt importiert werden, da das Archiv "
                                     "fehlerhaft war!"),
                  QStringLiteral("Kostmo"));
    const QStringList stored = storedTitles(sample);
    // The wrong letter is the expected one: it proves that the chosen character set was used and
    // not one guessed from the bytes.
    EXPECT_TRUE(stored.contains(QStringLiteral("K\u00f5se")));
    EXPECT_TRUE(stored.contains(QStringLiteral("Abgebrochen")));
}

TEST_F(MmWindow, StopDuringTheImportKeepsWhatWasStored)
{
    QByteArray bytes;
    // Enough recipes that the import is still running when the timer below fires.
    for (int i = 0; i < 2000; ++i)
        bytes += mmText(QStringLiteral("Rezept %1").arg(i, 4, 10, QLatin1Char('0')), {QStringLiteral("    1 g  Salz")},
                        QStringLiteral("Umrühren."));
    const QString file = env.path(QStringLiteral("gross.txt"));
    test::writeFile(file, bytes);
    openSample();

    bool frameShown = false;
    QString label;
    // The click on "Import" returns only when the import has ended, so this can run only from the
    // events the import processes in between. It looks at the window in that state and then
    // presses "Abbrechen".
    QTimer::singleShot(0, window.get(), [&] {
        frameShown = child<QGroupBox>(window.get(), "Frame1")->isVisible();
        label = child<QLabel>(window.get(), "Label4")->text();
        EXPECT_TRUE(window->importRunning());
        // Searching is locked meanwhile, because the store is busy with the import.
        EXPECT_FALSE(child<QPushButton>(window.get(), "Command3D2")->isEnabled());
        click(window.get(), "Command1");
    });
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerOpenFile(file, 0);
    // The result is reported after a stop as well, so an answer is needed for it.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(window.get(), "Command3D5");
    EXPECT_TRUE(frameShown);
    EXPECT_FALSE(label.isEmpty());
    // Less the six samples, this is what the import had stored before it stopped.
    const int stored = storedTitles(sample).size() - 6;
    EXPECT_LT(stored, 2000);
    // The number in the message is the number really stored: nothing is taken back on a stop, and
    // nothing is counted that was not stored.
    expectMessage(QStringLiteral(" %1  Rezepte wurden importiert !").arg(stored), QStringLiteral("Kostmo"));
    EXPECT_FALSE(window->importRunning());
    EXPECT_TRUE(child<QPushButton>(window.get(), "Command3D2")->isEnabled());
}

TEST_F(MmWindow, SelectionListImportsTheMarkedRecipes)
{
    const QString file = env.path(QStringLiteral("auswahl.txt"));
    test::writeFile(file, mmText(QStringLiteral("Erbsensuppe"), {}, QStringLiteral("Eins.")) +
                              mmText(QStringLiteral("Bohnensuppe"), {}, QStringLiteral("Zwei.")) +
                              mmText(QStringLiteral("Linsensuppe"), {}, QStringLiteral("Drei.")));
    openSample("1", "1", "3");
    search("apfel");

    env.dialogs.answerMessage(MsgResult::Yes);
    env.dialogs.answerOpenFile(file, 0);
    click(window.get(), "Command3D5");
    // The file dialog is the last thing shown; no message comes between it and the list.
    expectImportFilter(env.dialogs.shown().back().file);
    Mmimplist* list = window->importList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->objectName(), QStringLiteral("mmimplist"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral(" Auswahlliste Meal-Master Rezepte"));
    EXPECT_TRUE(list->isVisible());
    auto* entries = list->findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_TRUE(entries);
    // The order of the file and not that of the alphabet, so a row matches the position of the
    // recipe in the archive.
    EXPECT_EQ(texts(entries), (QStringList{QStringLiteral("Erbsensuppe"), QStringLiteral("Bohnensuppe"),
                                           QStringLiteral("Linsensuppe")}));
    // Nothing is marked until the user marks it; a click marks one title more.
    EXPECT_TRUE(entries->selectedItems().isEmpty());
    // Plain clicks without Ctrl. In a list with single selection the second click would take away
    // the first mark, and the count below would be 1.
    for (int row : {1, 2})
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, Qt::NoModifier,
                          entries->visualItemRect(entries->item(row)).center());
    EXPECT_EQ(entries->selectedItems().size(), 2);
    EXPECT_EQ(list->findChild<QPushButton*>(QStringLiteral("Command1"))->text(),
              QStringLiteral("Markierte importieren"));
    env.dialogs.answerMessage(MsgResult::Ok);
    click(list->findChild<QPushButton*>(QStringLiteral("Command1")));
    expectMessage(QStringLiteral(" 2  Rezepte wurden importiert !"), QStringLiteral("Kostmo"));
    QApplication::processEvents();
    EXPECT_FALSE(window->importList());
    // The two marked recipes and not the first of the file: the rows are handed to the import as
    // they were marked.
    const QStringList stored = storedTitles(sample);
    EXPECT_TRUE(stored.contains(QStringLiteral("Bohnensuppe")));
    EXPECT_TRUE(stored.contains(QStringLiteral("Linsensuppe")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Erbsensuppe")));
    // Autorefresh: the search runs again.
    EXPECT_EQ(comboTexts(titles()), (QStringList{QStringLiteral("Apfelkuchen"), QStringLiteral("Apfelstrudel")}));

    // A file without recipes.
    const QString empty = env.path(QStringLiteral("leer.txt"));
    // Readable but without a single recipe, which gets a message of its own.
    test::writeFile(empty, "Nur ein Brief.\r\n");
    env.dialogs.answerMessage(MsgResult::Yes);
    env.dialogs.answerOpenFile(empty, 0);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(window.get(), "Command3D5");
    expectMessage(QStringLiteral("Diese Datei enthält keine Rezepte"), QStringLiteral("Importfehler"), MsgIcon::Stop);
    // The list opens all the same, empty, and has to be closed by its second button.
    ASSERT_TRUE(window->importList());
    click(window->importList()->findChild<QPushButton*>(QStringLiteral("Command2")));
    QApplication::processEvents();
    EXPECT_FALSE(window->importList());
}

TEST_F(MmWindow, MainWindowOpensItAndCompactionRefusesTheOpenedCollection)
{
    sample = collection("rezepte.mdb", sampleRecipes());
    start();
    MDIForm1 main(*ctx);
    main.show();
    // On the main window Command3D5 opens the module; on the Meal-Master window a button of the
    // same name starts the import.
    main.findChild<QToolButton*>(QStringLiteral("Command3D5"))->click();
    auto* mm = qobject_cast<Mm*>(main.module(Module::MealMaster));
    ASSERT_TRUE(mm);
    EXPECT_EQ(mm->objectName(), QStringLiteral("mm"));

    // Its picture buttons explain themselves in the main window's status panel.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(mm->findChild<QWidget*>(QStringLiteral("Command3D7")), &enter);
    EXPECT_EQ(main.statusText(), QString()); // disabled until the first search
    QCoreApplication::sendEvent(mm->findChild<QWidget*>(QStringLiteral("Command3D1")), &enter);
    // Without a sink of the test's own, the hint travels to the main window here.
    EXPECT_EQ(main.statusText(), QStringLiteral("Ausdruck des aktuellen Rezeptes"));

    env.dialogs.answerOpenFile(sample);
    mm->findChild<QAction*>(QStringLiteral("dböffnen"))->trigger();
    ASSERT_TRUE(ctx->mealMaster->isOpen());
    mm->findChild<QPushButton*>(QStringLiteral("Command3D2"))->click();
    // The search has enabled the button, so now it does show its hint.
    QCoreApplication::sendEvent(mm->findChild<QWidget*>(QStringLiteral("Command3D7")), &enter);
    EXPECT_EQ(main.statusText(), QStringLiteral("Rezepte zum löschen, bzw. exportieren markieren"));

    // The compaction asks for a file first and refuses afterwards, once it sees that this
    // collection was opened during the run.
    env.dialogs.answerOpenFile(sample);
    env.dialogs.answerMessage(MsgResult::Ok);
    // Object names are matched with regard to case; this one is written in small letters and
    // belongs to the main window.
    main.findChild<QToolButton*>(QStringLiteral("command3d7"))->click();
    expectMessage(
        QStringLiteral("Meal-Master Datenbanken können nur direkt nach dem Programmstart komprimiert werden !"),
        QStringLiteral("Datenbankfehler"), MsgIcon::Stop);
    // A refused compaction leaves the program running.
    EXPECT_FALSE(main.programHasEnded());
    main.closeModule(Module::MealMaster);
    // The module is removed through the event loop, so the main window gives it up only after
    // this.
    QApplication::processEvents();
    EXPECT_EQ(main.module(Module::MealMaster), nullptr);
    // The collection stays open for the next time the window opens.
    EXPECT_TRUE(ctx->mealMaster->isOpen());
}

TEST_F(MmWindow, PrintsTheShownRecipeInTwoColumns)
{
    // Six ingredients with a heading in fourth place, so the pairs are broken once. The second
    // recipe has the same title in small letters and must not appear on the page.
    std::vector<MmRecord> records = {
        recipe("Mud Pie", "Desserts, Pies", 15,
               {QStringLiteral("      1 c  BUTTER"), QStringLiteral("  1 1/2 c  FLOUR"),
                QStringLiteral("      4 ea LARGE EGGS"), QStringLiteral("(ICING)"),
                QStringLiteral("      2 c  POWDERED SUGAR"), QStringLiteral("      1 ts VANILLA")},
               "Preheat oven.\r\nBake 25 minutes.\r\n"),
        recipe("mud pie", "zweite", 2, {QStringLiteral("x")}, "Anders.\r\n"),
    };
    sample = collection("rezepte.mdb", records);
    start("1", "1", "3", sample);
    openWindow();
    env.clock.set(QDate(2031, 3, 4)); // the page is dated by the run's clock

    // Nothing shown: no printer dialog.
    click(window.get(), "Command3D1");
    EXPECT_TRUE(env.dialogs.shown().empty());

    search("mud");
    titles()->setCurrentIndex(1); // equal titles: the first in index order is shown
    EXPECT_EQ(categories(), QStringLiteral("Desserts, Pies"));
    // The printer dialog is cancelled, so nothing may reach the printing.
    env.dialogs.answerPrinterSetup(false);
    click(window.get(), "Command3D1");
    EXPECT_TRUE(env.reports.printed().empty());

    const QString pdf = env.path(QStringLiteral("rezept.pdf"));
    // Printing goes to a PDF file, whose text can be read further below.
    env.dialogs.answerPrinterSetup(true, PrinterChoice{QString(), pdf});
    click(window.get(), "Command3D1");
    ASSERT_EQ(env.reports.printed().size(), 1u);
    const auto& printed = env.reports.printed().front();
    EXPECT_EQ(printed.job.layoutFile, ctx->dataPath(QStringLiteral("mmzub.rpt")));
    EXPECT_EQ(printed.job.printer.pdfFile, pdf);
    // One row: the shown recipe alone, though the search found two with this title.
    ASSERT_EQ(printed.rows, 1);
    EXPECT_EQ(printed.value(0, mmrezepte::Kategorien), QStringLiteral("Desserts, Pies"));
    EXPECT_TRUE(printed.html.contains(QStringLiteral("gedruckt am 04.03.2031")));

    // The preview at the end of the recipe menu: the same record, no printer dialog.
    auto* mme = window->findChild<QMenu*>(QStringLiteral("mme"));
    ASSERT_TRUE(mme);
    ASSERT_EQ(mme->actions().constLast()->objectName(), QStringLiteral("druckvorschau"));
    // Takes the same record to the preview. The number printed stays at one, and no printer answer
    // is queued because no dialog comes.
    mme->actions().constLast()->trigger();
    EXPECT_EQ(env.reports.printed().size(), 1u);
    ASSERT_EQ(env.reports.previewed().size(), 1u);
    ASSERT_EQ(env.reports.previewed()[0].rows, 1);
    EXPECT_EQ(env.reports.previewed()[0].value(0, mmrezepte::Kategorien), QStringLiteral("Desserts, Pies"));

    // Needs an external tool to read the PDF. Where that is missing the rest is skipped, but the
    // checks of the record above have already run.
    const auto text = test::printedText(printed.job, pdf);
    SKIP_WITHOUT_PDFTOTEXT(text);
    const QStringList lines = text->split(QLatin1Char('\n'));
    const auto hasLine = [&](const QString& wanted) { return lines.contains(wanted); };
    EXPECT_TRUE(text->contains(QStringLiteral("Mud Pie")));
    EXPECT_TRUE(text->contains(QStringLiteral("Kategorien: Desserts, Pies")));
    EXPECT_TRUE(text->contains(QStringLiteral("Ergibt: 15 Portionen")));
    // The halves of a text line side by side; a heading breaks the pairs.
    EXPECT_TRUE(hasLine(QStringLiteral("1 c BUTTER 1 1/2 c FLOUR"))) << text->toStdString();
    EXPECT_TRUE(hasLine(QStringLiteral("4 ea LARGE EGGS")));
    EXPECT_TRUE(hasLine(QStringLiteral("ICING")));
    EXPECT_TRUE(hasLine(QStringLiteral("2 c POWDERED SUGAR 1 ts VANILLA")));
    EXPECT_TRUE(text->contains(QStringLiteral("Preheat oven.")));
    EXPECT_FALSE(text->contains(QStringLiteral("(ICING)")));
    EXPECT_FALSE(text->contains(QStringLiteral("zweite")));
}

TEST_F(MmWindow, TitleBoxAfterAnImportAndAfterOpeningAnotherCollection)
{
    openSample("1", "0");
    search("apfel");
    const QString file = env.path(QStringLiteral("eins.txt"));
    test::writeFile(file, mmText(QStringLiteral("Erbsensuppe"), {}, QStringLiteral("Kochen.")));
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerOpenFile(file, 0);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(window.get(), "Command3D5");
    // Autorefresh is off, so the import has emptied the title box.
    ASSERT_EQ(titles()->count(), 0);
    // The marked list lists the title box: nothing to mark, and exporting just closes it.
    click(window.get(), "Command3D7");
    ASSERT_TRUE(window->markList());
    EXPECT_EQ(window->markList()->findChild<QListView*>(QStringLiteral("List1"))->model()->rowCount(), 0);
    // With no entries the export button shows no file dialog and no message; none is queued here.
    click(window->markList()->findChild<QPushButton*>(QStringLiteral("Command2")));
    QApplication::processEvents();
    EXPECT_FALSE(window->markList());

    // Another collection: the titles stay until the next search and are looked up in the new one.
    search("apfel");
    // Holds only one of the two titles found above, with other data, so the display tells which
    // collection it was read from.
    const QString other = collection("andere.mdb", {recipe("Apfelstrudel", "aus der anderen", 9, {}, "Anders.\r\n")});
    env.dialogs.answerOpenFile(other);
    action("dböffnen")->trigger();
    EXPECT_EQ(comboTexts(titles()), (QStringList{QStringLiteral("Apfelkuchen"), QStringLiteral("Apfelstrudel")}));
    // Looked up by title in the collection that is open now, which gives category and servings
    // from there.
    titles()->setCurrentIndex(1);
    EXPECT_EQ(categories(), QStringLiteral("aus der anderen"));
    EXPECT_EQ(servings(), QStringLiteral("9"));
    // The question and the result of the import at the beginning; nothing after that showed a
    // message.
    EXPECT_EQ(env.dialogs.messages().size(), 2);
}

// A recipe on an overwritten page: showing it or exporting it ends in "Datenbankfehler" naming
// the file; nothing is left out quietly.
TEST_F(MmWindow, ADamagedPageEndsShowAndExportWithADatabaseError)
{
    std::vector<MmRecord> records;
    for (int i = 0; i < 40; ++i) {
        // The marker fills the directions of number 20 with 4000 characters and occurs nowhere
        // else, so the page that is overwritten is sure to belong to this record.
        const QString directions =
            (i == 20 ? QStringLiteral("ZIELMARKE ") : QStringLiteral("Kochen ")).repeated(400) + QStringLiteral("\r\n");
        // The helper takes plain C strings, so the title and the long directions are filled in
        // afterwards.
        records.push_back(recipe("", "Suppen", 2, {}, ""));
        records.back().title = QStringLiteral("Rezept %1").arg(i, 2, 10, QLatin1Char('0'));
        records.back().directions = directions;
    }
    sample = collection("rezepte.mdb", records);
    // The record's own page, not its copy in the search index.
    ASSERT_TRUE(dropSearchIndex(sample));
    // Done after the index is dropped, because its copy of the text would offer the helper a
    // second place to hit.
    test::overwritePageHolding(sample, "ZIELMARKE");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    start("1", "1", "3", sample);
    openWindow();
    const QString damaged = QStringLiteral("Die Datei rezepte.mdb in %1 ist beschädigt.")
                                .arg(QDir::toNativeSeparators(QFileInfo(sample).absolutePath()));

    env.dialogs.answerMessage(MsgResult::Ok);
    // Finds a single recipe and shows it at once, and that reading meets the damaged page.
    search("Rezept 20");
    expectMessage(damaged, QStringLiteral("Datenbankfehler"), MsgIcon::Stop);
    // The display stays empty and does not keep the readable part of the record.
    EXPECT_EQ(directions(), QString());

    search("Rezept*");
    // The damaged record is still listed with the others, and the first one can be shown, so the
    // search itself needs no answer.
    EXPECT_EQ(titles()->count(), 40);
    const QString out = env.path(QStringLiteral("mmexp.txt"));
    env.dialogs.answerMessage(MsgResult::Ok);
    env.dialogs.answerSaveFile(out);
    // Answers the error; the Ok before it is for the notice that precedes the file dialog.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(window.get(), "Command3D6");
    expectMessage(damaged, QStringLiteral("Datenbankfehler"), MsgIcon::Stop);
    // One unreadable recipe among forty is enough: no file with the other thirty-nine is left.
    EXPECT_FALSE(QFile::exists(out));
}

// The window and a command-line import share a collection: the window holds no lock while it
// shows a recipe, and its own import, while another program writes, ends in "Datenbankfehler"
// naming the file in use.
TEST_F(MmWindow, AnotherProgramImportsWhileTheWindowIsOpen)
{
    // Puts the process-wide timeout back at the end, also when an ASSERT ends the test early.
    struct Restore {
        ~Restore() { DatabaseTestAccess::setBusyTimeout(5000); }
    } restore;
    // The window's import below has to wait this long before it gives up; the shorter value keeps
    // the test quick.
    DatabaseTestAccess::setBusyTimeout(200);
    openSample();
    search("apfel");
    // Two titles are listed and one recipe is shown, the state in which the window must not hold a
    // lock.
    ASSERT_EQ(titles()->count(), 2);
    const QString file = env.path(QStringLiteral("import.txt"));
    test::writeFile(file, mmText(QStringLiteral("Erbsensuppe"), {}, QStringLiteral("Kochen.")));

    QProcess other;
    other.start(QString::fromUtf8(KOSTMO_EXECUTABLE), {QStringLiteral("mm-import"), sample, file});
    // The other process writes while this one stands still, so the window has no chance to let go
    // of the file in between.
    ASSERT_TRUE(other.waitForFinished(15000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_EQ(storedTitles(sample).size(), 7);

    const QString more = env.path(QStringLiteral("mehr.txt"));
    test::writeFile(more, mmText(QStringLiteral("Bohnensuppe"), {}, QStringLiteral("Kochen.")));
    // A second store in this process plays the other program; it has its own connection and so its
    // own lock.
    MmStore first;
    ASSERT_TRUE(first.open(sample).ok());
    orThrow(first.transaction([&] {
        // The insert takes the write lock, which is then held until the function ends. The
        // window's import runs wholly within that time.
        orThrow(first.insert(recipe("Linsensuppe", "Suppen", 4, {}, "Kochen.\r\n")));
        env.dialogs.clearShown();
        env.dialogs.answerMessage(MsgResult::No);
        env.dialogs.answerOpenFile(more, 0);
        env.dialogs.answerMessage(MsgResult::Ok);
        click(window.get(), "Command3D5");
        expectMessage(QStringLiteral("Die Datei rezepte.mdb in %1 wird gerade von einem anderen Programm verwendet.")
                          .arg(QDir::toNativeSeparators(QFileInfo(sample).absolutePath())),
                      QStringLiteral("Datenbankfehler"), MsgIcon::Stop);
    }));
    EXPECT_EQ(storedTitles(sample).size(), 8); // the other program's recipe, none of the window's
}

// Files from the desktop, a later start or a drop: the question for each file, then its whole
// import or its selection list, with no file dialog; the next file waits for the list to close.
TEST_F(MmWindow, FilesFromOutsideAreImportedOneAfterTheOther)
{
    const QString skipped = env.path(QStringLiteral("erst.mmf"));
    const QString whole = env.path(QStringLiteral("ganz.MMF"));
    const QString chosen = env.path(QStringLiteral("auswahl.txt"));
    const QString later = env.path(QStringLiteral("spaeter.mmf"));
    test::writeFile(skipped, mmText(QStringLiteral("Nie"), {}, QStringLiteral("Nichts.")));
    test::writeFile(whole, mmText(QStringLiteral("Erbsensuppe"), {}, QStringLiteral("Eins.")) +
                               mmText(QStringLiteral("Bohnensuppe"), {}, QStringLiteral("Zwei.")));
    test::writeFile(chosen, mmText(QStringLiteral("Linsensuppe"), {}, QStringLiteral("Drei.")) +
                                mmText(QStringLiteral("Gulaschsuppe"), {}, QStringLiteral("Vier.")));
    test::writeFile(later, mmText(QStringLiteral("Zwiebelsuppe"), {}, QStringLiteral("Fünf.")));
    // Autorefresh is off, as the test is about what is stored and not about the title box.
    openSample("1", "0", "3");

    // The answers in the order in which they are used: Cancel skips the first file, No imports the
    // second as a whole, Ok confirms its result, and Yes opens the selection list for the third.
    env.dialogs.answerMessage(MsgResult::Cancel);
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerMessage(MsgResult::Ok);
    env.dialogs.answerMessage(MsgResult::Yes);
    window->importFiles({skipped, whole, chosen});
    const QString question = QStringLiteral("Wollen Sie die Rezepte vor dem Report auswählen?");
    EXPECT_EQ(env.dialogs.messages(),
              (QStringList{question, question, QStringLiteral(" 2  Rezepte wurden importiert !"), question}));
    // No file dialog among them, since the paths are already known.
    for (const ScriptedDialogs::Shown& shown : env.dialogs.shown())
        EXPECT_EQ(shown.kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(env.dialogs.shown()[0].title, QStringLiteral("Abfrage"));
    EXPECT_EQ(env.dialogs.shown()[0].buttons, MsgButtons::YesNoCancel);
    Mmimplist* list = window->importList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    // The list belongs to the third file: cancelling the question for the first one did not stop
    // those after it.
    EXPECT_EQ(list->fileName(), chosen);
    auto* entries = list->findChild<QListWidget*>(QStringLiteral("List1"));
    EXPECT_EQ(texts(entries), (QStringList{QStringLiteral("Linsensuppe"), QStringLiteral("Gulaschsuppe")}));

    // While the list is open, a further file waits.
    window->importFiles({later});
    QApplication::processEvents();
    // The further file is queued without a question, which would otherwise come up over the open
    // list.
    EXPECT_EQ(window->waitingFiles(), 1);
    EXPECT_EQ(env.dialogs.messages().size(), 4);

    // Marks Gulaschsuppe, so Linsensuppe must be missing from the collection at the end.
    entries->item(1)->setSelected(true);
    env.dialogs.answerMessage(MsgResult::Ok);
    // For the waiting file, whose question comes once the list has closed; the Ok before it
    // confirms the result of the selection.
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerMessage(MsgResult::Ok);
    test::click(list, "Command1");
    // Closing the list and going on with the waiting file are left to the event loop, so events
    // are processed twice before anything is counted.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(window->waitingFiles(), 0);
    EXPECT_EQ(env.dialogs.messages().mid(4), (QStringList{QStringLiteral(" 1  Rezepte wurden importiert !"), question,
                                                          QStringLiteral(" 1  Rezepte wurden importiert !")}));
    const QStringList stored = storedTitles(sample);
    // Two from the whole import, one from the selection and one from the file that waited.
    EXPECT_EQ(stored.size(), 6 + 4);
    for (const char* title : {"Erbsensuppe", "Bohnensuppe", "Gulaschsuppe", "Zwiebelsuppe"})
        EXPECT_TRUE(stored.contains(QString::fromUtf8(title))) << title;
    EXPECT_FALSE(stored.contains(QStringLiteral("Nie")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Linsensuppe")));
}

// With no collection open, the window asks for one first; without one nothing is imported.
TEST_F(MmWindow, FilesWithoutACollectionAskForOneFirst)
{
    sample = collection("rezepte.mdb", sampleRecipes());
    const QString file = env.path(QStringLiteral("neu.mmf"));
    test::writeFile(file, mmText(QStringLiteral("Erbsensuppe"), {}, QStringLiteral("Eins.")));
    // The collection exists but is not remembered, so the window starts without one.
    start("1", "1", "3");
    openWindow();
    ASSERT_FALSE(ctx->mealMaster->isOpen());

    // The dialog for a collection is cancelled, after which the window gives its usual message.
    env.dialogs.answerOpenFile(std::nullopt);
    env.dialogs.answerMessage(MsgResult::Ok);
    window->importFiles({file});
    ASSERT_EQ(env.dialogs.shown().size(), 2u);
    EXPECT_EQ(env.dialogs.shown()[0].title, QStringLiteral("Access Datenbank für Meal-Master Rezepte öffnen "));
    expectMessage(QStringLiteral("Sie müssen zuerst eine Datenbank öffnen"), QStringLiteral("Datenbankfehler"),
                  MsgIcon::Stop);
    // The file is given up and not kept for later, so opening a collection afterwards does not
    // start an import by surprise.
    EXPECT_EQ(window->waitingFiles(), 0);

    env.dialogs.clearShown();
    env.dialogs.answerOpenFile(sample);
    // With a collection chosen, the same call goes on with the question for the file and imports
    // it.
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerMessage(MsgResult::Ok);
    window->importFiles({file});
    // This list holds messages only, so the dialog for the collection does not appear in it.
    EXPECT_EQ(env.dialogs.messages(), (QStringList{QStringLiteral("Wollen Sie die Rezepte vor dem Report auswählen?"),
                                                   QStringLiteral(" 1  Rezepte wurden importiert !")}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Meal-Master Rezepte: ") + sample);
    EXPECT_TRUE(storedTitles(sample).contains(QStringLiteral("Erbsensuppe")));
    // Autorefresh: the new recipe is listed.
    EXPECT_TRUE(comboTexts(titles()).contains(QStringLiteral("Erbsensuppe")));
}

// A file that comes while a whole file is being imported waits until that import has ended.
TEST_F(MmWindow, FilesThatComeDuringAnImportWaitTheirTurn)
{
    // Large enough for the timer below to fire while the import is still running.
    QByteArray bytes;
    for (int i = 0; i < 500; ++i)
        bytes += mmText(QStringLiteral("Rezept %1").arg(i, 3, 10, QLatin1Char('0')), {}, QStringLiteral("Umrühren."));
    const QString big = env.path(QStringLiteral("gross.txt"));
    test::writeFile(big, bytes);
    const QString small = env.path(QStringLiteral("klein.mmf"));
    test::writeFile(small, mmText(QStringLiteral("Erbsensuppe"), {}, QStringLiteral("Eins.")));
    openSample("1", "0", "3");

    // Both start at -1, so a timer that never ran cannot pass for a result of zero.
    int waitingDuringImport = -1;
    qsizetype shownDuringImport = -1;
    QTimer::singleShot(0, window.get(), [&] {
        ASSERT_TRUE(window->importRunning());
        // Called from within the events of the running import. It has to return at once and must
        // not start a second import inside the first.
        window->importFiles({small});
        waitingDuringImport = window->waitingFiles();
        shownDuringImport = env.dialogs.messages().size();
    });
    // The first three answers are for the large file: question, file and result. The other two are
    // the question and the result of the small one.
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerOpenFile(big, 0);
    env.dialogs.answerMessage(MsgResult::Ok);
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(window.get(), "Command3D5");
    EXPECT_EQ(waitingDuringImport, 1);
    EXPECT_EQ(shownDuringImport, 1); // only the question of the running import
    // The waiting file is taken up by the event loop after the click has returned.
    QApplication::processEvents();
    const QString question = QStringLiteral("Wollen Sie die Rezepte vor dem Report auswählen?");
    EXPECT_EQ(env.dialogs.messages(), (QStringList{question, QStringLiteral(" 500  Rezepte wurden importiert !"),
                                                   question, QStringLiteral(" 1  Rezepte wurden importiert !")}));
    // The five hundred of the large file and the one that waited.
    EXPECT_EQ(storedTitles(sample).size(), 6 + 501);
}

// Files dropped on the window, or on one of its text boxes, are imported; a drop of text, of a
// folder, of a file that is not there or of a web address is not taken and shows nothing.
TEST_F(MmWindow, DroppedFilesAreImportedAndNothingElse)
{
    const QString file = env.path(QStringLiteral("neu.mmf"));
    test::writeFile(file, mmText(QStringLiteral("Erbsensuppe"), {}, QStringLiteral("Eins.")));
    const QString other = env.path(QStringLiteral("noch.txt"));
    test::writeFile(other, mmText(QStringLiteral("Bohnensuppe"), {}, QStringLiteral("Zwei.")));
    openSample("1", "0", "3");
    auto* titleSearch = child<QLineEdit>(window.get(), "Text2");
    // Text in the search field shows whether a dropped file changes it.
    titleSearch->setText(QStringLiteral("apfel"));
    auto textOf = [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); };

    // Sets only what is given, because even an empty list or text could count as offered data. The
    // caller owns the result and has to keep it until the drop is over.
    auto mime = [](const QList<QUrl>& urls, const QString& text = QString()) {
        auto* data = new QMimeData;
        if (!urls.isEmpty())
            data->setUrls(urls);
        if (!text.isEmpty())
            data->setText(text);
        return std::unique_ptr<QMimeData>(data);
    };
    // Sends a drag over `target` and, when it is taken, the drop; true when both were taken.
    auto drop = [](QWidget* target, const QMimeData* data) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // As with a real drag, a target that refuses on entering gets no drop.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // Lets an import that the drop left to the event loop finish before the caller looks at
        // the messages.
        QApplication::processEvents();
        return dropped.isAccepted();
    };

    // Plain text, an existing folder, a local file that does not exist and a web address: each
    // fails a different condition for an importable file.
    std::vector<std::unique_ptr<QMimeData>> notTaken;
    notTaken.push_back(mime({}, QStringLiteral("Erbsensuppe")));
    notTaken.push_back(mime({QUrl::fromLocalFile(env.path(QString()))}));
    notTaken.push_back(mime({QUrl::fromLocalFile(env.path(QStringLiteral("fehlt.mmf")))}));
    notTaken.push_back(mime({QUrl(QStringLiteral("https://example.org/rezepte.mmf"))}));
    for (const auto& data : notTaken) {
        SCOPED_TRACE(data->urls().isEmpty() ? data->text().toStdString() : data->urls()[0].toString().toStdString());
        EXPECT_FALSE(drop(window.get(), data.get()));
    }
    EXPECT_TRUE(env.dialogs.shown().empty());

    // On the window: the folder beside the file is left out.
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerMessage(MsgResult::Ok);
    // A mixed drop is taken as soon as one entry is a file. A single question shows that the
    // folder was not treated as one.
    const auto files = mime({QUrl::fromLocalFile(env.path(QString())), QUrl::fromLocalFile(file)});
    EXPECT_TRUE(drop(window.get(), files.get()));
    EXPECT_EQ(env.dialogs.messages(), (QStringList{QStringLiteral("Wollen Sie die Rezepte vor dem Report auswählen?"),
                                                   QStringLiteral(" 1  Rezepte wurden importiert !")}));

    // On the text boxes, which take dropped text (the title search text, and the text part of a
    // category box, where the mouse is over it): the file is imported, the text stays.
    const QList<QWidget*> textBoxes{titleSearch, child<QComboBox>(window.get(), "Combo2")->lineEdit()};
    for (QWidget* box : textBoxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        env.dialogs.clearShown();
        const QString before = textOf(box);
        env.dialogs.answerMessage(MsgResult::No);
        env.dialogs.answerMessage(MsgResult::Ok);
        // Carries the path as text as well, as file managers do. A text box that acted on its own
        // would insert that text.
        const auto withText = mime({QUrl::fromLocalFile(other)}, other);
        EXPECT_TRUE(drop(box, withText.get()));
        EXPECT_EQ(textOf(box), before);
        // The question and the result; the drop was handled once and not by both the box and the
        // window.
        EXPECT_EQ(env.dialogs.messages().size(), 2);
    }
    const QStringList stored = storedTitles(sample);
    EXPECT_TRUE(stored.contains(QStringLiteral("Erbsensuppe")));
    EXPECT_TRUE(stored.contains(QStringLiteral("Bohnensuppe")));

    // Plain text dropped on the search text is still text.
    const auto text = mime({}, QStringLiteral("kuchen"));
    titleSearch->clear();
    EXPECT_TRUE(drop(titleSearch, text.get()));
    EXPECT_EQ(titleSearch->text(), QStringLiteral("kuchen"));
    // Still the two messages of the last file, so the dropped text started no import.
    EXPECT_EQ(env.dialogs.messages().size(), 2);
}

// "Datenbank" lists the five collections opened last, newest first, without the ones gone;
// choosing one opens it as "Datenbank öffnen" does.
TEST_F(MmWindow, DatenbankMenuListsTheLastFiveCollections)
{
    start();
    openWindow();
    QStringList paths;
    // Six collections for five places, so the first has to fall out. One name contains "&", which
    // menus treat in a special way.
    for (const char* name : {"eins.mdb", "zwei.mdb", "Oma & Opa.mdb", "vier.mdb", "fünf.mdb", "sechs.mdb"})
        paths << collection(name, {recipe(name, "Suppen", 2, {}, "Kochen.\r\n")});
    // Opened one after the other, which makes "sechs.mdb" the newest.
    for (const QString& path : paths) {
        env.dialogs.answerOpenFile(path);
        action("dböffnen")->trigger();
        ASSERT_TRUE(ctx->mealMaster->isOpen());
    }
    // A file that is no collection is not listed.
    const QString plain = env.path(QStringLiteral("plain.mdb"));
    // Closed at once; a database without recipes, whose opening fails below.
    Database::create(plain).reset();
    env.dialogs.answerOpenFile(plain);
    env.dialogs.answerMessage(MsgResult::Ok);
    action("dböffnen")->trigger();

    auto shownEntries = [&] {
        // The entries are brought up to date when the menu is about to open, so the signal is sent
        // by hand instead of opening it.
        Q_EMIT child<QMenu>(window.get(), "dbs")->aboutToShow();
        QStringList out;
        // There are five fixed actions, and those not needed are hidden. Collecting the visible
        // ones in order gives the menu as the user would see it.
        for (int i = 1; i <= 5; ++i) {
            QAction* a = action(QStringLiteral("zuletzt%1").arg(i).toUtf8().constData());
            if (a->isVisible())
                out << a->text();
        }
        return out;
    };
    // n is the number shown in front and used as access key, i the index in paths.
    auto entry = [&](int n, int i) { return QStringLiteral("&%1 %2").arg(n).arg(paths[i]); };
    // An "&" in a name is shown, not taken for an access key.
    auto oma = [&](int n) { return QStringLiteral("&%1 %2").arg(n).arg(env.path(QStringLiteral("Oma && Opa.mdb"))); };
    // Opened in the order 0 to 5, shown as 5, 4, 3, 2, 1: the oldest has dropped out, and the file
    // that is no collection did not enter.
    EXPECT_EQ(shownEntries(), (QStringList{entry(1, 5), entry(2, 4), entry(3, 3), oma(4), entry(5, 1)}));
    // The ini file keeps the plain paths, without the doubled "&" of the menu. Zuletzt1 is
    // paths[5] and Zuletzt5 is paths[1].
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(getProfileString(QStringLiteral("Meal-Master"), QStringLiteral("Zuletzt%1").arg(i + 1), QString(),
                                   env.iniFile()),
                  paths[5 - i]);

    // A file gone meanwhile is left out; the choice of one opens and remembers it.
    QFile::remove(paths[4]);
    // The entries behind the missing one move up and are numbered anew, so "zuletzt4" now stands
    // for paths[1].
    EXPECT_EQ(shownEntries(), (QStringList{entry(1, 5), entry(2, 3), oma(3), entry(4, 1)}));
    action("zuletzt4")->trigger();
    // The action has to open what its text says after the renumbering and not the fourth path in
    // the ini file.
    EXPECT_EQ(ctx->mealMaster->path(), paths[1]);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Meal-Master Rezepte: ") + paths[1]);
    EXPECT_EQ(ctx->lastMealMaster, paths[1]);
    {
        auto db = Database::open(env.path(QStringLiteral("kostat.mdb")));
        auto t = db->openTable(QString::fromLatin1(kobenutzer::kTable));
        // The choice is written to the table of users just as one made in the file dialog.
        t->moveFirst();
        EXPECT_EQ(t->value(kobenutzer::MealMaster).toString(), paths[1]);
    }
    search("");
    // The collection's one recipe carries the name of its file, which proves that the right one is
    // open.
    EXPECT_EQ(comboTexts(titles()), QStringList{QStringLiteral("zwei.mdb")});

    // The list outlives the window and the run.
    window.reset();
    ctx.reset();
    start();
    openWindow();
    // The file chosen last has moved to the front, the others follow in their old order, and the
    // deleted one is still left out.
    EXPECT_EQ(shownEntries(), (QStringList{entry(1, 1), entry(2, 5), entry(3, 3), oma(4)}));
    // The one message is the refusal of the file without recipes.
    EXPECT_EQ(env.dialogs.messages().size(), 1);
}

// A collection of an older version gets its search index when the window opens it, in the
// progress frame; a stop leaves it without, and searches find the same either way.
TEST_F(MmWindow, AnOlderCollectionGetsItsIndexWhenOpened)
{
    std::vector<MmRecord> many;
    // Every seventh recipe, beginning with 0, mentions the oven. The last of them is 2996, which
    // is 7 times 428, so there are 429, the number both searches below expect.
    for (int i = 0; i < 3000; ++i)
        many.push_back(recipe(QStringLiteral("Rezept %1").arg(i).toUtf8().constData(), i % 3 ? "Suppen" : "Kuchen", 4,
                              {QStringLiteral("    1 g  Salz")}, i % 7 ? "Umrühren.\r\n" : "Im Ofen backen.\r\n"));
    const QString older = env.path(QStringLiteral("alt.mdb"));
    {
        ASSERT_TRUE(MmStore::create(older).ok());
        MmStore store;
        ASSERT_TRUE(store.open(older).ok());
        // One transaction for all, so the file is committed once and not three thousand times.
        orThrow(store.transaction([&] {
            for (const MmRecord& r : many)
                orThrow(store.insert(r));
        }));
    }
    ASSERT_TRUE(dropSearchIndex(older));
    const QString stopped = env.path(QStringLiteral("alt2.mdb"));
    // Copied after the index was dropped and the store closed, so the second part starts from the
    // same state while the first file gets its index.
    ASSERT_TRUE(QFile::copy(older, stopped));
    start("1", "1", "3", older);
    openWindow();
    // Opening the window does not build the index yet; that waits for the event loop, so the
    // window can appear first.
    EXPECT_FALSE(ctx->mealMaster->searchIndexReady());
    bool frameShown = false;
    // Fires from the events that the building processes on its way and so catches the frame while
    // it is visible.
    QTimer::singleShot(0, window.get(), [&] { frameShown = child<QGroupBox>(window.get(), "Frame1")->isVisible(); });
    QApplication::processEvents();
    EXPECT_TRUE(frameShown);
    // Once the events are processed the index is complete and the frame hidden again.
    EXPECT_FALSE(child<QGroupBox>(window.get(), "Frame1")->isVisible());
    EXPECT_TRUE(ctx->mealMaster->searchIndexReady());
    search("", {}, "ofen");
    EXPECT_EQ(titles()->count(), 429);

    // Opened through the menu and stopped: searched without the index.
    QTimer::singleShot(0, window.get(), [&] { click(window.get(), "Command1"); });
    env.dialogs.answerOpenFile(stopped);
    action("dböffnen")->trigger();
    // After the stop the collection stays open without an index, and the window is free for other
    // work.
    EXPECT_FALSE(ctx->mealMaster->searchIndexReady());
    EXPECT_FALSE(window->importRunning());
    search("", {}, "ofen");
    // The same number as with the index, so the slower way through the records follows the same
    // rules.
    EXPECT_EQ(titles()->count(), 429);
}
