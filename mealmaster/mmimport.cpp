// Import of Meal-Master text into a collection: reader + store, by the duplicate option.
#include "mealmaster/mmimport.h"

#include "mealmaster/mmrezepte.h"
#include "mealmaster/mmstore.h"
#include "platform/numbers.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <set>

namespace kostmo {

using namespace Qt::StringLiterals;

namespace {

QString fieldName(int pos)
{
    return mmrezepte::definition().fields[std::size_t(pos)].name;
}

void noteSkipped(MmImportResult& result, const MmRecipe& r, const MmWriteResult& w)
{
    for (int pos : w.skippedFields) {
        result.problems.push_back(
            {MmProblem::FieldSkipped, r.titleLine, r.record.title,
             u"Der Wert für das Feld %1 passt nicht und wurde nicht gespeichert"_s.arg(fieldName(pos))});
    }
}

void storeRecipe(MmStore& store, MmRecipe& r, const QString& option, MmImportResult& result)
{
    const bool overwrite = option == "1"_L1;
    const bool copy = option == "2"_L1;
    const bool ignore = option == "3"_L1;
    if (!overwrite && !copy && !ignore) {
        ++result.ignored;
        return;
    }
    // Inside the import's transaction: a failure rolls the whole import back.
    const std::optional<qint64> found = orThrow(store.findTitle(r.record.title));
    if (!found) {
        noteSkipped(result, r, orThrow(store.insert(r.record)));
        ++result.added;
    } else if (overwrite) {
        // Every field is written, so no ingredient of the former recipe stays behind.
        noteSkipped(result, r, orThrow(store.update(*found, r.record)));
        ++result.overwritten;
    } else if (copy) {
        MmRecord dup = r.record;
        dup.title = "(D)"_L1 + r.record.title.left(60 - 3);
        noteSkipped(result, r, orThrow(store.insert(dup)));
        ++result.added;
    } else {
        ++result.ignored;
        ++result.duplicates;
    }
}

// One line for each reason recipes did not reach the collection; empty when all did.
QString leftOutLines(const MmImportResult& r)
{
    QString s;
    if (r.duplicates > 0)
        s += u"\nDavon nicht übernommen, da der Titel schon vorhanden war: %1"_s.arg(r.duplicates);
    if (r.ignored > r.duplicates)
        s += u"\nDavon nicht übernommen, da die Importoption ungültig ist: %1"_s.arg(r.ignored - r.duplicates);
    if (r.cutOff > 0)
        s += u"\nNicht übernommen, da die Datei mitten im Rezept endet: %1"_s.arg(r.cutOff);
    return s;
}

} // namespace

QString mmImportMessage(int counter, bool damaged)
{
    // The counter in number print form: sign place, digits, one blank.
    QString s = numberPrintForm(counter) + u' ' + " Rezepte wurden importiert !"_L1;
    if (damaged)
        s += QString(59, u' ') +
             "Einige Rezepte konnten nicht korrekt importiert werden, da das Archiv fehlerhaft war!"_L1;
    return s;
}

namespace {

Result<MmImportResult> importFrom(MmStore& store, MmReader& reader, const MmImportOptions& options)
{
    MmImportResult result;
    result.encoding = reader.encoding();

    std::set<int> selected;
    if (options.selection)
        selected.insert(options.selection->begin(), options.selection->end());
    const auto report = [&] {
        return !options.progress || options.progress({reader.bytesDone(), reader.bytesTotal(), result.counter});
    };

    QStringList moved;
    int cutButRead = 0; // recipes the file cut off that the reader still handed over
    QStringList tooLong;
    QElapsedTimer clock;
    clock.start();
    bool go = report();
    const auto work = [&] {
        MmRecipe r;
        int position = -1;
        while (go && reader.next(&r)) {
            ++position;
            if (r.cutOff)
                ++cutButRead;
            if (options.selection) {
                if (!selected.count(position))
                    continue;
                selected.erase(position);
            }
            ++result.counter;
            storeRecipe(store, r, options.option, result);
            if (r.movedEntries > 0)
                moved.push_back(u"%1 (Zeile %2)"_s.arg(r.record.title).arg(r.titleLine));
            if (r.longEntries > 0)
                tooLong.push_back(u"%1 (Zeile %2)"_s.arg(r.record.title).arg(r.titleLine));
            if (options.selection && selected.empty())
                break;
            if (clock.elapsed() >= options.progressIntervalMs) {
                clock.restart();
                go = report();
            }
        }
        // Reading is done: the bar stands full while the commit is written.
        if (go && options.progress)
            options.progress({reader.bytesTotal(), reader.bytesTotal(), result.counter});
    };
    // Inside a transaction of the caller the import joins it (a savepoint per file would write the
    // search index out and journal its pages once per file); a failure is then the caller's to roll
    // back.
    const Status stored = store.inTransaction() ? guarded(work) : store.transaction(work, options.waitingForDisk);
    if (!stored)
        return stored.failure();
    result.stopped = !go;
    result.damaged = reader.damaged();
    // Reader problems first (file order), then the fields that did not fit.
    std::vector<MmProblem> problems = reader.problems();
    const auto cutOffProblems =
        std::count_if(problems.begin(), problems.end(), [](const MmProblem& p) { return p.kind == MmProblem::CutOff; });
    // The selection list never offered a recipe the file cut off before its title.
    if (!options.selection)
        result.cutOff = std::max(0, static_cast<int>(cutOffProblems) - cutButRead);
    problems.insert(problems.end(), result.problems.begin(), result.problems.end());
    std::stable_sort(problems.begin(), problems.end(),
                     [](const MmProblem& a, const MmProblem& b) { return a.line < b.line; });
    result.problems = std::move(problems);

    result.message = mmImportMessage(result.counter, result.damaged) + leftOutLines(result);
    if (!moved.isEmpty()) {
        result.message += u"\n\nBei diesen Rezepten stehen die Einträge nach dem 50. am Anfang der Zubereitung:\n"_s +
                          moved.join(u'\n');
    }
    if (!tooLong.isEmpty()) {
        result.message +=
            u"\n\nBei diesen Rezepten stehen Zutatenzeilen, die länger als 50 Zeichen sind, am Anfang der "
            u"Zubereitung:\n"_s +
            tooLong.join(u'\n');
    }
    return result;
}

} // namespace

Result<MmImportResult> importMealMaster(MmStore& store, const QByteArray& data, const MmImportOptions& options)
{
    MmReader reader(data, options.encoding);
    return importFrom(store, reader, options);
}

Result<MmImportResult> importMealMasterFile(MmStore& store, const QString& path, const MmImportOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MmImportResult result;
        result.unreadable = true;
        result.problems.push_back({MmProblem::Unreadable, 0, QString(),
                                   u"Die Datei kann nicht gelesen werden: %1"_s.arg(file.errorString())});
        result.message = mmImportMessage(0, false);
        return result;
    }
    // Read a window at a time: memory stays the same for any file size.
    MmReader reader(&file, options.encoding);
    return importFrom(store, reader, options);
}

} // namespace kostmo
