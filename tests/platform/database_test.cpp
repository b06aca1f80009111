// The database layer: text rules, table objects, record sets, edits, failures, compaction.
#include "platform/database.h"
#include "platform/sqlitefold.h"
#include "platform/sqlitestore.h"
#include "tests/testlib/dbtestaccess.h"
#include "tests/testlib/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kostmo;

// Exercises the database layer on real SQLite files in a temporary folder: matching and sorting
// rules, tables and record sets as cursors, edits, transactions, locking between connections,
// damaged files and compaction. The main fixture creates one file with one table, and most tests
// add rows, keep their bookmarks, and compare cursors opened before and after a change. Failures
// are compared by kind through a helper that turns a thrown error into a value. Raw SQLite handles
// and second connections play the part of other programs. PrintTo stands in the global namespace
// beside QString because GoogleTest finds it by argument-dependent lookup.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Field positions in the sample table. They must follow the order in which sampleTable lists its
// fields, since values are read and written by position.
enum Pos { Name = 0, Count = 1, Amount = 2, Notes = 3 };

// The name field takes 10 characters, which limits the names the tests can store, and its index
// allows duplicates. Another table name gives a second table with the same layout and the same
// index name.
TableDef sampleTable(const QString& name = QStringLiteral("probe"))
{
    return TableDef{name,
                    {textField(QStringLiteral("Name"), 10), int16Field(QStringLiteral("Anzahl")),
                     doubleField(QStringLiteral("Menge in g")), memoField(QStringLiteral("Notiz"))},
                    {{QStringLiteral("nameindex"), QStringLiteral("Name"), false}}};
}

// Stands for "nothing was thrown", so that success and failure can be compared in the same column
// of a case table.
constexpr auto kNoError = static_cast<DbErrorKind>(-1);

// The kind of DbError that `run` throws, kNoError when it throws none.
DbErrorKind kindOf(const std::function<void()>& run)
{
    // Exceptions of other types are not caught here and fail the test that called.
    try {
        run();
    } catch (const DbError& e) {
        return e.kind();
    }
    return kNoError;
}

class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = Database::create(path(QStringLiteral("probe.mdb")));
        db->createTable(sampleTable());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Adds rows (null QVariant = empty field) and returns their bookmarks.
    std::vector<qint64> add(const std::vector<QVariant>& names)
    {
        auto t = db->openTable(QStringLiteral("probe"));
        std::vector<qint64> ids;
        for (const QVariant& n : names) {
            t->addNew();
            t->setValue(Name, n);
            // Numbers the rows of one call from 0, so the second row has the count 1. A further
            // call starts at 0 again, which means counts are unique just within a call.
            t->setValue(Count, static_cast<int>(ids.size()));
            t->update();
            // After update the new record is the current one, so the bookmark read here belongs to
            // it.
            ids.push_back(t->bookmark());
        }
        return ids;
    }

    // Walks the cursor through to its end and leaves it there. The null check has to come first,
    // because text fails on an empty field.
    static QStringList names(Cursor& c)
    {
        QStringList out;
        for (c.moveFirst(); !c.eof(); c.moveNext())
            out << (c.value(Name).isNull() ? QStringLiteral("<null>") : c.text(Name));
        return out;
    }

    // Evaluates LIKE on the connection the layer itself uses. SQLite resolves the operator to a
    // function that can be replaced per connection, and the patterns here use * and ? where the
    // built-in one knows % and _; a plain SQLite connection would give other answers. The byte
    // arrays are bound without a copy and must live until the statement has been stepped.
    bool sqlLike(const QString& value, const QString& pattern)
    {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(DatabaseTestAccess::handle(*db), "SELECT ?1 LIKE ?2", -1, &st, nullptr),
                  SQLITE_OK);
        const QByteArray v = value.toUtf8();
        const QByteArray p = pattern.toUtf8();
        sqlite3_bind_text(st, 1, v.constData(), static_cast<int>(v.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, p.constData(), static_cast<int>(p.size()), SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        const bool hit = sqlite3_column_int(st, 0) != 0;
        sqlite3_finalize(st);
        return hit;
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST_F(Store, LikeRulesAreTheSameInSqlAndCpp)
{
    struct Case {
        const char* value;
        const char* pattern;
        bool match;
    };
    // A pattern covers the whole value, and ? stands for exactly one character: "A?fel" fits
    // "Apfel", while "A?el" is one short. Repeated stars need a matcher that can step back: in
    // "abcabd" the first "ab" does not lead to "abd", the second does.
    const Case cases[] = {
        {"Äpfel", "äpfel", true},
        {"ÄPFEL GRÜN", "*grün", true},
        {"Apfel", "apf", false}, // the whole value
        {"Apfel", "*pfe*", true},
        {"Apfel", "A?fel", true},
        {"Apfel", "A?el", false},
        {"Käse", "k?se", true},
        {"\xF0\x9F\x8D\x8E"
         "x",
         "?x", true}, // '?' is one character, also outside the BMP
        {"100%", "100%", true},
        {"1000", "100%", false},
        {"a_b", "A_B", true},
        {"axb", "a_b", false},
        {"O'Neil", "*o'neil*", true},
        {"", "*", true},
        {"", "", true},
        {"x", "", false},
        {"abcabd", "*abd", true},
        {"aXbXc", "a*b*c", true},
        {"aXbXc", "a*c*b", false},
        {"Lachs frisch 3", "lachs frisch*", true},
        {"Frischer Lachs", "lachs frisch*", false},
        {"\xE2\x84\xAA"
         "ilo",
         "*kilo*", true}, // Kelvin sign folds to k
        {"Ma\xC5\xBF"
         "s",
         "mass", true}, // long s folds to s
        {"Mehl Type 405", "*TYPE 4*", true},
        {"Mehl", "*mehl typ*", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " like " + c.pattern);
        // The same expectation is put to the C++ matcher and to SQL. If the two disagreed, a
        // record could be found by a query and missed by a search that steps through the records,
        // or the other way round.
        EXPECT_EQ(likeMatch(u(c.value), u(c.pattern)), c.match);
        EXPECT_EQ(sqlLike(u(c.value), u(c.pattern)), c.match);
    }
}

TEST(TextCollation, OrdersWithoutCaseAndUmlautsBesideTheirLetters)
{
    auto cmp = [](const QString& a, const QString& b) {
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        return store::foldCompareUtf8(x.constData(), static_cast<int>(x.size()), y.constData(),
                                      static_cast<int>(y.size()));
    };
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    // An umlaut first counts as its base letter and decides just when the rest is equal. So
    // "Müsli" comes before "Muster" because l is before t, while "Apfel" comes before "Äpfel"
    // because nothing else differs. In the same way "Straße" falls between "Strasse" and
    // "Strasst".
    const Case cases[] = {
        {"apfel", "APFEL", 0},
        {"äpfel", "ÄPFEL", 0},
        {"Apfel", "Äpfel", -1},
        {"Äpfel", "Birne", -1},
        {"Zoo", "Äpfel", 1},
        {"Öl", "Pilz", -1},
        {"Ofen", "Öl", -1},
        {"Übel", "Uhu", -1},
        {"Strasse", "Straße", -1},
        {"Straße", "Strasst", -1},
        {"Müsli", "Muster", -1},
        {"é", "Eule", -1},
        {"k1", "\u212A", 1},
        {"ab", "a", 1},
        {"_", "a", -1},
        {"", "a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(cmp(u(c.a), u(c.b)), c.want);
        // Swapping the two sides must turn the sign around, and 0 must stay 0.
        EXPECT_EQ(cmp(u(c.b), u(c.a)), -c.want);
    }

    // A total order: equal exactly when equal without case, and consistent once sorted.
    QStringList words = {u(""),    u("a"),    u("A"), u("_"),      u("ab"),      u("Ab"),   u("äb"), u("Äb"), u("b"),
                         u("K"),   u("k1"),   u("z"), u("\u212A"), u("é"),       u("Eule"), u("ö"),  u("ß"),  u("ss"),
                         u("Zoo"), u("zoo!"), u("~"), u("Straße"), u("Strasse"), u("Öl"),   u("Ol")};
    // Sorting compares some of the pairs; the double loop below then compares every pair. A
    // comparison that is not transitive would leave some earlier word greater than a later one.
    // Words that differ in case alone, such as "a" and "A", must compare as 0, and Qt's own
    // comparison without case is the yardstick.
    std::stable_sort(words.begin(), words.end(), [&](const QString& a, const QString& b) { return cmp(a, b) < 0; });
    for (int i = 0; i < words.size(); ++i) {
        for (int j = 0; j < words.size(); ++j) {
            const int got = cmp(words[i], words[j]);
            EXPECT_EQ(got == 0, QString::compare(words[i], words[j], Qt::CaseInsensitive) == 0)
                << words[i].toStdString() << " vs " << words[j].toStdString();
            if (i < j) {
                EXPECT_LE(got, 0) << words[i].toStdString() << " vs " << words[j].toStdString();
            }
        }
    }
}

TEST_F(Store, EqualsAndSortIgnoreCaseAcrossUnicode)
{
    add({u("äpfel"), u("Birne"), u("ÄPFEL"), u("apfel"), QVariant(), u("birne")});
    auto set = db->openRecordset(QStringLiteral("probe"), Criterion::equals(QStringLiteral("name"), u("Äpfel")));
    EXPECT_EQ(names(*set), (QStringList{u("äpfel"), u("ÄPFEL")}));

    auto sorted = db->openRecordset(QStringLiteral("probe"), {}, SortClause::parse(QStringLiteral("[Name] asc")));
    // Without case, umlauts beside their letters, empty fields first, equal keys by stored order.
    EXPECT_EQ(names(*sorted), (QStringList{u("<null>"), u("apfel"), u("äpfel"), u("ÄPFEL"), u("Birne"), u("birne")}));
    // Descending order turns the keys around but not the ties: "Birne" stays before "birne" and
    // "äpfel" before "ÄPFEL", as they were stored. The empty field moves from first to last.
    auto desc = db->openRecordset(QStringLiteral("probe"), {}, SortClause{QStringLiteral("Name"), false});
    EXPECT_EQ(names(*desc), (QStringList{u("Birne"), u("birne"), u("äpfel"), u("ÄPFEL"), u("apfel"), u("<null>")}));

    auto liked = db->openRecordset(QStringLiteral("probe"), Criterion::like(QStringLiteral("Name"), u("*PFEL")));
    EXPECT_EQ(names(*liked), (QStringList{u("äpfel"), u("ÄPFEL"), u("apfel")}));
}

TEST_F(Store, AnIndexOverTwoFieldsKeepsSetsInStoredOrder)
{
    // Stored order differs from the index order of (Name, Anzahl).
    const std::vector<qint64> ids = add({u("b"), u("a"), u("B"), u("a"), u("b"), u("Ä")});
    // Opens a fresh set on each call, so the same question can be asked before and after the index
    // exists.
    auto counts = [&](const QVariant& name) {
        auto set = db->openRecordset(QStringLiteral("probe"), Criterion::equals(QStringLiteral("Name"), name));
        QList<int> out;
        for (const QVariant& v : set->column(Count))
            out << v.toInt();
        return out;
    };
    const QList<int> before = counts(u("b"));
    db->addIndex(QStringLiteral("probe"), QStringLiteral("namecount"),
                 {QStringLiteral("name"), QStringLiteral("Anzahl")});
    // The name is matched without case and the existing index stays as it is, even though another
    // field is given. The call is therefore harmless to repeat.
    db->addIndex(QStringLiteral("probe"), QStringLiteral("NameCount"), {QStringLiteral("Anzahl")}); // there already
    EXPECT_EQ(before, (QList<int>{0, 2, 4}));
    EXPECT_EQ(counts(u("b")), before);
    EXPECT_EQ(counts(u("a")), (QList<int>{1, 3}));
    // Not part of the layout: the table keeps its one index.
    ASSERT_EQ(db->tableDefinition(QStringLiteral("probe")).indexes.size(), 1u);

    // A set over the index follows deletions and its own additions.
    auto set = db->openRecordset(QStringLiteral("probe"), Criterion::equals(QStringLiteral("Name"), u("B")));
    EXPECT_EQ(set->column(Count).size(), 3);
    auto t = db->openTable(QStringLiteral("probe"));
    // Removes the "B" with the count 2 through another cursor, after the set has already been
    // read. The set then lists 0 and 4 and, at its end, the 9 added through it.
    t->moveToBookmark(ids[2]);
    t->remove();
    set->addNew();
    set->setValue(Name, u("b"));
    set->setValue(Count, 9);
    set->update();
    QList<int> after;
    for (const QVariant& v : set->column(Count))
        after << v.toInt();
    EXPECT_EQ(after, (QList<int>{0, 4, 9}));
    EXPECT_EQ(kindOf([&] {
                  db->addIndex(QStringLiteral("probe"), QStringLiteral("bad"), {QStringLiteral("Name"), u("fehlt")});
              }),
              DbErrorKind::Other);
}

TEST_F(Store, DistinctValuesListEachValueOnce)
{
    add({u("äpfel"), u("Birne"), u("ÄPFEL"), QVariant(), u("birne"), u("Zwetschge"), u("Birne")});
    // Name has an index, Anzahl none: both ways give each value once, without case for text.
    auto sortedTexts = [](const QList<QVariant>& values) {
        QStringList out;
        // Which spelling stands for a group such as "äpfel" and "ÄPFEL" is left open, and so is
        // the order of the values. Lowering and sorting the texts makes the comparison independent
        // of both.
        for (const QVariant& v : values)
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString().toLower());
        out.sort();
        return out;
    };
    EXPECT_EQ(sortedTexts(db->distinctValues(QStringLiteral("probe"), QStringLiteral("name"))),
              (QStringList{u("<null>"), u("birne"), u("zwetschge"), u("äpfel")}));
    // The seven rows were numbered 0 to 6, so there are as many values as rows.
    EXPECT_EQ(db->distinctValues(QStringLiteral("probe"), QStringLiteral("Anzahl")).size(), 7);
    db->createTable(sampleTable(QStringLiteral("leer")));
    EXPECT_TRUE(db->distinctValues(QStringLiteral("leer"), QStringLiteral("Name")).isEmpty());
    EXPECT_EQ(kindOf([&] { db->distinctValues(QStringLiteral("fehlt"), QStringLiteral("Name")); }),
              DbErrorKind::NoSuchTable);
}

TEST_F(Store, TableFollowsStoredOrIndexOrderAndSeeks)
{
    const auto id = add({u("b"), u("A"), QVariant(), u("a"), u("B"), u("c")});
    auto t = db->openTable(QStringLiteral("PROBE"));
    EXPECT_EQ(names(*t), (QStringList{u("b"), u("A"), u("<null>"), u("a"), u("B"), u("c")}));

    t->setIndex(QStringLiteral("NameIndex"));
    EXPECT_EQ(t->index(), QStringLiteral("nameindex"));
    // With an index the empty name comes first, and equal keys keep their stored order: "A" before
    // "a", "b" before "B".
    EXPECT_EQ(names(*t), (QStringList{u("<null>"), u("A"), u("a"), u("b"), u("B"), u("c")}));
    QStringList backwards;
    for (t->moveLast(); !t->bof(); t->movePrevious())
        backwards << (t->value(Name).isNull() ? u("<null>") : t->text(Name));
    EXPECT_EQ(backwards, (QStringList{u("c"), u("B"), u("b"), u("a"), u("A"), u("<null>")}));

    // The search ignores case and stops at the first of the equal keys, here the "b" stored first,
    // not the "B" that was asked for.
    t->seek(u("B"));
    ASSERT_FALSE(t->noMatch());
    EXPECT_EQ(t->bookmark(), id[0]); // first of the equal keys in index order
    t->moveNext();
    EXPECT_EQ(t->bookmark(), id[4]);

    t->seek(u("x"));
    EXPECT_TRUE(t->noMatch());
    // A seek that finds nothing gives up the position. That differs from findFirst and findNext on
    // a record set, which stay where they were.
    EXPECT_FALSE(t->hasCurrent());
    EXPECT_EQ(kindOf([&] { t->value(Name); }), DbErrorKind::NoCurrentRecord);

    // A record deleted while current still has its place for the next move.
    t->seek(u("a"));
    t->moveNext();
    EXPECT_EQ(t->bookmark(), id[3]);
    t->remove();
    EXPECT_EQ(kindOf([&] { t->value(Name); }), DbErrorKind::RecordDeleted);
    // The deleted record had the key "a", so the next step in index order leads to "b". Without
    // the remembered place there would be no record to step from.
    t->moveNext();
    EXPECT_EQ(t->text(Name), u("b"));
    EXPECT_EQ(t->recordCount(), 5);

    // An unknown index is reported with the same kind as an unknown table.
    EXPECT_EQ(kindOf([&] { t->setIndex(QStringLiteral("gibtsnicht")); }), DbErrorKind::NoSuchTable);
}

TEST_F(Store, WritesCheckTheField)
{
    struct Case {
        int pos;
        QVariant value;
        QVariant stored; // null QVariant with `fits` false = rejected
        bool fits;
    };
    // The edges of each field: 10 characters fit and 11 do not, and a count must lie between
    // -32768 and 32767. Text that reads as a number is converted. An empty text does not count as
    // a number, while a null is accepted and stored as an empty field.
    const Case cases[] = {
        {Name, u("zehn Zeich"), u("zehn Zeich"), true},
        {Name, u("elf Zeichen"), {}, false},
        {Name, u("Ä"), u("Ä"), true},
        {Name, 42, u("42"), true},
        {Count, 32767, 32767, true},
        {Count, -32768, -32768, true},
        {Count, 32768, {}, false},
        {Count, -32769, {}, false},
        {Count, u("12"), 12, true},
        {Count, u("zwölf"), {}, false},
        {Amount, 12.5, 12.5, true},
        {Amount, u("12.5"), 12.5, true},
        {Amount, u("abc"), {}, false},
        {Amount, u(""), {}, false},
        {Amount, QVariant(), QVariant(), true},
        {Notes, QString(300, QLatin1Char('x')), QString(300, QLatin1Char('x')), true},
    };
    auto t = db->openTable(QStringLiteral("probe"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        SCOPED_TRACE(c.value.toString().toStdString());
        t->addNew();
        // Gives the fields valid values first. When the value under test is refused, the field
        // must still hold the one set here, which shows that a refused setValue leaves the edit
        // buffer as it was.
        t->setValue(Name, u("vorher"));
        t->setValue(Count, 7);
        t->setValue(Amount, 1.5);
        const DbErrorKind kind = kindOf([&] { t->setValue(c.pos, c.value); });
        t->update(); // a value that does not fit is skipped; the rest is written
        if (c.fits) {
            EXPECT_EQ(kind, kNoError);
            EXPECT_EQ(t->value(c.pos), c.stored);
        } else {
            EXPECT_EQ(kind, DbErrorKind::ValueDoesNotFit);
            EXPECT_EQ(dbErrorCode(kind), 3163);
            EXPECT_EQ(t->value(Name), u("vorher"));
            EXPECT_EQ(t->value(Count), 7);
            EXPECT_EQ(t->value(Amount), 1.5);
        }
    }
    // Types as read back.
    t->moveFirst();
    EXPECT_EQ(t->value(Count).typeId(), QMetaType::Int);
    EXPECT_EQ(t->value(Amount).typeId(), QMetaType::Double);
    EXPECT_EQ(t->value(Name).typeId(), QMetaType::QString);
}

TEST_F(Store, ReadFailuresHaveTheirKinds)
{
    auto t = db->openTable(QStringLiteral("probe"));
    // An empty table is at its end and at its beginning at once. After a step past the last
    // record, further down, just eof holds.
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(kindOf([&] { t->value(Name); }), DbErrorKind::NoCurrentRecord);
    EXPECT_EQ(kindOf([&] { t->edit(); }), DbErrorKind::NoCurrentRecord);
    EXPECT_EQ(kindOf([&] { t->remove(); }), DbErrorKind::NoCurrentRecord);
    EXPECT_EQ(dbErrorCode(DbErrorKind::NoCurrentRecord), 3021);

    add({QVariant()});
    t->moveFirst();
    // value hands an empty field back as a null, while text and number treat it as an error. A
    // caller that expects empty fields has to ask value first.
    EXPECT_TRUE(t->value(Name).isNull());
    EXPECT_EQ(kindOf([&] { t->text(Name); }), DbErrorKind::NullValue);
    EXPECT_EQ(kindOf([&] { t->number(Amount); }), DbErrorKind::NullValue);
    EXPECT_EQ(dbErrorCode(DbErrorKind::NullValue), 94);
    EXPECT_EQ(t->number(Count), 0.0);
    t->moveNext();
    EXPECT_TRUE(t->eof());
    EXPECT_FALSE(t->bof());
    EXPECT_EQ(kindOf([&] { t->value(Name); }), DbErrorKind::NoCurrentRecord);
}

TEST_F(Store, OpeningChecksTheFile)
{
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    };
    QByteArray jet(2048, '\0');
    // The length is given because the bytes contain zeros, which would otherwise end the string.
    // The signature that follows takes 15 bytes from offset 4.
    jet.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    jet.replace(4, 15, "Standard Jet DB");
    QByteArray ace = jet;
    ace.replace(4, 15, "Standard ACE DB");

    // An SQLite file whose pages are overwritten after the header.
    db->close();
    QFile good(path(QStringLiteral("probe.mdb")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray broken = good.readAll();
    ASSERT_GE(broken.size(), 4096);
    // The first 100 bytes are the SQLite file header and stay as they are. The copy is therefore
    // still recognised as a store by its kind, and the damage comes out when it is opened.
    for (qsizetype i = 100; i < broken.size(); ++i)
        broken[i] = static_cast<char>(0xA5);

    struct Case {
        QString file;
        DatabaseFileKind kind;
        DbErrorKind error;
    };
    // The kind is judged from the file alone, the error from opening it. An empty file counts as
    // damaged here, although SQLite by itself would take it for a new, empty database.
    const Case cases[] = {
        {path(QStringLiteral("fehlt.mdb")), DatabaseFileKind::Missing, DbErrorKind::FileNotFound},
        {write(QStringLiteral("text.mdb"), "Das ist keine Datenbank, nur Text.\n"), DatabaseFileKind::Other,
         DbErrorKind::Damaged},
        {write(QStringLiteral("leer.mdb"), QByteArray()), DatabaseFileKind::Other, DbErrorKind::Damaged},
        {write(QStringLiteral("jet.mdb"), jet), DatabaseFileKind::AccessJet, DbErrorKind::OtherVersion},
        {write(QStringLiteral("ace.mdb"), ace), DatabaseFileKind::AccessJet, DbErrorKind::OtherVersion},
        {write(QStringLiteral("kaputt.mdb"), broken), DatabaseFileKind::Store, DbErrorKind::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(databaseFileKind(c.file), c.kind);
        EXPECT_EQ(kindOf([&] { Database::open(c.file); }), c.error);
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("fehlt.mdb")))); // opening never creates
    EXPECT_EQ(dbErrorCode(DbErrorKind::Damaged), 3049);

    EXPECT_EQ(databaseFileKind(path(QStringLiteral("probe.mdb"))), DatabaseFileKind::Store);
    // Creating over an existing file is refused, and the open in the next line shows that the
    // refusal left the file usable.
    EXPECT_EQ(kindOf([&] { Database::create(path(QStringLiteral("probe.mdb"))); }), DbErrorKind::Other);
    EXPECT_EQ(kindOf([&] { Database::open(path(QStringLiteral("probe.mdb"))); }), kNoError);
}

TEST_F(Store, TablesKeepTheirLayout)
{
    // The same logical index name on two tables, as in kostat.mdb.
    TableDef users{QStringLiteral("userdaten"),
                   {textField(QStringLiteral("Name"), 20), doubleField(QStringLiteral("kcal"))},
                   {{QStringLiteral("userindex"), QStringLiteral("Name"), true}}};
    TableDef intake{QStringLiteral("statistiktabelle"),
                    {doubleField(QStringLiteral("kcal")), textField(QStringLiteral("user"), 50),
                     memoField(QStringLiteral("Text")), int16Field(QStringLiteral("Stück"))},
                    {{QStringLiteral("userindex"), QStringLiteral("user"), false}}};
    db->createTable(users);
    db->createTable(intake);
    db->createTable(TableDef{QStringLiteral("NMdruck"), {textField(QStringLiteral("x"), 5)}, {}});
    // Closing and opening again makes sure the layouts come from the file and not from what the
    // creating object remembered.
    db.reset();
    db = Database::open(path(QStringLiteral("probe.mdb")));

    auto same = [](const TableDef& a, const TableDef& b) {
        ASSERT_EQ(a.name, b.name);
        ASSERT_EQ(a.fields.size(), b.fields.size());
        for (size_t i = 0; i < a.fields.size(); ++i) {
            EXPECT_EQ(a.fields[i].name, b.fields[i].name);
            EXPECT_EQ(a.fields[i].type, b.fields[i].type);
            if (a.fields[i].type == FieldType::Text) {
                EXPECT_EQ(a.fields[i].size, b.fields[i].size);
            }
        }
        ASSERT_EQ(a.indexes.size(), b.indexes.size());
        for (size_t i = 0; i < a.indexes.size(); ++i) {
            EXPECT_EQ(a.indexes[i].name, b.indexes[i].name);
            EXPECT_EQ(a.indexes[i].field, b.indexes[i].field);
            EXPECT_EQ(a.indexes[i].unique, b.indexes[i].unique);
        }
    };
    same(db->tableDefinition(QStringLiteral("USERDATEN")), users);
    same(db->tableDefinition(QStringLiteral("statistiktabelle")), intake);
    same(db->tableDefinition(QStringLiteral("probe")), sampleTable());
    EXPECT_EQ(db->tableNames(), (QStringList{u("probe"), u("userdaten"), u("statistiktabelle"), u("NMdruck")}));

    // Unique index: a second equal name (case ignored) is refused.
    auto t = db->openTable(QStringLiteral("userdaten"));
    t->setIndex(QStringLiteral("userindex"));
    t->addNew();
    t->setValue(0, u("Anna"));
    t->update();
    t->addNew();
    t->setValue(0, u("ANNA"));
    EXPECT_EQ(kindOf([&] { t->update(); }), DbErrorKind::Other);
    // The refused record is still in the edit buffer. It is dropped here before the cursor is
    // moved by the seek.
    t->cancelUpdate();
    t->seek(u("anna"));
    EXPECT_FALSE(t->noMatch());

    db->deleteTable(QStringLiteral("nmdruck"));
    EXPECT_FALSE(db->hasTable(QStringLiteral("NMdruck")));
    EXPECT_EQ(kindOf([&] { db->deleteTable(QStringLiteral("nmdruck")); }), DbErrorKind::NoSuchTable);
    EXPECT_EQ(kindOf([&] { db->openTable(QStringLiteral("nmdruck")); }), DbErrorKind::NoSuchTable);
    EXPECT_EQ(kindOf([&] { db->openRecordset(QStringLiteral("nmdruck")); }), DbErrorKind::NoSuchTable);
    EXPECT_EQ(kindOf([&] { db->createTable(users); }), DbErrorKind::Other);
    // Created again with another layout, it is usable at once.
    db->createTable(TableDef{QStringLiteral("nmdruck"), {doubleField(QStringLiteral("y")), textField(u("z"), 3)}, {}});
    auto n = db->openTable(QStringLiteral("NMDRUCK"));
    n->addNew();
    n->setValue(1, u("abc"));
    n->update();
    EXPECT_EQ(n->text(1), u("abc"));
}

TEST_F(Store, SearchValuesAreLiteral)
{
    add({u("O'Neil's"), u("x"), u("Tom\"s"), u("50%"), u("5_0")});
    struct Case {
        Criterion criterion;
        QStringList expected;
    };
    // Quotes, SQL fragments and SQL's own wildcards are plain characters in a value; * and ? are
    // the wildcards. "%" alone thus finds nothing, whereas "*%" finds "50%". The last case joins
    // two conditions and leaves "x", the second row added, whose count is 1.
    const Case cases[] = {
        {Criterion::equals(u("Name"), u("o'neil's")), {u("O'Neil's")}},
        {Criterion::like(u("Name"), u("*'*")), {u("O'Neil's")}},
        {Criterion::like(u("Name"), u("*\"*")), {u("Tom\"s")}},
        {Criterion::like(u("Name"), u("x' OR '1'='1")), {}},
        {Criterion::equals(u("Name"), u("x' OR 1=1 --")), {}},
        {Criterion::like(u("Name"), u("%")), {}},
        {Criterion::like(u("Name"), u("*%")), {u("50%")}},
        {Criterion::like(u("Name"), u("5_0")), {u("5_0")}},
        {Criterion::like(u("Name"), u("*")).andEquals(u("Anzahl"), 1), {u("x")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criterion.toString().toStdString());
        auto set = db->openRecordset(QStringLiteral("probe"), c.criterion);
        EXPECT_EQ(names(*set), c.expected);
    }
    // The printed form doubles the apostrophe, so "*O'Neil*" appears as '*O''Neil*'.
    EXPECT_EQ(Criterion::equals(u("Fett in g"), 3).andLike(u("Nahrungsmittel"), u("*O'Neil*")).toString(),
              u("[Fett in g] = 3 AND [Nahrungsmittel] like '*O''Neil*'"));
    // Field names cannot be passed as bound values. A name the table does not have is refused with
    // an error, and so is an unknown sort field below.
    EXPECT_EQ(kindOf([&] { db->openRecordset(u("probe"), Criterion::like(u("Name\" OR 1=1 --"), u("*"))); }),
              DbErrorKind::Other);
    EXPECT_EQ(kindOf([&] {
                  db->openRecordset(u("probe"), {}, SortClause{u("gibtsnicht"), true});
              }),
              DbErrorKind::Other);
}

TEST(SortClauseText, ParsesAndPrints)
{
    struct Case {
        const char* text;
        std::optional<SortClause> expected;
    };
    // The direction may be left out and then means ascending, and its case does not matter. An
    // unknown direction word, a bracket that is not closed and an empty text give no clause at
    // all. Printing puts the field in brackets and writes the direction in small letters.
    const Case cases[] = {
        {"[Nahrungsmittel] asc", SortClause{u("Nahrungsmittel"), true}},
        {"[Fett in g] DESC", SortClause{u("Fett in g"), false}},
        {"kcal", SortClause{u("kcal"), true}},
        {"kcal desc", SortClause{u("kcal"), false}},
        {"[kcal]", SortClause{u("kcal"), true}},
        {"[kcal] aufwärts", std::nullopt},
        {"[kcal", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SortClause::parse(u(c.text)), c.expected);
    }
    EXPECT_EQ((SortClause{u("Fett in g"), false}).toString(), u("[Fett in g] desc"));
}

TEST_F(Store, RecordsetMembershipAndColumn)
{
    const auto id = add({u("Cidre"), u("apfel"), u("Birne"), u("Apfelmus"), u("Quitte"), u("Banane")});
    auto set = db->openRecordset(u("probe"), Criterion::like(u("Name"), u("*e*")), SortClause::parse(u("[Name] desc")));
    const QStringList initial{u("Quitte"), u("Cidre"), u("Birne"), u("Banane"), u("Apfelmus"), u("apfel")};
    EXPECT_EQ(names(*set), initial);
    EXPECT_EQ(set->recordCount(), 6);

    // Added through the set: joins at the end even without matching; added elsewhere: stays out.
    set->addNew();
    set->setValue(Name, u("Zzz"));
    set->update();
    EXPECT_EQ(set->text(Name), u("Zzz"));
    add({u("Eeee")});
    // A changed sort key keeps the place.
    set->findFirst(Criterion::equals(u("Name"), u("birne")));
    ASSERT_FALSE(set->noMatch());
    set->edit();
    set->setValue(Name, u("Aaa Birne"));
    set->update();
    EXPECT_EQ(set->text(Name), u("Aaa Birne"));
    // Deleted elsewhere: leaves the set.
    auto t = db->openTable(u("probe"));
    t->moveToBookmark(id[0]);
    t->remove();

    const QStringList now{u("Quitte"), u("Aaa Birne"), u("Banane"), u("Apfelmus"), u("apfel"), u("Zzz")};
    EXPECT_EQ(names(*set), now);
    EXPECT_EQ(set->recordCount(), 6);
    QStringList column;
    for (const QVariant& v : set->column(Name))
        column << v.toString();
    EXPECT_EQ(column, now);
    // The bookmarks in bulk are those of a loop of moves, in the same order.
    const auto bookmarksByMoves = [](Recordset& s) {
        std::vector<qint64> out;
        for (s.moveFirst(); !s.eof(); s.moveNext())
            out.push_back(s.bookmark());
        return out;
    };
    EXPECT_EQ(set->bookmarks(), bookmarksByMoves(*set));

    // Deleted through the set: the cursor stays on the hole until moved.
    set->moveFirst();
    set->moveNext();
    const qint64 removed = set->bookmark();
    set->remove();
    const std::vector<qint64> left = set->bookmarks();
    EXPECT_EQ(left.size(), 5u);
    EXPECT_EQ(std::count(left.begin(), left.end(), removed), 0);
    EXPECT_FALSE(set->hasCurrent());
    EXPECT_EQ(kindOf([&] { set->value(Name); }), DbErrorKind::RecordDeleted);
    EXPECT_EQ(set->recordCount(), 5);
    // From the removed second record the next step leads to Banane, and the step back from there
    // passes over the hole to Quitte.
    set->moveNext();
    EXPECT_EQ(set->text(Name), u("Banane"));
    set->movePrevious();
    EXPECT_EQ(set->text(Name), u("Quitte"));

    // A set from the set: both criteria, the parent's sort unless given.
    auto narrower = set->openRecordset(Criterion::like(u("Name"), u("a*")));
    EXPECT_EQ(names(*narrower), (QStringList{u("Apfelmus"), u("apfel")}));
    auto resorted = set->openRecordset(Criterion::like(u("Name"), u("*u*")), SortClause{u("Name"), true});
    EXPECT_EQ(names(*resorted), (QStringList{u("Apfelmus"), u("Quitte")}));
    EXPECT_EQ(resorted->criterion().terms().size(), 2u);

    EXPECT_EQ(narrower->removeAll(), 2);
    EXPECT_EQ(narrower->recordCount(), 0);
    EXPECT_TRUE(narrower->eof() && narrower->bof());
    // Five records were left in the parent set, and the two removed through the narrower one have
    // gone from it too. The table holds one more, "Eeee", which was added past the set.
    EXPECT_EQ(set->recordCount(), 3);
    EXPECT_EQ(db->openTable(u("probe"))->recordCount(), 4); // Quitte, Banane, Zzz, Eeee
}

// A criterion on a long text scans the texts (through a memory map of the file); a write after it
// still reaches the file.
TEST_F(Store, LongTextCriterionScansEveryRecord)
{
    const auto id = add({u("a"), u("b"), u("c")});
    auto t = db->openTable(u("probe"));
    for (size_t i = 0; i < id.size(); ++i) {
        t->moveToBookmark(id[i]);
        t->edit();
        // Gives the first and third records a text of 5004 characters with the match at its very
        // end, so the scan has to read the long texts through.
        t->setValue(Notes, i == 1 ? u("nichts") : QString(5000, u'x') + u("Zimt"));
        t->update();
    }
    EXPECT_EQ(db->openRecordset(u("probe"), Criterion::like(u("Notiz"), u("*zimt")))->bookmarks(),
              (std::vector<qint64>{id[0], id[2]}));
    add({u("d")});
    // A connection opened just now reads the file itself, so it counts the fourth record only if
    // the write after the scan has arrived there.
    EXPECT_EQ(Database::open(path(u("probe.mdb")))->openTable(u("probe"))->recordCount(), 4);
}

TEST_F(Store, MembershipIsFixedWhenTheSetIsCreated)
{
    // Changes between creating a set and its first use.
    auto table = [&] { return db->openTable(u("probe")); };
    auto rename = [&](qint64 bookmark, const char* name) {
        auto t = table();
        t->moveToBookmark(bookmark);
        t->edit();
        t->setValue(Name, u(name));
        t->update();
    };
    auto removeRow = [&](qint64 bookmark) {
        auto t = table();
        t->moveToBookmark(bookmark);
        t->remove();
    };
    struct Case {
        const char* what;
        std::function<void(const std::vector<qint64>&)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"nothing", [](const std::vector<qint64>&) {}, {u("Apfel"), u("Apfelsaft")}},
        {"added elsewhere", [&](const std::vector<qint64>&) { add({u("Apfelmus")}); }, {u("Apfel"), u("Apfelsaft")}},
        {"edited to match",
         [&](const std::vector<qint64>& id) { rename(id[1], "Apfelbirne"); },
         {u("Apfel"), u("Apfelsaft")}},
        {"edited to no longer match",
         [&](const std::vector<qint64>& id) { rename(id[2], "Saft"); },
         {u("Apfel"), u("Saft")}},
        {"deleted", [&](const std::vector<qint64>& id) { removeRow(id[0]); }, {u("Apfelsaft")}},
        {"last deleted, its rowid used again",
         [&](const std::vector<qint64>& id) {
             removeRow(id[3]);
             // SQLite gives a new row the highest rowid plus one, unless the table asks for ids
             // that are not used again. After the last row is deleted, the new one therefore gets
             // the same id, and a set that remembered ids alone would take it for Quitte.
             add({u("Apfeltarte")});
         },
         {u("Apfel"), u("Apfelsaft")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the table so that each case starts from the same four rows.
        db->openRecordset(u("probe"))->removeAll();
        const auto id = add({u("Apfel"), u("Birne"), u("Apfelsaft"), u("Quitte")});
        auto set = db->openRecordset(u("probe"), Criterion::like(u("Name"), u("apfel*")));
        auto whole = db->openRecordset(u("probe"));
        c.change(id);
        QStringList column;
        for (const QVariant& v : set->column(Name))
            column << v.toString();
        EXPECT_EQ(column, c.expected);
        EXPECT_EQ(names(*set), c.expected);
        EXPECT_EQ(set->recordCount(), c.expected.size());
        // The set over the whole table was also made before the change. It loses one record in the
        // two cases that delete and gains none: in the last case it counts 3, although the table
        // again holds 4.
        EXPECT_EQ(whole->recordCount(), 4 - (std::string(c.what).find("deleted") != std::string::npos));
    }
}

TEST_F(Store, ListedValuesFollowLaterChanges)
{
    const auto id = add({u("Apfel"), u("Birne"), u("Beere")});
    auto listed = [](const Recordset& set, int pos) {
        QStringList out;
        for (const QVariant& v : set.column(pos))
            out << v.toString();
        return out;
    };
    auto set = db->openRecordset(u("probe"), Criterion::like(u("Name"), u("b*")));
    // Finds Beere, the third row. Once its count has been changed to 7 the record no longer meets
    // the condition, but it stays in the set and shows the new value.
    auto byCount = db->openRecordset(u("probe"), Criterion::equals(u("Anzahl"), 2));
    EXPECT_EQ(listed(*set, Name), (QStringList{u("Birne"), u("Beere")}));
    EXPECT_EQ(listed(*byCount, Count), QStringList{u("2")});

    auto t = db->openTable(u("probe"));
    t->moveToBookmark(id[2]);
    t->edit();
    t->setValue(Name, u("Brombeere"));
    t->setValue(Count, 7);
    t->update();
    EXPECT_EQ(listed(*set, Name), (QStringList{u("Birne"), u("Brombeere")}));
    set->moveLast();
    EXPECT_EQ(set->text(Name), u("Brombeere"));
    byCount->moveFirst();
    EXPECT_EQ(byCount->value(Count), 7);

    // Both sets see the uncommitted name, the one made before the transaction and the one made
    // within it. After the rollback both must show "Brombeere" again, so values remembered during
    // the transaction may not outlive it.
    db->beginTransaction();
    t->edit();
    t->setValue(Name, u("Banane"));
    t->update();
    EXPECT_EQ(listed(*set, Name), (QStringList{u("Birne"), u("Banane")}));
    auto during = db->openRecordset(u("probe"), Criterion::like(u("Name"), u("b*")));
    EXPECT_EQ(listed(*during, Name), (QStringList{u("Birne"), u("Banane")}));
    db->rollback();
    EXPECT_EQ(listed(*set, Name), (QStringList{u("Birne"), u("Brombeere")}));
    EXPECT_EQ(listed(*during, Name), (QStringList{u("Birne"), u("Brombeere")}));
    EXPECT_EQ(set->text(Name), u("Brombeere"));
}

TEST_F(Store, ChangesThroughAnotherConnectionAreSeen)
{
    const auto id = add({u("Apfel"), u("Birne"), u("Beere")});
    auto set = db->openRecordset(u("probe"), Criterion::like(u("Name"), u("b*")));
    EXPECT_EQ(set->column(Name).size(), 2);
    auto t = db->openTable(u("probe"));
    t->setIndex(u("nameindex"));
    t->seek(u("beere"));
    // Reads the record before the other connection changes it. A value kept from this read would
    // show up at the end, where the amount must be 3.5.
    EXPECT_TRUE(t->value(Amount).isNull());

    auto other = Database::open(path(QStringLiteral("probe.mdb")));
    auto o = other->openTable(u("probe"));
    o->moveToBookmark(id[2]);
    o->edit();
    o->setValue(Name, u("Brombeere"));
    o->setValue(Amount, 3.5);
    o->update();
    o->moveToBookmark(id[1]);
    o->remove();

    const QList<QVariant> names = set->column(Name);
    // One commit renamed a member and another removed one. The renamed record stays with its new
    // name and the removed one is gone, without the set being opened again.
    EXPECT_EQ(names, QList<QVariant>{u("Brombeere")});
    EXPECT_EQ(set->recordCount(), 1);
    t->seek(u("brombeere"));
    ASSERT_FALSE(t->noMatch());
    EXPECT_EQ(t->bookmark(), id[2]);
    EXPECT_EQ(t->number(Amount), 3.5);
}

// A record set checks its members again after another connection's commit; a page it cannot
// read then is a failure, not a set whose members are all gone.
TEST_F(Store, ADamagedPageFoundWhileCheckingMembersIsAFailure)
{
    {
        auto t = db->openTable(u("probe"));
        for (int i = 0; i < 200; ++i) {
            t->addNew();
            t->setValue(Name, QString::number(i));
            // The repeated texts spread the 200 records over several pages. One of them carries
            // the marker by which its page is found and overwritten further down.
            t->setValue(Notes, (i == 100 ? u("ZIELMARKE ") : u("Notiz ")).repeated(40));
            t->update();
        }
    }
    auto set = db->openRecordset(u("probe"));
    EXPECT_EQ(set->column(Name).size(), 200);
    {
        auto other = Database::open(path(u("probe.mdb")));
        auto t = other->openTable(u("probe"));
        // Without this commit by another connection the set would have no reason to check its
        // members again and would not come upon the damaged page.
        t->addNew();
        t->setValue(Name, u("neu"));
        t->update();
    }
    test::overwritePageHolding(path(u("probe.mdb")), "ZIELMARKE");
    // A fatal assertion inside a helper function ends just that function. The test has to ask for
    // it, or it would go on with an undamaged file.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(kindOf([&] {
                  set->moveFirst();
                  set->recordCount();
              }),
              DbErrorKind::Damaged);
}

// Records by id come in the order asked, from the threads that read them inside a transaction
// that has changed nothing as from the connection itself; a transaction that has changed rows
// reads its own changes; a stop ends the reading; a damaged page the threads meet is a failure.
TEST_F(Store, RecordsByIdComeInTheOrderAsked)
{
    std::vector<qint64> ids;
    {
        auto t = db->openTable(u("probe"));
        for (int i = 0; i < 1000; ++i) {
            t->addNew();
            t->setValue(Name, u("N%1").arg(i));
            t->setValue(Count, i % 7 == 0 ? QVariant() : QVariant(i));
            t->setValue(Notes, u("Grüße %1 ").arg(i).repeated(1 + i % 40));
            t->update();
            ids.push_back(t->bookmark());
        }
        t->moveToBookmark(ids[500]);
        t->remove();
    }
    // Title-like order, not the stored one, with gaps and a repeat.
    std::vector<qint64> asked;
    for (size_t i = 0; i < ids.size(); ++i)
        asked.push_back(ids[(i * 389) % ids.size()]);
    asked.insert(asked.begin() + 300, 999999);
    const qint64 again = asked[3];
    asked.push_back(again);
    const auto read = [&](size_t stopAfter = SIZE_MAX) {
        QStringList out;
        db->readRecords(u("probe"), asked, [&](qint64 id, const std::vector<QVariant>* f) {
            out << (f ? u("%1 %2 %3 %4")
                            .arg(id)
                            .arg((*f)[Name].toString(), (*f)[Count].isNull() ? u("-") : (*f)[Count].toString())
                            .arg((*f)[Notes].toString().size())
                      : u("%1 fehlt").arg(id));
            // Returning false stops the reading. With a limit of 150 the callback has been given
            // 150 records when it does so.
            return size_t(out.size()) < stopAfter;
        });
        return out;
    };
    const QStringList oneByOne = read();
    ASSERT_EQ(oneByOne.size(), 1002);
    EXPECT_EQ(oneByOne[300], u("999999 fehlt"));
    // The deleted record is not skipped but reported in its place without fields, just as the id
    // that never existed.
    EXPECT_EQ(oneByOne.count(u("%1 fehlt").arg(ids[500])), 1);
    EXPECT_EQ(oneByOne.last(), oneByOne[3]);

    db->beginTransaction();
    // Read inside a transaction that has not written yet, the result must be the same as outside
    // of one, including the gaps and the repeat.
    EXPECT_EQ(read(), oneByOne);
    EXPECT_EQ(read(150), oneByOne.mid(0, 150));
    {
        auto t = db->openTable(u("probe"));
        t->moveToBookmark(again);
        t->edit();
        t->setValue(Name, u("geändert"));
        t->update();
    }
    const QStringList afterChange = read();
    // The changed record is the repeated one, so it comes last as well. A reader on another
    // connection could not see this name, because it has not been committed.
    EXPECT_TRUE(afterChange.last().startsWith(u("%1 geändert ").arg(again))) << afterChange.last().toStdString();
    db->rollback();
    EXPECT_EQ(read(), oneByOne);

    test::overwritePageHolding(path(u("probe.mdb")), "Grüße 777");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    db->beginTransaction();
    EXPECT_EQ(kindOf([&] { read(); }), DbErrorKind::Damaged);
    db->rollback();
}

// A second writer waits for the first: here the first commits after 300 ms, while the second has
// already read in its own transaction before it writes.
TEST_F(Store, ASecondWriterWaitsForTheFirst)
{
    const QString file = path(u("probe.mdb"));
    std::promise<void> locked;
    std::thread first([&] {
        auto other = Database::open(file);
        Transaction tx(*other);
        auto t = other->openTable(u("probe"));
        t->addNew();
        t->setValue(Name, u("erster"));
        t->update();
        // Signalled after the write and before the commit, so the second writer starts while the
        // first still holds the write lock.
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tx.commit();
    });
    locked.get_future().wait();
    const DbErrorKind second = kindOf([&] {
        Transaction tx(*db);
        auto t = db->openTable(u("probe"));
        t->setIndex(u("nameindex"));
        // Reading before writing is the hard case. In SQLite a transaction that begins with a read
        // can be refused at once when it later wants to write, without any waiting, so the layer
        // has to secure the right to write earlier.
        t->seek(u("zweiter"));
        t->addNew();
        t->setValue(Name, u("zweiter"));
        t->update();
        tx.commit();
    });
    // Joined before the checks, so the thread has ended before the objects it refers to go out of
    // scope.
    first.join();
    EXPECT_EQ(second, kNoError);
    auto t = db->openTable(u("probe"));
    EXPECT_EQ(names(*t), (QStringList{u("erster"), u("zweiter")}));
}

// Past the busy timeout a connection gives up with the file named in German, whether another
// connection is writing (and this one wants to write) or committing (and this one wants to read).
TEST_F(Store, ALockHeldPastTheTimeoutNamesTheFileInUse)
{
    // The timeout is shared by the process. The destructor puts 5000 ms back even when an
    // assertion leaves the test early, so that later tests are not given the short one.
    struct Restore {
        ~Restore() { DatabaseTestAccess::setBusyTimeout(5000); }
    } restore;
    DatabaseTestAccess::setBusyTimeout(200);
    const QString file = path(u("probe.mdb"));
    const QString inUse = u("Die Datei probe.mdb in %1 wird gerade von einem anderen Programm verwendet.")
                              .arg(QDir::toNativeSeparators(dir.path()));
    auto second = Database::open(file);
    auto expectInUse = [&](const char* what, const std::function<void()>& run) {
        SCOPED_TRACE(what);
        QElapsedTimer clock;
        clock.start();
        try {
            run();
            ADD_FAILURE() << "no failure";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbErrorKind::FileInUse);
            EXPECT_EQ(e.message(), inUse);
        }
        // A little below the 200 ms set above, to allow for coarse timers. An error that came at
        // once would stay far under it.
        EXPECT_GE(clock.elapsed(), 150); // it waited
    };

    {
        Transaction tx(*db);
        // Takes the write lock and holds it until the block ends, where the transaction is rolled
        // back because it was not committed.
        add({u("offen")});
        expectInUse("write while another writes", [&] {
            Transaction other(*second);
            second->openTable(u("probe"))->addNew();
        });
    }
    sqlite3* committing = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &committing), SQLITE_OK);
    // An exclusive transaction keeps readers out too, as a connection does while it commits. The
    // three calls below therefore all fail, even those that just read.
    ASSERT_EQ(sqlite3_exec(committing, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    expectInUse("open", [&] { Database::open(file); });
    expectInUse("read", [&] { second->openTable(u("probe")); });
    expectInUse("write", [&] { Transaction other(*second); });
    sqlite3_exec(committing, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(committing);
    // Once the lock is gone the second connection works again. The table is empty, since the one
    // row added was rolled back.
    EXPECT_EQ(second->openTable(u("probe"))->recordCount(), 0);
}

TEST_F(Store, FindKeepsPositionOnMiss)
{
    const auto id = add({u("Brot"), u("Butter"), u("Käse"), u("Brötchen"), u("Milch")});
    auto set = db->openRecordset(u("probe"));
    const Criterion br = Criterion::like(u("Name"), u("br*"));
    set->findFirst(br);
    EXPECT_EQ(set->text(Name), u("Brot"));
    // The search goes on behind the current record, so Brötchen follows although Butter and Käse
    // lie between. The next one finds nothing and leaves the cursor there.
    set->findNext(br);
    EXPECT_EQ(set->text(Name), u("Brötchen"));
    set->findNext(br);
    EXPECT_TRUE(set->noMatch());
    EXPECT_EQ(set->text(Name), u("Brötchen"));
    set->findFirst(Criterion::equals(u("Name"), u("KÄSE")));
    EXPECT_FALSE(set->noMatch());
    EXPECT_EQ(set->bookmark(), id[2]);
    set->findFirst(Criterion::equals(u("Anzahl"), 4));
    EXPECT_EQ(set->text(Name), u("Milch"));
    set->findFirst(Criterion::like(u("Name"), u("Wurst")));
    EXPECT_TRUE(set->noMatch());
    EXPECT_EQ(set->text(Name), u("Milch"));
}

TEST_F(Store, FindReachesFarRecords)
{
    // Past the records probed one by one.
    std::vector<QVariant> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(QStringLiteral("n%1").arg(i));
    // Brings the 300 inserts together in one commit instead of one for each row.
    Transaction tx(*db);
    add(many);
    tx.commit();
    auto set = db->openRecordset(u("probe"), {}, SortClause{u("Anzahl"), false});
    // Sorted by descending count, the set begins with n299, so n5 is its 295th record. The search
    // for "n?" then goes on from there and comes to n4, the next name with a single digit.
    set->findFirst(Criterion::equals(u("Name"), u("N5")));
    ASSERT_FALSE(set->noMatch());
    EXPECT_EQ(set->text(Name), u("n5"));
    set->findNext(Criterion::like(u("Name"), u("n?")));
    EXPECT_EQ(set->text(Name), u("n4"));
}

TEST_F(Store, EditBufferAndBookmarks)
{
    auto t = db->openTable(u("probe"));
    t->addNew();
    t->setValue(Name, u("Suppe"));
    t->appendChunk(Notes, u("Zwiebeln schneiden. "));
    t->appendChunk(Notes, u("Kochen."));
    EXPECT_TRUE(t->editing());
    t->update();
    EXPECT_FALSE(t->editing());
    const qint64 soup = t->bookmark();
    EXPECT_EQ(t->text(Notes), u("Zwiebeln schneiden. Kochen."));
    EXPECT_EQ(kindOf([&] { t->appendChunk(Name, u("x")); }), DbErrorKind::Other); // not editing
    EXPECT_EQ(kindOf([&] { t->update(); }), DbErrorKind::Other);

    add({u("Brot")});
    t->moveToBookmark(soup);
    t->edit();
    t->setValue(Amount, 250);
    // "Suppe" and "nsuppe" together have 11 characters, one more than the field takes. The limit
    // applies to the joined text and not to the piece added.
    EXPECT_EQ(kindOf([&] { t->appendChunk(Name, u("nsuppe")); }), DbErrorKind::ValueDoesNotFit);
    t->cancelUpdate();
    // Cancelling drops the amount set before the failure as well. No part of the buffer has
    // reached the record.
    EXPECT_TRUE(t->value(Amount).isNull());
    t->edit();
    t->setValue(Amount, 250);
    t->update();
    EXPECT_EQ(t->number(Amount), 250.0);
    EXPECT_EQ(t->bookmark(), soup);

    // Another cursor sees the change at once.
    auto set = db->openRecordset(u("probe"));
    EXPECT_EQ(set->number(Amount), 250.0);
    set->moveToBookmark(soup);
    set->edit();
    set->setValue(Notes, QVariant());
    set->update();
    // The change was made through the set, yet the table cursor on the same record shows it
    // without having been moved.
    EXPECT_TRUE(t->value(Notes).isNull());
    EXPECT_EQ(kindOf([&] { set->moveToBookmark(9999); }), DbErrorKind::Other);
}

TEST_F(Store, TransactionsRollBackAndNest)
{
    auto count = [&] { return db->openTable(u("probe"))->recordCount(); };
    add({u("a")});
    {
        Transaction tx(*db);
        add({u("b"), u("c")});
    } // not committed
    EXPECT_EQ(count(), 1);

    auto set = db->openRecordset(u("probe"));
    db->beginTransaction();
    set->addNew();
    set->setValue(Name, u("d"));
    set->update();
    {
        Transaction inner(*db);
        add({u("e")});
        inner.commit(); // joins the outer transaction
    }
    {
        // The inner transaction ends without a commit and takes back its own row alone. The outer
        // one then holds a, d and e, which makes 3.
        Transaction inner(*db);
        add({u("f")}); // rolled back alone
    }
    EXPECT_EQ(count(), 3);
    db->rollback();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(set->recordCount(), 1); // the added record went with the rollback
    EXPECT_EQ(names(*set), QStringList{u("a")});

    // A set made inside a rolled-back transaction holds none of its records, nor later ones.
    db->beginTransaction();
    add({u("h")});
    auto inside = db->openRecordset(u("probe"));
    db->rollback();
    {
        Transaction tx(*db);
        add({u("g")});
        tx.commit();
    }
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(names(*inside), QStringList{u("a")});
    // A commit without an open transaction is an error and not a silent success.
    EXPECT_EQ(kindOf([&] { db->commit(); }), DbErrorKind::Other);
}

TEST_F(Store, WorkAfterACommitRunsOnlyOnceItIsCommitted)
{
    auto count = [&] { return db->openTable(u("probe"))->recordCount(); };
    QList<int> seen;
    {
        Transaction tx(*db);
        add({u("a")});
        tx.afterCommit([&] { seen << count(); });
        EXPECT_TRUE(seen.isEmpty());
        tx.commit();
        // The work runs within commit, and the count it reads already includes the new row. In the
        // second block the transaction is rolled back, so its work is dropped and the list stays
        // as it was.
        EXPECT_EQ(seen, QList<int>{1});
    }
    {
        Transaction tx(*db);
        add({u("b")});
        tx.afterCommit([&] { seen << count(); });
    } // rolled back
    EXPECT_EQ(seen, QList<int>{1});
    EXPECT_EQ(count(), 1);
}

TEST_F(Store, CursorsOutliveTheirDatabase)
{
    add({u("a")});
    auto t = db->openTable(u("probe"));
    auto set = db->openRecordset(u("probe"));
    // The cursors are still held when their database goes away. Using them must give an error of
    // the layer and not reach into a closed connection.
    db.reset();
    EXPECT_EQ(kindOf([&] { t->value(Name); }), DbErrorKind::Other);
    EXPECT_EQ(kindOf([&] { set->column(Name); }), DbErrorKind::Other);
}

// Prepares a file with free space in it: of 2000 rows the 1111 whose name begins with z1 are
// removed, which leaves 889. SQLite normally keeps the freed pages in the file, so a compacted
// copy can be smaller. The connection is closed at the end, since compaction refuses a file that
// is open.
class Compaction : public Store {
protected:
    void SetUp() override
    {
        Store::SetUp();
        std::vector<QVariant> rows;
        for (int i = 0; i < 2000; ++i)
            rows.push_back(QStringLiteral("z%1").arg(i));
        {
            Transaction tx(*db);
            add(rows);
            tx.commit();
        }
        db->openRecordset(u("probe"), Criterion::like(u("Name"), u("z1*")))->removeAll();
        remaining = db->openTable(u("probe"))->recordCount();
        db.reset();
        source = path(QStringLiteral("probe.mdb"));
        temp = path(QStringLiteral("sichern.mdb"));
    }

    // The hook belongs to the process and not to the test, so it is cleared even when a test has
    // stopped at an assertion.
    void TearDown() override { DatabaseTestAccess::setCompactionHook({}); }

    // Opens the file under its usual name and checks that one row is found by its key and that no
    // row is missing, which tells a complete copy from a partial one.
    void expectIntact()
    {
        auto again = Database::open(source);
        auto set = again->openRecordset(u("probe"), Criterion::equals(u("Name"), u("Z42")));
        EXPECT_EQ(set->recordCount(), 1);
        EXPECT_EQ(again->openTable(u("probe"))->recordCount(), remaining);
    }

    int remaining = 0;
    QString source;
    QString temp;
};

TEST_F(Compaction, ReplacesTheFileWithASmallerCopy)
{
    const qint64 before = QFileInfo(source).size();
    // A leftover from an earlier run lies where the copy is to go. It must neither stop the
    // compaction nor end up in the result.
    QFile stale(temp);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("alt");
    stale.close();

    compactDatabase(source, temp);
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_LT(QFileInfo(source).size(), before);
    expectIntact();
    // Indexes survive.
    auto again = Database::open(source);
    auto t = again->openTable(u("probe"));
    t->setIndex(u("nameindex"));
    t->seek(u("Z999"));
    EXPECT_FALSE(t->noMatch());
}

TEST_F(Compaction, RefusesWhatItCannotCompact)
{
    QByteArray jet(1024, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    QFile j(path(u("alt.mdb")));
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(jet);
    j.close();
    QFile txt(path(u("text.mdb")));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("kein Datenbankformat");
    txt.close();

    auto open = Database::open(source);
    struct Case {
        QString file;
        DbErrorKind kind;
    };
    // The first file is refused because the connection above still holds it. A text file is
    // reported here as not being a database, while opening the same kind of file reports it as
    // damaged. No temporary file may remain after a refusal.
    const Case cases[] = {
        {source, DbErrorKind::FileInUse},
        {path(u("alt.mdb")), DbErrorKind::OtherVersion},
        {path(u("text.mdb")), DbErrorKind::NotADatabase},
        {path(u("fehlt.mdb")), DbErrorKind::FileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(kindOf([&] { compactDatabase(c.file, temp); }), c.kind);
        EXPECT_FALSE(QFile::exists(temp));
    }
    open->close();
    EXPECT_EQ(kindOf([&] { compactDatabase(source, temp); }), kNoError);
    expectIntact();
}

TEST_F(Compaction, AFailureLeavesTheOriginal)
{
    // The folder for the copy does not exist, so the compaction fails before it has touched the
    // original.
    const QString missingDir = path(u("gibtsnicht/sichern.mdb"));
    EXPECT_EQ(kindOf([&] { compactDatabase(source, missingDir); }), DbErrorKind::Other);
    expectIntact();

    bool copied = false;
    DatabaseTestAccess::setCompactionHook([&](const char* stage) {
        // Stops the work when the copy is finished but the original has not been replaced yet. The
        // hook notes that the copy was there, so the check for its absence afterwards shows that
        // it was cleaned up and not that it was never made. The exception itself reaches the
        // caller unchanged.
        if (std::string(stage) == "copied") {
            copied = QFile::exists(temp);
            throw std::runtime_error("Absturz");
        }
    });
    EXPECT_THROW(compactDatabase(source, temp), std::runtime_error);
    EXPECT_TRUE(copied);
    EXPECT_FALSE(QFile::exists(temp));
    expectIntact();
}

TEST_F(Compaction, ALinkStaysALinkToTheCompactedFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(u("woanders")));
    const QString real = path(u("woanders/kostat.mdb"));
    ASSERT_TRUE(QFile::rename(source, real));
    ASSERT_TRUE(QFile::link(real, source));
    const qint64 before = QFileInfo(real).size();

    compactDatabase(source, temp);
    EXPECT_TRUE(QFileInfo(source).isSymLink());
    // The link still leads to the same place and the real file has become smaller. Renaming the
    // copy over the link would have left a plain file here and the old, large one in the other
    // folder.
    EXPECT_EQ(QFileInfo(source).symLinkTarget(), real);
    EXPECT_LT(QFileInfo(real).size(), before);
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_EQ(QDir(path(u("woanders"))).entryList(QDir::Files), QStringList{u("kostat.mdb")});
    expectIntact();
}

TEST_F(Compaction, KeepsThePermissions)
{
    // The first mode is read-only, so a missing write permission on the file must neither prevent
    // its replacement nor be lost by it.
    for (const mode_t mode : {mode_t(0444), mode_t(0640)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), mode), 0);
        compactDatabase(source, temp);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(source).constData(), &st), 0);
        // The mask leaves the permission bits and drops the file type that stat reports in the
        // same number.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    expectIntact();
}

// Another process with the file open: its later writes would go to the replaced file.
TEST_F(Compaction, RefusesAFileOpenInAnotherProcess)
{
    // Two pipes set the order between the processes: the child reports through the first that it
    // has the file open, and the parent tells it through the second to let go.
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes its database at the end of the inner block and then leaves with _exit. A
    // normal exit or return would run the destructors and the test runner a second time, and the
    // temporary folder would be deleted under the parent.
    if (child == 0) {
        char c = 0;
        {
            auto open = Database::open(source);
            (void)!::write(ready[1], "x", 1);
            (void)!::read(done[0], &c, 1);
        }
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(kindOf([&] { compactDatabase(source, temp); }), DbErrorKind::FileInUse);
    EXPECT_FALSE(QFile::exists(temp));
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    int status = 0;
    // Waits until the child has ended, so the file is free for certain when the compaction is
    // tried again.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);

    EXPECT_EQ(kindOf([&] { compactDatabase(source, temp); }), kNoError);
    expectIntact();
}

// The commit waits on a worker thread while the caller's wait runs: here a reader of another
// connection holds the file until the third wait, so the commit can only finish after it.
TEST_F(Store, CommitWaitingKeepsCallingUntilTheCommitIsDone)
{
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path(u("probe.mdb"))).constData(), &reader), SQLITE_OK);
    // The SELECT within BEGIN gives the reader a shared lock that lasts until its COMMIT. The
    // writer can prepare its rows meanwhile but cannot finish the commit.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);
    int waits = 0;
    {
        Transaction tx(*db);
        add({u("a"), u("b")});
        tx.commit([&] {
            // Releases the reader from within the wait itself. If the wait were called fewer than
            // three times, the lock would stay and the commit could not succeed, so a passing test
            // shows that the calls go on while the commit is pending.
            if (++waits == 3)
                sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    EXPECT_GE(waits, 3);
    sqlite3_close(reader);
    // On disk: another connection sees the records.
    EXPECT_EQ(Database::open(path(u("probe.mdb")))->openTable(u("probe"))->recordCount(), 2);

    // A failing commit reaches the caller as the layer's error.
    EXPECT_EQ(kindOf([&] { commitWaiting(*db, [] {}); }), DbErrorKind::Other);
}
