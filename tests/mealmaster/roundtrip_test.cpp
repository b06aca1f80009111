// Real and generated Meal-Master files: every recipe stored, and export -> import gives every field back.
#include "mealmaster/mmimport.h"
#include "mealmaster/mmreader.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/mmwriter.h"
#include "mmtestutil.h"
#include "tests/testlib/testfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

// Recipes by a count of its own: a header line followed, before the next header, by a "Title: " line.
int headersWithTitle(const QByteArray& data)
{
    int n = 0;
    bool open = false;
    for (const QByteArray& raw : data.split('\n')) {
        const QByteArray line = raw.trimmed();
        if ((line.startsWith("MMMMM") || line.startsWith("-----")) && line.indexOf("Meal-Master") >= 5) {
            open = true;
        } else if (open && raw.contains("Title: ")) {
            ++n;
            open = false;
        }
    }
    return n;
}

// Exports every record of `store` (stored order), reads the file back and compares all 54 fields
// with the records as the export left them (directions end with a line break).
void expectRoundTrip(MmStore& store, const QString& exportPath)
{
    std::vector<qint64> ids = orThrow(store.search({})).ids;
    std::sort(ids.begin(), ids.end());
    const MmExportResult ex = orThrow(exportMealMaster(store, ids, exportPath));
    ASSERT_TRUE(ex.written) << ex.error.toStdString();
    ASSERT_EQ(ex.exported, static_cast<int>(ids.size()));
    std::vector<MmRecord> before;
    for (qint64 id : ids) {
        before.push_back(*orThrow(store.record(id)));
        ASSERT_TRUE(before.back().directions.endsWith(u'\n'));
    }

    // Read back into a new collection; equal titles stay apart (no import option merges them).
    QTemporaryDir dir;
    const QString path = dir.filePath(u"back.mdb"_s);
    ASSERT_TRUE(MmStore::create(path).ok());
    MmStore back;
    ASSERT_TRUE(back.open(path).ok());
    MmReader reader(test::fileBytes(exportPath));
    orThrow(back.transaction([&] {
        MmRecipe r;
        while (reader.next(&r))
            orThrow(back.insert(r.record));
    }));
    EXPECT_FALSE(reader.damaged());
    std::vector<qint64> backIds = orThrow(back.search({})).ids;
    std::sort(backIds.begin(), backIds.end());
    ASSERT_EQ(backIds.size(), ids.size());
    int mismatches = 0;
    for (size_t i = 0; i < ids.size() && mismatches < 5; ++i) {
        const MmRecord& original = before[i];
        MmRecord again = *orThrow(back.record(backIds[i]));
        // Entries are written without the blanks at their end; the rest of each must come back.
        for (size_t k = 0; k < original.ingredients.size(); ++k) {
            const QString& a = original.ingredients[k];
            const QString& b = again.ingredients[k];
            if (!b.isEmpty() && a.startsWith(b) && a.mid(b.size()).trimmed().isEmpty())
                again.ingredients[k] = a;
        }
        for (int pos = 0; pos < mmrezepte::kFieldCount; ++pos) {
            if (original.field(pos) != again.field(pos)) {
                const QString a = original.field(pos).toString();
                const QString b = again.field(pos).toString();
                qsizetype at = 0;
                while (at < a.size() && at < b.size() && a[at] == b[at])
                    ++at;
                ADD_FAILURE() << "recipe " << i << " '" << original.title.toStdString() << "' field " << pos
                              << " differs at " << at << ": '" << a.mid(at - 20 < 0 ? 0 : at - 20, 60).toStdString()
                              << "' became '" << b.mid(at - 20 < 0 ? 0 : at - 20, 60).toStdString() << "'";
                ++mismatches;
                break;
            }
        }
    }
}

} // namespace

TEST(MmRoundTrip, GeneratedFile)
{
    const QString fixture = QStringLiteral(KOSTMO_FIXTURES) + u"/mealmaster/generated.mmf"_s;
    const QByteArray data = test::fileBytes(fixture);
    ASSERT_FALSE(data.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gen.mdb"_s);
    ASSERT_TRUE(MmStore::create(path).ok());
    MmStore store;
    ASSERT_TRUE(store.open(path).ok());
    MmImportOptions options;
    options.option = u"2"_s;
    const MmImportResult r = orThrow(importMealMaster(store, data, options));
    EXPECT_EQ(r.encoding, MmEncoding::Cp1252); // Latin-1 letters in an 8-bit file
    EXPECT_EQ(r.counter, 40);
    EXPECT_EQ(orThrow(store.count()), 40);
    EXPECT_TRUE(r.problems.empty());
    // A few things the generator wrote, seen in the store.
    const MmTitleList all = orThrow(store.search({}));
    bool heading = false, twoColumn = false, accented = false;
    for (qint64 id : all.ids) {
        const MmRecord rec = *orThrow(store.record(id));
        for (const QString& ing : rec.ingredients)
            heading = heading || MmRecord::isHeading(ing);
        twoColumn = twoColumn || rec.ingredientCount() >= 2;
        accented = accented || rec.title.contains(QRegularExpression(u"[àâäçéèêëîïôöùûü]"_s)) ||
                   rec.directions.contains(QRegularExpression(u"[àâäçéèêëîïôöùûü]"_s));
    }
    EXPECT_TRUE(heading);
    EXPECT_TRUE(twoColumn);
    EXPECT_TRUE(accented);
    expectRoundTrip(store, dir.filePath(u"gen-export.txt"_s));
}

TEST(MmRoundTrip, RealArchives)
{
    const QDir archives(QStringLiteral(KOSTMO_SHARED_DATA) + u"/mealmaster/archives"_s);
    if (!archives.exists())
        GTEST_SKIP() << "no real Meal-Master archives here";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"real.mdb"_s);
    ASSERT_TRUE(MmStore::create(path).ok());
    MmStore store;
    ASSERT_TRUE(store.open(path).ok());
    MmImportOptions options;
    options.option = u"2"_s;
    int total = 0;
    int moved = 0;
    for (const QString& name : archives.entryList(QDir::Files, QDir::Name)) {
        const QByteArray data = test::fileBytes(archives.filePath(name));
        const MmImportResult r = orThrow(importMealMaster(store, data, options));
        EXPECT_EQ(r.counter, headersWithTitle(data)) << name.toStdString();
        EXPECT_FALSE(r.damaged) << name.toStdString();
        for (const MmProblem& p : r.problems) {
            EXPECT_EQ(p.kind, MmProblem::MovedEntries)
                << name.toStdString() << ":" << p.line << " " << p.what.toStdString();
            ++moved;
        }
        total += r.counter;
    }
    EXPECT_GE(total, 27856 + 1); // every bare header, and the indented one
    EXPECT_EQ(orThrow(store.count()), total);
    EXPECT_GT(moved, 0); // long lists keep every entry (in the directions after the 50th)
    expectRoundTrip(store, dir.filePath(u"real-export.txt"_s));
}
