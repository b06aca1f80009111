// Own recipes with 10,000 recipes of 25 ingredients: searching by name, category and preparation
// text, and saving a recipe of 25 ingredients with its food copy.
#include "bench/benchdata.h"
#include "nutrition/foodstore.h"
#include "recipes/perperson.h"
#include "recipes/recipestore.h"
#include "recipes/rezepte.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

using namespace kostmo;

namespace {

// Both lists have eight entries, matching the % 8 used on them. The searches in main depend on
// "Suppe" here and "Lachs" below; without them they would find nothing.
const char* const kWords[] = {"Suppe", "Eintopf", "Auflauf", "Salat", "Kuchen", "Braten", "Pfanne", "Gratin"};
const char* const kSides[] = {"Gemüse", "Kartoffel", "Linsen", "Huhn", "Rind", "Lachs", "Nudel", "Reis"};

// Writes all rows in one transaction. The ingredients are drawn from "Apfel roh 0" up to foods -
// 1, so the caller passes the same number it gave to addFoods.
void addRecipes(Database& db, int count, int foods, unsigned seed)
{
    std::mt19937 rng(seed);
    Transaction tx(db);
    auto t = db.openTable(QString::fromLatin1(rezepte::kTable));
    for (int i = 0; i < count; ++i) {
        t->addNew();
        // The second word is lowercased to form a compound, as in "Linsensuppe 42". The running
        // number keeps names distinct.
        t->setValue(rezepte::Name,
                    QStringLiteral("%1%2 %3")
                        .arg(QString::fromUtf8(kSides[rng() % 8]), QString::fromUtf8(kWords[rng() % 8]).toLower())
                        .arg(i));
        for (int k = 1; k <= rezepte::kIngredientSlots; ++k) {
            t->setValue(rezepte::ingredientName(k), QStringLiteral("Apfel roh %1").arg(rng() % foods));
            t->setValue(rezepte::ingredientAmount(k), double(rng() % 500));
            t->setValue(rezepte::ingredientUnit(k), QStringLiteral("1,0 Stück"));
        }
        t->setValue(rezepte::Personen, double(1 + rng() % 6));
        QString prep;
        // w % 7 is 0 for w = 0, 7, 14, 21, 28 and 35, so six words end a sentence. A given word
        // stands before a full stop in roughly 1 - (7/8)^6, or 55 %, of the recipes.
        for (int w = 0; w < 40; ++w)
            prep +=
                QString::fromUtf8(kSides[rng() % 8]) + (w % 7 ? QStringLiteral(" schneiden, ") : QStringLiteral(".\n"));
        t->setValue(rezepte::Zubereitung, prep);
        // Values from 0.0 to 99.9. The list passes over 86, and the category is set by name below.
        for (int p : {78, 79, 80, 81, 82, 83, 84, 85, 87, 88})
            t->setValue(p, double(rng() % 1000) / 10.0);
        // The added "n" turns "Suppe" into "Suppen", the category searched for in main; about one
        // recipe in eight gets it.
        t->setValue(rezepte::Kategorie, QString::fromUtf8(kWords[rng() % 8]) + QStringLiteral("n"));
        t->update();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::Budgets budgets;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("programm"));
    const QString ini = tmp.filePath(QStringLiteral("ko20.ini"));
    if (!bench::installEmpty(dir, ini))
        return 1;
    // Used for the foods and for the ingredient names, which keeps the two in step.
    const int kFoods = 10000;
    auto main = Database::open(dir + QStringLiteral("/diaet.mdb"));
    bench::addFoods(*main, kFoods, 7);
    addRecipes(*main, 10000, kFoods, 11);
    FoodStore foods;
    foods.attach(main.get());
    if (!foods.openTable().ok())
        return 1;
    // The store asks for the database through this function, which refers to main by reference, so
    // main must live as long as the store.
    RecipeStore store(foods, [&main] { return main.get(); });

    struct Search {
        const char* what;
        const char* budget; // figure name, or null
        RecipeCriteria criteria;
    };
    // The category that sets no limit: the search for every recipe uses it with all other criteria
    // empty.
    const QString alle = QStringLiteral("Alle");
    const Search searches[] = {
        {"name contains \"suppe\"", "recipe_search_name_10k", {QStringLiteral("suppe"), alle, false, {}}},
        {"category contains \"Suppen\"",
         "recipe_search_category_10k",
         {QString(), QStringLiteral("Suppen"), false, {}}},
        {"preparation contains \"Lachs.\"",
         "recipe_search_preparation_10k",
         {QString(), alle, true, QStringLiteral("Lachs.")}},
        {"all three", nullptr, {QStringLiteral("suppe"), QStringLiteral("Suppen"), true, QStringLiteral("Lachs.")}},
        {"every recipe", nullptr, {QString(), alle, false, {}}},
    };
    std::printf("own recipe search, 10,000 recipes of 25 ingredients (budget < 10 ms):\n");
    for (const Search& s : searches) {
        size_t found = 0;
        // Reading the first hit belongs to the measured time, because a user waits for the list
        // and the first recipe together.
        const double ms = bench::timed(21, [&] {
            const std::vector<RecipeHit> hits = store.search(s.criteria, QStringLiteral("1")).value();
            found = hits.size();
            if (!hits.empty())
                (void)store.read(hits.front().id); // the browser shows the first one
        });
        std::printf("  %-34s %7.2f ms  (%zu found)\n", s.what, ms, found);
        // Searches without a figure name are printed for information and have no budget.
        if (s.budget)
            budgets.add(s.budget, ms, "ms", 10);
    }

    // The editor's save: look the name up, compute the values from 25 foods, write recipe and copy.
    Recipe r;
    r.name = QStringLiteral("Großer Eintopf");
    r.category = QStringLiteral("Eintopf");
    r.preparation = QStringLiteral("Alles schneiden und zwei Stunden kochen.");
    r.persons = 4;
    // Names and amounts once more, in the form perPersonValues takes; both lists are filled in the
    // same loop so that they agree.
    std::vector<AmountOf> amounts;
    for (int k = 0; k < rezepte::kIngredientSlots; ++k) {
        // Multiples of 397 spread the foods over the table: with 25 slots the last is 24 * 397 =
        // 9528, still below kFoods.
        const QString food = QStringLiteral("Apfel roh %1").arg(k * 397);
        r.ingredients[size_t(k)] = {food, 100.0 + k, QStringLiteral("1,0 Stück")};
        amounts.push_back({food, 100.0 + k});
    }
    // Passes on the values per 100 of a food, or nothing if the name is unknown. Each call goes to
    // the store, so the lookups count towards the save time.
    const auto lookup = [&store](const QString& name) {
        const std::optional<RecipeFood> f = store.food(name).value();
        return f ? std::optional<Naehrwerte>(f->per100) : std::nullopt;
    };
    const double saveMs = bench::timed(21, [&] {
        // Empty as long as no recipe has this name, so the first round adds the recipe and later
        // ones save over the one found.
        const std::optional<qint64> existing = store.findByName(r.name).value();
        // persons is optional and is read unchecked here; it was set to 4 above.
        r.perPerson = perPersonValues(amounts, *r.persons, lookup);
        (void)store.save(r, existing, true).value();
    });
    std::printf("saving a recipe of 25 ingredients with its food copy (budget < 20 ms): %.2f ms\n", saveMs);
    budgets.add("recipe_save_25", saveMs, "ms", 20);
    return 0;
}
