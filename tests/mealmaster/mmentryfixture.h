// Fixture of the entry form and record editor tests: a started context and an open collection.
#pragma once

#include "mealmaster/mmstore.h"
#include "platform/database.h"
#include "tests/testlib/testenv.h"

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

    template <typename T>
    static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        if (!c)
            ADD_FAILURE() << "no control " << name.toStdString();
        return c;
    }
    static void click(QWidget* w, const QString& name)
    {
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
    }
    // Replaces the text of a line edit, a combo box or a text box by typing it.
    static void type(QWidget* w, const QString& name, const QString& text)
    {
        QObject* o = w->findChild<QObject*>(name);
        ASSERT_TRUE(o) << name.toStdString();
        if (auto* c = qobject_cast<QComboBox*>(o)) {
            c->lineEdit()->clear();
            keys(c->lineEdit(), text);
        } else if (auto* e = qobject_cast<QLineEdit*>(o)) {
            e->clear();
            keys(e, text);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(o)) {
            p->setPlainText(text);
        } else {
            FAIL() << "not a text control: " << name.toStdString();
        }
    }
    // Key presses for the text; characters without a key of their own arrive as typed text.
    static void keys(QWidget* w, const QString& text)
    {
        for (int i = 0; i < text.size(); ++i) {
            const int n = text.at(i).isHighSurrogate() ? 2 : 1;
            const QString ch = text.mid(i, n);
            if (ch.at(0).unicode() < 0x80)
                QTest::keyClicks(w, ch);
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, ch, Qt::NoModifier);
            i += n - 1;
        }
    }
    static QString text(QWidget* w, const QString& name)
    {
        QObject* o = w->findChild<QObject*>(name);
        if (auto* c = qobject_cast<QComboBox*>(o))
            return c->currentText();
        if (auto* e = qobject_cast<QLineEdit*>(o))
            return e->text();
        if (auto* p = qobject_cast<QPlainTextEdit*>(o))
            return p->toPlainText();
        ADD_FAILURE() << "no text control " << name.toStdString();
        return {};
    }
    static QStringList items(QComboBox* c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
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
        for (qint64 id : store.search(MmSearch{}).ids)
            out.push_back(*store.record(id));
        return out;
    }
    qint64 add(const MmRecord& rec) { return store.insert(rec).id; }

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
