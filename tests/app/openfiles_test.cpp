// Meal-Master files given to the program: on its command line, or handed over by a later start
// on the same program directory.
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "core/usertables.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/ui/mm.h"
#include "platform/database.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/testfiles.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace kostmo;
using kostmo::test::TestEnv;

namespace {

const QString kQuestion = QStringLiteral("Wollen Sie die Rezepte vor dem Report auswählen?");

class OpenFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.dialogs.setAutoConfirmOk(false);
        env.install();
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
        collection = env.path(QStringLiteral("rezepte.mdb"));
        ASSERT_TRUE(MmStore::create(collection).ok());
        auto db = Database::open(env.path(QStringLiteral("kostat.mdb")));
        auto t = db->openTable(QString::fromLatin1(kobenutzer::kTable));
        t->moveFirst();
        t->edit();
        t->setValue(kobenutzer::MealMaster, collection);
        t->update();
    }
    void TearDown() override { EXPECT_EQ(env.dialogs.pendingAnswers(), 0); }

    // A Meal-Master file with one recipe.
    QString recipeFile(const char* name, const char* title)
    {
        const QString path = env.path(QString::fromUtf8(name));
        test::writeFile(path, QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: ") + title +
                                  "\r\n Categories: Suppen\r\n      Yield: 4 servings\r\n\r\n"
                                  "      1    Zwiebel\r\n\r\nKochen.\r\nMMMMM\r\n");
        return path;
    }
    QStringList storedTitles() const
    {
        MmStore s;
        EXPECT_TRUE(s.open(collection).ok());
        return orThrow(s.search(MmSearch{})).titles;
    }
    std::unique_ptr<KostmoApp> start(const QStringList& files, QString* failure, bool* handedOver)
    {
        return KostmoApp::start(QStringList{QStringLiteral("kostmo"), QStringLiteral("--ini"), env.iniFile()} + files,
                                env.services(), failure, handedOver);
    }
    // Lets the event loop run until `n` messages were shown (or a second has passed).
    void waitForMessages(qsizetype n)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return env.dialogs.messages().size() >= n; }, 1000));
        QApplication::processEvents();
    }

    TestEnv env;
    QString collection;
};

} // namespace

// The files of the command line are imported once the main window shows.
TEST_F(OpenFiles, FilesOfTheCommandLine)
{
    const QString file = recipeFile("suppe.mmf", "Erbsensuppe");
    QString failure;
    bool handedOver = true;
    auto app = start({file}, &failure, &handedOver);
    ASSERT_TRUE(app && app->mainWindow()) << failure.toStdString();
    EXPECT_FALSE(handedOver);
    EXPECT_TRUE(env.dialogs.shown().empty()); // not before the window is there

    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerMessage(MsgResult::Ok);
    waitForMessages(2);
    EXPECT_EQ(env.dialogs.messages(), (QStringList{kQuestion, QStringLiteral(" 1  Rezepte wurden importiert !")}));
    EXPECT_TRUE(qobject_cast<Mm*>(app->mainWindow()->module(Module::MealMaster)));
    EXPECT_EQ(storedTitles(), QStringList{QStringLiteral("Erbsensuppe")});
}

// A later start with files hands them to the running program and ends without a failure; the
// running one comes to the front and imports them. Without files the later start is refused.
TEST_F(OpenFiles, ALaterStartHandsItsFilesToTheRunningProgram)
{
    auto running = env.startProgram();
    ASSERT_TRUE(running && running->mainWindow());
    ASSERT_TRUE(running->channel());
    running->mainWindow()->showMinimized();

    const QStringList files{recipeFile("eins.mmf", "Erbsensuppe"), recipeFile("ZWEI.MMF", "Linsensuppe")};
    QString failure;
    bool handedOver = false;
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerMessage(MsgResult::Ok);
    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerMessage(MsgResult::Ok);
    auto later = start(files, &failure, &handedOver);
    EXPECT_FALSE(later);
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    waitForMessages(4);
    const QString counted = QStringLiteral(" 1  Rezepte wurden importiert !");
    EXPECT_EQ(env.dialogs.messages(), (QStringList{kQuestion, counted, kQuestion, counted}));
    EXPECT_EQ(storedTitles(), (QStringList{QStringLiteral("Erbsensuppe"), QStringLiteral("Linsensuppe")}));
    EXPECT_FALSE(running->mainWindow()->isMinimized());
    EXPECT_TRUE(qobject_cast<Mm*>(running->mainWindow()->module(Module::MealMaster)));

    env.dialogs.clearShown();
    env.dialogs.answerMessage(MsgResult::Ok);
    later = start({}, &failure, &handedOver);
    EXPECT_FALSE(later);
    EXPECT_FALSE(handedOver);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Das Programmverzeichnis "))) << failure.toStdString();
    EXPECT_EQ(env.dialogs.messages(), QStringList{failure});

    // Once the running program has ended, a start with files is a start of its own.
    running.reset();
    env.dialogs.clearShown();
    auto next = start({files[0]}, &failure, &handedOver);
    ASSERT_TRUE(next && next->mainWindow());
    EXPECT_FALSE(handedOver);
    env.dialogs.answerMessage(MsgResult::Cancel);
    waitForMessages(1);
    EXPECT_EQ(env.dialogs.messages(), QStringList{kQuestion});
}

// During a first start the files wait until the module commands are enabled.
TEST_F(OpenFiles, DuringAFirstStartTheFilesWait)
{
    auto ctx = env.startContext();
    ctx->userState = UserState::FirstStart;
    MDIForm1 main(*ctx);
    main.show();
    ASSERT_FALSE(main.moduleCommandsEnabled());
    main.openMealMasterFiles({recipeFile("suppe.mmf", "Erbsensuppe")});
    QApplication::processEvents();
    EXPECT_TRUE(env.dialogs.shown().empty());
    EXPECT_FALSE(main.module(Module::MealMaster));

    env.dialogs.answerMessage(MsgResult::No);
    env.dialogs.answerMessage(MsgResult::Ok);
    main.setModuleCommandsEnabled(true);
    waitForMessages(2);
    EXPECT_EQ(env.dialogs.messages(), (QStringList{kQuestion, QStringLiteral(" 1  Rezepte wurden importiert !")}));
    EXPECT_EQ(storedTitles(), QStringList{QStringLiteral("Erbsensuppe")});
}
