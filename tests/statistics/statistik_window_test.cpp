// The statistics window and the group deletion dialog, driven through their controls.
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "statistics/intakestore.h"
#include "statistics/statistiktabelle.h"
#include "statistics/ui/gruppenloesch.h"
#include "statistics/ui/statistik.h"
#include "tests/testlib/contexttestaccess.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace Qt::StringLiterals;
using namespace kostmo::test;

namespace {

// The window and its dialog are driven the way a user would: controls are found by object name,
// clicked or typed into, and their texts and colours are read back. open() writes the display
// settings, starts the context and builds an unfilled window; eat() appends records behind the
// window's back, and fill() brings them into the lists. Message boxes are answered from a queue in
// the test environment, so an answer has to be queued before the click that raises the message.
// Where a deletion must reach other users too, the table itself is read in addition to the lists.
const QColor kDarkRed(128, 0, 0);
const QColor kDarkGreen(0, 128, 0);

// The values are given in index order: energy, fat, carbohydrates, protein, vitamins C and E,
// potassium, calcium, magnesium, cholesterol.
Naehrwerte values(std::array<double, kNutrientCount> v)
{
    Naehrwerte n;
    n.values = v;
    return n;
}

QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class StatistikWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.install();
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.addUser(QStringLiteral("Bert"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
    }
    // An answer left in the queue means that an expected message never appeared.
    void TearDown() override { EXPECT_EQ(env.dialogs.pendingAnswers(), 0); }

    // Starts the context with the given display settings and opens the window (not filled).
    void open(const char* kalorien = "1", const char* be = "0", const char* autorefresh = "1")
    {
        // The settings are written before startContext(), so the context starts with them. "1" for
        // Kalorien selects kcal and "0" selects kJ; "1" for BE selects bread units.
        env.setIni(QStringLiteral("Einheiten"), QStringLiteral("Kalorien"), QString::fromLatin1(kalorien));
        env.setIni(QStringLiteral("Einheiten"), QStringLiteral("BE"), QString::fromLatin1(be));
        env.setIni(QStringLiteral("Allgemeines"), QStringLiteral("Autorefresh"), QString::fromLatin1(autorefresh));
        ctx = env.startContext();
        ASSERT_TRUE(ctx->users().isOpen());
        window = std::make_unique<Statistik>(*ctx, ctx->intake());
    }

    void eat(const char* text, const char* user, const char* date, const Naehrwerte& v)
    {
        ASSERT_TRUE(ctx->intake()
                        .append(IntakeEntry{QString::fromUtf8(text), v, QStringLiteral("Stück"), QStringLiteral("100"),
                                            QString::fromUtf8(user), QString::fromUtf8(date)})
                        .ok());
    }

    QLabel* panel(int element) const { return child<QLabel>(window.get(), QStringLiteral("SSPanel1_%1").arg(element)); }
    // Rows in canonical order: captions SSPanel1_0..8 and 19, day totals 9..18, entry values 29 down to 20.
    QLabel* caption(Nutrient n) const { return panel(n == Nutrient::Cholesterol ? 19 : index(n)); }
    // Carbohydrates have index 2 and so use panels 2, 11 and 27 for caption, total and entry.
    // Cholesterol has index 9 and uses 19, 18 and 20; its caption is an exception because panel 9
    // already holds the energy total.
    QLabel* total(Nutrient n) const { return panel(9 + index(n)); }
    QLabel* entry(Nutrient n) const { return panel(29 - index(n)); }
    // A QLabel draws its text in the WindowText role, so this is the colour the user sees.
    static QColor colour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

    QListWidget* dates() const { return child<QListWidget>(window.get(), "List1"); }
    QListWidget* entries() const { return child<QListWidget>(window.get(), "List2"); }

    // The reverse order of destruction matters: the window holds on to the context and has to go
    // first, then the context, then the environment.
    TestEnv env;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Statistik> window;
};

} // namespace

TEST_F(StatistikWindow, UserWithoutRecordsSeesEmptyListsAndZeros)
{
    open();
    // A record of another user makes sure that the empty lists come from filtering by user and not
    // from an empty table.
    eat("Brot  50 g", "Bert", "22-12-26", values({100, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(window->objectName(), QStringLiteral("Statistik"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Nahrungsmittelstatistik"));
    window->fill();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Nahrungsmittelstatistik (Anna)"));
    EXPECT_EQ(dates()->count(), 0);
    EXPECT_EQ(entries()->count(), 0);
    // A panel with nothing to show reads "0" without a decimal place, unlike a computed value such
    // as "260,0".
    for (Nutrient n : kAllNutrients) {
        EXPECT_EQ(total(n)->text(), QStringLiteral("0"));
        EXPECT_EQ(entry(n)->text(), QStringLiteral("0"));
    }
    const char* captions[] = {
        "kcal",         "Fett in g",     "Kohleh. in g",    "Proteine in g",    "Vitamin C in mg", "Vitamin E in mg",
        "Kalium in mg", "Calcium in mg", "Magnesium in mg", "Cholesterin in mg"};
    for (Nutrient n : kAllNutrients)
        EXPECT_EQ(caption(n)->text(), QString::fromUtf8(captions[index(n)]));
    EXPECT_EQ(child<QPushButton>(window.get(), "Command3D2")->text(), QStringLiteral("Statistik schließen"));
    EXPECT_EQ(child<QPushButton>(window.get(), "Command3D1")->text(), QStringLiteral("Datengruppe löschen"));
    EXPECT_EQ(child<QPushButton>(window.get(), "einzellöschen")->text(),
              QStringLiteral("Ausgewählten Datensatz löschen"));
    // Having no records is a normal state and raises no message.
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST_F(StatistikWindow, ListsRunsOfDatesAndShowsTheLastDay)
{
    open();
    eat("Apfel  100 g", "Anna", "01-03-26", values({50, 0, 10, 0, 10, 0, 100, 5, 5, 0}));
    eat("Brot  50 g", "Anna", "01-03-26", values({120, 1, 25, 4, 0, 0, 50, 10, 20, 0}));
    eat("Käse  30 g", "Bert", "02-03-26", values({900, 90, 0, 90, 0, 0, 0, 0, 0, 900}));
    eat("Reis  80 g", "Anna", "02-03-26", values({280, 0.5, 60, 5, 0, 0.1, 80, 8, 20, 0}));
    eat("Ei  60 g", "Anna", "01-03-26", values({90, 6.5, 0.5, 7.5, 0, 1, 80, 30, 7, 240}));
    window->fill();

    // The date list has one row for each run of equal dates among Anna's records. 01-03-26 appears
    // twice because her rice of 02-03-26 lies between; Bert's record adds no row.
    EXPECT_EQ(texts(dates()),
              (QStringList{QStringLiteral("01-03-26"), QStringLiteral("02-03-26"), QStringLiteral("01-03-26")}));
    EXPECT_EQ(dates()->currentRow(), 2);
    // The last date is 01-03-26: every record of that date, from both runs.
    EXPECT_EQ(texts(entries()),
              (QStringList{QStringLiteral("Apfel  100 g"), QStringLiteral("Brot  50 g"), QStringLiteral("Ei  60 g")}));
    // 50 + 120 + 90 = 260 kcal across both runs of the date.
    EXPECT_EQ(total(Nutrient::Energy)->text(), QStringLiteral("260,0"));
    EXPECT_EQ(total(Nutrient::Fat)->text(), QStringLiteral("7,5"));
    EXPECT_EQ(total(Nutrient::Carbohydrates)->text(), QStringLiteral("35,5"));
    EXPECT_EQ(total(Nutrient::Cholesterol)->text(), QStringLiteral("240,0"));
    // Filling selects a date but no entry, so the entry column stays at its blank state.
    for (Nutrient n : kAllNutrients)
        EXPECT_EQ(entry(n)->text(), QStringLiteral("0"));

    // Changing the row in code triggers the same update as a click, so entries and totals can be
    // read right away.
    dates()->setCurrentRow(1);
    EXPECT_EQ(texts(entries()), QStringList{QStringLiteral("Reis  80 g")});
    EXPECT_EQ(total(Nutrient::Energy)->text(), QStringLiteral("280,0"));
    EXPECT_EQ(total(Nutrient::VitaminE)->text(), QStringLiteral("0,1"));

    // Eating while the window is open changes nothing until it is filled again.
    eat("Milch  200 g", "Anna", "03-03-26", values({130, 7, 10, 7, 2, 0, 300, 240, 24, 20}));
    EXPECT_EQ(dates()->count(), 3);
    window->fill();
    EXPECT_EQ(dates()->count(), 4);
    // The refill moves the selection from row 1 to the new last date.
    EXPECT_EQ(texts(entries()), QStringList{QStringLiteral("Milch  200 g")});
}

TEST_F(StatistikWindow, MarksTotalsAndEntriesAgainstTheDailyReference)
{
    // Reference: 2000 kcal, fat 54, carbohydrates 268, protein 48, vitamin C 75, vitamin E 12,
    // potassium 2000, calcium 900, magnesium 300, cholesterol 300.
    struct Case {
        const char* be;
        double carbs;
        QColor carbColour;
        const char* carbText;
    };
    // With 12 g to a bread unit the reference of 268 g is shown as 22,3. Carbohydrates have to
    // reach it in grams but must not exceed it in bread units, so 250 and 300 change colour with
    // the setting, while exactly 268 is green in both.
    const Case cases[] = {
        {"0", 250, kDarkRed, "250,0"},  // grams: a target missed
        {"1", 250, kDarkGreen, "20,8"}, // bread units: below the limit
        {"0", 300, kDarkGreen, "300,0"}, {"1", 300, kDarkRed, "25,0"},
        {"0", 268, kDarkGreen, "268,0"}, // equal is green
        {"1", 268, kDarkGreen, "22,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("BE ") + c.be + " carbohydrates " + std::to_string(c.carbs));
        // The window refers to the context, so it is destroyed first. Both are then rebuilt,
        // because open() applies the settings at the start of a context.
        window.reset();
        ctx.reset();
        open("1", c.be);
        // The environment is shared by all cases, so the table is emptied here; records of an
        // earlier case would otherwise add to the totals.
        AppContextTestAccess::userDatabase(*ctx)
            .openRecordset(QString::fromLatin1(statistiktabelle::kTable))
            ->removeAll();
        // The carbohydrates are split over two records, for example 125 + 125 for 250, so that the
        // colour depends on the sum and not on a single entry.
        eat("Nudeln", "Anna", "05-03-26", values({2000, 60, c.carbs / 2, 40, 80, 12, 1000, 900, 100, 300}));
        eat("Nudeln", "Anna", "05-03-26", values({0, 0, c.carbs / 2, 0, 0, 0, 0, 0, 0, 0}));
        window->fill();
        EXPECT_EQ(caption(Nutrient::Carbohydrates)->text(), QString::fromUtf8(*c.be == '1' ? "BE" : "Kohleh. in g"));
        EXPECT_EQ(total(Nutrient::Carbohydrates)->text(), QString::fromUtf8(c.carbText));
        EXPECT_EQ(colour(total(Nutrient::Carbohydrates)), c.carbColour);
        EXPECT_EQ(colour(total(Nutrient::Energy)), kDarkGreen);   // equal to its limit
        EXPECT_EQ(colour(total(Nutrient::Fat)), kDarkRed);        // above its limit
        EXPECT_EQ(colour(total(Nutrient::Protein)), kDarkRed);    // below its target
        EXPECT_EQ(colour(total(Nutrient::VitaminC)), kDarkGreen); // above its target
        EXPECT_EQ(colour(total(Nutrient::Potassium)), kDarkRed);
        EXPECT_EQ(colour(total(Nutrient::Cholesterol)), kDarkGreen);
    }

    // A single entry is compared with the whole daily reference.
    entries()->setCurrentRow(0);
    // These checks use the records of the last case. The first entry holds 2000 kcal, equal to the
    // limit and therefore green, and 100 of the 300 magnesium target, therefore red.
    EXPECT_EQ(entry(Nutrient::Energy)->text(), QStringLiteral("2000,0"));
    EXPECT_EQ(colour(entry(Nutrient::Energy)), kDarkGreen);
    EXPECT_EQ(colour(entry(Nutrient::Fat)), kDarkRed);
    EXPECT_EQ(colour(entry(Nutrient::Magnesium)), kDarkRed);
    EXPECT_EQ(colour(entry(Nutrient::Calcium)), kDarkGreen);
}

TEST_F(StatistikWindow, KilojouleAndBreadUnitDisplay)
{
    open("0", "1");
    eat("Apfel  100 g", "Anna", "05-03-26", values({100, 0, 30, 0, 0, 0, 0, 0, 0, 0}));
    window->fill();
    EXPECT_EQ(caption(Nutrient::Energy)->text(), QStringLiteral("kJ"));
    // 100 kcal * 4.14 = 414 kJ, and 30 g / 12 = 2.5 bread units.
    EXPECT_EQ(total(Nutrient::Energy)->text(), QStringLiteral("414,0"));
    EXPECT_EQ(total(Nutrient::Carbohydrates)->text(), QStringLiteral("2,5"));
    entries()->setCurrentRow(0);
    EXPECT_EQ(entry(Nutrient::Energy)->text(), QStringLiteral("414,0"));
    EXPECT_EQ(entry(Nutrient::Carbohydrates)->text(), QStringLiteral("2,5"));

    // Units changed in the settings while the window is open apply at the next fill.
    ctx->settings.kalorien = QStringLiteral("1");
    ctx->settings.be = QStringLiteral("0");
    window->fill();
    EXPECT_EQ(caption(Nutrient::Energy)->text(), QStringLiteral("kcal"));
    EXPECT_EQ(caption(Nutrient::Carbohydrates)->text(), QStringLiteral("Kohleh. in g"));
    // The records keep kcal and grams whatever is displayed, so the original 100 and 30 come back
    // exactly.
    EXPECT_EQ(total(Nutrient::Energy)->text(), QStringLiteral("100,0"));
    EXPECT_EQ(total(Nutrient::Carbohydrates)->text(), QStringLiteral("30,0"));
}

TEST_F(StatistikWindow, IdenticalEntriesShowAndDeleteTheFirst)
{
    open();
    // Both apple records have the same text and date but different values, which shows which of
    // them is displayed or deleted.
    eat("Apfel  100 g", "Anna", "05-03-26", values({50, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    eat("Brot  50 g", "Anna", "05-03-26", values({120, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    eat("Apfel  100 g", "Anna", "05-03-26", values({60, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    window->fill();

    // Nothing is selected yet, so the click must raise the hint below and delete nothing.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(window.get(), "einzellöschen");
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    const auto& msg = env.dialogs.shown()[0];
    EXPECT_EQ(msg.text, QStringLiteral("Sie müssen zuerst ein Nahrungsmittel wählen !"));
    EXPECT_EQ(msg.title, kProgramTitle);
    EXPECT_EQ(msg.icon, MsgIcon::None);
    EXPECT_EQ(msg.buttons, MsgButtons::Ok);
    EXPECT_EQ(entries()->count(), 3);

    entries()->setCurrentRow(2); // the second "Apfel" shows the first one's values
    EXPECT_EQ(entry(Nutrient::Energy)->text(), QStringLiteral("50,0"));
    EXPECT_EQ(entry(Nutrient::Fat)->text(), QStringLiteral("1,0"));

    click(window.get(), "einzellöschen");
    // The count stays at 1: deleting a single entry asks for no confirmation.
    EXPECT_EQ(env.dialogs.shown().size(), 1u);
    // Row 2 was selected, but the record with 50 kcal was removed. The bread with 120 and the
    // apple with 60 remain, giving 180.
    EXPECT_EQ(texts(entries()), (QStringList{QStringLiteral("Brot  50 g"), QStringLiteral("Apfel  100 g")}));
    EXPECT_EQ(total(Nutrient::Energy)->text(), QStringLiteral("180,0"));
    EXPECT_EQ(dates()->currentRow(), dates()->count() - 1);
    // The entry column no longer shows the deleted entry.
    for (Nutrient n : kAllNutrients)
        EXPECT_EQ(entry(n)->text(), QStringLiteral("0"));
    // Row 1 is now the former third entry, and its own values become visible once the earlier twin
    // is gone.
    entries()->setCurrentRow(1);
    EXPECT_EQ(entry(Nutrient::Energy)->text(), QStringLiteral("60,0"));
}

TEST_F(StatistikWindow, GroupDeletionDialogDeletesTheMonthOfEveryUser)
{
    open();
    eat("Apfel  100 g", "Anna", "10-01-95", values({50, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    eat("Käse  30 g", "Bert", "11-01-95", values({100, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    eat("Brot  50 g", "Anna", "01-02-95", values({120, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    eat("Ei  60 g", "Anna", "03-02-95", values({90, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    eat("Reis  80 g", "Anna", "20-01-26", values({280, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    eat("Tee  200 g", "Anna", "20-01-26", values({2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    window->fill();
    // Anna's records form four runs of dates; the two of 20-01-26 share one row, and Bert's date
    // is not listed.
    EXPECT_EQ(dates()->count(), 4);

    click(window.get(), "Command3D1");
    Gruppenloesch* dialog = window->groupDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Gruppenlösch"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Datensatzgruppen löschen"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isWindow());
    // The dialog is modeless, so the click that opens it returns and the test can go on to operate
    // it.
    EXPECT_FALSE(dialog->isModal());
    auto* month = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* year = dialog->findChild<QComboBox*>(QStringLiteral("Combo2"));
    ASSERT_TRUE(month && year);
    EXPECT_TRUE(month->isEditable() && year->isEditable());
    // The first deletion below relies on the preselected January 1995; nothing is typed before the
    // click.
    EXPECT_EQ(month->currentText(), QStringLiteral("Januar"));
    EXPECT_EQ(month->count(), 12);
    EXPECT_EQ(month->itemText(2), QStringLiteral("März"));
    EXPECT_EQ(month->itemText(11), QStringLiteral("Dezember"));
    EXPECT_EQ(year->currentText(), QStringLiteral("1995"));
    QStringList years;
    for (int i = 0; i < year->count(); ++i)
        years << year->itemText(i);
    EXPECT_EQ(years, (QStringList{u"1995"_s, u"1996"_s, u"1997"_s, u"1998"_s, u"1999"_s, u"2000"_s, u"2026"_s}));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("Gruppenlöschen"))->text(),
              QStringLiteral("Ausgewählte löschen"));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("Command3D1"))->text(), QStringLiteral("Abbrechen"));

    click(dialog, "Gruppenlöschen");
    EXPECT_TRUE(env.dialogs.shown().empty());
    // Pending events are processed first, so that closing the dialog can finish. The check after
    // it accepts either a cleared pointer or a dialog that is merely hidden.
    QApplication::processEvents();
    EXPECT_FALSE(window->groupDialog() && window->groupDialog()->isVisible());

    // January 1995 is gone for both users; the window was filled again and shows the first entry.
    auto all = AppContextTestAccess::userDatabase(*ctx).openRecordset(QString::fromLatin1(statistiktabelle::kTable));
    QStringList left;
    for (const QVariant& d : all->column(statistiktabelle::Datum))
        left << d.toString();
    // The table is read without a user filter, so Bert's record of 11-01-95 would show up here if
    // it had survived. February 1995 and January 2026 remain, which shows that both month and year
    // have to match.
    EXPECT_EQ(left, (QStringList{u"01-02-95"_s, u"03-02-95"_s, u"20-01-26"_s, u"20-01-26"_s}));
    EXPECT_EQ(texts(dates()), (QStringList{u"01-02-95"_s, u"03-02-95"_s, u"20-01-26"_s}));
    EXPECT_EQ(texts(entries()), (QStringList{u"Reis  80 g"_s, u"Tee  200 g"_s}));
    // After a group deletion the first entry is selected, whereas a plain fill() selects none.
    EXPECT_EQ(entries()->currentRow(), 0);
    EXPECT_EQ(entry(Nutrient::Energy)->text(), QStringLiteral("280,0"));

    // A month name that does not exist selects nothing; a typed name keeps its case.
    for (const char* typed : {"Jänner", "januar"}) {
        SCOPED_TRACE(typed);
        // The list of shown messages is cleared so that each pass can expect exactly one.
        env.dialogs.clearShown();
        click(window.get(), "Command3D1");
        dialog = window->groupDialog();
        ASSERT_TRUE(dialog);
        typeInto(dialog, "Combo1", QString::fromUtf8(typed));
        typeInto(dialog, "Combo2", QStringLiteral("2026"));
        // An editable QComboBox completes without regard to case by default. If "januar" were
        // turned into "Januar", it would match the two records of January 2026 and delete them.
        EXPECT_EQ(textOf(dialog, "Combo1"), QString::fromUtf8(typed));
        env.dialogs.answerMessage(MsgResult::Ok);
        click(dialog, "Gruppenlöschen");
        ASSERT_EQ(env.dialogs.shown().size(), 1u);
        EXPECT_EQ(env.dialogs.shown()[0].text, QStringLiteral("Keinen Datensatz mit passendem Kriterium gefunden"));
        EXPECT_EQ(env.dialogs.shown()[0].title, QStringLiteral("Fehler"));
        EXPECT_EQ(env.dialogs.shown()[0].icon, MsgIcon::Stop);
        QApplication::processEvents();
        EXPECT_FALSE(window->groupDialog() && window->groupDialog()->isVisible());
        // All four records are still there, so the failed selection has deleted nothing.
        EXPECT_EQ(AppContextTestAccess::userDatabase(*ctx)
                      .openRecordset(QString::fromLatin1(statistiktabelle::kTable))
                      ->recordCount(),
                  4);
        EXPECT_EQ(entries()->currentRow(), 0);
    }
}

TEST_F(StatistikWindow, GroupDeletionWithoutAutorefreshLeavesTheWindow)
{
    open("1", "0", "0");
    eat("Apfel  100 g", "Anna", "10-01-01", values({50, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    eat("Brot  50 g", "Anna", "10-02-01", values({120, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    window->fill();
    click(window.get(), "Command3D1");
    Gruppenloesch* dialog = window->groupDialog();
    ASSERT_TRUE(dialog);
    // Only the year is typed; the month stays at the preselected January. The typed 2001 has to
    // match the stored two-digit year 01.
    typeInto(dialog, "Combo2", QStringLiteral("2001"));
    click(dialog, "Gruppenlöschen");
    EXPECT_TRUE(env.dialogs.shown().empty());
    EXPECT_EQ(AppContextTestAccess::userDatabase(*ctx)
                  .openRecordset(QString::fromLatin1(statistiktabelle::kTable))
                  ->recordCount(),
              1);
    // The table is down to one record, but with Autorefresh "0" the window keeps listing the
    // deleted day until it is filled again.
    EXPECT_EQ(texts(dates()), (QStringList{u"10-01-01"_s, u"10-02-01"_s}));
}

TEST(StatistikModule, OpensInTheMainWindowAndCloses)
{
    TestEnv env;
    env.install();
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    // This test starts the whole program and not just a context, because the module's place in the
    // main window is what it checks.
    auto program = env.startProgram();
    ASSERT_TRUE(program && program->mainWindow());
    MDIForm1* main = program->mainWindow();
    auto* w = qobject_cast<Statistik*>(main->showModule(Module::Statistics));
    ASSERT_TRUE(w);
    // Statistik converts to StatisticsHooks as one of its bases, whose address can differ from
    // that of the widget. The cast makes the two pointers comparable.
    ASSERT_EQ(main->statistics(), static_cast<StatisticsHooks*>(w));
    main->statistics()->fill();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_TRUE(sub);
    // The user's name appears in the title of the subwindow, so a title change made by fill() is
    // carried over to the frame.
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Nahrungsmittelstatistik (Anna)"));
    EXPECT_TRUE(sub->isVisible());

    click(w, "Command3D2");
    QApplication::processEvents();
    // processEvents() does not carry out deleteLater() requests, so they are delivered explicitly.
    // Only then can the main window be expected to have forgotten the module.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->module(Module::Statistics), nullptr);
}

// Overwrites everything of a database file but its header, and marks it changed, so that the
// open connection reads damaged pages from now on.
void damage(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The file must hold more than its header, or there would be nothing to damage.
    ASSERT_GE(bytes.size(), 4096);
    // The first 100 bytes are kept, so the damage starts behind the header.
    for (qsizetype i = 100; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5);
    // A changed counter tells the open connection that its cached pages are out of date; otherwise
    // it could go on answering from memory. A wrap from 255 to 0 would still be a change.
    bytes[27] = static_cast<char>(bytes[27] + 1); // file change counter
    // readAll() leaves the position at the end, where the write would append to the file and not
    // replace its contents.
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST_F(StatistikWindow, ADamagedUserDatabaseIsReportedByFillAndByMonthDeletion)
{
    open();
    eat("Apfel  100 g", "Anna", "10-01-95", values({50, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    window->fill();
    ASSERT_EQ(dates()->count(), 1);
    // The dialog is opened while the database is still intact, so the failure is met by the
    // deletion and not by opening the dialog.
    click(window.get(), "Command3D1");
    Gruppenloesch* dialog = window->groupDialog();
    ASSERT_TRUE(dialog);

    damage(env.path(QStringLiteral("kostat.mdb")));
    // The deletion fails with a message, the dialog closes, and the refill (Autorefresh) reports too.
    env.dialogs.answerMessage(MsgResult::Ok);
    // Two answers are needed, one for each message. If either message failed to appear, TearDown()
    // would find the unused answer.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(dialog, "Gruppenlöschen");
    QApplication::processEvents();
    EXPECT_FALSE(window->groupDialog() && window->groupDialog()->isVisible());
    const auto& shown = env.dialogs.shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.title, QStringLiteral("Datenbankfehler"));
        EXPECT_EQ(box.icon, MsgIcon::Stop);
        EXPECT_FALSE(box.text.isEmpty());
    }
    // A failed refill empties the date list, so no dates from before the damage stay on display.
    EXPECT_EQ(dates()->count(), 0);

    env.dialogs.clearShown();
    env.dialogs.answerMessage(MsgResult::Ok);
    window->fill();
    // A fill on its own reports the error once; the second message above came from the deletion.
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Datenbankfehler"));
}
