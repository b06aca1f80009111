// Printing into PDF files: the food list of the installed foods, an own recipe of 25 ingredients
// and a Meal-Master recipe.
#include "app/install.h"
#include "bench/benchdata.h"
#include "mealmaster/mmprint.h"
#include "mealmaster/mmrecord.h"
#include "nutrition/foodstore.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "platform/ui/qtreportengine.h"
#include "recipes/recipeprint.h"
#include "recipes/rezepte.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace kostmo;

namespace {

// Pages of a PDF file as Qt writes it: one "/Type /Page" object a page.
int pdfPages(const QString& file)
{
    // An unreadable file counts as 0 pages, which shows up in the printed line.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = f.readAll();
    int pages = 0;
    // The search text is 11 characters long, so the character at offset 11 tells a page from the
    // page tree node "/Type /Pages". One tree node and two page objects give 2. At the end of the
    // data mid() returns an empty array, which still counts as a page.
    for (qsizetype at = data.indexOf("/Type /Page"); at >= 0; at = data.indexOf("/Type /Page", at + 1)) {
        if (data.mid(at + 11, 1) != "s")
            ++pages;
    }
    return pages;
}

// Builds a row indexed by the field numbers of the recipe table. Fields not set here stay invalid
// QVariants.
std::vector<QVariant> ownRecipe()
{
    std::vector<QVariant> row(std::size_t(rezepte::kFieldCount));
    row[rezepte::Name] = QStringLiteral("Gemüseeintopf mit Linsen");
    row[rezepte::Kategorie] = QStringLiteral("Eintöpfe");
    row[rezepte::Personen] = 4.0;
    // Slots are numbered from 1, and the helper functions turn a slot into its field number. Slot
    // 3 gets the amount 75.
    for (int k = 1; k <= rezepte::kIngredientSlots; ++k) {
        row[std::size_t(rezepte::ingredientName(k))] = QStringLiteral("Zutat Nummer %1, frisch").arg(k);
        row[std::size_t(rezepte::ingredientAmount(k))] = 25.0 * k;
        row[std::size_t(rezepte::ingredientUnit(k))] = QStringLiteral("1,0 Stück");
    }
    QString prep;
    // A line break follows each fifth sentence (i = 4, 9, ... 29), which makes six paragraphs.
    for (int i = 0; i < 30; ++i)
        prep += QStringLiteral("Das Gemüse waschen, schneiden und in der Brühe garen. ") +
                (i % 5 == 4 ? QStringLiteral("\n") : QString());
    row[rezepte::Zubereitung] = prep;
    // The loop runs over field numbers, and the category is left out so that its text set above
    // cannot be overwritten by a number.
    for (int p = rezepte::Kcal; p <= rezepte::Cholesterin; ++p)
        if (p != rezepte::Kategorie)
            row[std::size_t(p)] = 12.5 * p;
    return row;
}

MmRecord mealMasterRecipe()
{
    MmRecord r;
    r.title = QStringLiteral("Chicken and Vegetable Casserole");
    r.categories = QStringLiteral("Main dish, Poultry");
    r.servings = 6;
    for (int k = 0; k < 30; ++k)
        r.ingredients[std::size_t(k)] =
            k == 12 ? QStringLiteral("----------------------------SAUCE---------------------------")
                    : QStringLiteral("%1 c  chopped vegetable number %2").arg(1 + k % 4).arg(k);
    QString dirs;
    // Each third line is followed by an empty one, giving four paragraphs of three lines.
    for (int i = 0; i < 12; ++i)
        dirs += QStringLiteral("Combine the vegetables in a large bowl and stir well until mixed.") +
                (i % 3 == 2 ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n"));
    r.directions = dirs;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which loads the platform plugin in its constructor.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Budgets budgets;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("programm"));
    QString error;
    if (!installProgram(dir, tmp.filePath(QStringLiteral("ko20.ini")), &error)) {
        std::fprintf(stderr, "install failed: %s\n", qPrintable(error));
        return 1;
    }
    // The food store works on this pointer, so the database is declared first and outlives it.
    auto main = Database::open(dir + QStringLiteral("/diaet.mdb"));
    FoodStore foods;
    foods.attach(main.get());
    orThrow(foods.openSearch());
    const int count = int(
        orThrow(foods.search(Criterion::like(QString::fromLatin1(kaltab::kNameField), QStringLiteral("*")))).size());

    const QString pdf = tmp.filePath(QStringLiteral("out.pdf"));
    ReportTable table;
    // Timed alone to show how much of the whole food print goes into the table. The result of the
    // last run is what the job prints.
    const double tableMs = bench::timed(5, [&] { table = orThrow(foods.writePrintTable()); });
    const PrintJob foodJob{dir + QStringLiteral("/nahdruck.rpt"), table, {}, {}};
    bool ok = true;
    // Writes the table again so that the figure covers both steps, although the job keeps printing
    // the table from above.
    const double foodMs = bench::timed(5, [&] {
        orThrow(foods.writePrintTable());
        // The print call stands first, so it runs in each round even after a failure, and a single
        // failure keeps ok false to the end.
        ok = printReportToPdf(foodJob, pdf, &error) && ok;
    });
    std::printf("food list print, %d foods: median %.0f ms (nmdruck written in %.0f ms), %d pages\n", count, foodMs,
                tableMs, pdfPages(pdf));

    // All jobs write to the same PDF file, so its pages must be counted before the next job
    // replaces it.
    const PrintJob recipeJob{dir + QStringLiteral("/zub.rpt"), recipePrintTable(ownRecipe()), {}, {}};
    const double recipeMs = bench::timed(9, [&] { ok = printReportToPdf(recipeJob, pdf, &error) && ok; });
    std::printf("own recipe print, 25 ingredients: median %.1f ms, %d pages\n", recipeMs, pdfPages(pdf));

    const PrintJob mmJob{dir + QStringLiteral("/mmzub.rpt"), mealMasterPrintTable(mealMasterRecipe()), {}, {}};
    const double mmMs = bench::timed(9, [&] { ok = printReportToPdf(mmJob, pdf, &error) && ok; });
    std::printf("Meal-Master recipe print, 30 lines: median %.1f ms, %d pages\n", mmMs, pdfPages(pdf));
    // Leaves before any figure is added, so times of failed prints are not held against a budget.
    if (!ok) {
        std::fprintf(stderr, "print failed: %s\n", qPrintable(error));
        return 1;
    }

    budgets.add("food_list_print", foodMs, "ms", 500);
    budgets.add("own_recipe_print", recipeMs, "ms", 100);
    budgets.add("mealmaster_recipe_print", mmMs, "ms", 100);
    return 0;
}
