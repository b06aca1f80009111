// The database layer on the program's large tables: food search, intake sums, Meal-Master
// import and search, table open, memory of a listed 100,000-recipe collection.
#include "mealmaster/mmrezepte.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "statistics/statistiktabelle.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace kostmo;

namespace {

// Generates three databases of fixed size and prints how long the database layer takes to fill,
// open, search and sum them. The word lists here feed the seeded generators for food names and
// recipes. Foods, intake records and recipes are written and timed one after the other, each in
// its own database. The recipe collection is then opened again by a child copy of this program,
// which reports its memory use, so that step needs the recipe file finished and closed. Budgets
// are printed beside the figures and not enforced.
const char* kFoodWords[] = {"Apfel",  "Birne", "Brot",  "Käse",   "Milch",  "Reis",    "Nudeln",
                            "Huhn",   "Rind",  "Lachs", "Tomate", "Gurke",  "Joghurt", "Quark",
                            "Kuchen", "Saft",  "Wurst", "Ei",     "Bohnen", "Linsen"};
const char* kFoodForms[] = {"roh", "gekocht", "gebraten", "getrocknet", "frisch", "tiefgekühlt", "Vollkorn", "fettarm"};

const char* kAdj[] = {"Spicy",  "Creamy", "Easy",    "Quick",   "Hearty", "Savory", "Sweet",  "Tangy",
                      "Crispy", "Baked",  "Grilled", "Roasted", "Smoky",  "Zesty",  "Golden", "Rustic"};
const char* kMain[] = {"Chicken", "Beef",     "Pork",    "Turkey",    "Salmon",  "Shrimp", "Tuna",   "Lamb",
                       "Tofu",    "Mushroom", "Potato",  "Zucchini",  "Spinach", "Carrot", "Apple",  "Peach",
                       "Cherry",  "Banana",   "Pumpkin", "Chocolate", "Oatmeal", "Pecan",  "Walnut", "Cheese"};
const char* kDish[] = {"Casserole", "Soup",  "Stew",  "Salad", "Pie",     "Bread", "Cake",    "Muffins",
                       "Curry",     "Chili", "Pasta", "Tacos", "Skillet", "Bake",  "Cookies", "Pudding"};
const char* kWords[] = {"add",     "the",    "and",     "stir",    "until",  "heat",   "pan",     "bowl",  "mix",
                        "well",    "bake",   "minutes", "oven",    "cool",   "serve",  "with",    "cover", "simmer",
                        "boil",    "water",  "sugar",   "flour",   "butter", "salt",   "pepper",  "onion", "garlic",
                        "sauce",   "cream",  "cheese",  "chopped", "sliced", "large",  "small",   "over",  "medium",
                        "low",     "high",   "into",    "pour",    "remove", "drain",  "place",   "top",   "each",
                        "combine", "beat",   "eggs",    "milk",    "dough",  "knead",  "roll",    "cut",   "pieces",
                        "brown",   "tender", "golden",  "minute",  "hour",   "cooked", "mixture", "dish",  "greased"};
const char* kUnits[] = {"c ", "ts", "tb", "lb", "oz", "  ", "pn", "cn"};

// Sorts the run times and takes the element at size / 2: for 51 runs that is index 25, the exact
// middle, and for an even count the upper of the two middle values. The median keeps one slow
// first run from shifting the figure. There must be at least one run, as an empty list has no
// element to return.
double medianMs(const std::function<void()>& run, int runs)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Takes the first line that starts with the key, cuts the key off and reads the number before the
// unit, so "VmRSS:   2048 kB" gives 2048. The key must include the colon; otherwise the rest
// begins with it and converts to 0. Returns -1 when the file can't be opened or has no such line.
long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void benchFoods(const QString& dir)
{
    auto db = Database::create(dir + QStringLiteral("/diaet.mdb"));
    db->createTable(kaltab::definition());
    const QString table = QString::fromLatin1(kaltab::kTable);
    // The fixed seed repeats the same names and values in each run, so hit counts and times can be
    // compared between runs of one build.
    std::mt19937 rng(7);
    QElapsedTimer fill;
    fill.start();
    {
        // One transaction holds all 10,000 inserts, which keeps the cost of a commit per row out
        // of the fill time. The block also ends the table object and the transaction before the
        // read timings begin.
        Transaction tx(*db);
        auto foods = db->openTable(table);
        for (int i = 0; i < 10000; ++i) {
            foods->addNew();
            // The two words go in with one arg() call and the running number with a second, giving
            // names such as "Lachs frisch 77". The number keeps every name distinct even when the
            // word pair repeats.
            foods->setValue(kaltab::Nahrungsmittel, QStringLiteral("%1 %2 %3")
                                                        .arg(QString::fromUtf8(kFoodWords[rng() % 20]),
                                                             QString::fromUtf8(kFoodForms[rng() % 8]))
                                                        .arg(i));
            // Values run from 0.0 to 499.9 in steps of 0.1. Positions 4 and 11 are left out of
            // this list.
            for (int pos : {1, 2, 3, 5, 6, 7, 8, 9, 10, 12})
                foods->setValue(pos, double(rng() % 5000) / 10.0);
            foods->setValue(kaltab::Kategorie, QStringLiteral("Sonstige"));
            foods->setValue(kaltab::Einheit, QStringLiteral("Portion"));
            foods->setValue(kaltab::Menge, 100.0);
            foods->update();
        }
        tx.commit();
    }
    std::printf("kaltab: 10000 foods written in %.0f ms\n", double(fill.elapsed()));

    // Each run opens a new table object, so the cost of opening and of choosing the index is part
    // of the figure. The outcome of the seek isn't looked at: which words food 77 got depends on
    // the random stream.
    const double open = medianMs(
        [&] {
            auto t = db->openTable(table);
            t->setIndex(QString::fromLatin1(kaltab::kIndex));
            t->seek(QStringLiteral("lachs frisch 77"));
        },
        51);
    std::printf("  open kaltab as table object, set index, seek: %.3f ms\n", open);
    const double whole = medianMs([&] { db->openRecordset(table); }, 21);
    std::printf("  open record set over all of kaltab: %.2f ms\n", whole);

    struct Search {
        const char* pattern;
        bool sorted;
    };
    // The patterns cover a word inside the name, a fixed beginning, every food and no food at all.
    // "*" gives the longest list with 10,000 entries, while "*xyz*" measures a search that returns
    // nothing. The lower-case words also differ in their first letter from the stored "Käse" and
    // "Brot", so the hit counts show whether letter case matters.
    for (const Search& s : {Search{"*käse*", false}, Search{"*brot*", false}, Search{"*brot*", true},
                            Search{"*", false}, Search{"Lachs frisch*", false}, Search{"*xyz*", false}}) {
        qsizetype hits = 0;
        std::optional<SortClause> sort;
        // The false in the sort clause means descending, as the printed label says; the title
        // sorts further down pass true.
        if (s.sorted)
            sort = SortClause{QStringLiteral("kcal"), false};
        const double ms = medianMs(
            [&] {
                auto set = db->openRecordset(
                    table, Criterion::like(QString::fromLatin1(kaltab::kNameField), QString::fromUtf8(s.pattern)),
                    sort);
                // Reading the whole name column belongs to the timed work, because a search is of
                // use only once its list can be shown. Each run overwrites hits, so the count
                // printed is that of the last run.
                hits = set->column(kaltab::Nahrungsmittel).size();
            },
            21);
        std::printf("  food search like \"%s\"%s + column 0: %lld hits, %.2f ms (budget 5 ms)\n", s.pattern,
                    s.sorted ? " sorted by kcal desc" : "", static_cast<long long>(hits), ms);
    }
}

void benchIntake(const QString& dir)
{
    auto db = Database::create(dir + QStringLiteral("/kostat.mdb"));
    db->createTable(statistiktabelle::definition());
    const QString table = QString::fromLatin1(statistiktabelle::kTable);
    const QStringList users = {QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Clara"),
                               QStringLiteral("Dieter"), QStringLiteral("Eva")};
    QElapsedTimer fill;
    fill.start();
    {
        Transaction tx(*db);
        auto intake = db->openTable(table);
        // The date moves on before the first record is written, because 0 % 50 is 0. The records
        // therefore start on 2 January 2015 and cover 200000 / 50 = 4000 days, up to 14 December
        // 2025.
        QDate day(2015, 1, 1);
        for (int i = 0; i < 200000; ++i) {
            if (i % 50 == 0)
                day = day.addDays(1);
            intake->addNew();
            intake->setValue(statistiktabelle::Nahrungsmittel, QStringLiteral("Speise %1  150 g").arg(i % 300));
            for (int pos : {1, 2, 4, 5, 6, 7, 8, 9, 10, 15})
                intake->setValue(pos, 12.5);
            intake->setValue(statistiktabelle::Einheit, QStringLiteral("Portion"));
            intake->setValue(statistiktabelle::Menge, QStringLiteral("150"));
            // Users take turns record by record, so each of the five has 10 records on every day
            // and 40,000 in all, spread evenly through the table instead of lying in one block.
            intake->setValue(statistiktabelle::User, users[i % 5]);
            // The date is stored as text with a two-digit year, for example "02-01-15".
            intake->setValue(statistiktabelle::Datum, day.toString(QStringLiteral("dd-MM-yy")));
            intake->update();
        }
        tx.commit();
    }
    std::printf("statistiktabelle: 200000 records of 5 users written in %.0f ms\n", double(fill.elapsed()));

    const double whole = medianMs([&] { db->openRecordset(table); }, 11);
    std::printf("  open record set over all 200000 records: %.2f ms\n", whole);

    int rows = 0;
    double sum = 0;
    const double ms = medianMs(
        [&] {
            // The name is in lower case although the records hold "Clara". If letter case is
            // ignored, the output must show 40000 records and a sum of 40000 * 10 * 12.5 =
            // 5000000, which makes the line a check of the result as well as a timing.
            auto set = db->openRecordset(
                table, Criterion::equals(QString::fromLatin1(statistiktabelle::kUserField), QStringLiteral("clara")));
            const QList<QVariant> dates = set->column(statistiktabelle::Datum);
            // Both totals start again in each run; without this they would add up over all seven
            // runs and the size check below would fail from the second run on.
            rows = 0;
            sum = 0;
            for (set->moveFirst(); !set->eof(); set->moveNext()) {
                for (int pos : {1, 2, 4, 5, 6, 7, 8, 9, 10, 15})
                    sum += set->number(pos);
                ++rows;
            }
            // The column read and the record walk are two ways through the same set and must agree
            // on the number of records.
            if (dates.size() != rows)
                std::printf("  column size %lld != %d\n", static_cast<long long>(dates.size()), rows);
        },
        7);
    std::printf("  user = 'clara' + Datum column + 10 sums over %d records: %.1f ms (budget 100 ms), sum %.0f\n", rows,
                ms, sum);
}

// Joins random words with single spaces and puts none at the end; zero words give an empty string.
// The text holds words from kWords alone, which decides what the directions searches below can
// find.
QString recipeText(std::mt19937& rng, int words)
{
    QString s;
    for (int i = 0; i < words; ++i) {
        if (i)
            s += QLatin1Char(' ');
        s += QLatin1String(kWords[rng() % std::size(kWords)]);
    }
    return s;
}

void benchMealMaster(const QString& file)
{
    auto db = Database::create(file);
    db->createTable(mmrezepte::definition());
    const QString table = QString::fromLatin1(mmrezepte::kTable);
    std::mt19937 rng(11);

    // The values first, so the timing holds only the inserts.
    struct Recipe {
        QString title, categories, directions;
        int servings;
        QStringList ingredients;
    };
    // All recipes stay in this process's memory until the function returns. That is one reason why
    // the memory figure is taken in a separate process.
    std::vector<Recipe> recipes(100000);
    for (int i = 0; i < 100000; ++i) {
        Recipe& r = recipes[static_cast<size_t>(i)];
        // The running number ends the title, so "*Pie 9*" finds pies whose number begins with 9:
        // 9, 90 to 99, 900 to 999 and so on. That is 11,111 numbers, of which about one in sixteen
        // belongs to a pie.
        r.title = QStringLiteral("%1 %2 %3 %4")
                      .arg(QLatin1String(kAdj[rng() % std::size(kAdj)]), QLatin1String(kMain[rng() % std::size(kMain)]),
                           QLatin1String(kDish[rng() % std::size(kDish)]))
                      .arg(i);
        r.categories = QStringLiteral("Main dish, %1").arg(QLatin1String(kMain[rng() % std::size(kMain)]));
        r.servings = 2 + static_cast<int>(rng() % 8);
        r.directions = recipeText(rng, 60 + static_cast<int>(rng() % 90));
        // Each recipe gets 6 to 15 ingredients, as its directions get 60 to 149 words and its
        // servings lie between 2 and 9.
        const int n = 6 + static_cast<int>(rng() % 10);
        for (int k = 0; k < n; ++k)
            r.ingredients << QStringLiteral("%1 %2 %3")
                                 .arg(1 + rng() % 4)
                                 .arg(QLatin1String(kUnits[rng() % 8]), recipeText(rng, 2));
    }
    QElapsedTimer timer;
    timer.start();
    {
        Transaction tx(*db);
        auto t = db->openTable(table);
        for (const Recipe& r : recipes) {
            t->addNew();
            t->setValue(mmrezepte::Titel, r.title);
            t->setValue(mmrezepte::Kategorien, r.categories);
            t->setValue(mmrezepte::Personen, r.servings);
            t->setValue(mmrezepte::Zubereitung, r.directions);
            // Ingredient fields count from 1 while the list counts from 0. Fields after the last
            // ingredient aren't set, so these rows are cheaper than the fully written ones timed
            // below.
            for (int k = 0; k < r.ingredients.size(); ++k)
                t->setValue(mmrezepte::zutat(k + 1), r.ingredients[k]);
            t->update();
        }
        tx.commit();
    }
    // The time is read after the commit and so includes it. With 100,000 recipes, 2 seconds would
    // print as 50000 recipes/s and 20.0 us each.
    const double secs = timer.nsecsElapsed() / 1e9;
    std::printf("mmrezepte: 100000 recipes inserted in %.0f ms: %.0f recipes/s, %.1f us each (budget >= 28000/s)\n",
                secs * 1000, 100000 / secs, secs * 1e6 / 100000);

    // A bare 54-field row: every field written.
    {
        QStringList all;
        for (int k = 0; k < mmrezepte::kIngredientCount; ++k)
            all << QStringLiteral("1 c  ingredient %1").arg(k);
        const QString title = QStringLiteral("Bare row");
        const QString dirs = recipeText(rng, 100);
        // The full rows go to a database of their own, so the searches and the memory run still
        // see exactly the 100,000 generated recipes.
        auto scratch = Database::create(file + QStringLiteral(".bare"));
        scratch->createTable(mmrezepte::definition());
        Transaction tx(*scratch);
        auto t = scratch->openTable(table);
        QElapsedTimer bare;
        bare.start();
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            t->addNew();
            t->setValue(mmrezepte::Titel, title);
            t->setValue(mmrezepte::Kategorien, title);
            t->setValue(mmrezepte::Personen, 4);
            t->setValue(mmrezepte::Zubereitung, dirs);
            for (int k = 0; k < mmrezepte::kIngredientCount; ++k)
                t->setValue(mmrezepte::zutat(k + 1), all[k]);
            t->update();
        }
        // Taken before the commit, unlike the rate above: this figure is the cost of filling and
        // adding a row without the final write.
        const double us = bare.nsecsElapsed() / 1e3 / n;
        tx.commit();
        std::printf("  bare insert of a full 54-field row: %.1f us\n", us);
    }

    // The Meal-Master search: a set on the whole table, narrowed by the title pattern and then by
    // the directions pattern; count, show the first recipe, list every title in stored order.
    struct Search {
        const char* title;
        const char* directions; // null: no directions criterion
        const char* budget;
    };
    const QString titleField = QString::fromLatin1(mmrezepte::kTitleField);
    const QString directionsField = QString::fromLatin1(mmrezepte::kDirectionsField);
    // "**" accepts every title, so the directions pattern has to work on the whole table; the last
    // case gives it a set already narrowed by title. "xyzzy" and "Käse" are not among the words
    // the directions are made of, so those searches must go through everything without a hit.
    for (const Search& s :
         {Search{"*chicken*", nullptr, "30"}, Search{"*Pie 9*", nullptr, "30"}, Search{"*xyzzy*", nullptr, "30"},
          Search{"**", "*simmer*", "150"}, Search{"**", "*tender golden*", "150"}, Search{"**", "*xyzzy*", "150"},
          Search{"**", "*Käse*", "150"}, Search{"*chicken*", "*simmer*", "150"}}) {
        qsizetype hits = 0;
        int count = 0;
        const double ms = medianMs(
            [&] {
                // Every run builds the chain of sets anew, so no result is carried over from the
                // run before.
                auto all = db->openRecordset(table);
                auto result = all->openRecordset(Criterion::like(titleField, QString::fromUtf8(s.title)));
                if (s.directions)
                    result = result->openRecordset(Criterion::like(directionsField, QString::fromUtf8(s.directions)));
                count = result->recordCount();
                // A set without records has no current one to read, and the patterns without a hit
                // do come here.
                if (!result->eof()) {
                    result->value(mmrezepte::Titel);
                    result->value(mmrezepte::Zubereitung);
                    // Reads on to the last field, including ingredients that were never set, since
                    // showing a recipe has to look at each of them. The values are dropped; only
                    // the cost of fetching them matters.
                    for (int pos = mmrezepte::Zutat1; pos < mmrezepte::kFieldCount; ++pos)
                        result->value(pos);
                }
                hits = result->column(mmrezepte::Titel).size();
            },
            9);
        std::printf("  search title like \"%s\"%s%s%s: %d found, %lld titles, %.1f ms (budget %s ms)\n", s.title,
                    s.directions ? " and directions like \"" : "", s.directions ? s.directions : "",
                    s.directions ? "\"" : "", count, static_cast<long long>(hits), ms, s.budget);
    }
    {
        qsizetype hits = 0;
        const double ms = medianMs(
            [&] {
                // Here the filter and the sort are given in one call, unlike the stepwise
                // narrowing above.
                auto set = db->openRecordset(table, Criterion::like(directionsField, QStringLiteral("*simmer*")),
                                             SortClause{titleField, true});
                hits = set->column(mmrezepte::Titel).size();
            },
            5);
        std::printf("  directions like \"*simmer*\" sorted by title + titles: %lld, %.1f ms\n",
                    static_cast<long long>(hits), ms);
    }
}

// Run in a fresh process: open a collection, list every title, show a recipe.
int memoryRun(const QString& file)
{
    // Read before the database is opened, so the growth caused by the collection can be told from
    // what the process needs by itself.
    const long before = statusKb("VmRSS:");
    auto db = Database::open(file);
    auto set = db->openRecordset(QString::fromLatin1(mmrezepte::kTable), {},
                                 SortClause{QString::fromLatin1(mmrezepte::kTitleField), true});
    const QList<QVariant> titles = set->column(mmrezepte::Titel);
    QStringList list;
    for (const QVariant& v : titles)
        list << v.toString();
    // Going to the last record in title order and reading its directions makes the set reach its
    // far end before memory is measured.
    set->moveLast();
    const QString shown = set->text(mmrezepte::Zubereitung);
    // No generated recipe contains this word, so the search has to pass every record before it
    // gives up.
    set->findFirst(Criterion::like(QString::fromLatin1(mmrezepte::kDirectionsField), QStringLiteral("*xyzzy*")));
    // The set, the column values and the string list are all still alive here, so the resident
    // size includes them.
    std::printf("  memory, 100000-recipe collection open, %lld titles listed, directions searched: VmRSS %ld MB "
                "(%ld MB at start), peak VmHWM %ld MB (budget 200 MB)\n",
                static_cast<long long>(list.size()), statusKb("VmRSS:") / 1024, before / 1024,
                statusKb("VmHWM:") / 1024);
    // Every generated recipe has directions, so an empty text means the collection was not read
    // properly; the 1 becomes the exit code of the whole benchmark.
    return shown.isEmpty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // This branch must come before anything is generated, because the child process enters the
    // same main().
    if (args.size() == 3 && args[1] == QLatin1String("--memory"))
        return memoryRun(args[2]);

    // "bench_db DIR" keeps the generated databases in DIR (which must not hold them yet).
    QTemporaryDir tmp;
    const QString dir = args.size() == 2 ? args[1] : tmp.path();
    benchFoods(dir);
    benchIntake(dir);
    const QString mm = dir + QStringLiteral("/rezepte.mdb");
    benchMealMaster(mm);
    // The child writes to the same output. Text still in this process's buffer would otherwise
    // appear after the child's lines.
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(app.applicationFilePath(), {QStringLiteral("--memory"), mm});
    // -1 waits without a time limit; the temporary folder must also outlast the child, which reads
    // the collection from it.
    child.waitForFinished(-1);
    return child.exitCode();
}
