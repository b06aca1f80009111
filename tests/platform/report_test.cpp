// Report engine: the shipped layouts over real data files, read back from the printed PDF.
#include "mealmaster/mmrezepte.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "platform/report.h"
#include "platform/reportdata.h"
#include "platform/ui/qtreportengine.h"
#include "recipes/rezepte.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

using namespace kostmo;

namespace {

using Row = std::vector<std::pair<int, QVariant>>;

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A database file holding one table with the given rows, in that order.
    QString makeDb(const QString& name, const TableDef& def, const std::vector<Row>& rows)
    {
        const QString file = path(name);
        auto db = Database::create(file);
        db->createTable(def);
        auto table = db->openTable(def.name);
        for (const Row& row : rows) {
            table->addNew();
            for (const auto& [pos, value] : row)
                table->setValue(pos, value);
            table->update();
        }
        return file;
    }

    static PrintJob job(const QString& data, const char* layout, std::optional<ReportSelection> sel = std::nullopt)
    {
        return PrintJob{data, QStringLiteral(":/data/") + QLatin1String(layout), std::move(sel), {}};
    }

    // The text of the printed pages (of one page when given), as pdftotext lays it out.
    std::optional<QString> printedText(const PrintJob& j, int page = 0)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty())
            return std::nullopt;
        const QString pdf = path(QStringLiteral("out.pdf"));
        QFile::remove(pdf);
        QString error;
        EXPECT_TRUE(printReportToPdf(j, pdf, &error)) << error.toStdString();
        return pdfText(pdf, page);
    }

    // Ligatures of the print font decomposed, runs of blanks as one blank.
    static QString pdfText(const QString& pdf, int page = 0)
    {
        QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), args << pdf << QStringLiteral("-"));
        p.waitForFinished(30000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = line.simplified();
        return lines.join(QLatin1Char('\n'));
    }

    QTemporaryDir m_dir;
};

#define SKIP_WITHOUT(text)                                                                                             \
    if (!(text))                                                                                                       \
    GTEST_SKIP() << "pdftotext is not installed"

Row food(const QString& name, double kcal, double fat, const QVariant& cholesterol = 12.0)
{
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

Row recipe(const QString& name, const QString& ingredient, const QString& preparation)
{
    Row r{{rezepte::Name, name},
          {rezepte::Kategorie, QStringLiteral("Eintopf")},
          {rezepte::Personen, 4.0},
          {rezepte::Zubereitung, preparation},
          {rezepte::ingredientName(1), ingredient},
          {rezepte::ingredientAmount(1), 500.0},
          {rezepte::ingredientUnit(1), QStringLiteral("2,0 Stück")},
          // A free slot between two ingredients.
          {rezepte::ingredientName(3), QStringLiteral("Kartoffeln")},
          {rezepte::ingredientAmount(3), 62.5},
          {rezepte::ingredientUnit(3), QStringLiteral("1,0 Portion")}};
    const int values[] = {rezepte::Kcal,      rezepte::Fett,       rezepte::Kohleh, rezepte::Proteine,
                          rezepte::VitaminC,  rezepte::VitaminE,   rezepte::Kalium, rezepte::Calcium,
                          rezepte::Magnesium, rezepte::Cholesterin};
    for (int i = 0; i < 10; ++i)
        r.push_back({values[i], 100.0 * (i + 1) + 0.3});
    return r;
}

TEST_F(ReportTest, FoodListPrintsEveryRowInStoredOrderWithHeaderOnEveryPage)
{
    std::vector<Row> rows{
        food(QStringLiteral("Zwiebeln"), 28, 0.25), food(QStringLiteral("Äpfel, roh"), 52, 0.4, QVariant()),
        food(QStringLiteral("O'Neil's Pie"), 310.5, 17.0), food(QStringLiteral("<b>Fake</b> & Co"), 1, 1)};
    for (int i = 1; i <= 40; ++i)
        rows.push_back(food(QStringLiteral("Füllung %1").arg(i, 2, 10, QLatin1Char('0')), i, i));
    const PrintJob j = job(makeDb(QStringLiteral("diaet.mdb"), nmdruck::definition(), rows), "nahdruck.rpt");

    QString html, error;
    int count = 0;
    ASSERT_TRUE(renderReportHtml(j, &html, &error, &count)) << error.toStdString();
    EXPECT_EQ(count, 44);
    EXPECT_FALSE(html.contains(QLatin1String("<b>Fake")));

    const auto text = printedText(j);
    SKIP_WITHOUT(text);
    for (const char* seen : {"Nahrungsmittelliste", "Kategorie", "kcal", "Kohleh.", "Chol.", "Menge", "Gemüse",
                             "O'Neil's Pie", "<b>Fake</b> & Co", "Seite 1 von 2", "Seite 2 von 2"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(seen))) << seen;
    // Rows keep the stored order; numbers in the German format on the food's own line.
    const qsizetype zwiebeln = text->indexOf(QLatin1String("Zwiebeln"));
    const qsizetype aepfel = text->indexOf(QStringLiteral("Äpfel, roh"));
    EXPECT_TRUE(zwiebeln >= 0 && zwiebeln < aepfel && aepfel < text->indexOf(QStringLiteral("Füllung 40")));
    const QString aepfelLine = text->mid(aepfel).section(QLatin1Char('\n'), 0, 0);
    // The empty cholesterol field prints as an empty cell.
    const QString expected = QStringLiteral("Äpfel, roh Gemüse 52,0 0,4 11,4 0,3 12,0 0,5 144,0 7,0 5,0 125,0");
    EXPECT_TRUE(aepfelLine.startsWith(expected)) << aepfelLine.toStdString();

    const QString page2 = pdfText(path(QStringLiteral("out.pdf")), 2);
    EXPECT_TRUE(page2.contains(QLatin1String("Kohleh.")) && page2.contains(QStringLiteral("Füllung 40")));
}

TEST_F(ReportTest, RecipePrintsOnlyTheSelectedRecipe)
{
    const QString prep = QStringLiteral("Fleisch würfeln und anbraten.\r\nMit Brühe 2 Stunden schmoren.");
    const QString db =
        makeDb(QStringLiteral("diaet.mdb"), rezepte::definition(),
               {recipe(QStringLiteral("Brien's Stew"), QStringLiteral("Lammfleisch"), QStringLiteral("Anders.")),
                recipe(QStringLiteral("O'Brien's Stew"), QStringLiteral("Rind <mager>"), prep),
                recipe(QStringLiteral("Obstsalat"), QStringLiteral("Äpfel"), QStringLiteral("Schneiden."))});
    const PrintJob j = job(db, "zub.rpt", ReportSelection{QStringLiteral("Name"), QStringLiteral("O'Brien's Stew")});

    int count = 0;
    ASSERT_TRUE(renderReportHtml(j, nullptr, nullptr, &count));
    EXPECT_EQ(count, 1);

    const auto text = printedText(j);
    SKIP_WITHOUT(text);
    for (const char* seen : {"O'Brien's Stew", "Eintopf · für 4 Personen", "500,0 g Rind <mager> 2,0 Stück",
                             "62,5 g Kartoffeln 1,0 Portion", "Fleisch würfeln und anbraten.",
                             "Mit Brühe 2 Stunden schmoren.", "Energie 100,3 kcal", "Cholesterin 1000,3 mg"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(seen))) << seen;
    for (const char* other : {"Lammfleisch", "Anders.", "Obstsalat"})
        EXPECT_FALSE(text->contains(QString::fromUtf8(other))) << other;
}

TEST_F(ReportTest, MealMasterCardShowsLinesHeadingsAndDirections)
{
    Row mm{
        {mmrezepte::Titel, QStringLiteral("Grüne Soße & Kartoffeln")},
        {mmrezepte::Kategorien, QStringLiteral("Saucen, Hessen")},
        {mmrezepte::Personen, 1},
        {mmrezepte::Zubereitung, QStringLiteral("Kräuter fein hacken.\r\n\r\n\r\n\r\nMit Schmand verrühren.\r\n\r\n")},
        {mmrezepte::zutat(1), QStringLiteral("    300 g  Kräuter; gemischt")},
        {mmrezepte::zutat(2), QStringLiteral("(SAUCE)")},
        {mmrezepte::zutat(3), QStringLiteral("    200 g  Schmand")},
        {mmrezepte::zutat(4), QStringLiteral("-----FILLING-----")},
        {mmrezepte::zutat(5), QStringLiteral("      1 kg Kartoffeln")}};
    Row other{{mmrezepte::Titel, QStringLiteral("Grüne Bohnen")},
              {mmrezepte::Personen, 2},
              {mmrezepte::Zubereitung, QStringLiteral("Kochen.")},
              {mmrezepte::zutat(1), QStringLiteral("Bohnen")}};
    const QString db = makeDb(QStringLiteral("mm.mdb"), mmrezepte::definition(), {other, mm});
    const PrintJob j =
        job(db, "mmzub.rpt", ReportSelection{QStringLiteral("Titel"), QStringLiteral("grüne soße & kartoffeln")});

    const auto text = printedText(j);
    SKIP_WITHOUT(text);
    for (const char* seen :
         {"Grüne Soße & Kartoffeln", "Saucen, Hessen", "Ergibt: 1 Portion", "300 g Kräuter; gemischt", "SAUCE",
          "FILLING", "1 kg Kartoffeln", "Kräuter fein hacken.", "Mit Schmand verrühren."})
        EXPECT_TRUE(text->contains(QString::fromUtf8(seen))) << seen;
    for (const char* hidden : {"Portionen", "(SAUCE)", "-----FILLING", "Bohnen", "Kochen."})
        EXPECT_FALSE(text->contains(QString::fromUtf8(hidden))) << hidden;
}

TEST_F(ReportTest, FailuresPrintNothing)
{
    const QString db = makeDb(QStringLiteral("diaet.mdb"), rezepte::definition(),
                              {recipe(QStringLiteral("Suppe"), QStringLiteral("Wasser"), QStringLiteral("Kochen."))});
    const QString emptyDb = makeDb(QStringLiteral("leer.mdb"), nmdruck::definition(), {});
    QFile bad(path(QStringLiteral("bad.rpt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<html><body>{{#rows}}{{Name}}{{/rows}}</body></html>\n");
    bad.close();
    const ReportSelection byName{QStringLiteral("Name"), QStringLiteral("Suppe")};

    struct Case {
        const char* what;
        PrintJob job;
    };
    const Case cases[] = {
        {"missing data file", job(path(QStringLiteral("fehlt.mdb")), "zub.rpt", byName)},
        {"missing table", job(db, "nahdruck.rpt")},
        {"missing layout", job(db, "gibtsnicht.rpt", byName)},
        {"layout without table line", PrintJob{db, bad.fileName(), byName, {}}},
        {"selection matches nothing",
         job(db, "zub.rpt", ReportSelection{QStringLiteral("Name"), QStringLiteral("Sup*")})},
        {"selection on an unknown field",
         job(db, "zub.rpt", ReportSelection{QStringLiteral("Titel"), QStringLiteral("Suppe")})},
        {"empty table", job(emptyDb, "nahdruck.rpt")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(renderReportHtml(c.job, nullptr, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;

        RecordingReportEngine recorder;
        EXPECT_FALSE(recorder.print(c.job)) << c.what;
        EXPECT_TRUE(recorder.printed().empty()) << c.what;

        const QString pdf = path(QStringLiteral("fail.pdf"));
        EXPECT_FALSE(printReportToPdf(c.job, pdf)) << c.what;
        EXPECT_FALSE(QFile::exists(pdf)) << c.what;
    }
    // The same data prints once the job is sound.
    EXPECT_TRUE(renderReportHtml(job(db, "zub.rpt", byName), nullptr));
}

TEST_F(ReportTest, RecordingEngineRecordsJobsAndFailsOnRequest)
{
    const QString db = makeDb(QStringLiteral("diaet.mdb"), nmdruck::definition(),
                              {food(QStringLiteral("Birne"), 55, 0.3), food(QStringLiteral("Käse"), 350, 28)});
    RecordingReportEngine engine;
    engine.failNext(QStringLiteral("Drucker aus"));
    QString error;
    EXPECT_FALSE(engine.print(job(db, "nahdruck.rpt"), &error));
    EXPECT_EQ(error, QStringLiteral("Drucker aus"));
    EXPECT_TRUE(engine.printed().empty());

    ASSERT_TRUE(engine.print(job(db, "nahdruck.rpt"), &error)) << error.toStdString();
    ASSERT_EQ(engine.printed().size(), 1u);
    EXPECT_EQ(engine.printed()[0].job.layoutFile, QStringLiteral(":/data/nahdruck.rpt"));
    EXPECT_EQ(engine.printed()[0].rows, 2);
    EXPECT_TRUE(engine.printed()[0].html.contains(QStringLiteral("Käse")));
}

// Answers file-save dialogs from a queue and remembers the requests.
class SaveFileDialogs : public Dialogs {
public:
    std::deque<std::optional<QString>> answers;
    std::vector<FileRequest> asked;

    MsgResult message(const QString&, const QString&, MsgIcon, MsgButtons) override
    {
        return unexpected(MsgResult::Ok);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return unexpected(std::nullopt);
    }
    std::optional<QString> openFile(const FileRequest&) override { return unexpected(std::nullopt); }
    std::optional<QString> saveFile(const FileRequest& request) override
    {
        asked.push_back(request);
        if (answers.empty())
            return unexpected(std::nullopt);
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    bool printerSetup(PrinterChoice&) override { return unexpected(false); }
    void setBusy(bool) override {}

private:
    template <typename T>
    T unexpected(T value)
    {
        ADD_FAILURE() << "unexpected dialog";
        return value;
    }
};

TEST_F(ReportTest, QtEngineWithoutPrinterAsksForPdfFile)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    const QString db =
        makeDb(QStringLiteral("diaet.mdb"), nmdruck::definition(), {food(QStringLiteral("Birne"), 55, 0.3)});
    SaveFileDialogs dialogs;
    QtReportEngine engine(dialogs);

    dialogs.answers.push_back(std::nullopt);
    EXPECT_FALSE(engine.print(job(db, "nahdruck.rpt")));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, QStringLiteral("Druck in PDF-Datei"));
    EXPECT_EQ(dialogs.asked[0].filter, QStringLiteral("PDF-Dateien (*.pdf)|*.pdf"));

    const QString pdf = path(QStringLiteral("liste.pdf"));
    dialogs.answers.push_back(pdf);
    QString error;
    ASSERT_TRUE(engine.print(job(db, "nahdruck.rpt"), &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));

    // A PDF file chosen in the printer setup is used without asking.
    PrintJob chosen = job(db, "nahdruck.rpt");
    chosen.printer.pdfFile = path(QStringLiteral("gewaehlt.pdf"));
    ASSERT_TRUE(engine.print(chosen, &error)) << error.toStdString();
    EXPECT_EQ(dialogs.asked.size(), 2u);
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        EXPECT_TRUE(pdfText(chosen.printer.pdfFile).contains(QLatin1String("Birne")));
    }
}

TEST(ReportText, DirectionParagraphs)
{
    struct Case {
        QString text;
        std::vector<QStringList> paragraphs;
    };
    const Case cases[] = {
        // Typed text: lines joined by single breaks, a blank line between paragraphs.
        {QStringLiteral("Erst dies,\r\ndann das.\r\n\r\nZuletzt."), {{"Erst dies,", "dann das."}, {"Zuletzt."}}},
        // As the line-by-line import stores it: a blank line after every line, wider gaps between paragraphs.
        {QStringLiteral("  Cover the beans\r\n\r\n  and soak.\r\n\r\n \r\n\r\n  Drain.\r\n\r\n"),
         {{"Cover the beans", "and soak."}, {"Drain."}}},
        {QStringLiteral("Eine Zeile"), {{"Eine Zeile"}}},
        {QStringLiteral("a\nb\rc"), {{"a", "b", "c"}}},
        {QStringLiteral("\r\n \r\n"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directionParagraphs(c.text), c.paragraphs) << c.text.toStdString();
}

TEST(ReportText, MealMasterHeadings)
{
    struct Case {
        QString field;
        QString text;
        bool heading;
    };
    const Case cases[] = {
        {QStringLiteral("(SAUCE)"), QStringLiteral("SAUCE"), true},
        {QStringLiteral("( FOR THE TOPPING )"), QStringLiteral("FOR THE TOPPING"), true},
        {QStringLiteral("-----STIR-FRY SAUCE-----"), QStringLiteral("STIR-FRY SAUCE"), true},
        {QStringLiteral("===== FILLING ====="), QStringLiteral("FILLING"), true},
        {QStringLiteral("      1 ea Egg (large)"), QStringLiteral("      1 ea Egg (large)"), false},
        {QStringLiteral("(optional) salt"), QStringLiteral("(optional) salt"), false},
        {QStringLiteral("  1 c  Flour - sifted"), QStringLiteral("  1 c  Flour - sifted"), false},
    };
    for (const Case& c : cases) {
        const MealMasterLine line = mealMasterLine(c.field);
        EXPECT_EQ(line.text, c.text) << c.field.toStdString();
        EXPECT_EQ(line.heading, c.heading) << c.field.toStdString();
    }
}

} // namespace

namespace {

// The preview window the engine has open, once the event loop runs inside it.
QPrintPreviewDialog* openPreview()
{
    return qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
}

TEST_F(ReportTest, PreviewShowsThePagesOfThePrintAndFailsLikeIt)
{
    std::vector<Row> rows;
    for (int i = 1; i <= 44; ++i)
        rows.push_back(food(QStringLiteral("Füllung %1").arg(i), i, i));
    const PrintJob j = job(makeDb(QStringLiteral("diaet.mdb"), nmdruck::definition(), rows), "nahdruck.rpt");
    SaveFileDialogs dialogs;
    QtReportEngine engine(dialogs);

    int pages = -1;
    QString title;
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
    EXPECT_TRUE(engine.preview(j, &error)) << error.toStdString();
    EXPECT_EQ(title, QStringLiteral("Druckvorschau"));
    EXPECT_EQ(pages, 2); // as many as the printed PDF has ("Seite 2 von 2" above)

    // A job that cannot be rendered opens no window.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QPrintPreviewDialog* preview = openPreview()) {
            opened = true;
            preview->reject();
        }
    });
    EXPECT_FALSE(engine.preview(job(path(QStringLiteral("fehlt.mdb")), "nahdruck.rpt"), &error));
    EXPECT_FALSE(error.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(dialogs.asked.empty());
}

} // namespace
