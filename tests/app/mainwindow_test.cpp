// The main window: routing, toolbar hints, menus and shortcuts, first start, user commands,
// compaction and exit, driven through its controls.
#include "app/about.h"
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "core/usertables.h"
#include "statistics/statistiktabelle.h"
#include "tests/testlib/tablerows.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

using namespace kostmo;
using namespace Qt::StringLiterals;
using kostmo::test::TestEnv;

namespace {

const Module kAllModules[] = {Module::FoodBrowser, Module::FoodEditor,    Module::Calculator,
                              Module::Statistics,  Module::RecipeBrowser, Module::MealMaster};

const char* moduleName(Module m)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a Module added later.
    switch (m) {
    case Module::FoodBrowser:
        return "FoodBrowser";
    case Module::FoodEditor:
        return "FoodEditor";
    case Module::Calculator:
        return "Calculator";
    case Module::Statistics:
        return "Statistics";
    case Module::RecipeBrowser:
        return "RecipeBrowser";
    case Module::MealMaster:
        return "MealMaster";
    }
    return "?";
}

// Stand-in module windows that count what the main window asks of them.
struct Counters {
    // Counts up for the life of the Counters object. A test either starts from a fresh one or
    // compares with a value taken earlier.
    int statisticsFills = 0;
};

// QWidget has to be the first base, as moc requires for a class with several bases. Q_INTERFACES
// lets qobject_cast find the StatisticsHooks part of a plain QWidget pointer. Because Q_OBJECT
// stands in a .cpp file, the .moc include further down is needed too.
class StatisticsStandIn : public QWidget, public StatisticsHooks {
    Q_OBJECT
    Q_INTERFACES(kostmo::StatisticsHooks)
public:
    explicit StatisticsStandIn(Counters& c) : m_c(c) {}
    void fill() override { ++m_c.statisticsFills; }

private:
    // Held by reference, so the Counters object must outlive the window.
    Counters& m_c;
};

// Builds the factory that the main window calls to create a module. The returned function keeps a
// reference to `c`, so the counters must live as long as the factory can be called.
MDIForm1::ModuleFactory standIns(Counters& c)
{
    return [&c](Module m, MDIForm1&) -> QWidget* {
        QWidget* w = nullptr;
        // Statistics is the one module that needs hooks here. For the others a bare widget is
        // enough, since the tests just ask whether it exists and is visible.
        if (m == Module::Statistics)
            w = new StatisticsStandIn(c);
        else
            w = new QWidget;
        w->setObjectName(QString::fromLatin1(moduleName(m)));
        w->setWindowTitle(QString::fromLatin1(moduleName(m)));
        // Returned without a parent, so the caller has to take ownership.
        return w;
    };
}

// Counts pixels that are at least partly visible, at a requested size of 32 by 32. An icon without
// a picture yields a null image of zero height, so the loops don't run and the result is 0.
int opaquePixels(const QIcon& icon)
{
    const QImage image = icon.pixmap(32, 32).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

// Carries out the deletions requested with deleteLater(). Ordinary event processing may leave them
// pending when no event loop is running, and lookups by name or module could then still find a
// closed window.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reads the table from the file by its path and not through the context, so a test sees what has
// been stored.
QStringList intakeUsers(TestEnv& env)
{
    return test::tableColumn(env.path(QStringLiteral("kostat.mdb")), statistiktabelle::kTable, statistiktabelle::User);
}

// The same for the users. A user who has been named but not yet saved doesn't appear here.
QStringList storedUsers(TestEnv& env)
{
    return test::tableColumn(env.path(QStringLiteral("kostat.mdb")), userdaten::kTable, userdaten::Name);
}

// Field 0 of the first kobenutzer record, "<none>" when there is no record.
QString storedCurrentUser(TestEnv& env)
{
    const QStringList names =
        test::tableColumn(env.path(QStringLiteral("kostat.mdb")), kobenutzer::kTable, kobenutzer::Name);
    // first() must not be called on an empty list. The marker also lets a test tell a missing
    // record from an empty name.
    return names.isEmpty() ? QStringLiteral("<none>") : names.first();
}

// A started context with users and a main window over stand-in modules.
struct Program {
    // The order matters: the databases are installed and filled before the context starts, because
    // the context takes its user and state from them. An empty `current` writes no current user;
    // with no users either, the context comes up in the first-start state.
    void start(const QStringList& users = {QStringLiteral("Anna")}, const QString& current = QStringLiteral("Anna"))
    {
        env.install();
        for (const QString& u : users)
            env.addUser(u, test::sampleReference());
        if (!current.isEmpty())
            env.setCurrentUser(current);
        ctx = env.startContext();
        if (current.isEmpty())
            ctx->currentUser = QStringLiteral("Neu"); // as the first-start dialog leaves it
        // The window works on the context by reference, so the context has to exist first and be
        // destroyed last.
        main = std::make_unique<MDIForm1>(*ctx, standIns(counters));
        // Replaces the real end of the program with a counter, so a test can go on checking after
        // exit, restore or compaction.
        main->setEndProgramHandler([this] { ++ended; });
        main->setSettingsFactory([this](MDIForm1&) {
            // Parented to the main window so that topLevel() finds it. Qt::Window makes it a
            // separate window in spite of the parent.
            auto* w = new QWidget(main.get(), Qt::Window);
            w->setObjectName(QStringLiteral("Setup"));
            return w;
        });
        main->show();
    }

    QToolButton* button(const char* name) const { return main->findChild<QToolButton*>(QString::fromLatin1(name)); }
    QAction* action(const char* name) const { return main->findChild<QAction*>(QString::fromLatin1(name)); }
    // Toolbar buttons are looked up first, menu commands second, so one list of names can mix
    // both.
    bool enabled(const char* name) const
    {
        if (QToolButton* b = button(name))
            return b->isEnabled();
        QAction* a = action(name);
        // A wrong name is reported here. Without this a check that expects "disabled" would pass
        // for a control that doesn't exist.
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    }
    // Clicks the toolbar button or triggers the menu command of that name.
    void press(const char* name)
    {
        // click() and trigger() have no effect on a disabled control, so pressing respects the
        // enabled state just as a user's click would.
        if (QToolButton* b = button(name))
            b->click();
        else if (QAction* a = action(name))
            a->trigger();
        else
            ADD_FAILURE() << "no control " << name;
    }
    // Finds a child of the main window by name and doesn't check that it is a window of its own.
    // Returns null once the window has been deleted.
    QWidget* topLevel(const char* name) const { return main->findChild<QWidget*>(QString::fromLatin1(name)); }

    ScriptedDialogs::Shown lastMessage() const
    {
        // Without any message an empty one is returned, so a comparison fails with readable text
        // instead of a null pointer being followed.
        const ScriptedDialogs::Shown* m = env.dialogs.lastMessage();
        return m ? *m : ScriptedDialogs::Shown{};
    }

    // Members are destroyed from the last to the first: the window goes before the context and the
    // counters it refers to, and the environment goes last. Keep this order when adding members.
    TestEnv env;
    Counters counters;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<MDIForm1> main;
    // Raised by the end handler. Tests compare it with 1 to show that the program ended once, and
    // with 0 to show that it went on.
    int ended = 0;
};

// The names of the module commands and of the commands that always respond.
const char* const kModuleCommands[] = {
    "Command3D1", "Command3D2", "Command3D3", "Command3D4", "Command3D5", "Settings", "command3d7", "nmdb",
    "rez",        "mmaster",    "rech",       "stat",       "sete",       "dbpfleg",  "sichern",    "wiederherstellen",
    "changeuser", "newuser",    "deluser",    "schowuser",  "inf"};
// Exit, and help in both its forms: the toolbar button and the menu item.
const char* const kAlwaysOn[] = {"Command3D6", "Ende", "kostmohilfe1"};

} // namespace

// For each command, opens the modules around its target, presses the control and compares the
// whole set of open modules. This catches a module closed by mistake as well as one left open. The
// toolbar and menu forms of a command are separate rows because they differ: "Command3D4" also
// closes the recipe and Meal-Master windows, while "rech" leaves them open.
TEST(MDIForm1, RoutingTable)
{
    Program p;
    p.start();
    using M = Module;
    struct Route {
        const char* control;
        // Modules that must be gone afterwards. Those not listed must still be open.
        std::set<Module> closes;
        std::optional<Module> shows; // nullopt: the settings dialog
        // Whether the command shows the busy cursor at least once.
        bool hourglass;
    };
    // Five of the six modules. The food editor is missing here and in the other rows too, so each
    // command is expected to leave it open.
    const std::set<Module> allButEditor = {M::FoodBrowser, M::Statistics, M::Calculator, M::RecipeBrowser,
                                           M::MealMaster};
    const Route routes[] = {
        {"Command3D2", {}, M::FoodBrowser, true},
        {"nmdb", {}, M::FoodBrowser, true},
        {"Command3D1", {}, M::RecipeBrowser, false},
        {"rez", {}, M::RecipeBrowser, true},
        {"Command3D5", {}, M::MealMaster, false},
        {"mmaster", {}, M::MealMaster, true},
        {"Command3D4", {M::FoodBrowser, M::Statistics, M::RecipeBrowser, M::MealMaster}, M::Calculator, false},
        {"rech", {M::FoodBrowser, M::Statistics}, M::Calculator, true},
        {"Command3D3", {M::Calculator, M::FoodBrowser}, M::Statistics, false},
        {"stat", {M::FoodBrowser}, M::Statistics, false},
        {"Settings", allButEditor, std::nullopt, false},
        {"sete", allButEditor, std::nullopt, false},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.control);
        // Every module open except the one the command shows.
        for (Module m : kAllModules) {
            // The target starts closed, so finding it open later proves that the command opened
            // it. The settings rows have no target and start with all six modules open.
            if (r.shows && m == *r.shows)
                p.main->closeModule(m);
            else
                p.main->showModule(m);
        }
        // Removes the dialog of an earlier row, which would otherwise pass for a new one. When
        // there is none, deleting a null pointer does nothing.
        delete p.topLevel("Setup");
        flushDeletes();
        // Taken after the setup, so that whatever opening and closing the modules has counted is
        // left out of the comparison.
        const int fills = p.counters.statisticsFills;
        const int busy = p.env.dialogs.busyCount();

        p.press(r.control);
        flushDeletes();

        for (Module m : kAllModules) {
            // Covers the target as well: it is never in its own `closes` set, so it is expected to
            // be open.
            const bool open = !r.closes.count(m);
            EXPECT_EQ(p.main->module(m) != nullptr, open) << moduleName(m);
        }
        QWidget* shown = r.shows ? p.main->module(*r.shows) : p.topLevel("Setup");
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        // An empty optional is unequal to any Module, so the settings rows expect no fill. The two
        // statistics rows expect exactly one.
        EXPECT_EQ(p.counters.statisticsFills - fills, r.shows == M::Statistics ? 1 : 0);
        EXPECT_EQ(p.env.dialogs.busyCount() > busy, r.hourglass);
        // The busy cursor has to be taken back by the time the command returns, whether or not it
        // was shown.
        EXPECT_EQ(p.env.dialogs.busyDepth(), 0);
    }
    EXPECT_TRUE(p.env.dialogs.shown().empty());
}

// Goes through the buttons in the expected order and checks picture, position and hint for each. A
// button moved out of order fails on its x position even if all else is right.
TEST(MDIForm1, ToolbarButtonsExplainThemselvesLeftToRight)
{
    Program p;
    p.start();
    // Gives the window time to lay out its children. Before that their positions would say nothing
    // about the order.
    QTest::qWait(10);
    const std::pair<const char*, const char*> buttons[] = {
        {"Command3D2", "Aufruf Nahrungsmitteldatenbank"},
        {"Command3D1", "Aufruf Rezeptmodul"},
        {"Command3D5", "Aufruf Meal-Master Modul"},
        {"Command3D4", "Lädt Nährstoffrechner"},
        {"Command3D3", "Zeigt Statistik des ausgewählten Users"},
        {"Settings", "Programm Setup"},
        {"command3d7", "Datenbankpflege"},
        {"Command3D6", "Hilfe"},
        {"Ende", "Und tschueß..."},
    };
    QWidget* picture = p.main->findChild<QWidget*>(QStringLiteral("Picture1"));
    ASSERT_NE(picture, nullptr);
    // Positions are taken relative to the toolbar panel, so they stay comparable for widgets that
    // sit in nested containers.
    const auto xOf = [&](QWidget* w) { return w->mapTo(picture, QPoint(0, 0)).x(); };
    // Starts below 0, so that a first button at x = 0 still counts as further right.
    int lastX = -1;
    for (const auto& [name, hint] : buttons) {
        SCOPED_TRACE(name);
        QToolButton* b = p.button(name);
        ASSERT_NE(b, nullptr);
        EXPECT_GT(opaquePixels(b->icon()), 100); // the picture is there, not an empty icon
        EXPECT_GT(xOf(b), lastX);
        lastX = xOf(b);

        // The event is sent straight to the button, so the test doesn't depend on where the real
        // mouse pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(b, &enter);
        EXPECT_EQ(p.main->statusText(), QString::fromUtf8(hint));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
        // Leaving has to clear the hint, or the text of the last button would stay in the panel.
        EXPECT_EQ(p.main->statusText(), QString());
    }

    // The group labels stand over their groups.
    QLabel* groupMain = nullptr;
    QLabel* groupUtilities = nullptr;
    // The labels are recognised by their text, as the user sees them.
    for (QLabel* l : picture->findChildren<QLabel*>()) {
        if (l->text() == QLatin1String("Hauptmodule"))
            groupMain = l;
        if (l->text() == QLatin1String("Utilities"))
            groupUtilities = l;
    }
    ASSERT_TRUE(groupMain && groupUtilities);
    EXPECT_LE(xOf(groupMain), xOf(p.button("Command3D2")));
    // "Utilities" has to begin after the last main module button, "Command3D5", and no later than
    // its own first button, "Command3D4".
    EXPECT_GT(xOf(groupUtilities), xOf(p.button("Command3D5")));
    EXPECT_LE(xOf(groupUtilities), xOf(p.button("Command3D4")));
    EXPECT_LT(groupMain->mapTo(picture, QPoint(0, 0)).y(), p.button("Command3D2")->mapTo(picture, QPoint(0, 0)).y());

    // A closing module window empties the panel.
    p.main->showModule(Module::FoodEditor);
    // Puts a text in by hand, so that the empty panel below must come from the closing window.
    p.main->setStatusText(QStringLiteral("Hilfe"));
    p.main->closeModule(Module::FoodEditor);
    flushDeletes();
    EXPECT_EQ(p.main->statusText(), QString());
}

// Sends each shortcut as real key presses to the main window and checks the effect, so a wrong
// key, a command without a connection or two commands on the same key would show. All items run in
// one Program, one after the other.
TEST(MDIForm1, MenuItemsAndShortcuts)
{
    Program p;
    p.start({QStringLiteral("Anna"), QStringLiteral("Bert")});
    p.main->activateWindow();
    // Qt delivers window shortcuts to the active window. Without this wait the key presses could
    // be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.main.get()));
    auto& d = p.env.dialogs;

    struct Item {
        const char* name;
        const char* caption;
        QKeySequence key;
        // Queues the replies for the dialogs the command opens. Left empty for commands that ask
        // nothing.
        std::function<void()> answer;
        // Evaluated after the key press and true if the command did its work.
        std::function<bool()> happened;
    };
    const auto windowShown = [&p](const char* name) {
        // The inner function runs long after this one has returned, so it copies the name pointer
        // and refers just to `p`, which lives through the test.
        return [&p, name] { return p.topLevel(name) && p.topLevel(name)->isVisible(); };
    };
    const auto lastTitleIs = [&d](const char* title) {
        // Looks at the last dialog of whatever kind. The check for an empty list protects back().
        return [&d, title] { return !d.shown().empty() && d.shown().back().title == QString::fromUtf8(title); };
    };
    const Item items[] = {
        {"rech",
         "Rechner",
         QKeySequence(Qt::CTRL | Qt::Key_R),
         {},
         [&] { return p.main->module(Module::Calculator) != nullptr; }},
        {"stat", "Statistik", QKeySequence(Qt::CTRL | Qt::Key_S), {}, [&] { return p.counters.statisticsFills == 1; }},
        {"sete", "Settings", QKeySequence(Qt::CTRL | Qt::Key_G), {}, windowShown("Setup")},
        {"dbpfleg", "Datenbankpflege", QKeySequence(Qt::CTRL | Qt::Key_D), [&] { d.answerOpenFile(std::nullopt); },
         lastTitleIs("Datenbank komprimieren")},
        {"changeuser", "User &wechseln", QKeySequence(Qt::CTRL | Qt::Key_W), {}, windowShown("Userlist")},
        {"newuser", "User &hinzufügen", QKeySequence(Qt::CTRL | Qt::Key_H), [&] { d.answerInput(std::nullopt); },
         lastTitleIs("Neuer User")},
        {"deluser", "User &löschen", QKeySequence(Qt::CTRL | Qt::Key_L),
         [&] {
             // Deleting asks twice: first for the name, then for confirmation of the message that
             // no such user exists.
             d.answerInput(QStringLiteral("Zoe"));
             d.answerMessage(MsgResult::Ok);
         },
         [&] { return d.messages().contains(QStringLiteral("User nicht gelöscht, bzw. nicht vorhanden")); }},
        {"schowuser", "User &anzeigen", QKeySequence(Qt::CTRL | Qt::Key_A), {}, windowShown("usershow")},
        {"kostmohilfe1",
         "Hilfe Index ",
         QKeySequence(Qt::Key_F1),
         {},
         [&] { return p.env.help.calls() == QStringList{p.env.programDir() + QStringLiteral("kostmo.hlp#index")}; }},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        QAction* a = p.action(item.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(item.caption));
        // Calling an empty std::function would throw.
        if (item.answer)
            item.answer();
        // An earlier item may have opened a window that took the focus, so the main window is
        // activated again for each shortcut.
        p.main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.main.get()));
        QTest::keySequence(p.main.get(), item.key);
        EXPECT_TRUE(item.happened());
    }
    // A leftover answer would mean that a command didn't open a dialog it should have.
    EXPECT_EQ(d.pendingAnswers(), 0);

    // The menu bar, left to right; the first three are commands without items.
    QStringList captions;
    for (QAction* a : p.main->menuBar()->actions())
        captions << a->text();
    EXPECT_EQ(captions,
              (QStringList{u"&Nahrungsmittel"_s, u"&Rezepte"_s, u"&MM"_s, u"U&tilities"_s, u"&User"_s, u"&Info"_s}));
    // These entries act at once when clicked, so no submenu may hang from them.
    for (const char* top : {"nmdb", "rez", "mmaster"})
        EXPECT_EQ(p.action(top)->menu(), nullptr) << top;
    EXPECT_EQ(p.action("inf")->text(), QStringLiteral("Über Kostmo"));
}

// Collects the text of the labels in the about window and checks that version, licence and the two
// notes on the seed data are there.
TEST(MDIForm1, About)
{
    Program p;
    p.start();
    p.press("inf");
    QWidget* about = nullptr;
    // The window is recognised by its title among the children of the main window. isWindow()
    // leaves out embedded widgets.
    for (QWidget* w : p.main->findChildren<QWidget*>())
        if (w->isWindow() && w->windowTitle() == QStringLiteral("Über Kostmo"))
            about = w;
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    QStringList texts;
    for (QLabel* l : about->findChildren<QLabel*>())
        texts << l->text();
    // Joined into one text, so the notes may move from one label to another without breaking the
    // test.
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Version 2.0")));
    EXPECT_TRUE(all.contains(QStringLiteral("MIT-Lizenz")));
    EXPECT_TRUE(all.contains(QString::fromUtf8(kSeedSourceNote)));
    EXPECT_TRUE(all.contains(QString::fromUtf8(kSeedTermsNote)));
}

// With no stored user the window offers just the calculator, exit and help. The test checks the
// enabled states, then tries disabled commands by mouse and by keyboard, and finally leaves
// without saving.
TEST(MDIForm1, FirstStartLeavesOnlyExitAndHelp)
{
    Program p;
    // Neither users nor a current one: this is what puts the context into the first-start state
    // asserted below.
    p.start({}, QString());
    ASSERT_EQ(p.ctx->userState, UserState::FirstStart);
    EXPECT_NE(p.main->module(Module::Calculator), nullptr);

    for (const char* name : kModuleCommands)
        EXPECT_FALSE(p.enabled(name)) << name;
    for (const char* name : kAlwaysOn)
        EXPECT_TRUE(p.enabled(name)) << name;
    // The menus themselves are off as well, not just their items. The info menu stays open because
    // help is in it.
    EXPECT_FALSE(p.main->findChild<QMenu*>(QStringLiteral("ut"))->menuAction()->isEnabled());
    EXPECT_FALSE(p.main->findChild<QMenu*>(QStringLiteral("ola"))->menuAction()->isEnabled());
    EXPECT_TRUE(p.main->findChild<QMenu*>(QStringLiteral("infas"))->menuAction()->isEnabled());

    // Disabled commands do nothing, also from the keyboard; help answers.
    p.main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.main.get()));
    // Tried through the toolbar and the menu, since each has its own enabled state.
    p.press("Command3D2");
    p.press("nmdb");
    QTest::keySequence(p.main.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // If this shortcut still worked, the box asking for a new user's name would turn up in the
    // list of shown dialogs checked at the end.
    QTest::keySequence(p.main.get(), QKeySequence(Qt::CTRL | Qt::Key_H));
    EXPECT_EQ(p.main->module(Module::FoodBrowser), nullptr);
    EXPECT_EQ(p.counters.statisticsFills, 0);
    p.press("Command3D6");
    QTest::keySequence(p.main.get(), QKeySequence(Qt::Key_F1));
    // One call from the toolbar button and one from F1.
    EXPECT_EQ(p.env.help.calls().size(), 2);

    // Exit ends at once and leaves no user behind.
    p.press("Ende");
    EXPECT_EQ(p.ended, 1);
    EXPECT_TRUE(p.main->programHasEnded());
    // The context holds the name "Neu", but that user was never saved. Exit must not record a
    // current user without data.
    EXPECT_EQ(storedCurrentUser(p.env), QStringLiteral("<none>"));
    EXPECT_TRUE(p.env.dialogs.shown().empty());

    // The switch works in both directions: the same commands that were off above must all come
    // back.
    p.main->setModuleCommandsEnabled(true);
    for (const char* name : kModuleCommands)
        EXPECT_TRUE(p.enabled(name)) << name;
}

// Five users are the limit. The refusal has to come before the name is asked for, and must leave
// user, state and commands as they were.
TEST(MDIForm1, AddUserRefusesASixthUserBeforeAsking)
{
    Program p;
    p.start({u"Anna"_s, u"Bert"_s, u"Cleo"_s, u"Dora"_s, u"Emil"_s});
    p.env.dialogs.answerMessage(MsgResult::Ok);
    p.press("newuser"); // an input box would fail the test: none is answered
    // Exactly one dialog, the refusal. This check also protects the access to the last message.
    ASSERT_EQ(p.env.dialogs.shown().size(), 1u);
    EXPECT_EQ(p.lastMessage().text,
              QStringLiteral("Es sind maximal 5 User möglich. Löschen Sie unter 'Benutzer löschen' einen Benutzer"));
    EXPECT_EQ(p.ctx->currentUser, QStringLiteral("Anna"));
    EXPECT_EQ(p.ctx->userState, UserState::Normal);
    EXPECT_TRUE(p.main->moduleCommandsEnabled());
}

// Runs the name box through cancel, empty, too long and just short enough. An accepted name
// switches to the adding state and opens the calculator, while nothing is stored yet; the other
// cases change nothing but the closed module.
TEST(MDIForm1, AddUserAsksForAName)
{
    struct Case {
        const char* name;
        std::optional<QString> answer;
        QString message; // empty: none
        bool accepted;
    };
    // The longest name allowed. With one more character it is refused.
    const QString twenty(20, QLatin1Char('x'));
    const Case cases[] = {
        {"cancelled", std::nullopt, {}, false},
        {"empty", QString(), {}, false},
        {"21 characters", twenty + u"y"_s, QStringLiteral("Der Username darf maximal 20 Zeichen lang sein"), false},
        {"20 characters", twenty, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh program for each case, because an accepted name changes the state and locks the
        // commands.
        Program p;
        // Four users leave room for a fifth, so the limit doesn't interfere.
        p.start({u"Anna"_s, u"Bert"_s, u"Cleo"_s, u"Dora"_s});
        // Open beforehand to show that the command closes it even when the name is then cancelled
        // or refused.
        p.main->showModule(Module::RecipeBrowser);
        p.env.dialogs.answerInput(c.answer);
        if (!c.message.isEmpty())
            p.env.dialogs.answerMessage(MsgResult::Ok);

        p.press("newuser");

        const auto& shown = p.env.dialogs.shown();
        ASSERT_FALSE(shown.empty());
        // The name box comes first in each case. A message about the name can just follow it.
        EXPECT_EQ(shown.front().kind, ScriptedDialogs::Kind::Input);
        EXPECT_EQ(shown.front().text, QStringLiteral("Geben Sie Ihren Namen ein !"));
        EXPECT_EQ(shown.front().title, QStringLiteral("Neuer User"));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(p.env.dialogs.messages().isEmpty());
        } else {
            EXPECT_EQ(p.lastMessage().text, c.message);
            EXPECT_EQ(p.lastMessage().title, QStringLiteral("Datenbankfehler"));
            EXPECT_EQ(p.lastMessage().icon, MsgIcon::Stop);
        }
        EXPECT_EQ(p.main->module(Module::RecipeBrowser), nullptr); // closed before asking
        // An accepted name becomes the current user in memory at once. The stored tables are
        // checked separately below and still know nothing of it.
        EXPECT_EQ(p.ctx->currentUser, c.accepted ? twenty : QStringLiteral("Anna"));
        EXPECT_EQ(p.ctx->userState, c.accepted ? UserState::AddingUser : UserState::Normal);
        // While a user is being added the module commands are locked, as at a first start, until
        // the calculator has saved.
        EXPECT_EQ(p.main->moduleCommandsEnabled(), !c.accepted);
        EXPECT_EQ(p.enabled("Command3D2"), !c.accepted);
        EXPECT_EQ(p.enabled("newuser"), !c.accepted);
        EXPECT_EQ(p.main->module(Module::Calculator) != nullptr, c.accepted);
        // Still four users, and Anna is still the stored current one, in the accepted case too.
        // Leaving the program now would lose just the new name.
        EXPECT_EQ(storedUsers(p.env).size(), 4);
        EXPECT_EQ(storedCurrentUser(p.env), QStringLiteral("Anna"));
    }
}

// Covers the active user, an unknown name, an empty name and a cancelled box. The last three end
// in the same message. No case may touch the users or their intake.
TEST(MDIForm1, DeleteUserRefusals)
{
    Program p;
    p.start({u"Anna"_s, u"Bert"_s});
    // Gives the active user a record that a wrong deletion would remove.
    p.env.addIntake(u"Anna"_s, u"21-12-26"_s, u"Apfel  100 g"_s);
    struct Case {
        std::optional<QString> answer;
        QString message, title;
        MsgIcon icon;
    };
    // Written in a different case from "Anna": the active user has to be recognised regardless of
    // upper and lower case.
    const Case cases[] = {
        {QStringLiteral("aNNA"), QStringLiteral("Der zur Zeit aktive User kann nicht gelöscht werden !"),
         QStringLiteral("Fehler"), MsgIcon::Stop},
        {QStringLiteral("Zoe"), QStringLiteral("User nicht gelöscht, bzw. nicht vorhanden"), kProgramTitle,
         MsgIcon::None},
        {QString(), QStringLiteral("User nicht gelöscht, bzw. nicht vorhanden"), kProgramTitle, MsgIcon::None},
        {std::nullopt, QStringLiteral("User nicht gelöscht, bzw. nicht vorhanden"), kProgramTitle, MsgIcon::None},
    };
    for (const Case& c : cases) {
        // A cancelled box has no text, so a marker stands in for it in the failure output.
        SCOPED_TRACE(c.answer.value_or(u"<cancel>"_s).toStdString());
        // Earlier cases are forgotten, so the count and the index below refer to this case alone.
        p.env.dialogs.clearShown();
        p.env.dialogs.answerInput(c.answer);
        p.env.dialogs.answerMessage(MsgResult::Ok);
        p.press("deluser");
        // The name box and the message that refuses. The box itself is entry 0.
        ASSERT_EQ(p.env.dialogs.shown().size(), 2u);
        EXPECT_EQ(p.env.dialogs.shown()[0].text, QStringLiteral("Geben Sie den Namen des zu löschenden Benutzers ein"));
        EXPECT_EQ(p.lastMessage().text, c.message);
        EXPECT_EQ(p.lastMessage().title, c.title);
        EXPECT_EQ(p.lastMessage().icon, c.icon);
    }
    EXPECT_EQ(storedUsers(p.env), (QStringList{u"Anna"_s, u"Bert"_s}));
    EXPECT_EQ(intakeUsers(p.env), QStringList{u"Anna"_s});
    EXPECT_EQ(p.ctx->currentUser, QStringLiteral("Anna"));
}

// Bert's three records stand first, in the middle and last, with other users' records between
// them. Deleting just the first match, or stopping at a record that belongs to someone else, would
// leave a "Bert" in the result.
TEST(MDIForm1, DeleteUserRemovesTheUserAndAllTheirIntake)
{
    Program p;
    p.start({u"Anna"_s, u"Bert"_s, u"Cleo"_s});
    p.env.addIntake(u"Bert"_s, u"01-01-26"_s, u"Apfel  100 g"_s);
    p.env.addIntake(u"Anna"_s, u"01-01-26"_s, u"Brot  50 g"_s);
    p.env.addIntake(u"Bert"_s, u"15-06-26"_s, u"Milch  200 g"_s);
    p.env.addIntake(u"Cleo"_s, u"15-06-26"_s, u"Käse  30 g"_s);
    p.env.addIntake(u"Bert"_s, u"22-12-26"_s, u"(R)Suppe"_s);

    // Typed in lower case but stored as "Bert", so the match must ignore case.
    p.env.dialogs.answerInput(QStringLiteral("bert"));
    p.press("deluser");

    // A successful deletion says nothing; just the name box was shown.
    EXPECT_TRUE(p.env.dialogs.messages().isEmpty());
    // The users before and after the deleted one keep their order.
    EXPECT_EQ(storedUsers(p.env), (QStringList{u"Anna"_s, u"Cleo"_s}));
    EXPECT_EQ(intakeUsers(p.env), (QStringList{u"Anna"_s, u"Cleo"_s}));
    EXPECT_EQ(p.ctx->currentUser, QStringLiteral("Anna"));
    EXPECT_EQ(storedCurrentUser(p.env), QStringLiteral("Anna"));
}

// Picks another user from the list window and checks what has to follow: context, title, stored
// current user, reference values and open modules.
TEST(MDIForm1, SwitchUser)
{
    Program p;
    // Zora is stored before Anna. The list would look different if it were sorted by name.
    p.start({u"Zora"_s, u"Anna"_s}, u"Anna"_s);
    // What the context should hold after the switch: the sample values with the energy changed to
    // 2600. The block below writes the same change into the table, so Zora's values can be told
    // from Anna's.
    Naehrwerte zoraRef = test::sampleReference();
    zoraRef[Nutrient::Energy] = 2600;
    {
        auto db = Database::open(p.env.path(u"kostat.mdb"_s));
        auto t = db->openTable(QString::fromLatin1(userdaten::kTable));
        // The first record is Zora's, since she was added first.
        t->moveFirst();
        // The record has to be put into edit mode before a value is set, and update() writes it.
        // The handles are released at the end of the block, before the program reads the change.
        t->edit();
        t->setValue(userdaten::Kcal, 2600);
        t->update();
    }
    for (Module m : kAllModules)
        p.main->showModule(m);

    p.press("changeuser");
    // Statistics is closed as soon as the list opens, before a user has been chosen.
    EXPECT_EQ(p.main->module(Module::Statistics), nullptr);
    QWidget* list = p.topLevel("Userlist");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->isWindow());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("User wechseln"));
    auto* names = list->findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->item(0)->text(), QStringLiteral("Zora")); // stored order
    EXPECT_EQ(names->item(1)->text(), QStringLiteral("Anna"));

    const int busy = p.env.dialogs.busyCount();
    // List entries are not widgets, so the click goes to the viewport, at the middle of the
    // entry's rectangle.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(0)).center());
    flushDeletes();

    EXPECT_EQ(p.ctx->currentUser, QStringLiteral("Zora"));
    EXPECT_EQ(p.main->windowTitle(), QStringLiteral("Kostmo v2.0 [Zora]"));
    EXPECT_EQ(storedCurrentUser(p.env), QStringLiteral("Zora"));
    // Compares the complete set of values, so stale values of the previous user in any nutrient
    // would show.
    EXPECT_EQ(p.ctx->reference, zoraRef);
    EXPECT_GT(p.env.dialogs.busyCount(), busy);
    EXPECT_EQ(p.env.dialogs.busyDepth(), 0);
    // Calculator and food browser are closed by the switch, while the recipe and Meal-Master
    // windows stay open.
    EXPECT_EQ(p.main->module(Module::Calculator), nullptr);
    EXPECT_EQ(p.main->module(Module::FoodBrowser), nullptr);
    EXPECT_NE(p.main->module(Module::RecipeBrowser), nullptr);
    EXPECT_NE(p.main->module(Module::MealMaster), nullptr);
    // The list closes itself after the choice.
    EXPECT_EQ(p.topLevel("Userlist"), nullptr);
    EXPECT_TRUE(p.env.dialogs.shown().empty());
}

// Opens the list that just displays the users, closes it with its button, then empties the table
// and checks that neither list window appears and no message is shown.
TEST(MDIForm1, UserListWindows)
{
    Program p;
    p.start({u"Anna"_s, u"Bert"_s});
    p.press("schowuser");
    QWidget* show = p.topLevel("usershow");
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->isVisible());
    EXPECT_EQ(show->windowTitle(), QStringLiteral("Userliste"));
    auto* list = show->findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Bert"));
    // The close button is looked up inside the list window, because the main toolbar has a control
    // named "Command3D1" as well.
    QTest::mouseClick(show->findChild<QPushButton*>(QStringLiteral("Command3D1")), Qt::LeftButton);
    flushDeletes();
    EXPECT_EQ(p.topLevel("usershow"), nullptr);

    // Without any userdaten record neither list window opens.
    {
        // The block releases the handle before the commands read the table again.
        auto db = Database::open(p.env.path(u"kostat.mdb"_s));
        db->openRecordset(QString::fromLatin1(userdaten::kTable))->removeAll();
    }
    p.press("schowuser");
    p.press("changeuser");
    EXPECT_EQ(p.topLevel("usershow"), nullptr);
    EXPECT_EQ(p.topLevel("Userlist"), nullptr);
    EXPECT_TRUE(p.env.dialogs.shown().empty());
}

// Exit has to work whether kobenutzer already has a record to change or is empty and needs a new
// one. Both ways must end with a single record naming the current user.
TEST(MDIForm1, ExitRecordsTheCurrentUser)
{
    for (bool withRecord : {true, false}) {
        SCOPED_TRACE(withRecord ? "kobenutzer has a record" : "kobenutzer is empty");
        Program p;
        p.start({u"Anna"_s, u"Bert"_s});
        if (!withRecord) {
            auto db = Database::open(p.env.path(u"kostat.mdb"_s));
            db->openRecordset(QString::fromLatin1(kobenutzer::kTable))->removeAll();
        }
        // Set in the context alone, so it differs from the stored "Anna". Finding "Bert" in the
        // file afterwards proves that exit wrote it.
        p.ctx->currentUser = QStringLiteral("Bert");
        p.press("Ende");
        EXPECT_EQ(p.ended, 1);
        EXPECT_EQ(storedCurrentUser(p.env), QStringLiteral("Bert"));
        auto db = Database::open(p.env.path(u"kostat.mdb"_s));
        // Changing the user must replace the record and not add a second one.
        EXPECT_EQ(db->openTable(QString::fromLatin1(kobenutzer::kTable))->recordCount(), 1);
    }
}

// Adds a user, leaves without saving in the calculator and starts again. The whole program is
// started here, because the second start has to find its user from the files.
TEST(MDIForm1, UserAddedButNotSavedLeavesTheUserBeforeForNextTime)
{
    TestEnv env;
    env.install();
    env.addUser(u"Anna"_s, test::sampleReference());
    env.setCurrentUser(u"Anna"_s);
    Counters counters;
    {
        auto app = env.startProgram();
        ASSERT_TRUE(app && app->mainWindow());
        MDIForm1* main = app->mainWindow();
        main->setModuleFactory(standIns(counters));
        bool ended = false;
        // The flag is captured by reference. It was declared after the program, but the handler is
        // called by the click below, while the flag still exists.
        main->setEndProgramHandler([&] { ended = true; });
        env.dialogs.answerInput(QStringLiteral("Neu"));
        main->findChild<QAction*>(u"newuser"_s)->trigger();
        EXPECT_NE(main->module(Module::Calculator), nullptr);
        main->findChild<QToolButton*>(u"Ende"_s)->click();
        EXPECT_TRUE(ended);
    }
    // The block has destroyed the first program by now. "Neu" was current in memory when it ended
    // and must not have reached the file.
    EXPECT_EQ(storedCurrentUser(env), QStringLiteral("Anna"));
    auto again = env.startProgram();
    ASSERT_TRUE(again && again->mainWindow());
    EXPECT_EQ(again->context().currentUser, QStringLiteral("Anna"));
}

// Uses the real module windows, to check that the toolbar button and the menu command of each
// module open the same kind of window.
TEST(MDIForm1, RecipeAndMealMasterCommandsOpenTheirWindows)
{
    TestEnv env;
    env.install();
    env.addUser(u"Anna"_s, test::sampleReference());
    env.setCurrentUser(u"Anna"_s);
    env.dialogs.setAutoConfirmOk(false);
    auto app = env.startProgram();
    ASSERT_TRUE(app && app->mainWindow());
    MDIForm1* main = app->mainWindow();
    main->setEndProgramHandler([] {});
    const struct {
        const char* control;
        Module module;
        const char* window;
    } commands[] = {{"Command3D1", Module::RecipeBrowser, "rezepte1"},
                    {"rez", Module::RecipeBrowser, "rezepte1"},
                    {"Command3D5", Module::MealMaster, "mm"},
                    {"mmaster", Module::MealMaster, "mm"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.control);
        // Two rows share each module. Closing it and delivering the deletion makes the second
        // control open a window anew instead of finding the first one's.
        main->closeModule(c.module);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (auto* b = main->findChild<QToolButton*>(QString::fromLatin1(c.control)))
            b->click();
        else if (auto* a = main->findChild<QAction*>(QString::fromLatin1(c.control)))
            a->trigger();
        else
            FAIL() << "no control";
        QWidget* w = main->module(c.module);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(c.window));
        // Asks whether the window would be visible if the main window were, so the result doesn't
        // depend on the main window being on the screen.
        EXPECT_TRUE(w->isVisibleTo(main));
    }
    EXPECT_TRUE(env.dialogs.shown().empty());
    // Closes the windows and deletes them while the program still exists, rather than leaving them
    // to its destruction.
    main->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Compacting the file that holds the users means closing it, so the program can't simply go on. It
// reports success, asks for a restart and ends. The test then starts a new context on the same
// file to show that the data came through.
TEST(MDIForm1, CompactionOfTheUserDatabaseEndsTheProgram)
{
    Program p;
    p.start({u"Anna"_s, u"Bert"_s});
    // Two answers in the order they are needed: the file to compact, then the confirmation of the
    // result.
    p.env.dialogs.answerOpenFile(p.env.path(u"kostat.mdb"_s));
    p.env.dialogs.answerMessage(MsgResult::Ok);
    p.press("command3d7");

    const auto& shown = p.env.dialogs.shown();
    ASSERT_EQ(shown.size(), 2u);
    const FileRequest& req = shown[0].file;
    EXPECT_EQ(req.title, QStringLiteral("Datenbank komprimieren"));
    EXPECT_EQ(req.filter, QStringLiteral("MM Datenbanken (*.mdb)|*.mdb"));
    EXPECT_EQ(req.filterIndex, 1);
    // The dialog gets the folder without a trailing slash, while programDir() has one.
    EXPECT_EQ(req.initialDir + QLatin1Char('/'), p.env.programDir());
    EXPECT_TRUE(req.fileName.isEmpty());
    EXPECT_TRUE(req.mustExist);
    EXPECT_EQ(p.lastMessage().text, QStringLiteral("Komprimierung erfolgreich. Starten Sie das Programm neu !"));
    EXPECT_EQ(p.lastMessage().title, kProgramTitle);
    EXPECT_EQ(p.ended, 1);
    EXPECT_GT(p.env.dialogs.busyCount(), 0);
    EXPECT_EQ(p.env.dialogs.busyDepth(), 0);
    // All handles on the user database have to stay closed, including those of the intake, which
    // depend on it.
    EXPECT_FALSE(p.ctx->users().isOpen() || p.ctx->users().hasCurrentUserTable() || p.ctx->users().hasUserTable() ||
                 p.ctx->intake().isOpen());
    // The food database was not the one compacted and is expected to be open with its search and
    // its table.
    EXPECT_TRUE(p.ctx->foods().isOpen() && p.ctx->foods().hasSearch() && p.ctx->foods().hasTable());
    // No file of this name may be left beside the database.
    EXPECT_FALSE(QFile::exists(p.env.path(u"sichern.mdb"_s)));

    // The next start opens the compacted file.
    auto next = p.env.startContext();
    EXPECT_EQ(next->userState, UserState::Normal);
    EXPECT_EQ(next->currentUser, QStringLiteral("Anna"));
    // Users and their order are unchanged by the compaction.
    EXPECT_EQ(storedUsers(p.env), (QStringList{u"Anna"_s, u"Bert"_s}));
}

// A cancelled choice, a collection already opened in this run and a file that is no database must
// each leave the files untouched and the program running. At the end the same collection is
// compacted after all, which shows that the refusal depended on the list of opened files.
TEST(MDIForm1, CompactionRefusalsKeepTheProgramRunning)
{
    Program p;
    p.start();
    const QString mm = p.env.path(u"Sammlung.mdb"_s);
    ASSERT_TRUE(Database::create(mm));
    // The extension fits but the content doesn't, so the refusal has to come from looking into the
    // file.
    const QString text = p.env.path(u"notiz.mdb"_s);
    test::writeFile(text, "Das ist keine Datenbank.\n");
    // Opened earlier in this run, under a differently written name.
    p.ctx->mealMasterOpened << p.env.path(u"SAMMLUNG.MDB"_s);

    struct Case {
        const char* name;
        std::optional<QString> chosen;
        QString message; // empty: nothing shown after the file dialog
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, {}},
        {"collection opened in this run", mm,
         QStringLiteral("Meal-Master Datenbanken können nur direkt nach dem Programmstart komprimiert werden !")},
        {"not a database", text, QStringLiteral("Die gewählte Datei ist keine Access Datenbank !")},
    };
    // Kept for a byte-by-byte comparison after the refusals.
    const QByteArray mmBefore = test::fileBytes(mm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.env.dialogs.clearShown();
        p.env.dialogs.answerOpenFile(c.chosen);
        if (!c.message.isEmpty())
            p.env.dialogs.answerMessage(MsgResult::Ok);
        p.press("dbpfleg");
        if (c.message.isEmpty()) {
            // After a cancelled choice nothing but the file dialog has been shown.
            EXPECT_EQ(p.env.dialogs.shown().size(), 1u);
        } else {
            ASSERT_EQ(p.env.dialogs.shown().size(), 2u);
            EXPECT_EQ(p.lastMessage().text, c.message);
            EXPECT_EQ(p.lastMessage().title, QStringLiteral("Datenbankfehler"));
            EXPECT_EQ(p.lastMessage().icon, MsgIcon::Stop);
        }
        EXPECT_EQ(p.ended, 0);
        EXPECT_EQ(p.env.dialogs.busyDepth(), 0);
        // The program goes on after a refusal, so its databases and tables have to be open again
        // or still open.
        EXPECT_TRUE(p.ctx->foods().isOpen() && p.ctx->users().isOpen() && p.ctx->users().hasCurrentUserTable() &&
                    p.ctx->foods().hasSearch());
    }
    EXPECT_EQ(test::fileBytes(mm), mmBefore);
    EXPECT_EQ(test::fileBytes(text), QByteArray("Das ist keine Datenbank.\n"));

    // Not opened in this run: the same collection is compacted.
    p.ctx->mealMasterOpened.clear();
    p.env.dialogs.answerOpenFile(mm);
    p.env.dialogs.answerMessage(MsgResult::Ok);
    p.press("dbpfleg");
    EXPECT_EQ(p.lastMessage().text, QStringLiteral("Komprimierung erfolgreich. Starten Sie das Programm neu !"));
    EXPECT_EQ(p.ended, 1);
    // The collection must still be readable as a database after compaction.
    EXPECT_TRUE(Database::open(mm));
}

#include "mainwindow_test.moc"

// Saves an archive, changes the data and restores twice: the first time the question is answered
// with No, the second time with Yes. Saving leaves the program running, while a restore ends it.
TEST(MDIForm1, BackupAndRestoreFromTheUtilitiesMenu)
{
    Program p;
    p.start({u"Anna"_s});
    const QString archive = p.env.path(u"sicherung.zip"_s);
    p.env.dialogs.answerSaveFile(archive);
    p.env.dialogs.answerMessage(MsgResult::Ok);
    p.press("sichern");
    const auto& shown = p.env.dialogs.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].file.title, u"Daten sichern"_s);
    EXPECT_EQ(shown[0].file.fileName, u"kostmo-sicherung-2026-12-22.zip"_s);
    EXPECT_EQ(p.lastMessage().text, u"Die Daten wurden in "_s + archive + u" gesichert."_s);
    EXPECT_EQ(p.ended, 0);

    // "No" keeps everything; "Yes" restores and ends the program.
    p.env.addUser(u"Bert"_s, test::sampleReference());
    p.env.dialogs.answerOpenFile(archive);
    p.env.dialogs.answerMessage(MsgResult::No);
    p.press("wiederherstellen");
    EXPECT_EQ(p.ended, 0);
    // Choosing the archive alone changes nothing; the answer to the question decides.
    EXPECT_EQ(storedUsers(p.env), (QStringList{u"Anna"_s, u"Bert"_s}));

    // Three answers this time: the archive, Yes to the question, and the confirmation of the final
    // message.
    p.env.dialogs.answerOpenFile(archive);
    p.env.dialogs.answerMessage(MsgResult::Yes);
    p.env.dialogs.answerMessage(MsgResult::Ok);
    p.press("wiederherstellen");
    EXPECT_EQ(p.lastMessage().text, u"Die Daten wurden wiederhergestellt. Starten Sie das Programm neu !"_s);
    EXPECT_EQ(p.ended, 1);
    // Back to the state in the archive: Anna is there, and Bert, who was added later, is gone.
    EXPECT_EQ(storedUsers(p.env), QStringList{u"Anna"_s});
}
