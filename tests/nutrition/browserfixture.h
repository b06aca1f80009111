// A started program with the food browser open, and readers for what it shows and stores.
#pragma once

#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "nutrition/kaltab.h"
#include "nutrition/ui/hinzudat1.h"
#include "nutrition/ui/nahrungsmittel.h"
#include "statistics/statistiktabelle.h"
#include "tests/testlib/tablerows.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/widgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

// Readable failure output for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kostmo::test {

// Fills in a food from plain literals, read as UTF-8 so that "Stück" survives. Energy is the one
// nutrient set here; a test that needs others sets them on the result.
inline FoodRow makeFood(const char* name, double kcal, const char* category = "Obst", const char* unit = "Stück",
                        double usual = 100)
{
    FoodRow f;
    f.name = QString::fromUtf8(name);
    f.per100[Nutrient::Energy] = kcal;
    f.category = QString::fromUtf8(category);
    f.unit = QString::fromUtf8(unit);
    f.usual = usual;
    return f;
}

// Prepares an environment with a current user, but leaves the start of the program to the test,
// which can store foods or settings first. The widget readers need a successful start(); foods()
// and intake() read the database files instead.
class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.install();
        // The user must exist before being made the current one, and both must be in place when
        // the program starts.
        env.addUser(QStringLiteral("Anna"), sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
    }

    void TearDown() override
    {
        // An answer left over means that a dialog the test had prepared for did not appear.
        EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
        browser = nullptr;
        // Ends the program while env, which it was started from, still exists.
        app.reset();
    }

    // Starts the program and opens the browser.
    void start()
    {
        app = env.startProgram();
        ASSERT_TRUE(app);
        main = app->mainWindow();
        ASSERT_TRUE(main);
        // The cast gives null if the module opens a window of another type, and the check below
        // then stops start().
        browser = dynamic_cast<Nahrungsmittel*>(main->showModule(Module::FoodBrowser));
        ASSERT_TRUE(browser);
    }

    AppContext& ctx() { return app->context(); }

    QAction* action(const char* name) { return child<QAction>(browser, name); }
    QListWidget* list() { return child<QListWidget>(browser, "List1"); }
    QLineEdit* text1() { return child<QLineEdit>(browser, "Text1"); }
    QLineEdit* text6() { return child<QLineEdit>(browser, "Text6"); }
    QString label(const char* name) { return child<QLabel>(browser, name)->text(); }
    QTableWidget* grid() { return child<QTableWidget>(browser, "Grid1"); }
    // Column 1 holds the chosen food, 2 the sum and 3 the reference. The row comes from the
    // browser's own mapping, so tests do not depend on the order of nutrients.
    QString cell(Nutrient n, int column) { return grid()->item(Nahrungsmittel::gridRow(n), column)->text(); }
    QString chosen(Nutrient n) { return cell(n, 1); }
    QString sum(Nutrient n) { return cell(n, 2); }
    QString reference(Nutrient n) { return cell(n, 3); }
    QColor sumColour(Nutrient n) { return grid()->item(Nahrungsmittel::gridRow(n), 2)->foreground().color(); }

    QStringList listed()
    {
        QStringList names;
        for (int i = 0; i < list()->count(); ++i)
            names << list()->item(i)->text();
        return names;
    }
    QString selected()
    {
        // An empty string means that nothing is selected.
        const auto items = list()->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text();
    }

    void search(const QString& text)
    {
        typeInto(text1(), text);
        click(browser, "Suchbutton");
    }
    void select(const QString& name)
    {
        const auto items = list()->findItems(name, Qt::MatchExactly);
        // The name must be listed exactly once; otherwise the test could act on the wrong food.
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        list()->setCurrentItem(items.first());
    }
    void setQuantity(const QString& text) { typeInto(text6(), text); }

    // Runs the deferred deletions of closed windows.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Reads the rows from the database file, so a test checks what was stored rather than what the
    // window shows.
    QList<Row> foods() { return tableRows(env.path(QStringLiteral("diaet.mdb")), kaltab::kTable); }
    QList<Row> intake() { return tableRows(env.path(QStringLiteral("kostat.mdb")), statistiktabelle::kTable); }
    QStringList foodNames()
    {
        QStringList names;
        for (const Row& r : foods())
            names << r[kaltab::Nahrungsmittel].toString();
        return names;
    }

    // Declared before app so that it outlives it.
    TestEnv env;
    std::unique_ptr<KostmoApp> app;
    // Both pointers refer to windows of the running program and own nothing; they are set by
    // start().
    MDIForm1* main = nullptr;
    Nahrungsmittel* browser = nullptr;
};

} // namespace kostmo::test
