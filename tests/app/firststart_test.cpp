// The whole first start, as a new user meets it: install, name, calculator, save, main window.
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "app/ui/start.h"
#include "core/usertables.h"
#include "nutrition/ui/naehrstoffrechner.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/widgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace kostmo::test;

// Walks through two first starts by typing into the real dialogs and clicking the real controls.
// In the first, a name typed into the start dialog reaches the window title and the kobenutzer
// record. The values worked out by the calculator reach the userdaten record, and a second start
// reads them back as reference values. In the second, a name that is already stored keeps the
// start dialog open and no main window appears. Both tests queue or forbid message boxes through
// the dialogs of TestEnv.
TEST(FirstStart, FromFreshInstallToTheMainWindow)
{
    TestEnv env;
    const QString ini = env.path(QStringLiteral("ko20.ini"));
    QString failure;
    auto app = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini, QStringLiteral("--install"),
                                 env.path(QStringLiteral("programm"))},
                                env.services(), &failure);
    ASSERT_TRUE(app) << failure.toStdString();
    ASSERT_TRUE(app->startDialog());

    auto* name = app->startDialog()->findChild<QLineEdit*>(QStringLiteral("Text1"));
    ASSERT_TRUE(name);
    typeInto(name, QStringLiteral("Jörg"));
    pressKey(name, Qt::Key_Return);

    MDIForm1* main = app->mainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Kostmo v2.0 [Jörg]"));
    // Until the calculator has saved reference values the module commands stay off. The food
    // button is checked as well, so that the flag and the real control can't drift apart.
    EXPECT_FALSE(main->moduleCommandsEnabled());
    QWidget* toolbar = main->findChild<QWidget*>(QStringLiteral("Picture1"));
    ASSERT_TRUE(toolbar);
    auto* foodButton = toolbar->findChild<QAbstractButton*>(QStringLiteral("Command3D2"));
    ASSERT_TRUE(foodButton);
    EXPECT_FALSE(foodButton->isEnabled());

    auto* calc = qobject_cast<Naehrstoffrechner*>(main->module(Module::Calculator));
    ASSERT_TRUE(calc) << "the calculator opens with the main window at a first start";
    clickOption(calc, "maennlich");
    clickOption(calc, "Mittel");
    typeInto(calc, "Text1", QStringLiteral("30"));
    // Sex, activity and age together give 3000. The same number is expected later in the Kcal
    // field and in the reference of the second start.
    EXPECT_EQ(calc->shownText(Nutrient::Energy), QStringLiteral("3000"));
    click(calc, "SSCommand1");

    EXPECT_TRUE(main->moduleCommandsEnabled());
    EXPECT_TRUE(foodButton->isEnabled());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Kostmo v2.0 [Jörg]"));
    EXPECT_EQ(app->context().userState, UserState::Normal);
    // No event loop runs here, so a window waiting for its deferred deletion would linger.
    // Delivering these events first makes the null check below meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->module(Module::Calculator), nullptr);

    // Reads the result through a database handle of the test's own, so the checks see what was
    // stored and not what the context holds in memory.
    auto db = Database::open(env.path(QStringLiteral("programm/kostat.mdb")));
    auto users = db->openTable(QString::fromLatin1(userdaten::kTable));
    ASSERT_EQ(users->recordCount(), 1);
    EXPECT_EQ(users->text(userdaten::Name), QStringLiteral("Jörg"));
    // Positions and values share one array of doubles. The small integer positions are held
    // exactly, so the cast back to int below loses nothing.
    const double expected[][2] = {{userdaten::Kcal, 3000},      {userdaten::Fett, 81},     {userdaten::Kohleh, 402},
                                  {userdaten::Proteine, 59},    {userdaten::VitaminC, 75}, {userdaten::VitaminE, 12},
                                  {userdaten::Kalium, 2000},    {userdaten::Calcium, 900}, {userdaten::Magnesium, 350},
                                  {userdaten::Cholesterin, 300}};
    for (const auto& [pos, value] : expected)
        EXPECT_DOUBLE_EQ(users->number(int(pos)), value) << "position " << pos;
    // The option clicked was "Mittel", but the record holds the longer word.
    EXPECT_EQ(users->text(userdaten::Taetigkeit), QStringLiteral("Mittelschwerarbeiter"));
    EXPECT_EQ(users->text(userdaten::Alter), QStringLiteral("30"));
    EXPECT_EQ(users->text(userdaten::Geschlecht), QStringLiteral("maennlich"));
    auto current = db->openTable(QString::fromLatin1(kobenutzer::kTable));
    ASSERT_EQ(current->recordCount(), 1);
    EXPECT_EQ(current->text(kobenutzer::Name), QStringLiteral("Jörg"));
    EXPECT_TRUE(env.dialogs.shown().empty());

    // The next start goes straight to the main window.
    db.reset();
    // The program and the test's handle are both gone before the second start, which therefore has
    // to take its state from the files.
    app.reset();
    // No --install this time: the ini written by the first start has to lead to the existing
    // installation.
    auto again = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini}, env.services(), &failure);
    ASSERT_TRUE(again && again->mainWindow()) << failure.toStdString();
    EXPECT_EQ(again->context().reference[Nutrient::Energy], 3000);
}

TEST(FirstStart, ANameThatIsAUserAlreadyIsRefused)
{
    TestEnv env;
    env.install();
    // kostat.mdb knows a user but no current one: the first-start dialog opens.
    env.addUser(QStringLiteral("Jürgen"), kostmo::test::sampleReference());
    // Without automatic confirmation a message box needs a queued answer, so an unexpected one
    // can't pass unnoticed.
    env.dialogs.setAutoConfirmOk(false);
    auto app = env.startProgram();
    ASSERT_TRUE(app);
    ASSERT_TRUE(app->startDialog());
    auto* name = app->startDialog()->findChild<QLineEdit*>(QStringLiteral("Text1"));
    ASSERT_TRUE(name);
    // Differs from the stored "Jürgen" in case alone, umlaut included. A comparison that folds
    // just ASCII letters would take Ü and ü as different and let the name through.
    typeInto(name, QStringLiteral("JÜRGEN"));
    // Queued before the key press, because the message is raised while the key is being handled.
    env.dialogs.answerMessage(MsgResult::Ok);
    pressKey(name, Qt::Key_Return);
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].text, QStringLiteral("Diesen Usernamen gibt es bereits"));
    EXPECT_EQ(env.dialogs.shown()[0].title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(env.dialogs.shown()[0].icon, MsgIcon::Stop);
    // The refusal leaves the user where they were, with the dialog open for another name.
    EXPECT_FALSE(app->mainWindow());
    EXPECT_TRUE(app->startDialog()->isVisible());
    EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
}
