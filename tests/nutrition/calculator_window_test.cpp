// The calculator window and the manual reference dialog, driven through their controls.
#include "app/ui/mdiform1.h"
#include "core/usertables.h"
#include "nutrition/ui/form3.h"
#include "nutrition/ui/naehrstoffrechner.h"
#include "nutrition/ui/nahrungsmittel.h"
#include "statistics/intakestore.h"
#include "tests/testlib/tablerows.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/widgets.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace kostmo::test;

namespace {

// Lets closed windows go.
void settle()
{
    // A widget closed with deletion on close is deleted through a posted DeferredDelete event, and
    // no event loop runs between the statements of a test. Sending these events by hand, with a
    // null receiver for all objects, makes the deletion happen here, so QPointer and module checks
    // after it are meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A userdaten record decoded by column, with the values in stored units, kcal and grams, whatever
// the window displays.
struct UserRow {
    Naehrwerte values;
    QString name, activity, age, sex;
};

// Reads the file and not the context, so a test sees only what a save has really written. Rows
// keep the table's order, which the tests use as the order of adding.
std::vector<UserRow> users(const TestEnv& env)
{
    std::vector<UserRow> out;
    for (const test::Row& row : test::tableRows(env.path(QStringLiteral("kostat.mdb")), userdaten::kTable)) {
        UserRow r;
        for (Nutrient n : kAllNutrients)
            r.values[n] = row.value(userdatenPosition(n)).toDouble();
        r.name = row.value(userdaten::Name).toString();
        r.activity = row.value(userdaten::Taetigkeit).toString();
        r.age = row.value(userdaten::Alter).toString();
        r.sex = row.value(userdaten::Geschlecht).toString();
        out.push_back(r);
    }
    return out;
}

// Returns the whole column, so comparing it with a list of one name also proves that no second
// current user was left behind.
QStringList kobenutzerNames(const TestEnv& env)
{
    return test::tableColumn(env.path(QStringLiteral("kostat.mdb")), kobenutzer::kTable, kobenutzer::Name);
}

// Tests call start() first, which builds context and frame, then openCalculator(), and work on the
// controls by object name from there. SetUp only prepares the environment, so a test can still add
// users or write settings before start() reads them.
class CalculatorWindow : public ::testing::Test {
protected:
    void SetUp() override { env.install(); }
    // Also called by hand in the middle of a test to begin again, so it has to cope with a frame
    // that does not exist yet.
    void TearDown() override
    {
        // Module windows go before the frame that tracks them.
        if (main)
            main->mdiArea()->closeAllSubWindows();
        // The closed windows must really be deleted while the frame still exists; resetting main
        // first would leave their deletion to a time when the frame is gone.
        settle();
        main.reset();
    }

    // Starts the program's context with `user` (female, 30, Leichtarbeiter, sample values) as
    // current user, unless `user` is empty; at a first start the name confirmed is `firstName`.
    void start(const QString& user = QStringLiteral("Anna"), const QString& firstName = QString())
    {
        // User and current user have to be in the tables before startContext, which decides from
        // them between FirstStart and Normal. A test with a special user adds it itself and passes
        // an empty name.
        if (!user.isEmpty()) {
            env.addUser(user, test::sampleReference());
            env.setCurrentUser(user);
        }
        ctx = env.startContext();
        if (ctx->userState == UserState::FirstStart)
            ctx->currentUser = firstName;
        // The frame works on this very context, so changes a window makes to the state or the
        // reference can be checked through ctx.
        main = std::make_unique<MDIForm1>(*ctx);
        main->show();
    }

    // An ASSERT cannot be used in a function that returns a value, so a failure is only recorded
    // here and the caller has to test the pointer before using it.
    Naehrstoffrechner* openCalculator()
    {
        auto* w = qobject_cast<Naehrstoffrechner*>(main->showModule(Module::Calculator));
        EXPECT_TRUE(w);
        return w;
    }

    // Returns the displayed texts in the order of kAllNutrients, the order in which the expected
    // lists are written.
    QStringList shown(Naehrstoffrechner* w) const
    {
        QStringList out;
        for (Nutrient n : kAllNutrients)
            out << w->shownText(n);
        return out;
    }

    // The order of these members matters: they are destroyed from the bottom up, so the frame goes
    // before the context it refers to, and the context before the environment holding its files.
    TestEnv env;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<MDIForm1> main;
};

// Decodes as UTF-8, so expected texts may contain umlauts.
QStringList list(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

// The record holds the sample values with 2000 kcal, but the window shows 12420 kJ. Opening
// therefore computes from the stored sex, age and activity and does not display the stored values.
TEST_F(CalculatorWindow, OpensWithStoredPersonalDataAndComputes)
{
    env.addUser(QStringLiteral("Bob"), test::sampleReference(), QStringLiteral("Mittelschwerarbeiter"),
                QStringLiteral("30"), QStringLiteral("maennlich"));
    // The settings are written before start(): "0" for Kalorien selects kJ and "1" for BE selects
    // bread units.
    env.setIni(QStringLiteral("Einheiten"), QStringLiteral("Kalorien"), QStringLiteral("0"));
    env.setIni(QStringLiteral("Einheiten"), QStringLiteral("BE"), QStringLiteral("1"));
    env.setCurrentUser(QStringLiteral("Bob"));
    // The empty name keeps start() from adding Anna, so Bob stays the current user.
    start(QString());
    Naehrstoffrechner* w = openCalculator();
    ASSERT_TRUE(w);

    EXPECT_EQ(w->objectName(), QStringLiteral("Nährstoffrechner"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Kostmo  Nährstoffrechner "));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Kostmo v2.0 [Bob]"));
    EXPECT_TRUE(child<QRadioButton>(w, "maennlich")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(w, "Mittel")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(w, "Leicht")->isChecked());
    EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), QStringLiteral("30"));
    EXPECT_EQ(child<QScrollBar>(w, "HScroll2")->value(), 30);
    // Captions and values: SSPanel1_0..9 and SSPanel1_10..19.
    EXPECT_EQ(child<QLabel>(w, "SSPanel1_0")->text(), QStringLiteral("kJ"));
    EXPECT_EQ(child<QLabel>(w, "SSPanel1_2")->text(), QStringLiteral("BE"));
    EXPECT_EQ(child<QLabel>(w, "SSPanel1_9")->text(), QStringLiteral("Cholesterin in mg"));
    EXPECT_EQ(child<QLabel>(w, "SSPanel1_10")->text(), QStringLiteral("12420"));
    EXPECT_EQ(shown(w), list({"12420", "81", "34", "59", "75", "12", "2000", "900", "350", "300"}));

    // Saving in kJ and bread units stores kcal and grams.
    click(w, "SSCommand1");
    // The save converts the displayed texts back, not the unrounded results: 402 g are shown as 34
    // bread units and stored as 34 times 12, which is 408 g.
    const auto rows = users(env);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].values[Nutrient::Energy], 3000, 1e-9);
    EXPECT_DOUBLE_EQ(rows[0].values[Nutrient::Carbohydrates], 408);
    EXPECT_DOUBLE_EQ(rows[0].values[Nutrient::Fat], 81);
    EXPECT_EQ(rows[0].sex, QStringLiteral("maennlich"));
    EXPECT_EQ(rows[0].activity, QStringLiteral("Mittelschwerarbeiter"));
    EXPECT_DOUBLE_EQ(ctx->reference[Nutrient::Carbohydrates], 408);
    // The window closes itself after a successful save, but it is deleted only when the pending
    // events are sent; until then the frame could still report it.
    settle();
    EXPECT_EQ(main->module(Module::Calculator), nullptr);
}

// Each change of a control computes at once, without a separate button. The steps build on each
// other, since sex and activity stay chosen while the age changes.
TEST_F(CalculatorWindow, ControlsComputeAndSaveWhatIsShown)
{
    start();
    Naehrstoffrechner* w = openCalculator();
    ASSERT_TRUE(w);
    EXPECT_EQ(shown(w), list({"2000", "54", "268", "48", "75", "12", "2000", "900", "300", "300"}));

    clickOption(w, "maennlich");
    clickOption(w, "schwerst");
    // For a man of 30 the energy is 2400 without activity, as the test for adding a user shows,
    // and the heaviest activity adds 1600.
    EXPECT_EQ(w->shownText(Nutrient::Energy), QStringLiteral("4000"));

    // The scroll bar writes its value with a leading blank.
    child<QScrollBar>(w, "HScroll2")->setValue(65);
    EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), QStringLiteral(" 65"));
    // Moving the bar fills the age box and computes again: 1900 for the bracket above 64 plus the
    // same 1600 gives 3500.
    EXPECT_EQ(w->shownText(Nutrient::Energy), QStringLiteral("3500"));

    typeInto(w, "Text1", QStringLiteral("12"));
    EXPECT_EQ(shown(w), list({"3850", "124", "516", "38", "70", "10", "1700", "900", "230", "300"}));

    // An age that is no number: carbohydrates "k.A.", the rest as before.
    typeInto(w, "Text1", QStringLiteral("abc"));
    // The nine remaining texts still belong to age 12, the last age that could be computed.
    EXPECT_EQ(shown(w), list({"3850", "124", "k.A.", "38", "70", "10", "1700", "900", "230", "300"}));

    // Saving then keeps the carbohydrates computed with the other results, and the age as typed.
    click(w, "SSCommand1");
    // "k.A." cannot be stored as a number. The window has to remember the last computed
    // carbohydrates, 516 g, or the record would combine 3850 kcal with no carbohydrates.
    const auto rows = users(env);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].values[Nutrient::Energy], 3850);
    EXPECT_DOUBLE_EQ(rows[0].values[Nutrient::Carbohydrates], 516);
    EXPECT_DOUBLE_EQ(rows[0].values[Nutrient::Magnesium], 230);
    // The age column is text and takes the typed content without a check.
    EXPECT_EQ(rows[0].age, QStringLiteral("abc"));
    EXPECT_EQ(rows[0].activity, QStringLiteral("Schwerstarbeiter"));
    EXPECT_EQ(rows[0].sex, QStringLiteral("maennlich"));
}

// Until a first save there is no user record, so the window must refuse both ways around it:
// closing, and the manual dialog, which can only edit an existing record.
TEST_F(CalculatorWindow, FirstStartMustBeSaved)
{
    start(QString(), QStringLiteral("Anna"));
    ASSERT_EQ(ctx->userState, UserState::FirstStart);
    Naehrstoffrechner* w = openCalculator();
    ASSERT_TRUE(w);
    // The pointer becomes null when the widget is deleted. It is the only valid way to ask later
    // whether the window still exists; w itself would dangle.
    QPointer<QWidget> guard(w);

    // Opening puts the scroll bar to 1, which computes age 1.
    EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), QStringLiteral(" 1"));
    EXPECT_EQ(w->shownText(Nutrient::Energy), QStringLiteral("1300"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Kostmo v2.0 [Anna]"));

    auto* hint = child<QLabel>(w, "Label2");
    EXPECT_FALSE(hint->isVisible());
    click(w, "Command3D1");
    // Without this call a window wrongly closed would still exist at this point, and the checks
    // below would pass.
    settle();
    ASSERT_TRUE(guard);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Um ordnungsgemäß weiterarbeiten zu können, müssen Sie beim ersten Aufruf, "
                                           "bzw. beim Anlegen eines neuen Users, ihre persönlichen Daten Alter, "
                                           "Geschlecht und Tätigkeit einstellen und bestätigen."));

    click(w, "Command3D2");
    EXPECT_EQ(w->manualDialog(), nullptr);
    EXPECT_TRUE(users(env).empty());
    // The other modules stay locked until the save below, which unlocks them together with the
    // change to Normal.
    EXPECT_FALSE(main->moduleCommandsEnabled());

    // These choices give exactly the sample reference, so the saved record can be compared with it
    // as a whole, without a tolerance, since kcal and grams need no conversion.
    clickOption(w, "weiblich");
    clickOption(w, "Leicht");
    typeInto(w, "Text1", QStringLiteral("30"));
    click(w, "SSCommand1");
    const auto rows = users(env);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Anna"));
    EXPECT_EQ(rows[0].values, test::sampleReference());
    EXPECT_EQ(rows[0].activity, QStringLiteral("Leichtarbeiter"));
    EXPECT_EQ(rows[0].age, QStringLiteral("30"));
    EXPECT_EQ(rows[0].sex, QStringLiteral("weiblich"));
    EXPECT_EQ(kobenutzerNames(env), QStringList{QStringLiteral("Anna")});
    EXPECT_EQ(ctx->userState, UserState::Normal);
    EXPECT_EQ(ctx->reference, test::sampleReference());
    EXPECT_TRUE(main->moduleCommandsEnabled());
    settle();
    EXPECT_FALSE(guard);
}

// Adding starts from zeros so that a new user cannot be saved with values nobody computed. The
// energy of 0 is what blocks the save, the same rule storedValues applies.
TEST_F(CalculatorWindow, AddingUserStartsAtZeroAndSavesNothingUntilComputed)
{
    start(QStringLiteral("Bob"));
    // "User hinzufügen" asks for the name and opens the calculator.
    env.dialogs.answerInput(QStringLiteral("Carla"));
    // The name must already be queued, because trigger() runs the whole command, including the
    // input dialog, before it returns.
    auto* addUser = main->findChild<QAction*>(QStringLiteral("newuser"));
    ASSERT_TRUE(addUser);
    addUser->trigger();
    ASSERT_EQ(ctx->userState, UserState::AddingUser);
    ASSERT_FALSE(main->moduleCommandsEnabled());
    // module() only looks up the window; it must have been opened by the command itself, which
    // showModule() would hide.
    auto* w = qobject_cast<Naehrstoffrechner*>(main->module(Module::Calculator));
    ASSERT_TRUE(w);
    // Only the first nine texts are compared; cholesterol, the last one, is left out of the check.
    EXPECT_EQ(shown(w).mid(0, 9), QStringList(9, QStringLiteral("0")));

    click(w, "Command3D2");
    EXPECT_EQ(w->manualDialog(), nullptr);

    // Energy 0: nothing is saved and the window stays.
    click(w, "SSCommand1");
    // Pending deletions are carried out first, so that a window closed in spite of the refusal
    // would be missing in the next check.
    settle();
    ASSERT_NE(main->module(Module::Calculator), nullptr);
    EXPECT_EQ(users(env).size(), 1u);
    EXPECT_EQ(ctx->userState, UserState::AddingUser);

    clickOption(w, "maennlich"); // no activity chosen: no supplement, empty activity text
    click(w, "SSCommand1");
    const auto rows = users(env);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, QStringLiteral("Carla"));
    // 2400 is the bare bracket value for a man of 30. The age was not typed here; the window
    // already had "30" when the option was clicked.
    EXPECT_DOUBLE_EQ(rows[1].values[Nutrient::Energy], 2400);
    EXPECT_EQ(rows[1].activity, QString());
    EXPECT_EQ(rows[1].age, QStringLiteral("30"));
    EXPECT_EQ(rows[1].sex, QStringLiteral("maennlich"));
    EXPECT_EQ(kobenutzerNames(env), QStringList{QStringLiteral("Carla")});
    EXPECT_EQ(ctx->userState, UserState::Normal);
    EXPECT_TRUE(main->moduleCommandsEnabled());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Kostmo v2.0 [Carla]"));

    // Closing without saving in the normal state just closes.
    Naehrstoffrechner* again = openCalculator();
    ASSERT_TRUE(again);
    // The same button that was refused at a first start closes the window now, because the state
    // is Normal.
    click(again, "Command3D1");
    settle();
    EXPECT_EQ(main->module(Module::Calculator), nullptr);
    EXPECT_EQ(users(env).size(), 2u);
}

// Goes through the dialog's life: leaving without saving, a refused save and a successful one.
// Only the last closes the calculator too, since its displayed results would no longer match the
// reference.
TEST_F(CalculatorWindow, ManualReferenceDialog)
{
    start();
    Naehrstoffrechner* w = openCalculator();
    ASSERT_TRUE(w);
    QPointer<QWidget> calculator(w);
    click(w, "Command3D2");
    // Held as a QPointer because the dialog deletes itself on closing and the test asks several
    // times whether it still exists.
    QPointer<Form3> dialog = w->manualDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Manuelle Änderung der Vorgabewerte"));

    // Filled in stored units, whatever the display units; in the caption order.
    QStringList filled;
    // The boxes are named Text1_0 to Text1_9, numbered like the nutrients.
    for (int i = 0; i < kNutrientCount; ++i)
        filled << child<QLineEdit>(dialog, QStringLiteral("Text1_%1").arg(i).toUtf8().constData())->text();
    EXPECT_EQ(filled, list({"2000", "54", "268", "48", "75", "12", "2000", "900", "300", "300"}));

    // "Zurück" closes only the dialog.
    click(dialog, "Command3D1");
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(calculator);

    click(w, "Command3D2");
    dialog = w->manualDialog();
    ASSERT_TRUE(dialog);
    auto* energy = child<QLineEdit>(dialog, "Text1_0");
    auto* carbohydrates = child<QLineEdit>(dialog, "Text1_2");
    // A valid energy and an invalid carbohydrate value are entered together, to show that one bad
    // box stops the entire save.
    typeInto(energy, QStringLiteral("2100"));
    typeInto(carbohydrates, QStringLiteral("viel"));

    // A box without a number refuses the save.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(dialog, "Command3D2");
    ASSERT_NE(env.dialogs.lastMessage(), nullptr);
    EXPECT_EQ(env.dialogs.lastMessage()->text, QStringLiteral("Bitte tragen Sie bei \"Kohleh. in g\" eine Zahl ein."));
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Kostmo"));
    // The 2100 must not have been written: all boxes are checked before the record is touched.
    EXPECT_DOUBLE_EQ(users(env)[0].values[Nutrient::Energy], 2000);
    settle();
    ASSERT_TRUE(dialog);

    // A decimal comma is accepted, and 250.5 can be represented exactly in binary, so the record
    // can be compared with == below.
    typeInto(carbohydrates, QStringLiteral("250,5"));
    click(dialog, "Command3D2");
    const auto rows = users(env);
    ASSERT_EQ(rows.size(), 1u);
    // Starts from the old values, so the comparison also proves that the eight boxes left alone
    // were saved unchanged.
    Naehrwerte expected = test::sampleReference();
    expected[Nutrient::Energy] = 2100;
    expected[Nutrient::Carbohydrates] = 250.5;
    EXPECT_EQ(rows[0].values, expected);
    EXPECT_EQ(rows[0].activity, QStringLiteral("Leichtarbeiter"));
    EXPECT_EQ(ctx->reference, expected);
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(calculator);
}

// The record disappears while the dialog is open. The save must notice this, report it and leave
// the reference alone, and the dialog stays open.
TEST_F(CalculatorWindow, ManualSaveReportsAUserRecordGoneMeanwhile)
{
    start();
    Naehrstoffrechner* w = openCalculator();
    ASSERT_TRUE(w);
    click(w, "Command3D2");
    QPointer<Form3> dialog = w->manualDialog();
    ASSERT_TRUE(dialog);
    const auto anna = ctx->users().findUser(QStringLiteral("Anna"));
    // A search can succeed without finding anyone, so the status and the optional both need
    // checking before the record's id is used.
    ASSERT_TRUE(anna.ok() && *anna);
    ASSERT_TRUE(ctx->users().removeUser((*anna)->id(), QStringLiteral("Anna")).ok());
    const Naehrwerte before = ctx->reference;

    env.dialogs.answerMessage(MsgResult::Ok);
    click(dialog, "Command3D2");
    const ScriptedDialogs::Shown* m = env.dialogs.lastMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(m->text, QStringLiteral("Kein Datensatz für Anna in userdaten"));
    EXPECT_EQ(ctx->reference, before);
    EXPECT_TRUE(users(env).empty());
    // Gives a dialog that had closed itself the chance to disappear, so the following check can
    // fail.
    settle();
    EXPECT_TRUE(dialog);
}

// Checks both settings of Autorefresh with the same steps. The food browser is opened before the
// save, so a change in its grid can come only from the refresh and not from filling the grid on
// opening.
TEST_F(CalculatorWindow, SaveRefreshesTheFoodBrowsersReferenceColumn)
{
    for (const char* autorefresh : {"1", "0"}) {
        SCOPED_TRACE(autorefresh);
        // The second pass needs a new frame and context, and the windows of the first must be gone
        // before. In the first pass there is no frame yet and the call has little to do.
        TearDown();
        env.setIni(QStringLiteral("Allgemeines"), QStringLiteral("Autorefresh"), QString::fromLatin1(autorefresh));
        env.setIni(QStringLiteral("Einheiten"), QStringLiteral("Kalorien"), QStringLiteral("0"));
        env.setIni(QStringLiteral("Einheiten"), QStringLiteral("BE"), QStringLiteral("1"));
        // The environment and its files survive TearDown(), so Anna already exists in the second
        // pass, with changed values. Another name gives that pass a fresh user with the sample
        // values.
        start(QString::fromLatin1(*autorefresh == '1' ? "Anna" : "Bea"));
        // 2500 kcal eaten today: above the old reference of 2000 kcal, below the new one.
        Naehrwerte eaten;
        eaten[Nutrient::Energy] = 2500;
        // The entry carries the current user and today's date and is stored before the browser
        // opens, so that it counts in today's totals from the start.
        ASSERT_TRUE(ctx->intake()
                        .append(IntakeEntry{QStringLiteral("Kuchen  500 g"), eaten, QStringLiteral("Stück"),
                                            QStringLiteral("500"), ctx->currentUser, ctx->today})
                        .ok());
        auto* browser = qobject_cast<Nahrungsmittel*>(main->showModule(Module::FoodBrowser));
        ASSERT_TRUE(browser);
        auto* grid = browser->findChild<QTableWidget*>();
        ASSERT_TRUE(grid);
        // Takes texts and text colours of one grid column, ordered by nutrient; gridRow()
        // translates because the grid has its own row order. Column 2 holds today's totals and
        // column 3 the reference.
        const auto column = [grid](int c) {
            std::array<QString, kNutrientCount> texts;
            std::array<QColor, kNutrientCount> colours;
            for (Nutrient n : kAllNutrients) {
                texts[index(n)] = grid->item(Nahrungsmittel::gridRow(n), c)->text();
                colours[index(n)] = grid->item(Nahrungsmittel::gridRow(n), c)->foreground().color();
            }
            return std::pair{texts, colours};
        };
        const auto referenceBefore = column(3).first;
        // At this point 2500 kcal lie above the reference of 2000. After the save they lie below
        // 3000, so only a recomputed marking can change this colour.
        const QColor energyBefore = column(2).second[index(Nutrient::Energy)];
        Naehrstoffrechner* w = openCalculator();
        ASSERT_TRUE(w);
        clickOption(w, "maennlich");
        clickOption(w, "Mittel");
        typeInto(w, "Text1", QStringLiteral("30"));
        click(w, "SSCommand1");
        ASSERT_EQ(ctx->userState, UserState::Normal);
        if (*autorefresh == '1') {
            // The results in display units; today's totals marked against them.
            const std::array<QString, kNutrientCount> expected = {
                QStringLiteral("12420"), QStringLiteral("81"), QStringLiteral("34"),   QStringLiteral("59"),
                QStringLiteral("75"),    QStringLiteral("12"), QStringLiteral("2000"), QStringLiteral("900"),
                QStringLiteral("350"),   QStringLiteral("300")};
            EXPECT_EQ(column(3).first, expected);
            EXPECT_NE(column(2).second[index(Nutrient::Energy)], energyBefore);
        } else {
            // The save itself succeeded, as the state check above also requires, yet the open grid
            // keeps its old reference and colour when Autorefresh is off.
            EXPECT_EQ(column(3).first, referenceBefore);
            EXPECT_EQ(column(2).second[index(Nutrient::Energy)], energyBefore);
        }
    }
}

// The dialog is a window of its own and would not disappear with the calculator by itself. If it
// stayed open, its save would go to whoever is the current user by then.
TEST_F(CalculatorWindow, ManualDialogGoesWithTheCalculator)
{
    Naehrwerte bert = test::sampleReference();
    // Bert gets an energy that occurs neither in the sample values nor in the typed text, so a
    // mix-up of the two records cannot look right.
    bert[Nutrient::Energy] = 2600;
    env.addUser(QStringLiteral("Bert"), bert, QStringLiteral("Schwerarbeiter"), QStringLiteral("40"),
                QStringLiteral("maennlich"));
    start();
    Naehrstoffrechner* w = openCalculator();
    ASSERT_TRUE(w);
    click(w, "Command3D2");
    QPointer<Form3> dialog = w->manualDialog();
    ASSERT_TRUE(dialog);
    // Leaves an unsaved change in the dialog, which must be dropped on the switch.
    typeInto(dialog, "Text1_0", QStringLiteral("1500"));

    // Switching to Bert closes the calculator, and Anna's values must not land in Bert's record.
    main->findChild<QAction*>(QStringLiteral("changeuser"))->trigger();
    QWidget* userList = main->findChild<QWidget*>(QStringLiteral("Userlist"));
    ASSERT_TRUE(userList);
    auto* names = child<QListWidget>(userList, "List1");
    const auto found = names->findItems(QStringLiteral("Bert"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // An item view receives its mouse events through the viewport, and visualItemRect gives
    // viewport coordinates, so the click has to go there and not to the list itself.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(found[0]).center());
    settle();
    settle(); // the dialog goes once the calculator has gone
    ASSERT_EQ(ctx->currentUser, QStringLiteral("Bert"));
    EXPECT_EQ(main->module(Module::Calculator), nullptr);
    EXPECT_FALSE(dialog);
    // Runs only if the dialog has survived. Its save button is then pressed, so the record checks
    // below also show whether the wrong user was overwritten.
    if (dialog)
        click(dialog, "Command3D2");

    const auto rows = users(env);
    ASSERT_EQ(rows.size(), 2u);
    // Both records must be as they were created: 2600 kcal for Bert and the sample values for
    // Anna, without the typed 1500.
    for (const UserRow& r : rows)
        EXPECT_EQ(r.values, r.name == QStringLiteral("Bert") ? bert : test::sampleReference()) << r.name.toStdString();
    EXPECT_EQ(ctx->reference, bert);
}

// The bar must follow the typed age, or its next step would start from an old position and
// overwrite the age with an unrelated number.
TEST_F(CalculatorWindow, TypedAgeMovesTheAgeBar)
{
    start();
    env.dialogs.setAutoConfirmOk(false);
    Naehrstoffrechner* w = openCalculator();
    ASSERT_TRUE(w);
    auto* age = w->findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* bar = w->findChild<QScrollBar*>(QStringLiteral("HScroll2"));
    ASSERT_TRUE(age && bar);
    // Typing 40 and stepping up gives 41, so a step is one year. Typing 86 and stepping down gives
    // 84, so the bar stood at 85: it stops at its end while the box keeps the larger age.
    const struct {
        const char* typed;
        QAbstractSlider::SliderAction step;
        const char* after;
    } cases[] = {{"86", QAbstractSlider::SliderSingleStepSub, " 84"},
                 {"40", QAbstractSlider::SliderSingleStepAdd, " 41"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(age, QString::fromLatin1(c.typed));
        // Moving the bar from the age box must not write back into the box: "86" stays and is not
        // replaced by the bar's own value with its leading blank.
        EXPECT_EQ(age->text(), QString::fromLatin1(c.typed));
        bar->triggerAction(c.step);
        EXPECT_EQ(age->text(), QString::fromLatin1(c.after));
    }
}

// Covers the two ways in which adding a user ends without a user: the name is refused before
// anything changes, or the calculator is closed before the first save.
TEST_F(CalculatorWindow, AbandonedAddLeavesNoUserAndKnownNamesAreRefused)
{
    start(QStringLiteral("Bob"));
    env.dialogs.setAutoConfirmOk(false);
    auto* addUser = main->findChild<QAction*>(QStringLiteral("newuser"));
    ASSERT_TRUE(addUser);

    // A name that is a user already, in any letter case, is refused.
    env.dialogs.answerInput(QStringLiteral("BOB"));
    env.dialogs.answerMessage(MsgResult::Ok);
    // Two answers are queued for this call, the name and the confirmation of the message, since
    // both dialogs appear before trigger() returns.
    addUser->trigger();
    const ScriptedDialogs::Shown* m = env.dialogs.lastMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, QStringLiteral("Diesen Usernamen gibt es bereits"));
    EXPECT_EQ(m->title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(m->icon, MsgIcon::Stop);
    // The refusal has to come before the state and the current user are changed; otherwise Bob's
    // session would continue as an unfinished add.
    EXPECT_EQ(ctx->userState, UserState::Normal);
    EXPECT_EQ(ctx->currentUser, QStringLiteral("Bob"));
    EXPECT_EQ(main->module(Module::Calculator), nullptr);

    // Adding Carla, closing the calculator by its window button and ending leaves Bob as he was.
    env.dialogs.answerInput(QStringLiteral("Carla"));
    addUser->trigger();
    ASSERT_EQ(ctx->userState, UserState::AddingUser);
    // The frame wraps the module in a QMdiSubWindow. Closing that wrapper takes the path of the
    // window button and not that of the calculator's own close button.
    auto* sub = qobject_cast<QMdiSubWindow*>(main->module(Module::Calculator)->parentWidget());
    ASSERT_TRUE(sub);
    sub->close();
    settle();
    main->close();
    // Carla existed only in the context. A record is written by the save alone, so there is
    // nothing to remove, and kobenutzer still names Bob for the next start.
    EXPECT_EQ(users(env).size(), 1u);
    EXPECT_EQ(kobenutzerNames(env), QStringList{QStringLiteral("Bob")});
    // No answer may be left over: the name prompts and the message must each have appeared and
    // used one.
    EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
}
