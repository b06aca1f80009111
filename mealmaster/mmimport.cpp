// Import of Meal-Master text into a collection: reader + store, by the duplicate option.
#include "mealmaster/mmimport.h"

#include "mealmaster/mmrezepte.h"
#include "mealmaster/mmstore.h"
#include "platform/handoff.h"
#include "platform/numbers.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace kostmo {

using namespace Qt::StringLiterals;

namespace {

// Brings Meal-Master text into the store. importMealMaster pulls recipes one by one from an
// MmReader inside a transaction, counts each one it takes, and passes it to storeRecipe, which
// inserts, updates or ignores it by the duplicate option. Counters and problems gather in one
// MmImportResult, which is completed after the transaction. importMealMasterFile only loads the
// bytes and delegates.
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

// Reads the recipes on a thread of its own, a batch at a time, while the caller stores those read
// before. A few batches wait at most, so memory stays small. What the reader found (problems, a
// file cut short) is counted only up to the last recipe handed out, as if it had read no further.
class ReadAhead {
public:
    explicit ReadAhead(MmReader& reader) : m_reader(reader), m_thread([this] { run(); }) {}
    ~ReadAhead() { finish(); }

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Stops reading; the reader is the caller's again.
    void finish()
    {
        if (!m_thread.joinable())
            return;
        m_full.stop();
        m_thread.join();
    }

    // The next recipe, valid until the next call; null at the end of the file. What the reader
    // threw is thrown here.
    MmRecipe* next()
    {
        if (m_at == m_batch.recipes.size()) {
            // A used batch goes back to be freed on the reading thread, which made it.
            if (!m_batch.recipes.empty())
                m_spent.put(std::move(m_batch));
            m_batch = {};
            m_at = 0;
            std::optional<Batch> b = m_full.take();
            if (!b) {
                // The reader closed: what it left is there to be read.
                if (m_error)
                    std::rethrow_exception(m_error);
                m_seen = m_end;
                return nullptr;
            }
            m_batch = std::move(*b);
        }
        m_seen = m_batch.after[m_at];
        return &m_batch.recipes[m_at++];
    }

    // Where the reader stood after the last recipe handed out (or at the end of the file).
    qint64 bytesDone() const { return m_seen.bytes; }
    bool damaged() const { return m_seen.damaged; }
    std::size_t problemCount() const { return m_seen.problems; }

private:
    static constexpr std::size_t kBatch = 64;
    static constexpr std::size_t kBatches = 4;

    struct State {
        qint64 bytes = 0;
        std::size_t problems = 0;
        bool damaged = false;
    };
    struct Batch {
        std::vector<MmRecipe> recipes;
        std::vector<State> after; // the reader's state after each recipe
    };

    State state() const { return {m_reader.bytesDone(), m_reader.problems().size(), m_reader.damaged()}; }

    void run()
    {
        try {
            for (bool more = true; more;) {
                (void)m_spent.takeAll(); // freed here
                Batch b;
                b.recipes.reserve(kBatch);
                b.after.reserve(kBatch);
                while (b.recipes.size() < kBatch) {
                    MmRecipe r;
                    if (!m_reader.next(&r)) {
                        more = false;
                        m_end = state();
                        break;
                    }
                    b.recipes.push_back(std::move(r));
                    b.after.push_back(state());
                }
                if (!b.recipes.empty() && !m_full.put(std::move(b)))
                    return; // stopped
            }
        } catch (...) {
            m_error = std::current_exception();
        }
        m_full.close(); // after m_end and m_error: the caller reads them once take() gives nothing
    }

    MmReader& m_reader;
    Handoff<Batch> m_full{kBatches};
    Handoff<Batch> m_spent{std::numeric_limits<std::size_t>::max()};
    State m_end;                // written by the reading thread before it closes
    std::exception_ptr m_error; // likewise
    // The caller's side.
    Batch m_batch;
    std::size_t m_at = 0;
    State m_seen;
    std::thread m_thread; // last: starts once everything above is made
};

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

// `feed` reads `reader`.
Result<MmImportResult> importFrom(MmStore& store, MmReader& reader, ReadAhead& feed, const MmImportOptions& options)
{
    MmImportResult result;

    std::set<int> selected;
    if (options.selection)
        selected.insert(options.selection->begin(), options.selection->end());
    qint64 bytesDone = 0;
    const auto report = [&] {
        return !options.progress || options.progress({bytesDone, reader.bytesTotal(), result.counter});
    };

    QStringList moved;
    int cutButRead = 0; // recipes the file cut off that the reader still handed over
    QStringList tooLong;
    std::size_t problemCount = 0;
    bool damaged = false;
    QElapsedTimer clock;
    clock.start();
    bool go = report();
    const auto work = [&] {
        if (!go)
            return;
        int position = -1;
        while (go) {
            MmRecipe* next = feed.next();
            if (!next)
                break;
            MmRecipe& r = *next;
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
                bytesDone = feed.bytesDone();
                go = report();
            }
        }
        problemCount = feed.problemCount();
        damaged = feed.damaged();
        // Reading is done: the bar stands full while the commit is written.
        if (go && options.progress)
            options.progress({reader.bytesTotal(), reader.bytesTotal(), result.counter});
    };
    // Inside a transaction of the caller the import joins it (a savepoint per file would write the
    // search index out and journal its pages once per file); a failure is then the caller's to roll
    // back.
    const Status stored = store.inTransaction() ? guarded(work) : store.transaction(work, options.waitingForDisk);
    feed.finish();
    if (!stored)
        return stored.failure();
    result.encoding = reader.encoding(); // guessed by the reading thread
    result.stopped = !go;
    result.damaged = damaged;
    // Reader problems first (file order), then the fields that did not fit.
    std::vector<MmProblem> problems(reader.problems().begin(),
                                    reader.problems().begin() + static_cast<std::ptrdiff_t>(problemCount));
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

// A file opened for import, its recipes read ahead from the moment it is open.
struct FileSource {
    QFile file;
    std::optional<MmReader> reader;
    std::optional<ReadAhead> ahead;

    FileSource(const QString& path, MmEncoding encoding) : file(path)
    {
        if (!file.open(QIODevice::ReadOnly))
            return;
        // Read a window at a time: memory stays the same for any file size.
        reader.emplace(&file, encoding);
        ahead.emplace(*reader);
    }

    Result<MmImportResult> import(MmStore& store, const MmImportOptions& options)
    {
        if (!reader) {
            MmImportResult result;
            result.unreadable = true;
            result.problems.push_back({MmProblem::Unreadable, 0, QString(),
                                       u"Die Datei kann nicht gelesen werden: %1"_s.arg(file.errorString())});
            result.message = mmImportMessage(0, false);
            return result;
        }
        return importFrom(store, *reader, *ahead, options);
    }
};

} // namespace

Result<MmImportResult> importMealMaster(MmStore& store, const QByteArray& data, const MmImportOptions& options)
{
    MmReader reader(data, options.encoding);
    ReadAhead feed(reader);
    return importFrom(store, reader, feed, options);
}

Result<MmImportResult> importMealMasterFile(MmStore& store, const QString& path, const MmImportOptions& options)
{
    FileSource source(path, options.encoding);
    return source.import(store, options);
}

Status importMealMasterFiles(MmStore& store, const QStringList& paths, const MmImportOptions& options,
                             const std::function<void(const QString&, const MmImportResult&)>& each)
{
    std::unique_ptr<FileSource> next;
    if (!paths.isEmpty())
        next = std::make_unique<FileSource>(paths[0], options.encoding);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        std::unique_ptr<FileSource> now = std::move(next);
        // The next file is read while this one is stored.
        if (i + 1 < paths.size())
            next = std::make_unique<FileSource>(paths[i + 1], options.encoding);
        const Result<MmImportResult> r = now->import(store, options);
        now.reset();
        if (!r)
            return r.failure();
        each(paths[i], *r);
    }
    return {};
}

} // namespace kostmo
