// Report engine: the shipped layouts over handed rows, read back from the printed PDF.
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "platform/report.h"
#include "platform/reportdata.h"
#include "platform/scripteddialogs.h"
#include "platform/ui/qtreportengine.h"
#include "tests/testlib/fulldisk.h"
#include "tests/testlib/printtext.h"
#include "tests/testlib/tablerows.h"
#include "tests/testlib/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

using namespace kostmo;
using kostmo::test::FieldValues;

namespace {

using Row = FieldValues;

// Rows as a subsystem hands them: every field by position.
ReportTable tableOf(const TableDef& def, const std::vector<Row>& rows)
{
    ReportTable t;
    t.definition = def;
    for (const Row& row : rows) {
        // Starts as one invalid QVariant for each field of the definition, so a field a row leaves
        // out reaches the report as an empty value, not shifted into its neighbour. The positions
        // in a row are used unchecked as indexes and must lie below fieldCount().
        std::vector<QVariant> line(std::size_t(def.fieldCount()));
        for (const auto& [pos, value] : row)
            line[std::size_t(pos)] = value;
        t.rows.push_back(std::move(line));
    }
    return t;
}

// Gives each test its own temporary directory for layouts, tables and PDFs, so file names may
// repeat between tests. The helpers chain up: tableOf() makes the table, job() joins it to a
// shipped layout, printedText() writes the PDF and reads its text back.
class ReportTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps GoogleTest from running the test body, so no test writes to
    // paths in a directory that was never created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Takes the table by value and moves it into the job, so a caller may pass a temporary or keep
    // its own copy. The date is fixed to keep the output the same on any day, and the printer part
    // stays at its defaults until a test sets pdfFile.
    static PrintJob job(ReportTable table, const char* layout)
    {
        return PrintJob{QStringLiteral(":/data/") + QLatin1String(layout), std::move(table), {}, QDate(2026, 12, 22)};
    }

    // Writes to the same out.pdf on each call. Tests that read single pages afterwards with
    // pdfText() depend on the file this call left behind, so a second call in between would change
    // what they see. Page 0 gives the text of all pages.
    std::optional<QString> printedText(const PrintJob& j, int page = 0)
    {
        return test::printedText(j, path(QStringLiteral("out.pdf")), page);
    }

    QTemporaryDir m_dir;
};

// Just the name, kcal, fat and cholesterol vary; the rest is constant, so a whole printed line can
// be predicted. Cholesterol is a QVariant because a double could not express an empty field:
// QVariant() stands for that.
Row food(const QString& name, double kcal, double fat, const QVariant& cholesterol = 12.0)
{
    // Pairs of position and value. The order of the pairs does not matter, since tableOf() files
    // each value by its position.
    return {{nmdruck::Nahrungsmittel, name},
            {nmdruck::Kcal, kcal},
            {nmdruck::Fett, fat},
            {nmdruck::Kohleh, 11.4},
            {nmdruck::Kategorie, QStringLiteral("Gemüse")},
            {nmdruck::Protein, 0.3},
            {nmdruck::VitaminC, 12.0},
            {nmdruck::VitaminE, 0.49},
            {nmdruck::Kalium, 144.0},
            {nmdruck::Calcium, 7.0},
            {nmdruck::Magnesium, 5.0},
            {nmdruck::Cholesterin, cholesterol},
            {nmdruck::Menge, 125.0}};
}

TEST_F(ReportTest, FoodListPrintsEveryRowInStoredOrderWithHeaderOnEveryPage)
{
    // Each of the four leading rows has a purpose: "Zwiebeln" before "Äpfel, roh" would swap
    // places if the engine sorted, the second has no cholesterol, the third holds apostrophes and
    // the fourth looks like markup.
    std::vector<Row> rows{
        food(QStringLiteral("Zwiebeln"), 28, 0.25), food(QStringLiteral("Äpfel, roh"), 52, 0.4, QVariant()),
        food(QStringLiteral("O'Neil's Pie"), 310.5, 17.0), food(QStringLiteral("<b>Fake</b> & Co"), 1, 1)};
    // Forty fillers on top of the four rows above make 44, enough for a second page. The two-digit
    // padding keeps one name from being the beginning of another: "Füllung 04" is not contained in
    // "Füllung 40".
    for (int i = 1; i <= 40; ++i)
        rows.push_back(food(QStringLiteral("Füllung %1").arg(i, 2, 10, QLatin1Char('0')), i, i));
    const PrintJob j = job(tableOf(nmdruck::definition(), rows), "nahdruck.rpt");

    QString html, error;
    ASSERT_TRUE(renderReportHtml(j, &html, &error)) << error.toStdString();
    // Checked in the HTML before the PDF is read, so it also runs where pdftotext is missing.
    // Unescaped, the tag would turn the name bold and vanish from the page; the list below
    // therefore expects the literal "<b>Fake</b> & Co" in print.
    EXPECT_FALSE(html.contains(QLatin1String("<b>Fake")));

    const auto text = printedText(j);
    SKIP_WITHOUT_PDFTOTEXT(text);
    for (const char* seen : {"Nahrungsmittelliste", "Kategorie", "kcal", "Kohleh.", "Chol.", "Menge", "Gemüse",
                             "O'Neil's Pie", "<b>Fake</b> & Co", "Seite 1 von 2", "Seite 2 von 2"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(seen))) << seen;
    // Rows keep the stored order; numbers in the German format on the food's own line.
    const qsizetype zwiebeln = text->indexOf(QLatin1String("Zwiebeln"));
    const qsizetype aepfel = text->indexOf(QStringLiteral("Äpfel, roh"));
    // indexOf() gives -1 for text that is not there. As the first position must be at least 0 and
    // the others larger in turn, this one chain also proves that all three names were found.
    EXPECT_TRUE(zwiebeln >= 0 && zwiebeln < aepfel && aepfel < text->indexOf(QStringLiteral("Füllung 40")));
    // Cuts the text from the name to the next line break, so the values compared belong to this
    // row and not to one further down.
    const QString aepfelLine = text->mid(aepfel).section(QLatin1Char('\n'), 0, 0);
    // The empty cholesterol field prints as an empty cell.
    const QString expected = QStringLiteral("Äpfel, roh Gemüse 52,0 0,4 11,4 0,3 12,0 0,5 144,0 7,0 5,0 125,0");
    // Magnesium 5,0 is followed directly by the amount 125,0; with the default cholesterol a 12,0
    // would stand between them. Vitamin E 0.49 prints as 0,5, which shows the rounding to one
    // decimal.
    EXPECT_TRUE(aepfelLine.startsWith(expected)) << aepfelLine.toStdString();

    // Reads the second page of the out.pdf written by printedText() above. The last row alone
    // would not do: the column heading has to be repeated on that page too.
    const QString page2 = test::pdfText(path(QStringLiteral("out.pdf")), 2);
    EXPECT_TRUE(page2.contains(QLatin1String("Kohleh.")) && page2.contains(QStringLiteral("Füllung 40")));
}

TEST_F(ReportTest, LongFoodListPrintsEveryRowOnceAndWholeOnOnePage)
{
    // Names that wrap onto two or three lines, some rows without cholesterol: page breaks fall
    // next to rows of every height.
    std::vector<Row> rows;
    // 150 is a multiple of 3 and of 5, so the last row has the short name and no cholesterol. The
    // check of the full line at the end relies on both.
    const int count = 150;
    for (int i = 1; i <= count; ++i) {
        // Two of three names are long enough to wrap. All begin with "Eintrag " and end with
        // "Ende", so a row torn apart by a page break leaves one page with a start but no end.
        // Three padded digits let the number be read at a fixed place.
        const QString name =
            i % 3 ? QStringLiteral("Eintrag %1 mit langem Namen zum Umbrechen Ende").arg(i, 3, 10, QLatin1Char('0'))
                  : QStringLiteral("Eintrag %1 kurz Ende").arg(i, 3, 10, QLatin1Char('0'));
        rows.push_back(food(name, i, i % 7, i % 5 ? QVariant(double(i)) : QVariant()));
    }
    const PrintJob j = job(tableOf(nmdruck::definition(), rows), "nahdruck.rpt");
    const auto all = printedText(j);
    SKIP_WITHOUT_PDFTOTEXT(all);
    // The page line appears in the text once for each page, so counting it gives the number of
    // pages. The loop confirms the count by looking for "Seite p von pages" on each of them.
    const int pages = int(all->count(QLatin1String("Kostmo Seite ")));
    // Guards the loop below: with a wrong count of 0 it would run no check at all, and with few
    // pages there would be too few breaks to meet rows of different height.
    ASSERT_GE(pages, 4);
    int seen = 0;
    // Carried over from page to page and not reset, so a row lost or doubled at a break is
    // noticed. If one page ends with 040, the next has to begin with 041.
    int last = 0;
    for (int p = 1; p <= pages; ++p) {
        const QString page = test::pdfText(path(QStringLiteral("out.pdf")), p);
        EXPECT_TRUE(page.contains(QStringLiteral("Seite %1 von %2").arg(p).arg(pages))) << p;
        EXPECT_TRUE(page.contains(QLatin1String("Kohleh.")) && page.contains(QLatin1String("Chol."))) << p;
        // Each row's first and last words on the same page, the rows in order, none twice.
        const int starts = int(page.count(QLatin1String("Eintrag ")));
        EXPECT_EQ(starts, int(page.count(QLatin1String("Ende")))) << "page " << p;
        for (qsizetype at = page.indexOf(QLatin1String("Eintrag ")); at >= 0;
             at = page.indexOf(QLatin1String("Eintrag "), at + 1)) {
            // "Eintrag " is 8 characters long, so the number starts 8 after the match: "Eintrag
            // 007 kurz Ende" gives "007", read as 7.
            const int number = page.mid(at + 8, 3).toInt();
            EXPECT_EQ(number, last + 1) << "page " << p;
            last = number;
        }
        seen += starts;
    }
    // The running number alone would not notice rows missing at the very end; the total does.
    EXPECT_EQ(seen, count);
    // Row 150 has fat 150 % 7 = 3, so 3,0, and again no cholesterol between 5,0 and 125,0. With
    // its short name the whole row fits on one text line and can be compared in one piece.
    EXPECT_TRUE(all->contains(QStringLiteral("Eintrag 150 kurz Ende Gemüse 150,0 3,0 11,4 0,3 12,0 0,5 144,0 7,0 5,0 "
                                             "125,0")));
}

TEST_F(ReportTest, ExtrasOfARowPrintBesideItsFields)
{
    // The name has to agree with table="nmdruck" in the first line of the layout below, as a
    // layout made for another table is refused. One field is enough here because the test brings
    // its own small layout.
    TableDef def{QStringLiteral("nmdruck"), {textField(QStringLiteral("Nahrungsmittel"))}, {}};
    ReportTable t = tableOf(def, {{{0, QStringLiteral("Birne")}}, {{0, QStringLiteral("Käse")}}});
    // Extras go with the rows by index: the first set belongs to "Birne", the second to "Käse".
    // The two sets differ in flag, amount and texts, so a mix-up changes the output.
    for (int i = 0; i < 2; ++i) {
        ReportValues v;
        v.setText(QStringLiteral("note"), QStringLiteral("<%1>").arg(i));
        v.setFlag(QStringLiteral("odd"), i == 1);
        // One field gives the layout three names: "amount" formatted (2.25 becomes 2,3),
        // "amount_raw" unformatted (2.25) and the section "amount_set". For the empty value of the
        // second row the first two print nothing and the section is left out, which leaves the
        // bare "//".
        v.setField(QStringLiteral("amount"), i == 0 ? QVariant(2.25) : QVariant(), FieldType::Double);
        // A list is a section repeated for each of its items, with {{t}} looked up in the item.
        // Two items for each row show both the repetition and the order: "a0,b0," and then
        // "a1,b1,".
        std::vector<ReportValues> items(2);
        items[0].setText(QStringLiteral("t"), QStringLiteral("a%1").arg(i));
        items[1].setText(QStringLiteral("t"), QStringLiteral("b%1").arg(i));
        v.setList(QStringLiteral("items"), std::move(items));
        t.extras.push_back(std::move(v));
    }
    const QString layout = QStringLiteral("<!-- kostmo-report table=\"nmdruck\" -->\n{{#rows}}[{{Nahrungsmittel}} "
                                          "{{note}} {{#odd}}odd{{/odd}} {{amount}}/{{amount_raw}}/"
                                          "{{#amount_set}}set{{/amount_set}} {{#items}}{{t}},{{/items}}]{{/rows}}");
    QString html, error;
    ASSERT_TRUE(renderReportLayout(layout, t, QDate(2026, 12, 22), &html, &error)) << error.toStdString();
    // section() from 1 drops the first line, which holds the layout's table comment, and the rest
    // is compared character by character. The two blanks after &lt;0&gt; surround the "odd"
    // section, empty for the first row; the angle brackets arrive escaped.
    EXPECT_EQ(html.section(QLatin1Char('\n'), 1),
              QStringLiteral("[Birne &lt;0&gt;  2,3/2.25/set a0,b0,][Käse &lt;1&gt; odd // a1,b1,]"));
}

TEST_F(ReportTest, FailuresPrintNothing)
{
    // The rows come from a real table file, so the definition in them is the one read back by
    // readReportTable().
    const QString db = test::makeTableFile(path(QStringLiteral("diaet.mdb")), nmdruck::definition(),
                                           {food(QStringLiteral("Birne"), 55, 0.3)});
    ReportTable rows;
    ASSERT_TRUE(readReportTable(db, QString::fromLatin1(nmdruck::kTable), std::nullopt, &rows));
    QFile bad(path(QStringLiteral("bad.rpt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<html><body>{{#rows}}{{Name}}{{/rows}}</body></html>\n");
    // Closed before the cases run, so the buffered text is on disk when the engine opens the
    // layout.
    bad.close();
    // Keeps the definition and loses just the rows, so the fitting layout is accepted and the
    // missing rows remain as the cause of the failure.
    ReportTable empty = rows;
    empty.rows.clear();

    struct Case {
        const char* what;
        PrintJob job;
    };
    const Case cases[] = {
        {"missing layout", job(rows, "gibtsnicht.rpt")},
        {"layout without table line", PrintJob{bad.fileName(), rows, {}, {}}},
        {"layout of another table", job(rows, "zub.rpt")},
        {"no rows", job(empty, "nahdruck.rpt")},
    };
    // Sends each job down three ways, rendering, recording and writing a PDF, since all of them
    // have to refuse it. A caller that wants just the verdict may pass nullptr for the HTML.
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(renderReportHtml(c.job, nullptr, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;

        // Made anew for each case, so an empty printed() speaks for this job alone.
        RecordingReportEngine recorder;
        EXPECT_FALSE(recorder.print(c.job)) << c.what;
        EXPECT_TRUE(recorder.printed().empty()) << c.what;

        const QString pdf = path(QStringLiteral("fail.pdf"));
        EXPECT_FALSE(printReportToPdf(c.job, pdf)) << c.what;
        // All cases share the name fail.pdf. That works because none of them may create it, not
        // even as an empty file.
        EXPECT_FALSE(QFile::exists(pdf)) << c.what;
    }
    // The same rows print once the job is sound.
    EXPECT_TRUE(renderReportHtml(job(rows, "nahdruck.rpt"), nullptr));
}

TEST_F(ReportTest, ReadingRowsFailsForMissingFileTableFieldOrSelection)
{
    // Two names differ only in case and contain apostrophes, and the third, "Neil", is a part of
    // both. That separates comparing whole values from searching within them.
    const QString db =
        test::makeTableFile(path(QStringLiteral("diaet.mdb")), nmdruck::definition(),
                            {food(QStringLiteral("O'Neil's Pie"), 55, 0.3), food(QStringLiteral("Neil"), 1, 1),
                             food(QStringLiteral("o'neil's pie"), 2, 2)});
    const QString name = QStringLiteral("Nahrungsmittel");
    struct Case {
        const char* what;
        QString file;
        QString table;
        std::optional<ReportSelection> selection;
    };
    // Each case has one thing wrong. "Nei*" would find "Neil" if the star were a wildcard; a
    // selection takes it as an ordinary character and so matches no row, which counts as a failure
    // and not as an empty report.
    const Case cases[] = {
        {"missing data file", path(QStringLiteral("fehlt.mdb")), QStringLiteral("nmdruck"), std::nullopt},
        {"missing table", db, QStringLiteral("rezepte"), std::nullopt},
        {"selection on an unknown field", db, QStringLiteral("nmdruck"),
         ReportSelection{QStringLiteral("Titel"), QStringLiteral("Neil")}},
        {"selection matches nothing", db, QStringLiteral("nmdruck"), ReportSelection{name, QStringLiteral("Nei*")}},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(readReportTable(c.file, c.table, c.selection, nullptr, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // The selection compares the whole value without case, quotes and all.
    ReportTable rows;
    ASSERT_TRUE(
        readReportTable(db, QStringLiteral("nmdruck"), ReportSelection{name, QStringLiteral("O'NEIL'S PIE")}, &rows));
    // Must hold before rows[1] is used. Two rows mean that both spellings of the pie were found
    // and "Neil" was passed over.
    ASSERT_EQ(rows.rows.size(), 2u);
    // 2 kcal belongs to the spelling in small letters, stored last, so the selected rows keep
    // their stored order.
    EXPECT_EQ(rows.rows[1][nmdruck::Kcal].toDouble(), 2.0);
    EXPECT_EQ(rows.definition.name, nmdruck::definition().name);
}

TEST_F(ReportTest, RecordingEngineRecordsJobsAndFailsOnRequest)
{
    const ReportTable db =
        tableOf(nmdruck::definition(), {food(QStringLiteral("Birne"), 55, 0.3), food(QStringLiteral("Käse"), 350, 28)});
    RecordingReportEngine engine;
    // The request covers a single print: the same job sent again further down goes through. A
    // print failed this way hands over the given text as its error and is not recorded.
    engine.failNext(QStringLiteral("Drucker aus"));
    QString error;
    EXPECT_FALSE(engine.print(job(db, "nahdruck.rpt"), &error));
    EXPECT_EQ(error, QStringLiteral("Drucker aus"));
    EXPECT_TRUE(engine.printed().empty());

    ASSERT_TRUE(engine.print(job(db, "nahdruck.rpt"), &error)) << error.toStdString();
    ASSERT_EQ(engine.printed().size(), 1u);
    EXPECT_EQ(engine.printed()[0].job.layoutFile, QStringLiteral(":/data/nahdruck.rpt"));
    // The recorder keeps more than the job: the number of rows, values addressed by row and field
    // position, and the rendered HTML. Other tests use these to check a print without any PDF.
    EXPECT_EQ(engine.printed()[0].rows, 2);
    EXPECT_EQ(engine.printed()[0].value(1, nmdruck::Nahrungsmittel), QStringLiteral("Käse"));
    EXPECT_TRUE(engine.printed()[0].html.contains(QStringLiteral("Käse")));
}

// Every print into a file asks for the name, starting in the documents folder, and asks before
// it replaces a file; the file written is told to the listener.
TEST_F(ReportTest, QtEngineAsksForEveryPdfFileAndBeforeReplacingOne)
{
    // The default job below names no printer, and the test counts on the engine turning to a PDF
    // file for it. An installed printer would change that path, so the test is skipped there.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    const ReportTable db = tableOf(nmdruck::definition(), {food(QStringLiteral("Birne"), 55, 0.3)});
    ScriptedDialogs dialogs;
    // With automatic confirmation off and a handler that reports a test failure, a dialog without
    // a scripted answer is noticed at once instead of being passed over.
    dialogs.setAutoConfirmOk(false);
    dialogs.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    QtReportEngine engine(dialogs);
    QStringList written;
    engine.setFileWrittenHandler([&](const QString& file) { written << file; });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A build machine may have no documents folder; the dialog is then expected to start in the
    // home directory.
    const QString startDir = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    // Walks through all dialogs shown so far and keeps the last save request, stepping over
    // messages that came after it. If there was none, the returned request is empty and the
    // comparisons fail.
    auto lastRequest = [&] {
        FileRequest r;
        for (const auto& shown : dialogs.shown()) {
            if (shown.kind == ScriptedDialogs::Kind::SaveFile)
                r = shown.file;
        }
        return r;
    };

    // Without a printer: cancelled prints nothing.
    dialogs.answerSaveFile(std::nullopt);
    EXPECT_FALSE(engine.print(job(db, "nahdruck.rpt")));
    EXPECT_EQ(lastRequest().title, QStringLiteral("Druck in PDF-Datei"));
    EXPECT_EQ(lastRequest().filter, QStringLiteral("PDF-Dateien (*.pdf)|*.pdf"));
    EXPECT_EQ(lastRequest().initialDir, startDir);
    // Without a name in the job, the suggestion comes from the layout: nahdruck.rpt becomes
    // nahdruck.pdf.
    EXPECT_EQ(lastRequest().fileName, QStringLiteral("nahdruck.pdf"));

    const QString pdf = path(QStringLiteral("liste.pdf"));
    // The answer has no extension; the engine adds it, so the file written and reported is
    // liste.pdf.
    dialogs.answerSaveFile(path(QStringLiteral("liste")));
    QString error;
    ASSERT_TRUE(engine.print(job(db, "nahdruck.rpt"), &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    // Exactly one entry also proves that the cancelled print before told the listener nothing.
    EXPECT_EQ(written, QStringList{pdf});

    // A file chosen in the printer setup is only the suggestion; an existing one is replaced
    // only when the user says so.
    PrintJob chosen = job(db, "nahdruck.rpt");
    // Lies in the home directory on purpose: just the name print.pdf is taken over as the
    // suggestion, while the dialog still starts in startDir.
    chosen.printer.pdfFile = QDir::home().filePath(QStringLiteral("print.pdf"));
    const QString replaceText =
        QStringLiteral("Die Datei %1 ist schon vorhanden. Soll sie ersetzt werden?").arg(QDir::toNativeSeparators(pdf));
    ASSERT_TRUE(QFile(pdf).resize(10)); // marks the file: kept or replaced
    // No has to come before Yes. The refused print must leave the 10-byte mark in place, so the
    // second pass again meets an existing file and has to ask; after a Yes the mark is gone.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        dialogs.answerSaveFile(pdf);
        dialogs.answerMessage(answer);
        const bool printed = engine.print(chosen, &error);
        EXPECT_EQ(lastRequest().fileName, QStringLiteral("print.pdf"));
        EXPECT_EQ(lastRequest().initialDir, startDir);
        ASSERT_EQ(dialogs.lastMessage()->text, replaceText);
        EXPECT_EQ(dialogs.lastMessage()->buttons, MsgButtons::YesNo);
        EXPECT_EQ(dialogs.lastMessage()->icon, MsgIcon::Question);
        EXPECT_EQ(printed, answer == MsgResult::Yes);
        // A real PDF is far longer than 10 bytes, so the size tells whether the file was kept or
        // replaced.
        EXPECT_EQ(QFileInfo(pdf).size() == 10, answer == MsgResult::No);
    }
    // One entry from the first print and one from the Yes; the refused print is not reported.
    EXPECT_EQ(written, (QStringList{pdf, pdf}));
    // No scripted answer is left over, so each dialog the test prepared for was really shown.
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    if (test::hasPdfToText()) {
        EXPECT_TRUE(test::pdfText(pdf).contains(QLatin1String("Birne")));
    }
}

// A PDF that cannot be written says why and leaves the old file; the print counts as failed.
TEST_F(ReportTest, PdfOnAFullDiskKeepsTheOldFileAndSaysWhy)
{
    test::FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    const QString pdf = disk.path(QStringLiteral("liste.pdf"));
    test::writeFile(pdf, "altes PDF");
    // Filled only after the old file is written, as there would be no room for it afterwards.
    disk.fill();
    const PrintJob j = job(tableOf(nmdruck::definition(), {food(QStringLiteral("Birne"), 55, 0.3)}), "nahdruck.rpt");
    const QString cause =
        pdf + QStringLiteral(" kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr frei.");

    QString error;
    EXPECT_FALSE(printReportToPdf(j, pdf, &error));
    EXPECT_EQ(error.toStdString(), cause.toStdString());
    EXPECT_EQ(test::fileBytes(pdf), QByteArray("altes PDF"));

    ScriptedDialogs dialogs;
    dialogs.setAutoConfirmOk(false);
    dialogs.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    QtReportEngine engine(dialogs);
    QStringList written;
    engine.setFileWrittenHandler([&](const QString& file) { written << file; });
    PrintJob toFile = j;
    toFile.printer.pdfFile = pdf;
    // The three answers are given in the order of the dialogs: the file name, Yes to replacing the
    // file, and OK to the error message. The last one belongs to the engine alone;
    // printReportToPdf() above just returns the same text.
    dialogs.answerSaveFile(pdf);
    dialogs.answerMessage(MsgResult::Yes); // replace it
    dialogs.answerMessage(MsgResult::Ok);
    EXPECT_FALSE(engine.print(toFile, &error));
    ASSERT_TRUE(dialogs.lastMessage());
    EXPECT_EQ(dialogs.lastMessage()->text.toStdString(), cause.toStdString());
    EXPECT_EQ(dialogs.lastMessage()->title, QStringLiteral("Fehler"));
    EXPECT_EQ(dialogs.lastMessage()->icon, MsgIcon::Stop);
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(test::fileBytes(pdf), QByteArray("altes PDF"));
    // Looks at the whole folder, so a half-written temporary file left beside the old PDF would be
    // found too.
    EXPECT_EQ(test::filesIn(disk.path(QString())), QStringList{QStringLiteral("liste.pdf")});
}

} // namespace

namespace {

// The preview window the engine has open, once the event loop runs inside it.
QPrintPreviewDialog* openPreview()
{
    // Null when no modal window is open and also when it is of another kind. The second timer
    // below relies on that to tell that no preview came up.
    return qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
}

TEST_F(ReportTest, PreviewShowsThePagesOfThePrintAndFailsLikeIt)
{
    std::vector<Row> rows;
    // 44 rows, as many as in the food list test above, which prints two pages.
    for (int i = 1; i <= 44; ++i)
        rows.push_back(food(QStringLiteral("Füllung %1").arg(i), i, i));
    const PrintJob j = job(tableOf(nmdruck::definition(), rows), "nahdruck.rpt");
    ScriptedDialogs dialogs; // the preview asks for nothing: any dialog fails the test
    dialogs.setAutoConfirmOk(false);
    dialogs.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    QtReportEngine engine(dialogs);

    // Starts at an impossible value, so a timer that never reached the window cannot pass for a
    // result.
    int pages = -1;
    QString title;
    // Set up before preview() is called, because that call does not return until the window
    // closes. The timer waits in the queue and fires inside the window's own event loop, where it
    // can read the pages and close the window.
    QTimer::singleShot(0, [&] {
        QPrintPreviewDialog* preview = openPreview();
        ASSERT_TRUE(preview);
        title = preview->windowTitle();
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(widget);
        pages = widget->pageCount();
        preview->reject();
    });
    QString error;
    // The window was closed with reject(), and the preview still counts as successful: closing it
    // is the normal end.
    EXPECT_TRUE(engine.preview(j, &error)) << error.toStdString();
    EXPECT_EQ(title, QStringLiteral("Druckvorschau"));
    EXPECT_EQ(pages, 2); // as many as the printed PDF has ("Seite 2 von 2" above)

    // A job that cannot be rendered opens no window.
    bool opened = false;
    // Closes the window should one appear after all, so the test fails at the check below instead
    // of waiting for a user.
    QTimer::singleShot(0, [&] {
        if (QPrintPreviewDialog* preview = openPreview()) {
            opened = true;
            preview->reject();
        }
    });
    EXPECT_FALSE(engine.preview(job(tableOf(nmdruck::definition(), {}), "nahdruck.rpt"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A preview that fails runs no event loop, so the timer is still pending here. It has to fire
    // now: it would otherwise go off later with references to locals that no longer exist.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
