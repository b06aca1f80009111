// A started program with the recipe browser open; finders for the recipe windows' controls.
#pragma once

#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "tests/recipes/recipefixture.h"
#include "tests/testlib/widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace kostmo::test {

// Runs the whole program for window tests, with one user signed in and the recipe browser shown,
// and lets a test script the message boxes it expects. A test calls start() itself, after any
// preparation of the environment. Before an action that raises a box it calls expectMessage, which
// queues the answer and records the expected box; checkMessages afterwards compares the record
// with what was shown. The row helpers read the database file directly.
class RecipeWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With automatic confirmation off, boxes depend on the answers queued by expectMessage.
        env.dialogs.setAutoConfirmOk(false);
        env.install();
        env.addUser(QStringLiteral("Anna"), sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
    }
    void TearDown() override
    {
        // An answer still queued here means that an expected box did not appear.
        EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
        app.reset();
    }

    void start()
    {
        // A failed ASSERT leaves only start(), not the calling test, so code after the call can
        // still meet null pointers.
        app = env.startProgram();
        ASSERT_TRUE(app);
        main = app->mainWindow();
        ASSERT_TRUE(main);
        browser = main->showModule(Module::RecipeBrowser);
        ASSERT_TRUE(browser);
    }

    // A top-level window of the main window side by its name, when visible.
    QWidget* window(const char* name)
    {
        // Windows closed with a deferred deletion are destroyed first; otherwise findChildren
        // could still return them.
        settle();
        // Several widgets may carry the same name, so hidden and embedded ones are passed over
        // until a visible top-level one turns up.
        for (QWidget* w : main->findChildren<QWidget*>(QString::fromUtf8(name)))
            if (w->isWindow() && w->isVisible())
                return w;
        return nullptr;
    }
    QWidget* editor() { return window("Rezepte"); }

    QStringList items(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // One step of a spin button (`Spin1`, `Spin2`).
    void spin(QWidget* in, const char* name, bool up)
    {
        auto* s = child<QWidget>(in, name);
        ASSERT_TRUE(s);
        click(s->findChild<QToolButton*>(up ? QStringLiteral("up") : QStringLiteral("down")));
    }

    // Expect one message box with exactly this text, title, icon and buttons, answered with `answer`.
    void expectMessage(const QString& text, const QString& title = kProgramTitle, MsgIcon icon = MsgIcon::None,
                       MsgButtons buttons = MsgButtons::Ok, MsgResult answer = MsgResult::Ok)
    {
        env.dialogs.answerMessage(answer);
        m_expected.push_back({text, title, icon, buttons});
    }
    // Checks that exactly the expected boxes were shown since the last check.
    void checkMessages()
    {
        // Only message boxes are compared; other kinds of dialog in the record are left out of the
        // count.
        std::vector<ScriptedDialogs::Shown> shown;
        for (const ScriptedDialogs::Shown& s : env.dialogs.shown())
            if (s.kind == ScriptedDialogs::Kind::Message)
                shown.push_back(s);
        // The sizes must agree before the loop, which uses one index for both lists. On a mismatch
        // the texts of the boxes are printed.
        ASSERT_EQ(shown.size(), m_expected.size()) << env.dialogs.messages().join(QStringLiteral(" | ")).toStdString();
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].text, m_expected[i].text);
            EXPECT_EQ(shown[i].title, m_expected[i].title);
            EXPECT_EQ(shown[i].icon, m_expected[i].icon);
            EXPECT_EQ(shown[i].buttons, m_expected[i].buttons);
        }
        // Both lists are emptied together, so the next check covers only the boxes that follow.
        env.dialogs.clearShown();
        m_expected.clear();
        EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
    }

    // Qt handles deleteLater() only when its deferred-delete events are delivered. Sending them
    // here does that at once, without running an event loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QString diaet() const { return env.path(QStringLiteral("diaet.mdb")); }
    QList<Row> recipeRows() { return storedRows(diaet(), rezepte::kTable); }
    QList<Row> foodRows() { return storedRows(diaet(), kaltab::kTable); }
    // Unlike a lookup that ignores case, this needs the exact spelling: "(R)suppe" does not find
    // "(R)Suppe".
    QList<Row> foodsNamed(const QString& name)
    {
        QList<Row> out;
        for (const Row& r : foodRows())
            if (r[kaltab::Nahrungsmittel].toString() == name)
                out << r;
        return out;
    }

    // Declared before the program, so that it is destroyed after it.
    TestEnv env;
    std::unique_ptr<KostmoApp> app;
    MDIForm1* main = nullptr;
    QWidget* browser = nullptr;

private:
    struct Expected {
        QString text, title;
        MsgIcon icon;
        MsgButtons buttons;
    };
    std::vector<Expected> m_expected;
};

} // namespace kostmo::test
