// The reader on small files taken from real Meal-Master files: each folder of fixtures/mmreader
// holds input.mmf and expected.txt, the recipes the reader must make of it (format: README.md there).
#include "mealmaster/mmreader.h"
#include "mmtestutil.h"
#include "tests/testlib/testfiles.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

// Turns what the reader makes of each sample file into plain text and compares that with a text
// stored beside the file. The reader runs to the end of the input first, then its problems are
// added, so one comparison covers character set, fields, directions and messages. Bars around each
// value and written-out line breaks make leading and trailing blanks show in a failure.
QString visible(const QString& s)
{
    QString out = s;
    out.replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s);
    return u'|' + out + u'|';
}

// The recipes and problems of `data` in the format of expected.txt.
QString describe(const QByteArray& data)
{
    MmReader reader(data);
    QStringList lines{u"Zeichensatz: "_s + mmEncodingName(reader.encoding())};
    MmRecipe r;
    while (reader.next(&r)) {
        const MmRecord& rec = r.record;
        lines << QString() << u"Titel: "_s + visible(rec.title) << u"Kategorien: "_s + visible(rec.categories)
              << u"Personen: "_s + (rec.servings ? QString::number(*rec.servings) : QString());
        for (int i = 0; i < rec.ingredientCount(); ++i)
            lines << u"Zutat: "_s + visible(rec.ingredients[static_cast<size_t>(i)]);
        // Directions normally end in CR LF, so "a\r\n" splits into "a" and an empty last piece,
        // which is dropped. A last piece with text means the line end is absent and gets a label
        // of its own.
        QStringList directions = rec.directions.split(u"\r\n"_s);
        const QString last = directions.takeLast();
        for (const QString& d : directions)
            lines << u"Zubereitung: "_s + visible(d);
        if (!last.isEmpty())
            lines << u"Zubereitung ohne Zeilenende: "_s + visible(last);
    }
    // Read only after the loop, since problems may be added until the reader reaches the end of
    // the data.
    for (const MmProblem& p : reader.problems())
        lines << u"Meldung: %1: %2"_s.arg(p.line).arg(p.what);
    return lines.join(u'\n') + u'\n';
}

// expected.txt without its comment lines.
QString expectedText(const QByteArray& bytes)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n'))
        if (!line.startsWith(u'#'))
            lines << line;
    // Empty lines at the end are dropped and one line end is put back, so it does not matter how
    // the expected file ends.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n') + u'\n';
}

} // namespace

TEST(MmReaderFixtures, EachFolderReadsAsExpected)
{
    const QDir root(QStringLiteral(KOSTMO_FIXTURES) + u"/mmreader"_s);
    const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // With no folders the loop would check nothing and the test would pass.
    ASSERT_FALSE(folders.isEmpty()) << root.path().toStdString();
    for (const QString& name : folders) {
        SCOPED_TRACE(name.toStdString());
        const QDir dir(root.filePath(name));
        ASSERT_TRUE(dir.exists(u"input.mmf"_s));
        ASSERT_TRUE(dir.exists(u"expected.txt"_s));
        const QString got = describe(test::fileBytes(dir.filePath(u"input.mmf"_s)));
        EXPECT_EQ(got.toStdString(), expectedText(test::fileBytes(dir.filePath(u"expected.txt"_s))).toStdString());
    }
}
