// The search index of a collection: every search finds what a scan of the table finds, in the
// same order, also after every kind of change; collections without it get it built.
#include "mealmaster/mmimport.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/mmwriter.h"
#include "mmtestutil.h"
#include "platform/database.h"
#include "platform/sqlitefold.h"
#include "tests/testlib/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

MmRecord rec(const QString& title, const QString& categories, const QString& directions)
{
    MmRecord r;
    r.title = title;
    r.categories = categories;
    r.servings = 4;
    r.directions = directions;
    r.ingredients[0] = u"      1 c  Milk"_s;
    return r;
}

// Titles, categories and directions with the cases the matching has rules for: letter case
// beyond ASCII, umlauts against their base letters, ß and ẞ, long s and the Kelvin sign folding
// to ASCII, accents, apostrophes, digits and punctuation inside and between words, wildcard
// characters as text, empty and missing fields, equal titles.
std::vector<MmRecord> fixture()
{
    return {
        rec(u"Chicken Soup"_s, u"Soups, Poultry"_s, u"Preheat oven to 350 F.\r\nStir.\r\n"_s),
        rec(u"chicken soup"_s, u"Soups"_s, u"Bake in the OVEN.\r\n"_s),
        rec(u"CHICKEN PIE"_s, u"Pies, Main dish"_s, u"Cover; bake 1/2 hour.\r\n"_s),
        rec(u"Äpfel im Schlafrock"_s, u"Desserts, Gebaeck"_s, u"Äpfel schälen, Teig ausrollen.\r\n"_s),
        rec(u"Apfelkuchen"_s, u"Kuchen"_s, u"Äpfel und Zucker mischen.\r\n"_s),
        rec(u"äpfel roh"_s, u"Fruechte"_s, u"ÄPFEL waschen\r\n"_s),
        rec(u"Straße der Soßen"_s, u"Saucen"_s, u"Die STRAẞE entlang; Soße rühren.\r\n"_s),
        rec(u"Strasse ohne ß"_s, u"Saucen"_s, u"strasse, sosse\r\n"_s),
        rec(u"Kiſs of the Ovens"_s, u"Fun"_s, u"K\u212Aiss the oven goodbye: ovens, OVENPROOF dish.\r\n"_s),
        rec(u"Crème brûlée"_s, u"Desserts"_s, u"Caramelize the crème.\r\nCreme is not crème.\r\n"_s),
        rec(u"Creme Caramel"_s, u"Desserts, French"_s, u"creme and caramel\r\n"_s),
        rec(u"Grandma's Pie"_s, u"Pies"_s, u"Grandma's oven-baked pie; it's done at 180°C.\r\n"_s),
        rec(u"Pie * Star"_s, u"Odd?"_s, u"A * in the text and a ? too.\r\n"_s),
        rec(u"Ovenless Salad"_s, u"Salads"_s, u"No oven needed.\r\n"_s),
        rec(u"Salad"_s, QString(), u"Toss.\r\n"_s),
        rec(u"Salad"_s, u"Salads"_s, QString()),
        rec(QString(), u"Untitled"_s, u"Something with an oven\r\n"_s),
        rec(u"1/2 Chicken"_s, u"Poultry"_s, u"cut 1/2 of the chicken; 350 F; 3-4 minutes\r\n"_s),
        rec(u"Über-Torte"_s, u"Kuchen, Torten"_s, u"über Nacht kühlen; ÜBER\r\n"_s),
        rec(u"Ölkuchen"_s, u"Kuchen"_s, u"Öl und öl und OEL\r\n"_s),
        rec(u"Ğülaş"_s, u"Exotisch"_s, u"ğülaş, GÜLAŞ ve ĞÜLAŞ\r\n"_s),
        rec(u"Emoji 🍰 Cake"_s, u"Kuchen"_s, u"Serve with 🍰 and ☕.\r\n"_s),
        rec(u"Ovenbaked Chicken"_s, u"Poultry, Main dish"_s, u"ovenbaked, ovenroasted, stoven\r\n"_s),
        rec(u"Quick Soup"_s, u"Soups, Quick"_s, u"Heat the soup in the microwave oven\r\n"_s),
    };
}

// A copy of the collection file without its search index: searching it scans the table.
QString scanningCopy(const QString& path, const QString& copy)
{
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(path, copy));
    EXPECT_TRUE(dropSearchIndex(copy));
    return copy;
}

MmSearch title(const QString& t, const QString& joker = u"1"_s)
{
    MmSearch s;
    s.title = t;
    s.autojoker = joker;
    return s;
}

MmSearch directions(const QString& d, const QString& joker = u"1"_s)
{
    MmSearch s;
    s.directions = d;
    s.autojoker = joker;
    return s;
}

MmSearch categories(std::initializer_list<QString> cats, const QString& joker = u"1"_s)
{
    MmSearch s;
    size_t i = 0;
    for (const QString& c : cats)
        s.categories[i++] = c;
    s.autojoker = joker;
    return s;
}

struct Case {
    const char* name;
    MmSearch search;
};

std::vector<Case> cases()
{
    MmSearch mixed = categories({u"Desserts"_s});
    mixed.title = u"cr"_s;
    mixed.directions = u"crème"_s;
    MmSearch three = categories({u"Soups"_s, u"Quick"_s, u"s"_s});
    three.directions = u"oven"_s;
    MmSearch nothingTicked;
    MmSearch otherJoker = directions(u"oven"_s, u"2"_s);
    MmSearch emptyExact = categories({u"Saucen"_s}, u"0"_s);
    return {
        {"whole table", nothingTicked},
        {"other Autojoker: all", otherJoker},
        {"title, any case", title(u"chicken"_s)},
        {"title, umlaut", title(u"äpfel"_s)},
        {"title, umlaut is not its base letter", title(u"apfel"_s)},
        {"title, ß", title(u"straße"_s)},
        {"title, ss", title(u"strasse"_s)},
        {"title, long s folds to s", title(u"kiss"_s)},
        {"title, accents stay", title(u"creme"_s)},
        {"title, ? is one character", title(u"cr?me"_s)},
        {"title, * inside", title(u"c*n"_s)},
        {"title, apostrophe", title(u"grandma's"_s)},
        {"title, star as text", title(u" * "_s)},
        {"title, empty: every titled recipe", title(QString())},
        {"title, whole field", title(u"salad"_s, u"0"_s)},
        {"title, whole field with wildcards", title(u"*soup"_s, u"0"_s)},
        {"title, whole field, empty", title(QString(), u"0"_s)},
        {"title, emoji", title(u"🍰"_s)},
        {"title, Turkish letters", title(u"ğülaş"_s)},
        {"category", categories({u"desserts"_s})},
        {"two categories", categories({u"Pies"_s, u"Main"_s})},
        {"three categories with directions", three},
        {"category, whole field", categories({u"saucen"_s}, u"0"_s)},
        {"category, whole field, empty text and title", emptyExact},
        {"category with ?", categories({u"odd?"_s})},
        {"directions, a word", directions(u"oven"_s)},
        {"directions, inside words", directions(u"ven"_s)},
        {"directions, upper case", directions(u"OVENPROOF"_s)},
        {"directions, Kelvin sign folds to k", directions(u"kiss"_s)},
        {"directions, umlaut", directions(u"äpfel"_s)},
        {"directions, capital sharp s", directions(u"straße"_s)},
        {"directions, two words", directions(u"the oven"_s)},
        {"directions, across punctuation", directions(u"350 f"_s)},
        {"directions, fraction", directions(u"1/2"_s)},
        {"directions, apostrophe", directions(u"grandma's oven"_s)},
        {"directions, degree", directions(u"180°c"_s)},
        {"directions, hyphen", directions(u"oven-baked"_s)},
        {"directions, ? inside", directions(u"ov?n"_s)},
        {"directions, * inside", directions(u"oven*dish"_s)},
        {"directions, star as text", directions(u"a * in"_s)},
        {"directions, only a wildcard", directions(u"?"_s)},
        {"directions, only blanks", directions(u" "_s)},
        {"directions, empty: every recipe with directions", directions(QString())},
        {"directions, no hit", directions(u"xyzzy"_s)},
        {"directions, a word nowhere but a start of one", directions(u"ovenr"_s)},
        {"directions, one letter", directions(u"e"_s)},
        {"directions, digits", directions(u"3-4"_s)},
        {"directions, emoji", directions(u"🍰"_s)},
        {"directions, line break", directions(u"350 F.\r\nStir"_s)},
        {"directions, whole field", directions(u"toss.\r\n"_s, u"0"_s)},
        {"directions, whole field with wildcards", directions(u"*oven*"_s, u"0"_s)},
        {"directions, whole field, a word alone", directions(u"oven"_s, u"0"_s)},
        {"title, category and directions", mixed},
    };
}

class SearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"mm.mdb"_s);
        ASSERT_TRUE(MmStore::create(path).ok());
        ASSERT_TRUE(store.open(path).ok());
        ASSERT_TRUE(store.searchIndexReady());
        // Half of the records were there when the index was built (they have their places in
        // the title order), half came later.
        const std::vector<MmRecord> all = fixture();
        orThrow(store.transaction([&] {
            for (size_t i = 0; i < all.size() / 2; ++i)
                ids.push_back(orThrow(store.insert(all[i])).id);
        }));
        ASSERT_TRUE(orThrow(store.buildSearchIndex()));
        orThrow(store.transaction([&] {
            for (size_t i = all.size() / 2; i < all.size(); ++i)
                ids.push_back(orThrow(store.insert(all[i])).id);
        }));
    }

    // Every case finds the same records in the same order as a scan of the same table.
    void expectSameAsScan(const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_TRUE(store.searchIndexReady());
        MmStore scan;
        ASSERT_TRUE(scan.open(scanningCopy(path, dir.filePath(u"scan.mdb"_s))).ok());
        ASSERT_FALSE(scan.searchIndexReady());
        int found = 0;
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.name);
            const MmTitleList indexed = orThrow(store.search(c.search));
            const MmTitleList scanned = orThrow(scan.search(c.search));
            EXPECT_EQ(indexed.ids, scanned.ids);
            EXPECT_EQ(indexed.titles, scanned.titles);
            // Without titles: the same records, in the same order.
            for (const MmStore* s : {&store, &scan}) {
                const MmTitleList bare = orThrow(s->search(c.search, MmTitles::Without));
                EXPECT_EQ(bare.ids, indexed.ids);
                EXPECT_TRUE(bare.titles.isEmpty());
            }
            found += indexed.size();
        }
        EXPECT_GT(found, 0);
    }

    QTemporaryDir dir;
    QString path;
    MmStore store;
    std::vector<qint64> ids;
};

} // namespace

TEST_F(SearchIndexTest, FindsWhatAScanFinds)
{
    expectSameAsScan("filled");
    // A few results by hand, so the comparison is not of two empty lists.
    EXPECT_EQ(orThrow(store.search(title(u"chicken"_s))).titles,
              (QStringList{u"1/2 Chicken"_s, u"CHICKEN PIE"_s, u"Chicken Soup"_s, u"chicken soup"_s,
                           u"Ovenbaked Chicken"_s}));
    EXPECT_EQ(orThrow(store.search(directions(u"kiss"_s))).titles, QStringList{u"Kiſs of the Ovens"_s});
    EXPECT_EQ(orThrow(store.search(directions(u"straße"_s))).titles, QStringList{u"Straße der Soßen"_s});
    EXPECT_EQ(orThrow(store.search(directions(u"oven"_s, u"0"_s))).size(), 0);
}

TEST_F(SearchIndexTest, StaysInStepWithEdits)
{
    // Titles changed (their place in the order with them), directions changed, fields emptied,
    // records removed, and a record added at a removed record's id.
    MmRecord r = *orThrow(store.record(ids[1]));
    r.title = u"Aaa first now"_s;
    r.directions = u"no heat at all\r\n"_s;
    orThrow(store.update(ids[1], r));
    r = *orThrow(store.record(ids[13]));
    r.directions = QString();
    r.categories = QString();
    orThrow(store.update(ids[13], r));
    r = *orThrow(store.record(ids[4]));
    r.directions = u"Bake in the oven, then ovenproof\r\n"_s;
    orThrow(store.update(ids[4], r));
    orThrow(store.remove(ids[0]));
    orThrow(store.removeMany({ids[8], ids[9]}));
    const qint64 last = ids.back();
    orThrow(store.remove(last));
    const qint64 again =
        orThrow(store.insert(rec(u"Zebra Oven Cake"_s, u"Kuchen"_s, u"no oven here? there is one\r\n"_s))).id;
    EXPECT_EQ(again, last); // the removed record's id again: its old words must not count
    orThrow(store.insert(rec(u"aaa"_s, u"Soups"_s, u"ovens\r\n"_s)));
    expectSameAsScan("edited");
    EXPECT_EQ(orThrow(store.search(directions(u"heat"_s))).titles,
              QStringList{u"Aaa first now"_s}); // "Quick Soup" is gone
    EXPECT_EQ(orThrow(store.search(directions(u"oven"_s))).titles.count(u"chicken soup"_s), 0);
}

TEST_F(SearchIndexTest, ImportsByEveryOptionAndExportStayInStep)
{
    QString text;
    for (const MmRecord& r : fixture()) {
        MmRecord changed = r;
        changed.directions = r.directions + u"Now with an oven glove.\r\n"_s;
        text += mmRecipeText(changed);
    }
    const QByteArray file = mmEncodeFile(text);
    for (const char* option : {"1", "2", "3"}) {
        SCOPED_TRACE(option);
        MmImportOptions options;
        options.option = QString::fromLatin1(option);
        const MmImportResult result = orThrow(importMealMaster(store, file, options));
        EXPECT_EQ(result.counter, int(fixture().size()));
        expectSameAsScan(option);
    }
    // The export appends the line feed that directions lack, in the store.
    MmRecord noLineFeed = rec(u"No line feed"_s, u"X"_s, u"oven"_s);
    const qint64 id = orThrow(store.insert(noLineFeed)).id;
    ASSERT_TRUE(orThrow(exportMealMaster(store, {id}, dir.filePath(u"out.txt"_s))).written);
    EXPECT_EQ(orThrow(store.record(id))->directions, u"oven\r\n"_s);
    expectSameAsScan("exported");
}

// Changes that do not last leave the index as they found it.
TEST_F(SearchIndexTest, FailedTransactionsLeaveNoTrace)
{
    EXPECT_THROW(orThrow(store.transaction([&] {
                     orThrow(store.insert(rec(u"Ghost Oven"_s, u"Ghosts"_s, u"boo oven\r\n"_s)));
                     MmRecord r = *orThrow(store.record(ids[2]));
                     r.title = u"Renamed in vain"_s;
                     orThrow(store.update(ids[2], r));
                     orThrow(store.remove(ids[3]));
                     throw DbError(DbErrorKind::Other, u"stop"_s);
                 })),
                 DbError);
    // An inner transaction that fails inside one that goes on.
    orThrow(store.transaction([&] {
        orThrow(store.insert(rec(u"Kept Oven"_s, u"Kept"_s, u"kept oven\r\n"_s)));
        EXPECT_THROW(orThrow(store.transaction([&] {
                         orThrow(store.insert(rec(u"Inner Ghost"_s, u"Ghosts"_s, u"inner boo\r\n"_s)));
                         throw DbError(DbErrorKind::Other, u"stop"_s);
                     })),
                     DbError);
    }));
    // A write the database refuses in the middle of a run.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE INSERT ON mmrezepte WHEN new.Titel = 'Refused' BEGIN "
                           "SELECT RAISE(ABORT, 'Schreibfehler'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_THROW(orThrow(store.transaction([&] {
                     for (int i = 0; i < 400; ++i) // past the number of writes that takes the index's triggers away
                         orThrow(store.insert(rec(u"Bulk %1"_s.arg(i), u"Bulk"_s, u"bulk oven\r\n"_s)));
                     orThrow(store.insert(rec(u"Refused"_s, u"Ghosts"_s, u"refused oven\r\n"_s)));
                 })),
                 DbError);
    EXPECT_EQ(orThrow(store.search(directions(u"boo"_s))).size(), 0);
    EXPECT_EQ(orThrow(store.search(title(u"bulk"_s))).size(), 0);
    EXPECT_EQ(orThrow(store.search(title(u"Kept Oven"_s))).size(), 1);
    expectSameAsScan("after failures");
}

TEST_F(SearchIndexTest, CopiesIntoAnotherCollectionStayInStep)
{
    const QString target = dir.filePath(u"target.mdb"_s);
    ASSERT_TRUE(MmStore::create(target).ok());
    {
        MmStore other;
        ASSERT_TRUE(other.open(target).ok());
        orThrow(other.insert(rec(u"Chicken Soup"_s, u"Other"_s, u"other directions\r\n"_s)));
    }
    for (const char* option : {"1", "2", "3"})
        EXPECT_GT(store.copyTo(ids, target, QString::fromLatin1(option)).copied, 0);
    MmStore other;
    ASSERT_TRUE(other.open(target).ok());
    MmStore scan;
    ASSERT_TRUE(scan.open(scanningCopy(target, dir.filePath(u"target-scan.mdb"_s))).ok());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orThrow(other.search(c.search)).ids, orThrow(scan.search(c.search)).ids);
    }
}

// Another program (an older version, say) writes the table without knowing the index: the
// index takes those rows in before it answers again.
TEST_F(SearchIndexTest, WritesOfOtherProgramsAreTakenIn)
{
    expectSameAsScan("before");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    store::registerTextFunctions(raw);
    for (const char* sql :
         {"INSERT INTO mmrezepte (Titel, Kategorien, Zubereitung) VALUES ('Foreign Oven Pie', 'Pies', "
          "'bake in a foreign oven')",
          "UPDATE mmrezepte SET Zubereitung = 'no longer', Titel = 'AAA Renamed' WHERE Titel = "
          "'Quick Soup'",
          "DELETE FROM mmrezepte WHERE Titel = 'Ölkuchen'",
          "UPDATE mmrezepte SET Kategorien = NULL WHERE Titel = 'Salad'"})
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
    EXPECT_EQ(orThrow(store.search(directions(u"foreign"_s))).titles, QStringList{u"Foreign Oven Pie"_s});
    EXPECT_EQ(orThrow(store.search(directions(u"microwave"_s))).size(), 0);
    expectSameAsScan("after another program wrote");
}

// A collection of an older version has no index: searches scan until it is built; a stopped
// build changes nothing.
TEST(SearchIndex, OldCollectionsGetTheirIndexBuilt)
{
    QTemporaryDir dir;
    const QString made = dir.filePath(u"new.mdb"_s);
    ASSERT_TRUE(MmStore::create(made).ok());
    {
        MmStore store;
        ASSERT_TRUE(store.open(made).ok());
        orThrow(store.transaction([&] {
            for (int i = 0; i < 3000; ++i)
                for (const MmRecord& r : fixture())
                    if (i == 0 || r.title.startsWith(u'C'))
                        orThrow(store.insert(r));
        }));
    }
    const QString old = scanningCopy(made, dir.filePath(u"old.mdb"_s));
    MmStore scan;
    ASSERT_TRUE(scan.open(scanningCopy(made, dir.filePath(u"scan.mdb"_s))).ok());
    MmStore store;
    ASSERT_TRUE(store.open(old).ok());
    EXPECT_FALSE(store.searchIndexReady());
    const MmTitleList before = orThrow(store.search(directions(u"oven"_s)));
    EXPECT_GT(before.size(), 3000);

    qint64 seenTotal = 0;
    EXPECT_FALSE(orThrow(store.buildSearchIndex([&](qint64 done, qint64 total) {
        seenTotal = total;
        return done < 2000;
    })));
    EXPECT_GT(seenTotal, 9000);
    EXPECT_FALSE(store.searchIndexReady());
    EXPECT_EQ(orThrow(store.search(directions(u"oven"_s))).ids, before.ids);

    EXPECT_TRUE(orThrow(store.buildSearchIndex()));
    EXPECT_TRUE(store.searchIndexReady());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const MmTitleList indexed = orThrow(store.search(c.search));
        const MmTitleList scanned = orThrow(scan.search(c.search));
        EXPECT_EQ(indexed.ids, scanned.ids);
        EXPECT_EQ(indexed.titles, scanned.titles);
    }
}

// Many changes in one run: the index makes its title order and its words again before the
// commit, and still finds what a scan finds.
// A new collection filled by the test itself, compared with a copy that scans.
class SearchIndexRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MmStore::create(path).ok());
        ASSERT_TRUE(store.open(path).ok());
    }

    void expectSameAsScan(const std::vector<std::pair<std::string, MmSearch>>& searches)
    {
        MmStore scan;
        ASSERT_TRUE(scan.open(scanningCopy(path, dir.filePath(u"scan.mdb"_s))).ok());
        for (const auto& [name, search] : searches) {
            SCOPED_TRACE(name);
            const MmTitleList indexed = orThrow(store.search(search));
            const MmTitleList scanned = orThrow(scan.search(search));
            EXPECT_EQ(indexed.ids, scanned.ids);
            EXPECT_EQ(indexed.titles, scanned.titles);
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(u"mm.mdb"_s);
    MmStore store;
    const std::vector<MmRecord> base = fixture();
    std::vector<qint64> ids;
};

TEST_F(SearchIndexRuns, LargeRunsRebuildOrderAndWords)
{
    orThrow(store.transaction([&] {
        for (int i = 0; i < 12000; ++i) {
            MmRecord r = base[size_t(i) % base.size()];
            r.title = r.title + u" %1"_s.arg(i % 97);
            ids.push_back(orThrow(store.insert(r)).id);
        }
    }));
    // Every directions text and title changes: more dirty and unplaced rows than the index keeps.
    orThrow(store.transaction([&] {
        for (size_t i = 0; i < ids.size(); ++i) {
            MmRecord r = *orThrow(store.record(ids[i]));
            r.directions = i % 2 ? u"now only a stove\r\n"_s : base[(i + 5) % base.size()].directions;
            r.title = u"%1 %2"_s.arg(i % 89).arg(r.title);
            orThrow(store.update(ids[i], r));
        }
    }));
    orThrow(store.removeMany({ids[1], ids[7], ids[11000]}));
    std::vector<std::pair<std::string, MmSearch>> searches;
    for (const Case& c : cases())
        searches.emplace_back(c.name, c.search);
    expectSameAsScan(searches);
    EXPECT_EQ(orThrow(store.search(directions(u"stove"_s))).size(), 5998);
}

// A word's rows come in over several transactions: stored lists grow at their end, turn into
// bitmaps and take rows before their last one.
TEST_F(SearchIndexRuns, WordRowsAddedOverSeveralTransactions)
{
    for (int round = 0; round < 4; ++round) {
        orThrow(store.transaction([&] {
            for (int i = 0; i < 2500; ++i) {
                MmRecord r = base[size_t(i) % base.size()];
                r.title = r.title + u" %1"_s.arg(i % 83);
                r.directions += i % 3 ? u"\r\nWhisk the pot.\r\n"_s : u"\r\nUse a kettle.\r\n"_s;
                ids.push_back(orThrow(store.insert(r)).id);
            }
        }));
    }
    // Rows early in the table get a word that later rows already have.
    orThrow(store.transaction([&] {
        for (size_t i = 0; i < 300; i += 3) {
            MmRecord r = *orThrow(store.record(ids[i]));
            r.directions += u"\r\nWhisk once more.\r\n"_s;
            orThrow(store.update(ids[i], r));
        }
    }));
    std::vector<std::pair<std::string, MmSearch>> searches;
    for (const char* word : {"whisk", "kettle", "pot", "once"})
        searches.emplace_back(word, directions(QString::fromLatin1(word)));
    expectSameAsScan(searches);
    EXPECT_EQ(orThrow(store.search(directions(u"whisk"_s))).size(), 4 * 1666 + 100);
    EXPECT_EQ(orThrow(store.search(directions(u"once"_s))).size(), 100);
}

// Many rows in an inner transaction that fails, around rows of the outer one that is kept: only
// the kept rows' words remain, the new words of the failed ones are gone.
TEST_F(SearchIndexRuns, ManyRowsOfAFailedInnerTransactionLeaveNoWords)
{
    orThrow(store.transaction([&] {
        for (int i = 0; i < 1000; ++i)
            ids.push_back(orThrow(store.insert(rec(u"Outer %1"_s.arg(i), u"Kept"_s, u"simmer %1\r\n"_s.arg(i)))).id);
        EXPECT_THROW(
            orThrow(store.transaction([&] {
                for (int i = 0; i < 1000; ++i)
                    orThrow(store.insert(rec(u"Inner %1"_s.arg(i), u"Ghosts"_s, u"phantomword%1 simmer\r\n"_s.arg(i))));
                throw DbError(DbErrorKind::Other, u"stop"_s);
            })),
            DbError);
        for (int i = 0; i < 1000; ++i)
            ids.push_back(
                orThrow(store.insert(rec(u"Later %1"_s.arg(i), u"Kept"_s, u"braise simmer %1\r\n"_s.arg(i)))).id);
    }));
    std::vector<std::pair<std::string, MmSearch>> searches;
    for (const char* word : {"simmer", "braise", "phantomword1*", "7*", "ghosts"})
        searches.emplace_back(word, directions(QString::fromLatin1(word)));
    expectSameAsScan(searches);
    EXPECT_EQ(orThrow(store.search(directions(u"simmer"_s))).size(), 2000);
    EXPECT_EQ(orThrow(store.search(directions(u"phantomword1*"_s))).size(), 0);
    // The words table holds no word of the failed rows.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM \"mmrezepte:suche:woerter\" WHERE wort LIKE 'phantom%'", -1,
                                 &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(raw);
}
