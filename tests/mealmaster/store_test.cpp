// The Meal-Master collection store: create/open failures, search, writes by id, copying.
#include "mealmaster/mmstore.h"
#include "mealmaster/mmwriter.h"
#include "mmtestutil.h"
#include "platform/database.h"
#include "tests/testlib/testfiles.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

// Builds a small but complete record. The milk line goes into every record made here, so a search
// of the directions for "Milk" that finds nothing shows that ingredients are left out. Omitted
// arguments stay null strings.
MmRecord rec(const QString& title, const QString& categories = {}, const QString& directions = {})
{
    MmRecord r;
    r.title = title;
    r.categories = categories;
    r.servings = 4;
    r.directions = directions;
    r.ingredients[0] = u"      1 c  Milk"_s;
    return r;
}

// Gives each test an empty collection, already created and opened at path in a directory of its
// own. A failed ASSERT in SetUp keeps the test body from running on a store that is not open.
class MmStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"mm.mdb"_s);
        ASSERT_TRUE(MmStore::create(path).ok());
        ASSERT_TRUE(store.open(path).ok());
    }

    // The order of the titles is part of the result: the comparisons with a QStringList fail on a
    // wrong order as well as on a wrong set.
    QStringList titles(const MmSearch& s) const { return orThrow(store.search(s)).titles; }

    // Declared before store, so it is destroyed after it: the collection is gone before the
    // directory and its files are removed.
    QTemporaryDir dir;
    QString path;
    MmStore store;
};

} // namespace

TEST_F(MmStoreTest, CreateAndOpenFailures)
{
    EXPECT_EQ(store.path(), path);
    const MmStatus exists = MmStore::create(dir.filePath(u"other.mdb"_s));
    EXPECT_TRUE(exists.ok());
    // The first call left a file behind, so the same call now reports Exists.
    const MmStatus again = MmStore::create(dir.filePath(u"other.mdb"_s));
    EXPECT_EQ(again.code, MmStatus::Exists);
    EXPECT_EQ(again.message, u"Diese Datenbank kann nicht neu angelegt werden, sie existiert bereits!"_s);
    // This file exists too, but being open takes precedence over Exists.
    EXPECT_EQ(MmStore::create(path).code, MmStatus::InUse); // open in this run
    EXPECT_EQ(MmStore::create(path).message, u"Kein Datenbankzugriff, Datei wird zur Zeit benötigt"_s);
    EXPECT_EQ(MmStore::create(QString()).code, MmStatus::InvalidName);
    // An existing directory counts as an unusable name, not as an existing database.
    EXPECT_EQ(MmStore::create(dir.path()).code, MmStatus::InvalidName);
    // Missing parent directories are not created on the way.
    EXPECT_EQ(MmStore::create(dir.filePath(u"no/such/dir/x.mdb"_s)).code, MmStatus::Failed);

    // A store file without mmrezepte.
    const QString plain = dir.filePath(u"plain.mdb"_s);
    {
        // The inner block ends the life of the handle before the file is opened as a collection
        // below.
        auto db = Database::create(plain);
        db->createTable({u"andere"_s, {textField(u"x"_s)}, {}});
    }
    // A legacy Access file and a text file are no store files.
    const QString jet = dir.filePath(u"jet.mdb"_s);
    {
        QFile f(jet);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray head(2048, '\0');
        // The signature overwrites the 15 bytes from offset 4 to 18, so the header keeps its
        // length of 2048. The file has nothing else in it, so the signature alone must not make it
        // pass as a store file.
        head.replace(4, 15, "Standard Jet DB");
        f.write(head);
    }
    const QString text = dir.filePath(u"text.mdb"_s);
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just text\n");
    }
    const QString notAccess =
        u"Dies ist keine Access Datenbank. Meal-Master Rezepte werden nur im Access Format gespeichert"_s;
    struct Case {
        QString file;
        MmStatus::Code code;
        QString message;
    };
    // A readable database without the right table is told apart from a file in a foreign format,
    // and both from a file that is not there. The last case has an empty message, which means that
    // its text is not compared.
    for (const Case& c : {Case{plain, MmStatus::NotMealMaster, u"Dies ist keine Meal-Master Datenbank"_s},
                          Case{jet, MmStatus::NotAccess, notAccess}, Case{text, MmStatus::NotAccess, notAccess},
                          Case{dir.filePath(u"missing.mdb"_s), MmStatus::Missing, QString()}}) {
        SCOPED_TRACE(c.file.toStdString());
        // A separate object, so the collection of the fixture stays open for the check after the
        // loop.
        MmStore other;
        const MmStatus st = other.open(c.file);
        EXPECT_EQ(st.code, c.code);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(st.message, c.message);
        }
        EXPECT_FALSE(other.isOpen());
    }
    // A failed open closes the collection that was open.
    EXPECT_FALSE(store.open(plain).ok());
    EXPECT_FALSE(store.isOpen());
    // Closing when nothing is open is no failure; it returns false. The close after the successful
    // reopening returns true.
    EXPECT_FALSE(orThrow(store.close()));
    EXPECT_TRUE(store.open(path).ok());
    EXPECT_TRUE(orThrow(store.close()));
}

TEST_F(MmStoreTest, SearchCriteria)
{
    // The records go in out of title order, so the expected lists also prove the sorting.
    orThrow(store.insert(rec(u"Zwiebelkuchen"_s, u"Kuchen, Gemuese"_s, u"Zwiebeln in Butter\r\n"_s)));
    orThrow(store.insert(rec(u"apfelkuchen"_s, u"Kuchen, Obst"_s, u"Äpfel schälen\r\n"_s)));
    orThrow(store.insert(rec(u"Apfelkuchen"_s, u"Kuchen"_s, u"Mit 50% Zucker\r\n"_s)));
    orThrow(store.insert(rec(u"O'Brien's [Eintopf]_?"_s, u"Eintopf"_s, u"Kartoffeln\r\n"_s)));
    // It carries the category "Kuchen" but no title, which lets the cases below tell a match on
    // the category from a match on the title.
    MmRecord untitled = rec(QString(), u"Kuchen"_s);
    orThrow(store.insert(untitled));

    MmSearch all;
    // Whole table: every record, untitled ones too; equal titles in stored order after the collation.
    EXPECT_EQ(titles(all), (QStringList{QString(), u"apfelkuchen"_s, u"Apfelkuchen"_s, u"O'Brien's [Eintopf]_?"_s,
                                        u"Zwiebelkuchen"_s}));

    struct Case {
        const char* name;
        MmSearch search;
        QStringList expected;
    };
    // Builds a search from the criteria a case cares about. A nullopt stands for a box that is not
    // ticked, which differs from a ticked box with an empty text; categories left out of the array
    // are nullopt as well.
    const auto s = [](QString title, std::array<std::optional<QString>, 3> cats = {},
                      std::optional<QString> directions = std::nullopt, QString autojoker = u"1"_s) {
        MmSearch m;
        m.title = std::move(title);
        m.categories = std::move(cats);
        m.directions = std::move(directions);
        m.autojoker = std::move(autojoker);
        return m;
    };
    // With autojoker 1 a text may stand anywhere in its field, with 0 it must fill the field, and
    // with 7 the criteria are ignored. In "Apf?lk" the ? stands for "e", in "Zw*kuchen" the * for
    // "iebel". Read as a character set, "[Eintopf]" would also hit "Zwiebelkuchen" through its
    // "i", so the single result proves the brackets literal. "äPFEL" finds "Äpfel", so case is
    // ignored for umlauts too.
    const std::vector<Case> cases = {
        {"title anywhere, case ignored", s(u"KUCHEN"_s), {u"apfelkuchen"_s, u"Apfelkuchen"_s, u"Zwiebelkuchen"_s}},
        {"empty title with a ticked box needs a title",
         s(QString(), {u"Kuchen"_s}),
         {u"apfelkuchen"_s, u"Apfelkuchen"_s, u"Zwiebelkuchen"_s}},
        {"two categories must both match", s(QString(), {u"Kuchen"_s, u"Obst"_s}), {u"apfelkuchen"_s}},
        {"third category alone", s(QString(), {std::nullopt, std::nullopt, u"Gemuese"_s}), {u"Zwiebelkuchen"_s}},
        {"directions, not ingredients", s(QString(), {}, u"äPFEL"_s), {u"apfelkuchen"_s}},
        {"ingredient text is not searched", s(QString(), {}, u"Milk"_s), {}},
        {"apostrophe literal", s(u"O'Brien"_s), {u"O'Brien's [Eintopf]_?"_s}},
        {"% and _ are literal", s(u"50%"_s, {}, std::nullopt), {}},
        {"% in directions literal", s(QString(), {}, u"50%"_s), {u"Apfelkuchen"_s}},
        {"_ literal", s(u"]_"_s), {u"O'Brien's [Eintopf]_?"_s}},
        {"[ literal", s(u"[Eintopf]"_s), {u"O'Brien's [Eintopf]_?"_s}},
        {"? matches one character", s(u"Apf?lk"_s), {u"apfelkuchen"_s, u"Apfelkuchen"_s}},
        {"* matches a run", s(u"Zw*kuchen"_s), {u"Zwiebelkuchen"_s}},
        {"autojoker 0: whole field",
         s(u"apfelkuchen"_s, {}, std::nullopt, u"0"_s),
         {u"apfelkuchen"_s, u"Apfelkuchen"_s}},
        {"autojoker 0: part finds nothing", s(u"kuchen"_s, {}, std::nullopt, u"0"_s), {}},
        {"autojoker 0: empty title with a category finds nothing",
         s(QString(), {u"Kuchen"_s}, std::nullopt, u"0"_s),
         {}},
        {"autojoker other: every record",
         s(u"nothing like this"_s, {u"x"_s}, std::nullopt, u"7"_s),
         {QString(), u"apfelkuchen"_s, u"Apfelkuchen"_s, u"O'Brien's [Eintopf]_?"_s, u"Zwiebelkuchen"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(c.search), c.expected);
    }
    // Ids belong to the titles.
    const MmTitleList list = orThrow(store.search(s(u"zwiebel"_s)));
    // An ASSERT, because the next line reads ids[0].
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(orThrow(store.record(list.ids[0]))->title, u"Zwiebelkuchen"_s);
}

TEST_F(MmStoreTest, WritesById)
{
    // Counts the change signals from here on, so the first insert must bring the count to exactly
    // one.
    QSignalSpy changed(&store, &MmStore::changed);
    MmRecord r = rec(u"Suppe"_s, u"Suppen"_s, u"Kochen\r\n"_s);
    r.ingredients[1] = u"(SAUCE)"_s;
    const MmWriteResult added = orThrow(store.insert(r));
    ASSERT_GT(added.id, 0);
    EXPECT_TRUE(added.skippedFields.empty());
    EXPECT_EQ(orThrow(store.record(added.id)), r);
    EXPECT_EQ(changed.count(), 1);

    // Values that do not fit: skipped and listed; on update the former value stays.
    MmRecord bad = r;
    // Three values are too large for their fields: 61 characters, a number above 32767 and 51
    // characters. The new category fits and must be saved although the others are skipped.
    bad.title = QString(61, u'T');
    bad.servings = 40000;
    bad.ingredients[2] = QString(51, u'x');
    bad.categories = u"Neu"_s;
    const MmWriteResult upd = orThrow(store.update(added.id, bad));
    EXPECT_EQ(upd.id, added.id);
    // Ingredient fields count from 1 and the array from 0, so ingredients[2] is reported as
    // zutat(3).
    EXPECT_EQ(upd.skippedFields, (std::vector<int>{mmrezepte::Titel, mmrezepte::Personen, mmrezepte::zutat(3)}));
    const MmRecord after = *orThrow(store.record(added.id));
    EXPECT_EQ(after.title, u"Suppe"_s);
    EXPECT_EQ(after.servings, 4);
    EXPECT_EQ(after.categories, u"Neu"_s);
    // The third ingredient was empty before the update, so keeping the former value means it stays
    // null.
    EXPECT_TRUE(after.ingredients[2].isNull());

    // A new record has no former values to keep, so the skipped fields end up null.
    const MmWriteResult fresh = orThrow(store.insert(bad));
    EXPECT_EQ(fresh.skippedFields.size(), 3u);
    EXPECT_TRUE(orThrow(store.record(fresh.id))->title.isNull());
    EXPECT_FALSE(orThrow(store.record(fresh.id))->servings.has_value());

    // An unknown id is no failure: the update returns id 0 and writes nothing, as the final count
    // confirms.
    EXPECT_EQ(orThrow(store.update(9999, r)).id, 0);
    EXPECT_EQ(*orThrow(store.findTitle(u"SUPPE"_s)), added.id);
    // The title must match as a whole, apart from case; a beginning such as "Supp" is not enough.
    EXPECT_FALSE(orThrow(store.findTitle(u"Supp"_s)));

    const qint64 second = orThrow(store.insert(rec(u"Suppe"_s))).id;
    EXPECT_EQ(*orThrow(store.findTitle(u"Suppe"_s)), added.id); // first in index order
    EXPECT_TRUE(orThrow(store.remove(added.id)));
    // Removing a record that is already gone returns false instead of failing.
    EXPECT_FALSE(orThrow(store.remove(added.id)));
    EXPECT_EQ(*orThrow(store.findTitle(u"Suppe"_s)), second);
    changed.clear();
    // Two of the three ids exist, so the result is 2. The whole batch sends one signal, not one
    // per record.
    EXPECT_EQ(orThrow(store.removeMany({second, fresh.id, 12345})), 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(orThrow(store.count()), 0);
}

// A record on an overwritten page is a failure naming the file, not a record that is not there:
// the export stops instead of leaving it out.
TEST_F(MmStoreTest, ARecordOnADamagedPageIsAFailureNotAGap)
{
    std::vector<qint64> ids;
    qint64 target = 0;
    for (int i = 0; i < 40; ++i) {
        // The damaged record sits in the middle, with twenty readable ones before it, so the
        // export meets the damage after it has already read good recipes.
        const bool isTarget = i == 20;
        // Each recipe on pages of its own, whatever the page size.
        const QString directions = (isTarget ? u"ZIELMARKE "_s : u"Kochen "_s).repeated(400) + u"\r\n"_s;
        ids.push_back(
            orThrow(store.insert(rec(u"Rezept %1"_s.arg(i, 2, 10, QChar(u'0')), u"Suppen"_s, directions))).id);
        if (isTarget)
            target = ids.back();
    }
    // The file is changed from outside next, so the collection must not hold it open.
    orThrow(store.close());
    // The record's own page, not its copy in the search index.
    ASSERT_TRUE(dropSearchIndex(path));
    test::overwritePageHolding(path, "ZIELMARKE");
    // A fatal failure inside a helper function leaves just that helper, so the test has to ask for
    // it here and stop.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Opening still succeeds; the damage shows when the record is read.
    ASSERT_TRUE(store.open(path).ok());

    const QString damaged =
        u"Die Datei mm.mdb in %1 ist beschädigt."_s.arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    const auto read = store.record(target);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure(), (Failure{DbErrorKind::Damaged, damaged}));
    const QString out = dir.filePath(u"mmexp.txt"_s);
    const auto exported = exportMealMaster(store, ids, out);
    ASSERT_FALSE(exported.ok());
    EXPECT_EQ(exported.failure().cause, damaged);
    // The failed export leaves no partial file behind.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(MmStoreTest, TransactionIsAllOrNothing)
{
    orThrow(store.insert(rec(u"A"_s)));
    const Status failed = store.transaction([&] {
        // B is inserted successfully before the exception, so its absence afterwards proves the
        // rollback. The exception does not escape; its kind and text come back in the status.
        orThrow(store.insert(rec(u"B"_s)));
        throw DbError(DbErrorKind::Other, u"boom"_s);
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure(), (Failure{DbErrorKind::Other, u"boom"_s}));
    EXPECT_EQ(titles({}), QStringList{u"A"_s});
    // The collection stays open while a transaction runs (a progress callback may ask to close it).
    orThrow(store.transaction([&] {
        const auto closed = store.close();
        ASSERT_FALSE(closed.ok());
        EXPECT_EQ(closed.failure().kind, DbErrorKind::FileInUse);
        // Refused even for the same path, and without closing the collection, unlike the failed
        // open of another file outside a transaction. The insert that follows depends on this.
        EXPECT_EQ(store.open(path).code, MmStatus::InUse);
        orThrow(store.insert(rec(u"C"_s)));
    }));
    EXPECT_EQ(titles({}), (QStringList{u"A"_s, u"C"_s}));
}

TEST_F(MmStoreTest, CopyByImportOption)
{
    const QString targetPath = dir.filePath(u"target.mdb"_s);
    ASSERT_TRUE(MmStore::create(targetPath).ok());
    {
        // Closed at the end of the block, before the file is copied as the starting point of each
        // case.
        MmStore target;
        ASSERT_TRUE(target.open(targetPath).ok());
        MmRecord old = rec(u"Kuchen"_s, u"alt"_s);
        // The new "Kuchen" has no sixth ingredient, so this one shows whether a replacement clears
        // old fields or merely fills in new ones.
        old.ingredients[5] = u"old sixth"_s;
        orThrow(target.insert(old));
    }
    MmRecord kuchen = rec(u"Kuchen"_s, u"neu"_s);
    orThrow(store.insert(kuchen));
    orThrow(store.insert(rec(u"Brot"_s)));
    const std::vector<qint64> ids = orThrow(store.search({})).ids;

    struct Case {
        QString option;
        int copied;
        QStringList titles;
        QString kuchenCategories;
    };
    // The target starts with one "Kuchen". Option 1 replaces it, giving two titles; 2 adds beside
    // it, giving three; 3 skips titles that exist and copies just "Brot". An unknown option copies
    // nothing and still reports success.
    for (const Case& c :
         {Case{u"1"_s, 2, {u"Brot"_s, u"Kuchen"_s}, u"neu"_s},
          Case{u"2"_s, 2, {u"Brot"_s, u"Kuchen"_s, u"Kuchen"_s}, u"alt"_s},
          Case{u"3"_s, 1, {u"Brot"_s, u"Kuchen"_s}, u"alt"_s}, Case{u"x"_s, 0, {u"Kuchen"_s}, u"alt"_s}}) {
        SCOPED_TRACE(c.option.toStdString());
        const QString t = dir.filePath(u"t%1.mdb"_s.arg(c.option));
        // QFile::copy does not overwrite, hence a file name per option.
        ASSERT_TRUE(QFile::copy(targetPath, t));
        const MmCopyResult res = store.copyTo(ids, t, c.option);
        EXPECT_TRUE(res.status.ok());
        EXPECT_EQ(res.copied, c.copied);
        MmStore target;
        ASSERT_TRUE(target.open(t).ok());
        EXPECT_EQ(orThrow(target.search({})).titles, c.titles);
        // With option 2 there are two records of this title; the lookup returns the older one, so
        // "alt" is expected.
        const MmRecord first = *orThrow(target.record(*orThrow(target.findTitle(u"Kuchen"_s))));
        EXPECT_EQ(first.categories, c.kuchenCategories);
        if (c.option == "1"_L1) {
            EXPECT_EQ(first, kuchen); // all 54 fields, the old sixth ingredient too
        }
    }
    const QString plain = dir.filePath(u"plain.mdb"_s);
    Database::create(plain)->createTable({u"andere"_s, {textField(u"x"_s)}, {}});
    const MmCopyResult res = store.copyTo(ids, plain, u"1"_s);
    EXPECT_EQ(res.status.code, MmStatus::NotMealMaster);
    // The copy has its own wording for this code, different from the one open gives for the same
    // kind of file.
    EXPECT_EQ(res.status.message,
              u"Diese Datenbank ist nicht für Meal Master Rezepte ausgelegt! Wählen Sie eine andere "
              u"Datenbank aus, oder legen Sie zuerst eine neue an !"_s);
    // Into the open collection itself.
    EXPECT_EQ(store.copyTo(ids, path, u"2"_s).copied, 2);
    EXPECT_EQ(orThrow(store.count()), 4);
}
