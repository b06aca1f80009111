// The entry form mmneu: controls, ingredient lines, unit calculator, checks, saving and overwriting.
#include "mealmaster/mmimport.h"
#include "mealmaster/mmwriter.h"
#include "mealmaster/ui/mmneu.h"
#include "tests/mealmaster/mmentryfixture.h"

#include <QApplication>
#include <QLabel>

using namespace kostmo;
using namespace kostmo::test;

namespace {

const QString kTitle = QStringLiteral("Kostmo");

class MmneuTest : public MmEntryFixture {
protected:
    Mmneu* open()
    {
        auto* f = new Mmneu(*ctx, store);
        f->runSearch = [this] { ++searches; };
        windows.emplace_back(f);
        f->showCentred();
        return f;
    }
    void ingredient(Mmneu* f, const QString& amount, const QString& unit, const QString& name)
    {
        typeInto(f, QStringLiteral("Text4"), amount);
        typeInto(f, QStringLiteral("Combo3"), unit);
        typeInto(f, QStringLiteral("Text5"), name);
        click(f, QStringLiteral("Command1"));
    }
    // Fills the fields the checks ask for.
    void fill(Mmneu* f, const QString& title)
    {
        typeInto(f, QStringLiteral("Text1"), title);
        typeInto(f, QStringLiteral("Text2"), QStringLiteral("Alles verruehren."));
        typeInto(f, QStringLiteral("Text3"), QStringLiteral("4"));
        typeInto(f, QStringLiteral("Combo4"), QStringLiteral("Suppen"));
    }
    MmRecord only()
    {
        const std::vector<MmRecord> all = records();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? MmRecord{} : all.front();
    }
};

// Fills with spaces up to n and leaves longer text uncut. The width counts UTF-16 units, so an
// emoji outside the basic plane takes two: "Öl für Äpfel 🍎" has 15 units and gets 13 spaces at n =
// 28.
QString pad(const QString& s, int n)
{
    return s.leftJustified(n);
}

} // namespace

TEST_F(MmneuTest, ShowsItsControlsAndLists)
{
    Mmneu* f = open();
    EXPECT_EQ(f->objectName(), QStringLiteral("mmneu"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Meal-Master Datensatzeditor"));
    EXPECT_TRUE(f->isWindow());
    EXPECT_FALSE(f->isModal());

    const QStringList categories = itemsOf(child<QComboBox>(f, QStringLiteral("Combo4")));
    ASSERT_EQ(categories.size(), 48);
    EXPECT_EQ(categories.first(), QStringLiteral("Auflauf"));
    EXPECT_EQ(categories.at(15), QStringLiteral("Fruechte"));
    EXPECT_EQ(categories.at(37), QStringLiteral("Schmankerln"));
    EXPECT_EQ(categories.last(), QStringLiteral("Zutaten"));
    for (int i = 4; i <= 8; ++i) {
        auto* c = child<QComboBox>(f, QStringLiteral("Combo%1").arg(i));
        EXPECT_EQ(itemsOf(c), categories) << i;
        EXPECT_TRUE(c->isEditable());
        EXPECT_EQ(c->currentText(), QString());
    }
    EXPECT_EQ(itemsOf(child<QComboBox>(f, QStringLiteral("Combo3"))).join(QLatin1Char(' ')),
              QStringLiteral(
                  "bn c cb cg cl cn ct dg dl dr ds ea fl g ga kg l lb lg md mg ml oz sm pk pn pt qt sl t T tb ts"));
    EXPECT_EQ(itemsOf(child<QComboBox>(f, QStringLiteral("Combo1"))).join(QLatin1Char(' ')),
              QStringLiteral("fl c pt ga oz lb cl dl cg dg"));

    auto* table = child<QComboBox>(f, QStringLiteral("Combo2"));
    EXPECT_EQ(table->currentText(), QStringLiteral("x       per serving     pro Zubereitung"));
    const QStringList rows = itemsOf(table);
    ASSERT_EQ(rows.size(), 33);
    EXPECT_EQ(rows.at(0), QStringLiteral("sm      small           klein"));
    EXPECT_EQ(rows.at(5), QStringLiteral("pn      pinch           Prise, Msp."));
    EXPECT_EQ(rows.at(16), QStringLiteral("fl      fluid ounce      ~ 30 ml"));
    EXPECT_EQ(rows.at(26), QStringLiteral("dl      deciliter       100 ccm = 0,1 Liter"));
    EXPECT_EQ(rows.at(32), QStringLiteral("kg      kilogram        Kilogramm"));
    // Choosing a row leaves the header in the box: the table only informs.
    table->setCurrentIndex(3);
    Q_EMIT table->activated(3);
    EXPECT_EQ(table->currentText(), QStringLiteral("x       per serving     pro Zubereitung"));

    const std::pair<const char*, const char*> buttons[] = {
        {"Command1", "Speichern / Nächste Zutat"}, {"Command2", "Maske löschen"}, {"Command3", "Zurück und speichern"},
        {"Command4", "Zurück ohne speichern"},     {"Command3D2", "Speichern "},  {"Command3D1", "Berechnen"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(child<QPushButton>(f, QString::fromLatin1(name))->text(), QString::fromUtf8(caption)) << name;
    QStringList labels;
    for (QLabel* l : f->findChildren<QLabel*>())
        labels << l->text();
    for (const char* l : {"Rezeptname", "Kategorie 1", "Kategorie 5", "Portionen", "Zubereitung", "Menge", "Einheit",
                          "Zutat", "Übersetzungstabelle Meal Master Einheiten", "Ergebnis"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(l))) << l;
}

TEST_F(MmneuTest, UnitCalculator)
{
    Mmneu* f = open();
    struct Case {
        const char* typed;
        const char* code;
        const char* result;
    };
    const Case cases[] = {
        {"1.5", "fl", " 45 ml"},      {"0.5", "pt", " .25 l"}, {"2", "c", " 500 ml"},   {"1,5", "ga", " 6 l"},
        {"3", "oz", " 90 g"},         {"0.5", "lb", " 225 g"}, {"2.5", "cl", " 25 ml"}, {"0.3", "dl", " 30 ml"},
        {"5", "cg", " .05 g"},        {"3", "dg", " .3 g"},    {"abc", "fl", " 0 ml"},  {"-2", "c", "-500 ml"},
        {"2 Tassen", "c", " 500 ml"},
    };
    for (const Case& c : cases) {
        typeInto(f, QStringLiteral("Text7"), QString::fromUtf8(c.typed));
        typeInto(f, QStringLiteral("Combo1"), QString::fromUtf8(c.code));
        click(f, QStringLiteral("Command3D1"));
        EXPECT_EQ(textOf(f, QStringLiteral("Text9")), QString::fromUtf8(c.result)) << c.typed << " " << c.code;
    }
    // A code the calculator does not know leaves the result as it was.
    typeInto(f, QStringLiteral("Combo1"), QStringLiteral("T"));
    click(f, QStringLiteral("Command3D1"));
    EXPECT_EQ(textOf(f, QStringLiteral("Text9")), QStringLiteral(" 500 ml"));
}

TEST_F(MmneuTest, IngredientLinesAreLaidOutInColumns)
{
    Mmneu* f = open();
    struct Case {
        QString amount, unit, name, line;
    };
    const Case cases[] = {
        {QStringLiteral("1 1/2"), QStringLiteral("c"), QStringLiteral("Mehl"),
         QStringLiteral("  1 1/2 c  ") + pad(QStringLiteral("Mehl"), 28)},
        {QString(), QString(), QStringLiteral("Salz"),
         QString(7, QLatin1Char(' ')) + QStringLiteral("    ") + pad(QStringLiteral("Salz"), 28)},
        {QStringLiteral("1234567"), QStringLiteral("tb"), QString(28, QLatin1Char('n')),
         QStringLiteral("1234567 tb ") + QString(28, QLatin1Char('n'))},
        // A heading stays as typed, whatever the amount and unit say.
        {QStringLiteral("12345678"), QStringLiteral("xyz"), QStringLiteral("(Für den Teig)"),
         QStringLiteral("(Für den Teig)")},
        {QStringLiteral("2"), QStringLiteral("T"), QStringLiteral("Öl für Äpfel 🍎"),
         QStringLiteral("      2 T  ") + pad(QStringLiteral("Öl für Äpfel 🍎"), 28)},
        {QStringLiteral("0,5"), QStringLiteral("l"), QStringLiteral("Milch"),
         QStringLiteral("    0.5 l  ") + pad(QStringLiteral("Milch"), 28)},
    };
    for (const Case& c : cases) {
        ingredient(f, c.amount, c.unit, c.name);
        EXPECT_EQ(textOf(f, QStringLiteral("Text4")), QString());
        EXPECT_EQ(textOf(f, QStringLiteral("Combo3")), QString());
        EXPECT_EQ(textOf(f, QStringLiteral("Text5")), QString());
    }
    EXPECT_EQ(f->focusWidget(), child<QLineEdit>(f, QStringLiteral("Text5")));
    fill(f, QStringLiteral("Spalten"));
    click(f, QStringLiteral("Command3"));
    const MmRecord rec = only();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(rec.ingredients[i], cases[i].line) << i;
        if (!cases[i].name.startsWith(QLatin1Char('('))) {
            EXPECT_EQ(rec.ingredients[i].size(), 39) << i;
        }
    }
    for (std::size_t i = std::size(cases); i < rec.ingredients.size(); ++i)
        EXPECT_TRUE(rec.ingredients[i].isEmpty()) << i;
}

TEST_F(MmneuTest, RefusedIngredientsLeaveTheFieldsAsTheyWere)
{
    Mmneu* f = open();
    struct Case {
        QString amount, unit, name, message, title;
        MsgIcon icon;
        MsgButtons buttons;
    };
    const QString name29 = QString(29, QLatin1Char('z'));
    const Case cases[] = {
        {QStringLiteral("1"), QStringLiteral("c"), name29, QStringLiteral("Eine Zutat darf maximal 28 Zeichen haben"),
         kTitle, MsgIcon::None, MsgButtons::Ok},
        {QStringLiteral("1"), QStringLiteral("c"), QStringLiteral("(") + QString(28, QLatin1Char('h')),
         QStringLiteral("Eine Zutat darf maximal 28 Zeichen haben"), kTitle, MsgIcon::None, MsgButtons::Ok},
        {QStringLiteral("12345678"), QStringLiteral("c"), QStringLiteral("Zucker"),
         QStringLiteral("Die Menge darf 7 Zeichen nicht überschreiten"), kTitle, MsgIcon::None, MsgButtons::Ok},
        {QStringLiteral("1"), QStringLiteral("tbs"), QStringLiteral("Zucker"),
         QStringLiteral("Überprüfen Sie die Einheit auf Gültigkeit!"), QStringLiteral("Eingabefehler"), MsgIcon::Stop,
         MsgButtons::OkCancel},
    };
    for (const Case& c : cases) {
        env.dialogs.answerMessage(MsgResult::Ok);
        ingredient(f, c.amount, c.unit, c.name);
        expectMessage(c.message, c.title, c.icon, c.buttons);
        EXPECT_EQ(textOf(f, QStringLiteral("Text4")), c.amount);
        EXPECT_EQ(textOf(f, QStringLiteral("Combo3")), c.unit);
        EXPECT_EQ(textOf(f, QStringLiteral("Text5")), c.name);
    }
    fill(f, QStringLiteral("Ohne Zutaten"));
    click(f, QStringLiteral("Command3"));
    EXPECT_EQ(only().ingredientCount(), 0);
}

TEST_F(MmneuTest, FiftyLinesFillEveryFieldAndTheFiftyFirstIsRefused)
{
    Mmneu* f = open();
    for (int i = 1; i <= 50; ++i)
        ingredient(f, QString::number(i), QStringLiteral("g"), QStringLiteral("Zutat %1").arg(i));
    env.dialogs.answerMessage(MsgResult::Ok);
    ingredient(f, QStringLiteral("51"), QStringLiteral("g"), QStringLiteral("Zutat 51"));
    expectMessage(QStringLiteral("Es können nur 50 Zutaten verwendet werden"), kTitle);
    EXPECT_EQ(textOf(f, QStringLiteral("Text4")), QString());
    EXPECT_EQ(textOf(f, QStringLiteral("Text5")), QString());

    fill(f, QStringLiteral("Fuenfzig"));
    click(f, QStringLiteral("Command3"));
    const MmRecord rec = only();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(rec.ingredients[std::size_t(i)], QString::number(i + 1).rightJustified(7) + QStringLiteral(" g  ") +
                                                       pad(QStringLiteral("Zutat %1").arg(i + 1), 28));
}

TEST_F(MmneuTest, SaveChecksRunInOrder)
{
    Mmneu* f = open();
    struct Case {
        const char *title, *directions, *servings, *category, *message;
    };
    const Case cases[] = {
        {"", "", "", "", "Sie haben keinen Rezepttitel eingegeben"},
        {"Omas 'Beste'", "", "", "", "Unzulässige Zeichen im Rezeptnamen"},
        {"Suppe", "", "", "", "Sie haben keine Zubereitung eingegeben"},
        {"Suppe", "Kochen.", "", "", "Sie haben die Anzahl der Portionen nicht eingegeben"},
        {"Suppe", "Kochen.", "2", "", "Sie haben keine Kategorie eingegeben"},
        {"Suppe", "Kochen.", "2", "", "Sie haben keine Kategorie eingegeben"},
    };
    ingredient(f, QStringLiteral("1"), QStringLiteral("l"), QStringLiteral("Wasser"));
    int round = 0;
    for (const Case& c : cases) {
        typeInto(f, QStringLiteral("Text1"), QString::fromUtf8(c.title));
        typeInto(f, QStringLiteral("Text2"), QString::fromUtf8(c.directions));
        typeInto(f, QStringLiteral("Text3"), QString::fromUtf8(c.servings));
        typeInto(f, QStringLiteral("Combo4"), QString::fromUtf8(c.category));
        // The last case fills Kategorie 2 only: Kategorie 1 is what counts.
        if (++round == int(std::size(cases)))
            typeInto(f, QStringLiteral("Combo5"), QStringLiteral("Fisch"));
        env.dialogs.answerMessage(MsgResult::Ok);
        click(f, round % 2 ? QStringLiteral("Command3") : QStringLiteral("Command3D2"));
        expectMessage(QString::fromUtf8(c.message), kTitle);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(textOf(f, QStringLiteral("Text1")), QString::fromUtf8(c.title));
    }
    EXPECT_EQ(textOf(f, QStringLiteral("Combo5")), QStringLiteral("Fisch"));
    EXPECT_EQ(orThrow(store.count()), 0);
    EXPECT_EQ(searches, 0);

    // The line entered before the refused saves is still there.
    typeInto(f, QStringLiteral("Combo4"), QStringLiteral("Suppen"));
    click(f, QStringLiteral("Command3D2"));
    EXPECT_EQ(only().ingredients[0], QStringLiteral("      1 l  ") + pad(QStringLiteral("Wasser"), 28));
}

TEST_F(MmneuTest, SaveAndCloseWritesTheRecord)
{
    const QPointer<QWidget> f = open();
    Mmneu* form = static_cast<Mmneu*>(f.data());
    typeInto(form, QStringLiteral("Text1"), QStringLiteral("Fischsuppe à la Müller 🐟"));
    typeInto(form, QStringLiteral("Combo4"), QStringLiteral("Fisch"));
    typeInto(form, QStringLiteral("Combo5"), QStringLiteral("Suppen"));
    typeInto(form, QStringLiteral("Combo7"), QStringLiteral("Einfach"));
    typeInto(form, QStringLiteral("Text3"), QStringLiteral("4"));
    const QString longLine = QStringLiteral("Den Fisch in mundgerechte Stuecke schneiden und mit Zitrone betraeufeln, "
                                            "salzen und pfeffern.");
    typeInto(form, QStringLiteral("Text2"), QStringLiteral("Zuerst:\n") + longLine + QStringLiteral("\nFertig."));
    ingredient(form, QStringLiteral("500"), QStringLiteral("g"), QStringLiteral("Fischfilet"));
    ingredient(form, QString(), QString(), QStringLiteral("(Zum Garnieren)"));

    changes = 0;
    click(form, QStringLiteral("Command3"));
    EXPECT_TRUE(closedAndGone(f));
    // The write itself tells the Meal-Master window to search again.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(messageCount(), 0);

    const MmRecord rec = only();
    EXPECT_EQ(rec.title, QStringLiteral("Fischsuppe à la Müller 🐟"));
    // Kategorie 2 and 3 are a pair, 3 is empty: Suppen and Einfach join without a separator.
    EXPECT_EQ(rec.categories, QStringLiteral("Fisch, SuppenEinfach"));
    EXPECT_EQ(rec.servings, 4);
    const int cut = int(longLine.lastIndexOf(QLatin1Char(' '), 76));
    EXPECT_EQ(rec.directions, QStringLiteral("Zuerst:\r\n") + longLine.left(cut) + QStringLiteral("\r\n") +
                                  longLine.mid(cut + 1) + QStringLiteral("\r\nFertig."));
    EXPECT_EQ(rec.ingredients[0], QStringLiteral("    500 g  ") + pad(QStringLiteral("Fischfilet"), 28));
    EXPECT_EQ(rec.ingredients[1], QStringLiteral("(Zum Garnieren)"));
    EXPECT_EQ(rec.ingredientCount(), 2);
}

TEST_F(MmneuTest, SavingTwiceAsksToOverwriteAndKeepsOneRecord)
{
    Mmneu* f = open();
    fill(f, QStringLiteral("Gulasch"));
    typeInto(f, QStringLiteral("Combo5"), QStringLiteral("Fleisch"));
    ingredient(f, QStringLiteral("1"), QStringLiteral("kg"), QStringLiteral("Rindfleisch"));
    click(f, QStringLiteral("Command3D2"));
    EXPECT_EQ(messageCount(), 0);
    EXPECT_TRUE(f->isVisible());
    // The separator is visible in the box, and the fields stay as they were.
    EXPECT_EQ(textOf(f, QStringLiteral("Combo4")), QStringLiteral("Suppen, "));
    EXPECT_EQ(textOf(f, QStringLiteral("Text1")), QStringLiteral("Gulasch"));
    EXPECT_EQ(only().ingredientCount(), 1);

    typeInto(f, QStringLiteral("Text3"), QStringLiteral("6"));
    ingredient(f, QStringLiteral("2"), QString(), QStringLiteral("Zwiebeln"));
    env.dialogs.answerMessage(MsgResult::Yes);
    click(f, QStringLiteral("Command3D2"));
    expectMessage(QStringLiteral("Dieser Rezeptname existiert bereits. Überschreiben ?"), kTitle, MsgIcon::Stop,
                  MsgButtons::YesNo);
    EXPECT_TRUE(f->isVisible());
    const MmRecord rec = only();
    EXPECT_EQ(rec.servings, 6);
    EXPECT_EQ(rec.categories, QStringLiteral("Suppen, Fleisch"));
    // The lines entered before the first save were saved with it; only the new one is left.
    EXPECT_EQ(rec.ingredientCount(), 1);
    EXPECT_EQ(rec.ingredients[0], QStringLiteral("      2    ") + pad(QStringLiteral("Zwiebeln"), 28));
    EXPECT_EQ(searches, 0);
}

TEST_F(MmneuTest, DecliningTheOverwriteDiscardsAndCloses)
{
    for (const char* autorefresh : {"1", "0"}) {
        SCOPED_TRACE(autorefresh);
        ctx->settings.autorefresh = QString::fromLatin1(autorefresh);
        searches = 0;
        MmRecord old;
        old.title = QStringLiteral("Linsensuppe");
        old.directions = QStringLiteral("Alt.\r\n");
        old.servings = 2;
        old.ingredients[0] = QStringLiteral("alte Zutat");
        const qint64 id = add(old);

        for (const char* button : {"Command3", "Command3D2"}) {
            const QPointer<QWidget> f = open();
            fill(static_cast<Mmneu*>(f.data()), QStringLiteral("linsensuppe"));
            ingredient(static_cast<Mmneu*>(f.data()), QStringLiteral("1"), QStringLiteral("c"),
                       QStringLiteral("Linsen"));
            env.dialogs.answerMessage(MsgResult::No);
            click(f, QString::fromLatin1(button));
            expectMessage(QStringLiteral("Dieser Rezeptname existiert bereits. Überschreiben ?"), kTitle, MsgIcon::Stop,
                          MsgButtons::YesNo);
            EXPECT_TRUE(closedAndGone(f));
            EXPECT_EQ(*orThrow(store.record(id)), old);
            EXPECT_EQ(orThrow(store.count()), 1);
        }
        EXPECT_EQ(searches, autorefresh[0] == '1' ? 2 : 0);
        orThrow(store.remove(id));
    }
}

TEST_F(MmneuTest, ValuesThatDoNotFitAreSkippedAndNamed)
{
    struct Case {
        QString title, servings, category;
        std::optional<int> stored;
        QString notWritten; // empty: no message
    };
    const QString t60 = QString(59, QLatin1Char('t')) + QStringLiteral("Ä");
    const Case cases[] = {
        {QStringLiteral("Vier"), QStringLiteral("4"), QStringLiteral("Suppen"), 4, QString()},
        {QStringLiteral("Komma"), QStringLiteral("2,5"), QStringLiteral("Suppen"), 3, QString()},
        {QStringLiteral("Minus"), QStringLiteral("-1"), QStringLiteral("Suppen"), -1, QString()},
        {QStringLiteral("Keine Zahl"), QStringLiteral("abc"), QStringLiteral("Suppen"), std::nullopt,
         QStringLiteral("Personen")},
        {QStringLiteral("Zu viele"), QStringLiteral("40000"), QStringLiteral("Suppen"), std::nullopt,
         QStringLiteral("Personen")},
        {t60, QStringLiteral("2"), QStringLiteral("Suppen"), 2, QString()},
        {t60 + QStringLiteral("x"), QStringLiteral("2"), QStringLiteral("Suppen"), 2, QStringLiteral("Titel")},
        {QStringLiteral("Lang"), QStringLiteral("2"), QString(71, QLatin1Char('k')), 2, QStringLiteral("Kategorien")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QPointer<QWidget> f = open();
        Mmneu* form = static_cast<Mmneu*>(f.data());
        fill(form, c.title);
        typeInto(form, QStringLiteral("Text3"), c.servings);
        typeInto(form, QStringLiteral("Combo4"), c.category);
        ingredient(form, QStringLiteral("1"), QStringLiteral("ea"), QStringLiteral("Ei"));
        if (!c.notWritten.isEmpty())
            env.dialogs.answerMessage(MsgResult::Ok);
        click(form, QStringLiteral("Command3"));
        if (!c.notWritten.isEmpty())
            expectMessage(QStringLiteral("Diese Felder wurden nicht gespeichert, weil der Wert nicht hineinpasst: ") +
                              c.notWritten,
                          kTitle, MsgIcon::Exclamation);
        EXPECT_TRUE(closedAndGone(f));
        const std::vector<MmRecord> all = records();
        ASSERT_EQ(all.size(), 1u);
        const MmRecord& rec = all.front();
        EXPECT_EQ(rec.title, c.notWritten == QLatin1String("Titel") ? QString() : c.title);
        EXPECT_EQ(rec.servings, c.stored);
        EXPECT_EQ(rec.categories, c.notWritten == QLatin1String("Kategorien") ? QString() : c.category);
        // The other fields are written.
        EXPECT_EQ(rec.directions, QStringLiteral("Alles verruehren."));
        EXPECT_EQ(rec.ingredients[0], QStringLiteral("      1 ea ") + pad(QStringLiteral("Ei"), 28));
        orThrow(store.removeMany(orThrow(store.search(MmSearch{})).ids));
    }
}

TEST_F(MmneuTest, StoreFailureShowsDatenbankfehlerAndLeavesTheRecord)
{
    MmRecord old;
    old.title = QStringLiteral("Brot");
    old.categories = QStringLiteral("Brot");
    old.servings = 1;
    old.directions = QStringLiteral("Backen.");
    old.ingredients[0] = QStringLiteral("alte Zeile");
    const qint64 id = add(old);
    breakWrites();

    Mmneu* f = open();
    fill(f, QStringLiteral("Brot"));
    ingredient(f, QStringLiteral("1"), QStringLiteral("kg"), QStringLiteral("Mehl"));
    env.dialogs.answerMessage(MsgResult::Yes);
    env.dialogs.answerMessage(MsgResult::Ok);
    click(f, QStringLiteral("Command3"));
    ASSERT_EQ(messageCount(), 2);
    const ScriptedDialogs::Shown& failure = env.dialogs.shown().back();
    EXPECT_EQ(failure.title, QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(failure.icon, MsgIcon::Stop);
    EXPECT_TRUE(failure.text.contains(QStringLiteral("Schreibfehler"))) << failure.text.toStdString();
    env.dialogs.clearShown();
    EXPECT_EQ(*orThrow(store.record(id)), old);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(searches, 0);

    // A new recipe fails the same way and adds nothing.
    typeInto(f, QStringLiteral("Text1"), QStringLiteral("Neues Brot"));
    env.dialogs.answerMessage(MsgResult::Ok);
    click(f, QStringLiteral("Command3D2"));
    ASSERT_EQ(messageCount(), 1);
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Datenbankfehler"));
    env.dialogs.clearShown();
    EXPECT_EQ(orThrow(store.count()), 1);
}

TEST_F(MmneuTest, ClearFormAndCloseWithoutSaving)
{
    const QPointer<QWidget> f = open();
    Mmneu* form = static_cast<Mmneu*>(f.data());
    fill(form, QStringLiteral("Verworfen"));
    for (int i = 5; i <= 8; ++i)
        typeInto(form, QStringLiteral("Combo%1").arg(i), QStringLiteral("Kat %1").arg(i));
    ingredient(form, QStringLiteral("1"), QStringLiteral("c"), QStringLiteral("Reis"));
    typeInto(form, QStringLiteral("Text4"), QStringLiteral("2"));
    typeInto(form, QStringLiteral("Combo3"), QStringLiteral("T"));
    typeInto(form, QStringLiteral("Text5"), QStringLiteral("Butter"));
    click(form, QStringLiteral("Command2"));
    for (const char* name :
         {"Text1", "Text2", "Text3", "Text4", "Combo3", "Text5", "Combo4", "Combo5", "Combo6", "Combo7", "Combo8"})
        EXPECT_EQ(textOf(form, QString::fromLatin1(name)), QString()) << name;
    EXPECT_EQ(form->focusWidget(), child<QLineEdit>(form, QStringLiteral("Text1")));

    // The line entered before is gone as well.
    fill(form, QStringLiteral("Neu"));
    click(form, QStringLiteral("Command3D2"));
    EXPECT_EQ(only().ingredientCount(), 0);

    typeInto(form, QStringLiteral("Text1"), QStringLiteral("Nicht gespeichert"));
    click(form, QStringLiteral("Command4"));
    EXPECT_TRUE(closedAndGone(f));
    EXPECT_EQ(orThrow(store.count()), 1);
    EXPECT_EQ(searches, 0);
}

TEST_F(MmneuTest, EnterActsAsTabAndCommaAsPeriodInNumbers)
{
    Mmneu* f = open();
    // Enter moves on as Tab does, and types nothing.
    const std::pair<const char*, const char*> moves[] = {
        {"Text1", "Combo4"}, {"Combo8", "Text3"}, {"Text3", "Text2"}, {"Text4", "Combo3"}, {"Combo3", "Text5"}};
    for (const auto& [from, to] : moves) {
        focus(child<QWidget>(f, from));
        pressKey(f, Qt::Key_Return);
        EXPECT_EQ(keyTarget(f), child<QWidget>(f, to)) << from << " -> " << to;
    }
    EXPECT_EQ(textOf(f, QStringLiteral("Text1")), QString());

    for (const char* name : {"Text3", "Text4", "Text7"}) {
        typeInto(f, QString::fromLatin1(name), QStringLiteral("1,5"));
        EXPECT_EQ(textOf(f, QString::fromLatin1(name)), QStringLiteral("1.5")) << name;
    }
    // Other fields keep their commas.
    typeInto(f, QStringLiteral("Text5"), QStringLiteral("Salz, Pfeffer"));
    EXPECT_EQ(textOf(f, QStringLiteral("Text5")), QStringLiteral("Salz, Pfeffer"));
    typeInto(f, QStringLiteral("Text1"), QStringLiteral("a,b"));
    EXPECT_EQ(textOf(f, QStringLiteral("Text1")), QStringLiteral("a,b"));
}

TEST_F(MmneuTest, TypedRecipeComesBackAfterExportAndImport)
{
    Mmneu* f = open();
    typeInto(f, QStringLiteral("Text1"), QStringLiteral("Kaiserschmarrn mit Äpfeln"));
    typeInto(f, QStringLiteral("Combo4"), QStringLiteral("Suesspeisen"));
    typeInto(f, QStringLiteral("Combo5"), QStringLiteral("Schmankerln"));
    typeInto(f, QStringLiteral("Text3"), QStringLiteral("4"));
    typeInto(f, QStringLiteral("Text2"),
             QStringLiteral("Eier trennen. Eigelb mit Milch, Mehl und Zucker glatt ruehren, Eischnee unterheben "
                            "und in Butter backen.\nMit Puderzucker bestaeuben."));
    ingredient(f, QStringLiteral("4"), QString(), QStringLiteral("Eier"));
    ingredient(f, QStringLiteral("1/4"), QStringLiteral("l"), QStringLiteral("Milch"));
    ingredient(f, QStringLiteral("125"), QStringLiteral("g"), QStringLiteral("Mehl"));
    ingredient(f, QString(), QString(), QStringLiteral("(Zum Backen)"));
    ingredient(f, QStringLiteral("2"), QStringLiteral("T"), QStringLiteral("Butter"));
    click(f, QStringLiteral("Command3"));
    const MmRecord typed = only();

    const QString file = env.path(QStringLiteral("mmexp.txt"));
    const MmExportResult exported = orThrow(exportMealMaster(store, orThrow(store.search(MmSearch{})).ids, file));
    ASSERT_TRUE(exported.written) << exported.error.toStdString();
    EXPECT_EQ(exported.exported, 1);

    const QString other = env.path(QStringLiteral("neu.mdb"));
    ASSERT_TRUE(MmStore::create(other).ok());
    MmStore second;
    ASSERT_TRUE(second.open(other).ok());
    const MmImportResult imported = orThrow(importMealMasterFile(second, file, MmImportOptions{}));
    EXPECT_EQ(imported.added, 1);
    const MmTitleList back = orThrow(second.search(MmSearch{}));
    ASSERT_EQ(back.size(), 1);
    MmRecord again = *orThrow(second.record(back.ids.front()));
    // The export ends the directions with a line break (also in the source collection), and
    // writes the entries without the blanks that fill their column.
    MmRecord source = only();
    for (QString& entry : source.ingredients) {
        while (entry.endsWith(u' '))
            entry.chop(1);
    }
    for (int pos = 0; pos < mmrezepte::kFieldCount; ++pos)
        EXPECT_EQ(again.field(pos), source.field(pos))
            << mmrezepte::definition().fields[std::size_t(pos)].name.toStdString();
    EXPECT_EQ(only().ingredients[0].size(), 39); // the record keeps them
    EXPECT_EQ(source.directions, typed.directions + QStringLiteral("\r\n"));
}

TEST_F(MmneuTest, OverwriteActsOnTheFirstOfEqualTitlesInIndexOrder)
{
    MmRecord a;
    a.title = QStringLiteral("Pfannkuchen");
    a.directions = QStringLiteral("Erster.");
    MmRecord b = a;
    b.title = QStringLiteral("PFANNKUCHEN");
    b.directions = QStringLiteral("Zweiter.");
    const qint64 first = add(a);
    const qint64 second = add(b);

    Mmneu* f = open();
    fill(f, QStringLiteral("pfannkuchen"));
    env.dialogs.answerMessage(MsgResult::Yes);
    click(f, QStringLiteral("Command3"));
    expectMessage(QStringLiteral("Dieser Rezeptname existiert bereits. Überschreiben ?"), kTitle, MsgIcon::Stop,
                  MsgButtons::YesNo);
    EXPECT_EQ(orThrow(store.record(first))->title, QStringLiteral("pfannkuchen"));
    EXPECT_EQ(orThrow(store.record(first))->directions, QStringLiteral("Alles verruehren."));
    EXPECT_EQ(*orThrow(store.record(second)), b);
    EXPECT_EQ(orThrow(store.count()), 2);
}
