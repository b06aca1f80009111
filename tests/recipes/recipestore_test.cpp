// The recipe store: rows by position, the food copy, one transaction, search criteria, deletion.
#include "tests/recipes/recipefixture.h"

#include "app/compaction.h"
#include "recipes/perperson.h"

using namespace kostmo;
using namespace Qt::StringLiterals;
using namespace kostmo::test;

namespace {

// Exercises saving, finding, reading and deleting recipes through a started application context,
// together with the food entry named "(R)" plus the recipe name that a save can write alongside.
// Results are mostly checked by reading the table rows straight from the database file, so that
// the store is not used to confirm itself. The environment has to be installed before the context
// is started, and the store, the food signals and the closing and reopening of handles belong to
// that one context.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.install();
        ctx = env.startContext();
    }
    RecipeStore& store() { return ctx->recipes(); }
    QString diaet() const { return env.path(QStringLiteral("diaet.mdb")); }
    QList<Row> recipes() { return storedRows(diaet(), rezepte::kTable); }
    QList<Row> foods() { return storedRows(diaet(), kaltab::kTable); }
    // Compares the whole name without regard to case, so a copy is found under its old spelling
    // too, and a duplicate differing only in case would raise the count.
    QList<Row> foodsNamed(const QString& name)
    {
        QList<Row> out;
        for (const Row& r : foods())
            if (r[kaltab::Nahrungsmittel].toString().compare(name, Qt::CaseInsensitive) == 0)
                out << r;
        return out;
    }
    QStringList names(const std::vector<RecipeHit>& hits)
    {
        QStringList out;
        for (const RecipeHit& h : hits)
            out << h.name;
        return out;
    }

    TestEnv env;
    std::unique_ptr<AppContext> ctx;
};

// Gives the nutrients consecutive figures by their index: values(100) yields 100 to 109. A value
// stored in another nutrient's column therefore cannot pass unnoticed.
Naehrwerte values(double first)
{
    Naehrwerte v;
    for (Nutrient n : kAllNutrients)
        v[n] = first + index(n);
    return v;
}

} // namespace

TEST_F(Store, SavesEveryFieldAtItsPositionAndOneFoodCopyWithTheLatestValues)
{
    Recipe r = makeRecipe(QStringLiteral("Gemüsesuppe"),
                          {{QStringLiteral("Karotte"), 200, QStringLiteral("2,0 Stück")},
                           {QStringLiteral("Milch"), 250, QStringLiteral("0,25 Liter")}},
                          3);
    // Index 24 is the 25th ingredient slot. Slots 3 to 24 stay free in between, which shows that
    // an ingredient keeps its slot instead of moving up.
    r.ingredients[24] = {QStringLiteral("Salz"), 5, QStringLiteral("1,0 Prise")};
    r.perPerson = values(100);
    // With no id the save adds a record; the returned id is what a later save needs to overwrite
    // it. The last argument asks for the food copy.
    const qint64 id = store().save(r, std::nullopt, true).value();

    ASSERT_EQ(recipes().size(), 1);
    const Row row = recipes().first();
    ASSERT_EQ(row.size(), rezepte::kFieldCount);
    EXPECT_EQ(row[0].toString(), QStringLiteral("Gemüsesuppe"));
    EXPECT_EQ(row[1].toString(), QStringLiteral("Karotte"));
    EXPECT_EQ(row[2].toDouble(), 200);
    EXPECT_EQ(row[3].toString(), QStringLiteral("2,0 Stück"));
    EXPECT_EQ(row[4].toString(), QStringLiteral("Milch"));
    EXPECT_EQ(row[5].toDouble(), 250);
    EXPECT_EQ(row[6].toString(), QStringLiteral("0,25 Liter"));
    // Ingredient k occupies positions 3k-2 to 3k, so the free slots run from 7, 8, 9 for k = 3 to
    // 70, 71, 72 for k = 24. They must hold null, not an empty text or 0.
    for (int k = 3; k <= 24; ++k)
        for (int p : {3 * k - 2, 3 * k - 1, 3 * k})
            EXPECT_TRUE(row[p].isNull()) << "position " << p;
    EXPECT_EQ(row[73].toString(), QStringLiteral("Salz"));
    EXPECT_EQ(row[74].toDouble(), 5);
    EXPECT_EQ(row[75].toString(), QStringLiteral("1,0 Prise"));
    EXPECT_EQ(row[76].toDouble(), 3);
    EXPECT_EQ(row[77].toString(), QStringLiteral("Kochen."));
    // 78..85 energy to calcium, 86 category, 87 magnesium, 88 cholesterol.
    const int valuePos[] = {78, 79, 80, 81, 82, 83, 84, 85, 87, 88};
    // The category at 86 interrupts the nutrient columns, so the position cannot be computed from
    // the index alone: index 7 is at 85 with 107, index 8 at 87 with 108.
    for (Nutrient n : kAllNutrients)
        EXPECT_EQ(row[valuePos[index(n)]].toDouble(), 100 + index(n)) << valuePos[index(n)];
    EXPECT_EQ(row[86].toString(), QStringLiteral("Suppen"));

    ASSERT_EQ(foodsNamed(QStringLiteral("(R)Gemüsesuppe")).size(), 1);
    // A second save with new values replaces the copy instead of adding one.
    r.perPerson = values(7);
    store().save(r, id, true).value();
    EXPECT_EQ(recipes().size(), 1);
    const QList<Row> copies = foodsNamed(QStringLiteral("(R)Gemüsesuppe"));
    ASSERT_EQ(copies.size(), 1);
    const Row& copy = copies.first();
    EXPECT_EQ(copy[kaltab::Kategorie].toString(), QStringLiteral("Rezept"));
    // The copy now holds 7 to 16. Any figure from 100 upwards would be left over from the first
    // save.
    for (Nutrient n : kAllNutrients)
        EXPECT_EQ(copy[kaltabPosition(n)].toDouble(), 7 + index(n));
    EXPECT_TRUE(copy[kaltab::Einheit].isNull());
    EXPECT_TRUE(copy[kaltab::Menge].isNull());
}

TEST_F(Store, ASixtyCharacterNameKeepsItsWholeFoodCopyAndOverwritingRenamesIt)
{
    // Together with the "(R)" prefix the food name has 63 characters, and it has to be stored
    // uncut.
    const QString longName(60, QLatin1Char('x'));
    store().save(makeRecipe(longName, {}), std::nullopt, true).value();
    EXPECT_EQ(foodsNamed(QStringLiteral("(R)") + longName).size(), 1);

    // Saving "Suppe" over "suppe" renames the recipe and its copy; nothing is added.
    const qint64 id = store().save(makeRecipe(QStringLiteral("suppe"), {}), std::nullopt, true).value();
    ASSERT_EQ(store().findByName(QStringLiteral("SUPPE")).value(), id);
    store().save(makeRecipe(QStringLiteral("Suppe"), {}), id, true).value();
    QStringList stored;
    for (const Row& r : recipes())
        stored << r[0].toString();
    // The overwritten recipe keeps its place after the long name, so the save changed the record
    // in place.
    EXPECT_EQ(stored, (QStringList{longName, QStringLiteral("Suppe")}));
    // The search ignores case, so it would count a copy left under the old spelling as well. One
    // hit, spelled "(R)Suppe" in the check below, proves the rename.
    const QList<Row> copies = foodsNamed(QStringLiteral("(R)suppe"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first()[0].toString(), QStringLiteral("(R)Suppe"));
}

TEST_F(Store, AFailingFoodCopyWritesNothingAtAll)
{
    // Without its table the food copy cannot be written, while the recipe table is still intact.
    // The save must then fail as a whole and leave no recipe behind.
    rawSql(diaet(), "DROP TABLE kaltab");
    int signals = 0;
    QObject::connect(&ctx->foods(), &FoodStore::foodAdded, [&] { ++signals; });
    EXPECT_FALSE(store().save(makeRecipe(QStringLiteral("Suppe"), {}), std::nullopt, true).ok());
    EXPECT_TRUE(recipes().isEmpty());
    EXPECT_EQ(signals, 0);
    // Without the copy the same recipe is stored.
    store().save(makeRecipe(QStringLiteral("Suppe"), {}), std::nullopt, false).value();
    EXPECT_EQ(recipes().size(), 1);
    EXPECT_EQ(signals, 0);
}

TEST_F(Store, TheFoodStoreAnnouncesTheCopyOnceItIsCommitted)
{
    // What a listener reads through another connection at the signal.
    QStringList announced;
    QList<int> copiesSeen;
    // The listener counts the copies during the signal itself. A signal sent before the commit
    // would find 0 on the first save, as the other connection cannot see uncommitted rows.
    QObject::connect(&ctx->foods(), &FoodStore::foodAdded, [&](const QString& name) {
        announced << name;
        copiesSeen << int(foodsNamed(name).size());
    });
    store().save(makeRecipe(QStringLiteral("Suppe"), {}), std::nullopt, false).value();
    EXPECT_TRUE(announced.isEmpty());
    const qint64 id = store().save(makeRecipe(QStringLiteral("Suppe"), {}), std::nullopt, true).value();
    store().save(makeRecipe(QStringLiteral("Suppe"), {}), id, true).value(); // the copy is overwritten
    EXPECT_EQ(announced, (QStringList{u"(R)Suppe"_s, u"(R)Suppe"_s}));
    EXPECT_EQ(copiesSeen, (QList<int>{1, 1}));
}

TEST_F(Store, SearchCriteriaFollowAutojoker)
{
    struct Stored {
        const char* name;
        const char* category;
        const char* preparation;
    };
    // The order of saving matters: the expected lists below name their hits in this order.
    for (const Stored& s :
         {Stored{"Gemüsesuppe", "Suppen", "Zwiebel schneiden"}, Stored{"Suppentopf", "Eintopf", "Kochen"},
          Stored{"SUP", "Suppen und Eintopf", "Ruehren"}, Stored{"O'Neils Kuchen", "Kuchen", "Backen mit Zwiebel"}})
        store()
            .save(makeRecipe(QString::fromUtf8(s.name), {}, 1, QString::fromUtf8(s.category),
                             QString::fromUtf8(s.preparation)),
                  std::nullopt, false)
            .value();

    struct Case {
        const char* autojoker;
        RecipeCriteria criteria;
        QStringList found;
    };
    const QString alle = QStringLiteral("Alle");
    // With "1" a criterion matches anywhere in the field, with "0" it must match the whole field
    // unless a wildcard is typed. So "sup" finds three names with "1" but only SUP with "0", and
    // an empty name finds everything with "1" and nothing with "0". The category follows the same
    // rule: "Suppen" also finds "Suppen und Eintopf" with "1". The preparation text counts only
    // when the flag before it is true. "s?pp" needs four characters, which leaves out SUP.
    const Case cases[] = {
        {"1", {QString(), alle, false, {}}, {u"Gemüsesuppe"_s, u"Suppentopf"_s, u"SUP"_s, u"O'Neils Kuchen"_s}},
        {"0", {QString(), alle, false, {}}, {}},
        {"1", {QStringLiteral("sup"), alle, false, {}}, {u"Gemüsesuppe"_s, u"Suppentopf"_s, u"SUP"_s}},
        {"0", {QStringLiteral("sup"), alle, false, {}}, {u"SUP"_s}},
        {"0", {QStringLiteral("sup*"), alle, false, {}}, {u"Suppentopf"_s, u"SUP"_s}},
        {"1", {QString(), QStringLiteral("Suppen"), false, {}}, {u"Gemüsesuppe"_s, u"SUP"_s}},
        {"0", {QStringLiteral("*"), QStringLiteral("suppen"), false, {}}, {u"Gemüsesuppe"_s}},
        {"1",
         {QString(), alle, false, QStringLiteral("Zwiebel")},
         {u"Gemüsesuppe"_s, u"Suppentopf"_s, u"SUP"_s, u"O'Neils Kuchen"_s}},
        {"1", {QString(), alle, true, QStringLiteral("Zwiebel")}, {u"Gemüsesuppe"_s, u"O'Neils Kuchen"_s}},
        {"1", {QStringLiteral("'"), alle, false, {}}, {u"O'Neils Kuchen"_s}},
        {"1", {QStringLiteral("' OR '1'='1"), alle, false, {}}, {}},
        {"0", {QStringLiteral("o'neils kuchen"), alle, false, {}}, {u"O'Neils Kuchen"_s}},
        {"1", {QStringLiteral("s?pp"), alle, false, {}}, {u"Gemüsesuppe"_s, u"Suppentopf"_s}},
        // Any other value: no restriction by any criterion.
        {"",
         {QStringLiteral("nichts"), QStringLiteral("nichts"), true, QStringLiteral("nichts")},
         {u"Gemüsesuppe"_s, u"Suppentopf"_s, u"SUP"_s, u"O'Neils Kuchen"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(store().search(c.criteria, QString::fromLatin1(c.autojoker)).value()), c.found)
            << c.autojoker << " " << c.criteria.name.toStdString() << " / " << c.criteria.category.toStdString();
}

TEST_F(Store, ReadsWhatItCanOfARowWrittenByAnotherProgram)
{
    const qint64 id = store()
                          .save(makeRecipe(QStringLiteral("Suppe"),
                                           {{QStringLiteral("Karotte"), 200, QStringLiteral("2,0 Stück")}}, 2),
                                std::nullopt, false)
                          .value();
    // Raw SQL puts text into number fields, which the store itself would not do. Reading must
    // still succeed and deliver the fields that are intact.
    rawSql(diaet(), "UPDATE rezepte SET Personen = 'viele', Gramm1 = 'abc', kcal = 'x'");
    const std::optional<Recipe> r = store().read(id).value();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, QStringLiteral("Suppe"));
    EXPECT_EQ(r->ingredients[0].name, QStringLiteral("Karotte"));
    // The database layer reads a text in a number field as 0.
    EXPECT_EQ(r->ingredients[0].amount, 0.0);
    EXPECT_EQ(r->ingredients[0].unit, QStringLiteral("2,0 Stück"));
    EXPECT_EQ(r->persons, 0.0);
    EXPECT_EQ(r->perPerson[Nutrient::Energy], 0);
}

TEST_F(Store, RemovesExactlyTheGivenRecipesAndKeepsTheirFoodCopies)
{
    const qint64 a = store().save(makeRecipe(QStringLiteral("Suppe"), {}), std::nullopt, true).value();
    store().save(makeRecipe(QStringLiteral("Kuchen"), {}), std::nullopt, true).value();
    const qint64 c = store().save(makeRecipe(QStringLiteral("suppe2"), {}), std::nullopt, false).value();
    // The id a is given twice but its record can be deleted only once, so the count is 2 and not
    // 3.
    EXPECT_EQ(store().remove({a, c, a}).value(), 2);
    ASSERT_EQ(recipes().size(), 1);
    EXPECT_EQ(recipes().first()[0].toString(), QStringLiteral("Kuchen"));
    EXPECT_EQ(foodsNamed(QStringLiteral("(R)Suppe")).size(), 1);
    // Reading a deleted id is no failure: the result holds an empty optional.
    EXPECT_FALSE(store().read(a).value());
}

TEST_F(Store, WorksAgainAfterTheDatabaseWasClosedAndReopened)
{
    store().save(makeRecipe(QStringLiteral("Suppe"), {}), std::nullopt, false).value();
    closeHandlesFor(*ctx, CompactionTarget::MainDatabase);
    // While the handles are closed a search has to report a failure. The same store object must
    // work again after reopening, without a new context.
    EXPECT_FALSE(store().search({}, QStringLiteral("1")).ok());
    ASSERT_TRUE(reopenHandlesFor(*ctx, CompactionTarget::MainDatabase).ok());
    EXPECT_EQ(store().search({}, QStringLiteral("1")).value().size(), 1u);
}

TEST_F(Store, FoodSearchAndLookup)
{
    env.addFood(food("Apfel", 52, "Stück", 150));
    env.addFood(food("Milch", 64, "Liter", 0.25));
    EXPECT_EQ(store().searchFoods(QStringLiteral("l"), QStringLiteral("1")).value(),
              (QStringList{QStringLiteral("Apfel"), QStringLiteral("Milch")}));
    // With "0" the single letter would have to be the whole name, so nothing is found; the same
    // letter with "1" finds both foods.
    EXPECT_EQ(store().searchFoods(QStringLiteral("l"), QStringLiteral("0")).value(), QStringList{});
    EXPECT_EQ(store().searchFoods(QStringLiteral("m*"), QStringLiteral("0")).value(),
              QStringList{QStringLiteral("Milch")});
    // "2" is neither "0" nor "1", so the text places no restriction and both foods come back
    // although neither contains "xyz".
    EXPECT_EQ(store().searchFoods(QStringLiteral("xyz"), QStringLiteral("2")).value().size(), 2);
    // The lookup by name ignores case, and litre() is true here for a food whose unit is "Liter".
    // An unknown name gives an empty optional, as "Birne" shows below.
    const std::optional<RecipeFood> milk = store().food(QStringLiteral("MILCH")).value();
    ASSERT_TRUE(milk);
    EXPECT_TRUE(milk->litre());
    EXPECT_EQ(milk->usual, 0.25);
    EXPECT_EQ(milk->per100[Nutrient::Energy], 64);
    EXPECT_FALSE(store().food(QStringLiteral("Birne")).value());
}
