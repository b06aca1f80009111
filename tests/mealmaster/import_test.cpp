// Import into a collection: the duplicate options, selection, progress and stop, the messages.
#include "mealmaster/mmimport.h"
#include "mealmaster/mmstore.h"
#include "mmtestutil.h"
#include "platform/dberror.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

QByteArray recipe(const QString& title, const QStringList& body, const QString& yield = u"4"_s)
{
    QStringList lines = {
        u"MMMMM----- Recipe via Meal-Master (tm) v8.05"_s, u""_s, u"      Title: "_s + title, u" Categories: Neu"_s,
        u"      Yield: "_s + yield + u" servings"_s,       u""_s};
    lines += body;
    lines += u"MMMMM"_s;
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

class MmImportTest : public ::testing::Test {
protected:
    // The file has to be created before it can be opened. ASSERT stops a test here instead of
    // letting it run on a closed store.
    void SetUp() override
    {
        ASSERT_TRUE(MmStore::create(dir.filePath(u"mm.mdb"_s)).ok());
        ASSERT_TRUE(store.open(dir.filePath(u"mm.mdb"_s)).ok());
    }

    MmImportResult import(const QByteArray& data, const QString& option = u"3"_s)
    {
        MmImportOptions o;
        o.option = option;
        return orThrow(importMealMaster(store, data, o));
    }

    MmRecord first(const QString& title) const { return *orThrow(store.record(*orThrow(store.findTitle(title)))); }

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the folder and its database file are removed.
    MmStore store;
};

} // namespace

TEST_F(MmImportTest, DuplicateOptions)
{
    const QString longTitle = QString(58, u'L');
    MmRecord old;
    old.title = u"Kuchen"_s;
    old.categories = u"Alt"_s;
    for (int i = 0; i < 6; ++i)
        old.ingredients[static_cast<size_t>(i)] = u"      %1 c  Alt"_s.arg(i);
    MmRecord oldLong = old;
    oldLong.title = longTitle;
    const QByteArray file = recipe(u"Kuchen"_s, {u"      1 c  Neu"_s, u"Backen."_s}) + recipe(u"Brot"_s, {}) +
                            recipe(longTitle, {u"      2 c  Neu"_s});

    struct Case {
        QString option;
        QStringList titles;
        int added, overwritten, ignored;
        QString leftOut; // the message's line below the counter
    };
    for (const Case& c : {
             Case{u"1"_s, {u"Brot"_s, u"Kuchen"_s, longTitle}, 1, 2, 0, {}},
             Case{u"2"_s,
                  {u"(D)Kuchen"_s, u"(D)"_s + longTitle.left(57), u"Brot"_s, u"Kuchen"_s, longTitle},
                  3,
                  0,
                  0,
                  {}},
             Case{u"3"_s,
                  {u"Brot"_s, u"Kuchen"_s, longTitle},
                  1,
                  0,
                  2,
                  u"\nDavon nicht übernommen, da der Titel schon vorhanden war: 2"_s},
             Case{u""_s,
                  {u"Kuchen"_s, longTitle},
                  0,
                  0,
                  3,
                  u"\nDavon nicht übernommen, da die Importoption ungültig ist: 3"_s},
         }) {
        SCOPED_TRACE(c.option.toStdString());
        orThrow(store.removeMany(orThrow(store.search({})).ids));
        orThrow(store.insert(old));
        orThrow(store.insert(oldLong));
        const MmImportResult r = import(file, c.option);
        EXPECT_EQ(r.counter, 3); // counted whatever was stored
        EXPECT_EQ(r.message, u" 3  Rezepte wurden importiert !"_s + c.leftOut);
        EXPECT_EQ(orThrow(store.search({})).titles, c.titles);
        EXPECT_EQ(r.added, c.added);
        EXPECT_EQ(r.overwritten, c.overwritten);
        EXPECT_EQ(r.ignored, c.ignored);
        const MmRecord k = first(u"Kuchen"_s);
        if (c.option == "1"_L1) {
            // Overwritten: no ingredient of the former recipe stays behind.
            EXPECT_EQ(k.categories, u"Neu"_s);
            EXPECT_EQ(k.ingredientCount(), 1);
            EXPECT_TRUE(k.ingredients[1].isNull());
            EXPECT_EQ(k.directions, u"Backen.\r\n"_s);
        } else {
            EXPECT_EQ(k, old);
        }
    }
}

TEST_F(MmImportTest, MessagesAndProblems)
{
    // Damaged archive: the recipe cut off is stored, the message says so.
    QByteArray cut = recipe(u"Ganz"_s, {}) + "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n      Title: Halb\r\n";
    MmImportResult r = import(cut);
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.counter, 2);
    EXPECT_EQ(r.message,
              u" 2  Rezepte wurden importiert !"_s + QString(59, u' ') +
                  u"Einige Rezepte konnten nicht korrekt importiert werden, da das Archiv fehlerhaft war!"_s);
    EXPECT_EQ(orThrow(store.search({})).titles, (QStringList{u"Ganz"_s, u"Halb"_s}));

    // Entries after the 50th: listed in the message; a yield too large for its field: reported, not stored.
    QStringList many;
    for (int i = 0; i < 52; ++i)
        many << u"      1 c  Zutat %1"_s.arg(i);
    r = import(recipe(u"Lang"_s, many) + recipe(u"Riesig"_s, {}, u"99999"_s));
    EXPECT_EQ(r.message, u" 2  Rezepte wurden importiert !\n\nBei diesen Rezepten stehen die Einträge nach dem 50. am "
                         u"Anfang der Zubereitung:\nLang (Zeile 3)"_s);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].kind, MmProblem::MovedEntries);
    EXPECT_EQ(r.problems[1].kind, MmProblem::FieldSkipped);
    EXPECT_EQ(r.problems[1].title, u"Riesig"_s);
    EXPECT_EQ(r.problems[1].line, 62);
    EXPECT_FALSE(first(u"Riesig"_s).servings.has_value());
    EXPECT_EQ(first(u"Lang"_s).directions, u"      1 c  Zutat 50\r\n      1 c  Zutat 51\r\n"_s);

    // An ingredient line longer than its field: at the start of the directions, listed as well.
    r = import(recipe(u"Breit"_s, {u"      1 C  chopped green onions, including green tops"_s}));
    EXPECT_EQ(r.message, u" 1  Rezepte wurden importiert !\n\nBei diesen Rezepten stehen Zutatenzeilen, die länger als "
                         u"50 Zeichen sind, am Anfang der Zubereitung:\nBreit (Zeile 3)"_s);
    EXPECT_EQ(first(u"Breit"_s).directions, u"      1 C  chopped green onions, including green tops\r\n"_s);

    // A file that cannot be read, and files without recipes.
    const MmImportResult none = orThrow(importMealMasterFile(store, dir.filePath(u"missing.txt"_s), {}));
    EXPECT_TRUE(none.unreadable);
    EXPECT_EQ(none.message, u" 0  Rezepte wurden importiert !"_s);
    EXPECT_EQ(import(QByteArray()).message, u" 0  Rezepte wurden importiert !"_s);
    EXPECT_EQ(mmImportMessage(1, false), u" 1  Rezepte wurden importiert !"_s);
}

TEST_F(MmImportTest, SelectedRecipes)
{
    const QByteArray file = recipe(u"A"_s, {}) + recipe(u"B"_s, {}) + recipe(u"A"_s, {u"      9 c  zweites A"_s});
    ASSERT_EQ(MmReader::titles(file), (QStringList{u"A"_s, u"B"_s, u"A"_s}));
    MmImportOptions o;
    o.selection = std::vector<int>{2};
    const MmImportResult r = orThrow(importMealMaster(store, file, o));
    EXPECT_EQ(r.counter, 1);
    EXPECT_EQ(r.message, u" 1  Rezepte wurden importiert !"_s);
    ASSERT_EQ(orThrow(store.count()), 1);
    EXPECT_EQ(first(u"A"_s).ingredients[0], u"      9 c  zweites A"_s); // the marked one, not the first A
}

TEST_F(MmImportTest, ProgressAndStop)
{
    QByteArray file;
    for (int i = 0; i < 5; ++i)
        file += recipe(u"R%1"_s.arg(i), {u"      1 c  Milk"_s});
    std::vector<MmImportProgress> calls;
    MmImportOptions o;
    o.progressIntervalMs = 0;
    o.progress = [&](const MmImportProgress& p) {
        calls.push_back(p);
        return calls.size() < 3; // stop at the third call: after the second recipe
    };
    const MmImportResult r = orThrow(importMealMaster(store, file, o));
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.counter, 2);
    EXPECT_EQ(orThrow(store.count()), 2); // kept and counted
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].bytesDone, 0);
    EXPECT_EQ(calls[0].bytesTotal, file.size());
    EXPECT_GT(calls[2].bytesDone, calls[1].bytesDone);
    EXPECT_LT(calls[2].bytesDone, file.size());
    EXPECT_EQ(calls[2].counter, 2);

    // Without a stop the last call reports the whole file.
    calls.clear();
    o.progress = [&](const MmImportProgress& p) {
        calls.push_back(p);
        return true;
    };
    orThrow(importMealMaster(store, file, o));
    EXPECT_EQ(calls.back().bytesDone, file.size());
    EXPECT_EQ(calls.back().counter, 5);
}

// Recipes are read ahead of those stored; a stop still ends the import where it was: what the
// reader found further on (a file cut off at its end) is not reported.
TEST_F(MmImportTest, AStopReportsNothingOfWhatFollows)
{
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes += recipe(u"R%1"_s.arg(i), {u"      1 c  Milk"_s});
    bytes += "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n      Title: Rest\r\n";
    const QString path = dir.filePath(u"cut.txt"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "bytes");
        MmImportOptions o;
        o.option = u"2"_s;
        o.progressIntervalMs = 0;
        int calls = 0;
        o.progress = [&](const MmImportProgress&) { return ++calls < 3; };
        const MmImportResult r =
            orThrow(fromFile ? importMealMasterFile(store, path, o) : importMealMaster(store, bytes, o));
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.counter, 2);
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(r.cutOff, 0);
        EXPECT_TRUE(r.problems.empty());
        EXPECT_EQ(r.message, u" 2  Rezepte wurden importiert !"_s);

        // Read to its end, the same file is reported damaged.
        o.progress = nullptr;
        const MmImportResult whole =
            orThrow(fromFile ? importMealMasterFile(store, path, o) : importMealMaster(store, bytes, o));
        EXPECT_EQ(whole.counter, 301);
        EXPECT_TRUE(whole.damaged);
        ASSERT_EQ(whole.problems.size(), 1u);
        EXPECT_EQ(whole.problems[0].kind, MmProblem::CutOff);
    }
}

// The final commit waits for the disk while `waitingForDisk` runs: another reader holds the file
// until the callback lets go, the store refuses use meanwhile, and the whole file is stored once
// the import returns.
TEST_F(MmImportTest, CommitWaitsWhileTheCallbackRuns)
{
    QByteArray file;
    for (int i = 0; i < 3; ++i)
        file += recipe(u"R%1"_s.arg(i), {u"      1 c  Milk"_s});
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath(u"mm.mdb"_s)).constData(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);
    int waits = 0;
    int progressAtFirstWait = -1;
    int progressCalls = 0;
    MmImportOptions o;
    o.progress = [&](const MmImportProgress&) {
        ++progressCalls;
        return true;
    };
    bool refused = false;
    o.waitingForDisk = [&] {
        if (waits++ == 0) {
            progressAtFirstWait = progressCalls;
            // Meanwhile the collection is in use for anything the event loop runs.
            const Result<int> counted = store.count();
            refused = !counted && counted.failure().kind == DbErrorKind::FileInUse;
        }
        if (waits == 2)
            sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    };
    const MmImportResult r = orThrow(importMealMaster(store, file, o));
    sqlite3_close(reader);
    EXPECT_GE(waits, 2);
    EXPECT_EQ(progressAtFirstWait, progressCalls); // the full bar is reported before the wait
    EXPECT_TRUE(refused);
    EXPECT_EQ(r.counter, 3);
    EXPECT_EQ(orThrow(store.count()), 3);
}
