// Fixture of the entry form and record editor tests: a started context and an open collection.
#pragma once

#include "mealmaster/mmstore.h"
#include "platform/database.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/widgets.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kostmo::test {

class MmEntryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.dialogs.setAutoConfirmOk(false);
        env.dialogs.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
        env.setIni(QStringLiteral("Allgemeines"), QStringLiteral("Autorefresh"), QStringLiteral("1"));
        ctx = env.startContext();
        collection = env.path(QStringLiteral("rezepte.mdb"));
        ASSERT_TRUE(MmStore::create(collection).ok());
        ASSERT_TRUE(store.open(collection).ok());
        QObject::connect(&store, &MmStore::changed, [this] { ++changes; });
    }
    void TearDown() override
    {
        EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
    }
    // Deletes windows that closed themselves; true when `w` is gone.
    static bool closedAndGone(const QPointer<QWidget>& w)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }

    // The one message shown since the last call, checked and answered beforehand by the test.
    void expectMessage(const QString& textShown, const QString& title, MsgIcon icon = MsgIcon::None,
                       MsgButtons buttons = MsgButtons::Ok)
    {
        const ScriptedDialogs::Shown* m = env.dialogs.lastMessage();
        ASSERT_TRUE(m) << "no message, expected " << textShown.toStdString();
        EXPECT_EQ(m->text, textShown);
        EXPECT_EQ(m->title, title);
        EXPECT_EQ(m->icon, icon);
        EXPECT_EQ(m->buttons, buttons);
        env.dialogs.clearShown();
    }
    int messageCount() const
    {
        int n = 0;
        for (const auto& s : env.dialogs.shown())
            n += s.kind == ScriptedDialogs::Kind::Message;
        return n;
    }

    // The records of the collection in title order.
    std::vector<MmRecord> records() const
    {
        std::vector<MmRecord> out;
        for (qint64 id : orThrow(store.search(MmSearch{})).ids)
            out.push_back(*orThrow(store.record(id)));
        return out;
    }
    qint64 add(const MmRecord& rec) { return orThrow(store.insert(rec)).id; }

    // Makes every write into mmrezepte fail inside the store (triggers added from another connection).
    void breakWrites()
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(collection).constData(), &db), SQLITE_OK);
        for (const char* sql :
             {"CREATE TRIGGER no_update BEFORE UPDATE ON mmrezepte BEGIN SELECT RAISE(ABORT, 'Schreibfehler'); END",
              "CREATE TRIGGER no_insert BEFORE INSERT ON mmrezepte BEGIN SELECT RAISE(ABORT, 'Schreibfehler'); END"})
            EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }

    TestEnv env;
    std::unique_ptr<AppContext> ctx;
    QString collection;
    MmStore store;
    int searches = 0; // calls of the window's search hook
    int changes = 0;  // change signals of the store
    std::vector<QPointer<QWidget>> windows;
};

} // namespace kostmo::test
