// Reads every Meal-Master file of a folder and writes what the reader made of each recipe, one
// recipe a block, so two versions of the reader can be compared line by line. Then exports the
// recipes of each file on their own, reads the export back and prints what came back different
// (trailing blanks of entries aside, which the export leaves out) and how many entries end in
// blanks as read and as read back.
//   mm_archive_dump FOLDER OUT.txt
#include "mealmaster/mmreader.h"
#include "mealmaster/mmwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

// Checks the Meal-Master reader and writer against each other over a folder of files. Each file is
// read recipe by recipe; every recipe is dumped to the output file and, in the form the export
// gives it, kept in `records` and appended to one export text. That text is then encoded, read
// again and compared with `records` by position. Differences and totals go to stdout, apart from
// the dump. Differences do not affect the exit code, which is 2 only for wrong arguments or an
// output file that cannot be opened.
QString visible(const QString& s)
{
    QString out = s;
    // Backslashes are doubled first; done later, this would also double those added for \r, \n and
    // \t. A real line feed thus reads \n, and a typed backslash with n reads \\n.
    out.replace(u'\\', u"\\\\"_s).replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s).replace(u'\t', u"\\t"_s);
    // The bars make blanks at either end of the text visible.
    return u'|' + out + u'|';
}

// Tabs count as blanks here. The empty test comes first because back() needs at least one
// character.
bool endsWithBlank(const QString& s)
{
    return !s.isEmpty() && (s.back() == u' ' || s.back() == u'\t');
}

// `b` is `a` or `a` without some of its trailing blanks.
bool sameUpToTrailingBlanks(const QString& a, const QString& b)
{
    // One-sided: "Salz  " against "Salz" passes, but "Salz" against "Salz  " fails, so blanks
    // gained on the way count as a difference.
    if (!a.startsWith(b))
        return false;
    for (qsizetype i = b.size(); i < a.size(); ++i)
        if (a[i] != u' ' && a[i] != u'\t')
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mm_archive_dump FOLDER OUT.txt\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QFile outFile(QString::fromLocal8Bit(argv[2]));
    if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    // Declared after `outFile`, so it is destroyed first and flushes its buffer while the file is
    // still open.
    QTextStream out(&outFile);
    out.setEncoding(QStringConverter::Utf8);

    int recipes = 0, padded = 0, paddedRecipes = 0, backPadded = 0, backPaddedRecipes = 0, differ = 0;
    // Sorting by name keeps the order of blocks stable, which a line by line comparison of two
    // dumps needs.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = f.readAll();
        MmReader reader(data);
        out << "# " << name << ' ' << mmEncodingName(reader.encoding()) << '\n';
        std::vector<MmRecord> records;
        QString exported;
        MmRecipe r;
        while (reader.next(&r)) {
            ++recipes;
            const MmRecord& rec = r.record;
            out << "@ " << name << ':' << r.titleLine << '\n';
            out << "Titel: " << visible(rec.title) << '\n';
            out << "Kategorien: " << visible(rec.categories) << '\n';
            out << "Personen: " << (rec.servings ? QString::number(*rec.servings) : QString()) << '\n';
            bool pad = false;
            for (int i = 0; i < rec.ingredientCount(); ++i) {
                const QString& e = rec.ingredients[static_cast<size_t>(i)];
                out << "Zutat: " << visible(e) << '\n';
                // Headings are dumped like other entries but left out of the blank counts.
                if (endsWithBlank(e) && !MmRecord::isHeading(e)) {
                    ++padded;
                    pad = true;
                }
            }
            // Adds 0 or 1: a recipe with three padded entries raises `padded` by 3 and this by 1.
            paddedRecipes += pad;
            // Tests for null, not empty, so directions that are present but empty still get a
            // line.
            if (!rec.directions.isNull())
                out << "Zubereitung: " << visible(rec.directions) << '\n';
            // A copy, because `rec` refers to `r`, which the next call of next() fills again.
            MmRecord saved = rec;
            // Directions that are empty also get the line end, so the comparison below expects
            // "\r\n" for them.
            if (!saved.directions.endsWith(u'\n'))
                saved.directions += u"\r\n"_s; // as the export saves it
            records.push_back(saved);
            exported += mmRecipeText(saved);
        }
        for (const MmProblem& p : reader.problems())
            out << "! " << name << ':' << p.line << ": " << p.what << '\n';

        // The export read back.
        const std::vector<MmRecipe> back = MmReader::readAll(mmEncodeFile(exported));
        // Recipes are paired by index, which means nothing once the counts differ. With 12
        // exported and 11 read back, all 12 count as different.
        if (back.size() != records.size()) {
            std::printf("%s: %zu recipes exported, %zu read back\n", qPrintable(name), records.size(), back.size());
            differ += static_cast<int>(records.size());
            continue;
        }
        for (size_t k = 0; k < records.size(); ++k) {
            const MmRecord& a = records[k];
            const MmRecord& b = back[k].record;
            // Missing servings are expected back as a stored 0; a missing value in `b` is not
            // equal to 0 and counts as a difference.
            bool same = a.title == b.title && a.categories == b.categories && a.servings.value_or(0) == b.servings &&
                        a.directions == b.directions;
            bool pad = false;
            for (size_t i = 0; i < a.ingredients.size(); ++i) {
                // The second test catches an entry of blanks alone that comes back empty, which
                // the first would accept.
                same = same && sameUpToTrailingBlanks(a.ingredients[i], b.ingredients[i]) &&
                       a.ingredients[i].isEmpty() == b.ingredients[i].isEmpty();
                if (endsWithBlank(b.ingredients[i]) && !MmRecord::isHeading(b.ingredients[i])) {
                    ++backPadded;
                    pad = true;
                }
            }
            backPaddedRecipes += pad;
            if (!same) {
                ++differ;
                // Details are printed only while the running total is at most 30; counting goes
                // on.
                if (differ <= 30) {
                    QString what;
                    // Only one cause is described, directions before entries. If just the title,
                    // categories or servings differ, `what` stays empty.
                    if (a.directions != b.directions) {
                        qsizetype at = 0;
                        while (at < a.directions.size() && at < b.directions.size() &&
                               a.directions[at] == b.directions[at])
                            ++at;
                        // Steps back for context: a first difference at 100 shows characters 70 to
                        // 149, one at 10 shows 0 to 79.
                        at = std::max<qsizetype>(0, at - 30);
                        what = u"directions "_s + visible(a.directions.mid(at, 80)) + u" became "_s +
                               visible(b.directions.mid(at, 80));
                    }
                    for (size_t i = 0; i < a.ingredients.size() && what.isEmpty(); ++i)
                        if (!sameUpToTrailingBlanks(a.ingredients[i], b.ingredients[i]) ||
                            a.ingredients[i].isEmpty() != b.ingredients[i].isEmpty())
                            what = u"entry %1 "_s.arg(i + 1) + visible(a.ingredients[i]) + u" became "_s +
                                   visible(b.ingredients[i]);
                    // The line number comes from the recipe read back, so it counts lines of the
                    // export, not of the source file.
                    std::printf("differs after export: %s:%d '%s': %s\n", qPrintable(name), back[k].titleLine,
                                qPrintable(a.title), qPrintable(what));
                }
            }
        }
    }
    std::printf("recipes: %d\n", recipes);
    std::printf("entries ending in blanks as read: %d in %d recipes\n", padded, paddedRecipes);
    std::printf("entries ending in blanks read back from the export: %d in %d recipes\n", backPadded,
                backPaddedRecipes);
    std::printf("recipes read back different from the export (trailing blanks of entries aside): %d\n", differ);
    return 0;
}
