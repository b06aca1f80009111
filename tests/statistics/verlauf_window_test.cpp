// The intake chart window and the CSV export dialog, opened from the statistics window.
#include "statistics/intakestore.h"
#include "statistics/ui/csvexport.h"
#include "statistics/ui/statistik.h"
#include "statistics/ui/verlauf.h"
#include "tests/testlib/fulldisk.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/testfiles.h"
#include "tests/testlib/widgets.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace kostmo::test;

namespace {

// Runs the intake chart window and the CSV export dialog through the statistics window's own
// buttons and checks what is drawn, written and asked. Each test calls open() first, which builds
// the context and the statistics window, then eat() to store records, then openFrom() to click a
// button and fetch the window it opened. Today is 22.12.2026 throughout, so every expected period
// is counted back from that day. Dialog answers are queued in env.dialogs before the click that
// uses them, and the dialogs shown are inspected afterwards.
class HistoryWindows : public ::testing::Test {
protected:
    // Two users exist so that the tests can tell the current user's records from another's; Anna
    // is the current one. Automatic confirmation is off, so a message box needs an answer queued
    // by the test.
    void SetUp() override
    {
        env.dialogs.setAutoConfirmOk(false);
        env.install();
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.addUser(QStringLiteral("Bert"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
    }

    // An answer left in the queue means that a dialog the test counted on never appeared.
    void TearDown() override { EXPECT_EQ(env.dialogs.pendingAnswers(), 0); }

    // "1" shows energy in kcal, "0" in kJ. The setting is written before the context starts, so
    // that the context begins with it. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void open(const char* kalorien = "1")
    {
        env.setIni(QStringLiteral("Einheiten"), QStringLiteral("Kalorien"), QString::fromLatin1(kalorien));
        ctx = env.startContext();
        ASSERT_TRUE(ctx->users().isOpen());
        // All dates in the tests depend on this day; with another one the periods and axis labels
        // would no longer match.
        ASSERT_EQ(ctx->today, QStringLiteral("22-12-26"));
        statistik = std::make_unique<Statistik>(*ctx, ctx->intake());
        statistik->fill();
    }

    // Dates are day-month-year with two digits each, as in "21-12-26". Energy is given in kcal
    // even when the chart shows kJ. The default of 10 g fat stays below the reference of 54 g, so
    // such a day counts as green in the fat chart.
    void eat(const char* user, const char* date, double kcal, double fat = 10)
    {
        Naehrwerte v;
        v[Nutrient::Energy] = kcal;
        v[Nutrient::Fat] = fat;
        ASSERT_TRUE(ctx->intake()
                        .append(IntakeEntry{QStringLiteral("Käse  30 g"), v, QStringLiteral("Stück"),
                                            QStringLiteral("30"), QString::fromUtf8(user), QString::fromUtf8(date)})
                        .ok());
    }

    // Clicks the named button of the statistics window and returns the window of type T it opened,
    // or null if the button or the window is missing; callers therefore assert the result before
    // using it.
    template <typename T>
    T* openFrom(const char* button)
    {
        auto* b = statistik->findChild<QPushButton*>(QString::fromLatin1(button));
        EXPECT_TRUE(b) << button;
        if (!b)
            return nullptr;
        click(b);
        // Only direct children count, and exactly one is expected: a second window of the same
        // type would fail the test.
        const QList<T*> open = statistik->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(open.size(), 1);
        return open.isEmpty() ? nullptr : open.constLast();
    }

    TestEnv env;
    // Members are destroyed in reverse order, so the statistics window goes before the context it
    // was built on, and the context before the environment.
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Statistik> statistik;
};

// The series of the chart: the day lines, the red and the green points, the reference line.
struct Drawn {
    // Number of line series other than the reference. Neighbouring days share one, and a day
    // standing alone has its own.
    int runs = 0;
    QList<QPointF> red, green, reference;
};

// Sorts the chart's series by type, colour and name. It reads the chart as it stands, so call it
// again after changing the nutrient or the period.
Drawn drawn(Verlauf* v)
{
    Drawn d;
    const QChart* chart = v->findChild<QChartView*>(QStringLiteral("Chart1"))->chart();
    for (QAbstractSeries* s : chart->series()) {
        if (auto* scatter = qobject_cast<QScatterSeries*>(s)) {
            (scatter->color() == QColor(128, 0, 0) ? d.red : d.green) = scatter->points();
            // The choice above puts every colour other than dark red into green, so this check is
            // what catches a third colour.
            EXPECT_TRUE(scatter->color() == QColor(128, 0, 0) || scatter->color() == QColor(0, 128, 0));
        } else if (auto* line = qobject_cast<QLineSeries*>(s)) {
            // The reference line is told from the day lines by its name alone.
            if (line->name() == QStringLiteral("Sollwert"))
                d.reference = line->points();
            else
                ++d.runs;
        }
    }
    return d;
}

TEST_F(HistoryWindows, ChartShowsTheCurrentUsersDaysWithGapsMarksAndReference)
{
    open("0");                     // kJ
    // Energy is marked against a reference of 2000 kcal: 2500 lies above it and is red, while
    // 1500, 1900 and 1000 lie below and are green.
    eat("Anna", "10-12-26", 2500); // red
    eat("Anna", "11-12-26", 1500); // green
    eat("Bert", "12-12-26", 1500); // not Anna's: a gap
    eat("Anna", "13-12-26", 1900);
    // The 60 g of fat are above the reference of 54 g although the energy is below its own, so
    // this day changes from green to red when the nutrient changes.
    eat("Anna", "22-12-26", 1000, 60);

    Verlauf* v = openFrom<Verlauf>("verlauf");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Verlauf (Anna)"));
    auto* nutrient = child<QComboBox>(v, "Combo1");
    auto* period = child<QComboBox>(v, "Combo2");
    ASSERT_EQ(nutrient->count(), 10);
    EXPECT_EQ(nutrient->itemText(0), QStringLiteral("kJ"));
    EXPECT_EQ(nutrient->itemText(9), QStringLiteral("Cholesterin in mg"));
    EXPECT_EQ(period->currentText(), QStringLiteral("30 Tage"));
    ASSERT_EQ(period->count(), 4);
    EXPECT_EQ(period->itemText(3), QStringLiteral("365 Tage"));

    // 30 days ending today run from 23.11. to 22.12.; days without a record are part of the list.
    EXPECT_EQ(v->shown().days.size(), 30u);
    Drawn d = drawn(v);
    EXPECT_EQ(d.runs, 3); // 10./11., 13., 22.: the 12th and the 14th to 21st are gaps
    ASSERT_EQ(d.red.size(), 1);
    // Points are in the displayed unit: 2500 kcal times 4.14 gives 10350 kJ, and the reference
    // below becomes 8280 kJ.
    EXPECT_DOUBLE_EQ(d.red[0].y(), 2500 * 4.14);
    ASSERT_EQ(d.green.size(), 3);
    ASSERT_EQ(d.reference.size(), 2);
    EXPECT_DOUBLE_EQ(d.reference[0].y(), 2000 * 4.14);

    nutrient->setCurrentIndex(1); // fat, 54 g: only the 22nd is above
    d = drawn(v);
    EXPECT_EQ(v->shown().caption, QStringLiteral("Fett in g"));
    ASSERT_EQ(d.red.size(), 1);
    EXPECT_DOUBLE_EQ(d.red[0].y(), 60);

    // Of these seven days only the 22nd has a record, which leaves one run.
    period->setCurrentIndex(0); // 7 days: 16. to 22.
    EXPECT_EQ(v->shown().days.size(), 7u);
    EXPECT_EQ(drawn(v).runs, 1);
    period->setCurrentIndex(3);
    EXPECT_EQ(v->shown().days.size(), 365u);
    EXPECT_EQ(drawn(v).runs, 3);
    // Switching nutrient and period must not raise any dialog.
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// The labels of the time axis as the chart draws them, left to right.
QStringList timeAxisLabelsOnScreen(Verlauf* v)
{
    auto* view = v->findChild<QChartView*>(QStringLiteral("Chart1"));
    QTest::qWait(50); // the chart lays itself out in the event loop
    // Grabbing the view forces it to paint, so the label items have their final text and place
    // before they are read.
    view->grab();
    QChart* chart = view->chart();
    const QRectF plot = chart->plotArea();
    std::vector<std::pair<qreal, QString>> found;
    for (QGraphicsItem* item : view->scene()->items()) {
        // The scene also holds items that are not text, and the legend has texts of its own; both
        // are left out.
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || chart->legend()->isAncestorOf(text))
            continue;
        const QRectF r = text->sceneBoundingRect();
        // Keeps texts that start below the plot and are centred within its width, with one unit of
        // tolerance for rounding at the edges. This drops the labels of the value axis, which
        // stand beside the plot.
        if (r.top() >= plot.bottom() && r.center().x() >= plot.left() - 1 && r.center().x() <= plot.right() + 1)
            found.emplace_back(r.center().x(), text->toPlainText());
    }
    // The scene does not list its items from left to right; sorting the pairs orders them by x
    // first.
    std::sort(found.begin(), found.end());
    QStringList labels;
    for (const auto& [x, label] : found)
        labels << label;
    return labels;
}

TEST_F(HistoryWindows, TimeAxisLabelsAreWholeAndEndOnToday)
{
    open();
    // A record every third day, from today back to 24.12.2025 (i = 363), gives each period
    // something to draw. The temporary byte array behind constData() lives until the call to eat()
    // is over.
    for (int i = 0; i < 365; i += 3)
        eat("Anna", intakeDateText(QDate(2026, 12, 22).addDays(-i)).toLatin1().constData(), 1500 + i);
    Verlauf* v = openFrom<Verlauf>("verlauf");
    ASSERT_TRUE(v);
    auto* period = child<QComboBox>(v, "Combo2");
    // The last label is today, but the first need not be the period's first day: 30 days begin on
    // 23.11., yet the first label is 25.11., 27 days before the last. The year is labelled with
    // month names instead of dates.
    const struct {
        int index;
        const char* first;
        const char* last;
    } periods[] = {{0, "16.12.", "22.12."}, {1, "25.11.", "22.12."}, {2, "29.09.", "22.12."}, {3, "Jan", "Dez"}};
    for (const auto& p : periods) {
        period->setCurrentIndex(p.index);
        SCOPED_TRACE(period->currentText().toStdString());
        const QStringList labels = timeAxisLabelsOnScreen(v);
        // Must stop the test on failure, since the first and last label are read next and an empty
        // list has neither.
        ASSERT_GE(labels.size(), 6) << labels.join(u' ').toStdString();
        EXPECT_EQ(labels.constFirst().toStdString(), p.first) << labels.join(u' ').toStdString();
        EXPECT_EQ(labels.constLast().toStdString(), p.last) << labels.join(u' ').toStdString();
        // A label too long for its place would be cut and end in an ellipsis, as one character or
        // as three dots.
        for (const QString& label : labels)
            EXPECT_FALSE(label.contains(u'…') || label.contains(QLatin1String("..."))) << label.toStdString();
        const QAbstractAxis* axis =
            v->findChild<QChartView*>(QStringLiteral("Chart1"))->chart()->axes(Qt::Horizontal).constFirst();
        EXPECT_FALSE(axis->labelsTruncated());
    }
}

TEST_F(HistoryWindows, ChartIsSavedAsPng)
{
    open();
    eat("Anna", "21-12-26", 1800);
    Verlauf* v = openFrom<Verlauf>("verlauf");
    ASSERT_TRUE(v);
    auto* save = child<QPushButton>(v, "Command1");
    EXPECT_EQ(save->text(), QStringLiteral("Als PNG speichern"));

    // No value stands for a cancelled file dialog. The count of two below shows that cancelling
    // brought up no message.
    env.dialogs.answerSaveFile(std::nullopt);
    click(save);
    // Given without a suffix: the window has to add ".png", and nothing may be written under the
    // bare name.
    const QString file = env.path(QStringLiteral("verlauf"));
    env.dialogs.answerSaveFile(file);
    click(save);
    ASSERT_EQ(env.dialogs.shown().size(), 2u);
    EXPECT_EQ(env.dialogs.shown()[1].file.title, QStringLiteral("Diagramm speichern"));
    EXPECT_EQ(env.dialogs.shown()[1].file.filter, QStringLiteral("PNG-Bilder (*.png)|*.png"));
    EXPECT_FALSE(QFile::exists(file));
    const QImage image(file + QStringLiteral(".png"));
    EXPECT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 700);

    // The folder "fehlt" does not exist, so writing fails and the error message needs an answer of
    // its own.
    env.dialogs.answerSaveFile(env.path(QStringLiteral("fehlt/verlauf.png")));
    env.dialogs.answerMessage(MsgResult::Ok);
    click(save);
    ASSERT_TRUE(env.dialogs.lastMessage());
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Fehler"));
    EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);
}

TEST_F(HistoryWindows, FullDiskKeepsTheOldChartAndCsvAndSaysWhy)
{
    // Set up before the context and the windows, because the user namespace it may need is refused
    // to a process with several threads.
    test::FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    open();
    eat("Anna", "21-12-26", 700);
    const QString png = disk.path(QStringLiteral("verlauf.png"));
    const QString csv = disk.path(QStringLiteral("export.csv"));
    // The old files must be written while there is still room; after fill() not a byte is left for
    // a new version beside them.
    test::writeFile(png, "altes Bild");
    test::writeFile(csv, "alt;1");
    disk.fill();

    Verlauf* v = openFrom<Verlauf>("verlauf");
    ASSERT_TRUE(v);
    Csvexport* dialog = openFrom<Csvexport>("csvexport");
    ASSERT_TRUE(dialog);
    // Both save buttons are named Command1, so each is looked up inside its own window.
    const struct {
        QString file;
        QPushButton* button;
    } cases[] = {{png, child<QPushButton>(v, "Command1")}, {csv, child<QPushButton>(dialog, "Command1")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The chosen names already carry their suffix, so the only message to answer is the error.
        env.dialogs.answerSaveFile(c.file);
        env.dialogs.answerMessage(MsgResult::Ok);
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_TRUE(env.dialogs.lastMessage());
        EXPECT_EQ(env.dialogs.lastMessage()->text.toStdString(),
                  (c.file + QStringLiteral(" kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr "
                                           "frei."))
                      .toStdString());
        EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Fehler"));
        EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);
    }
    EXPECT_EQ(test::fileBytes(png), QByteArray("altes Bild"));
    EXPECT_EQ(test::fileBytes(csv), QByteArray("alt;1"));
    // Just the two old files may remain: a half-written temporary file would show up here. The
    // filler is not listed.
    EXPECT_EQ(test::filesIn(disk.path(QString())),
              (QStringList{QStringLiteral("export.csv"), QStringLiteral("verlauf.png")}));
}

TEST_F(HistoryWindows, ExportWritesThePeriodsRecordsAndClosesTheDialog)
{
    open();
    eat("Anna", "20-12-26", 1800);
    eat("Anna", "21-12-26", 700);
    eat("Bert", "21-12-26", 900);

    Csvexport* dialog = openFrom<Csvexport>("csvexport");
    ASSERT_TRUE(dialog);
    auto* from = child<QWidget>(dialog, "DateVon");
    auto* to = child<QWidget>(dialog, "DateBis");
    // The dialog proposes the 30 days ending today.
    EXPECT_EQ(test::textOf(from), QStringLiteral("23.11.2026"));
    EXPECT_EQ(test::textOf(to), QStringLiteral("22.12.2026"));
    auto* ok = child<QPushButton>(dialog, "Command1");

    // Wrong order, and a period without records: a notice, no file dialog.
    test::typeInto(from, QStringLiteral("22.12.2026"));
    test::typeInto(to, QStringLiteral("21.12.2026"));
    env.dialogs.answerMessage(MsgResult::Ok);
    click(ok);
    EXPECT_EQ(env.dialogs.lastMessage()->text, QStringLiteral("Der Anfang des Zeitraums liegt nach seinem Ende."));
    // From and to are now both the 22nd, a valid period of one day, but no record falls on it.
    test::typeInto(to, QStringLiteral("22.12.2026"));
    env.dialogs.answerMessage(MsgResult::Ok);
    click(ok);
    EXPECT_EQ(env.dialogs.lastMessage()->text, QStringLiteral("Im gewählten Zeitraum gibt es keine Einträge."));
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Kostmo"));

    // The period is now the 21st and 22nd, which leaves out Anna's record of the 20th.
    test::typeInto(from, QStringLiteral("21.12.2026"));
    const QString file = env.path(QStringLiteral("export"));
    env.dialogs.answerSaveFile(file);
    click(ok);
    const auto& asked = env.dialogs.shown().back();
    EXPECT_EQ(asked.kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(asked.file.filter, QStringLiteral("CSV-Dateien (*.csv)|*.csv"));
    EXPECT_EQ(asked.file.fileName, QStringLiteral("kostmo-2026-12-21_2026-12-22.csv"));
    QFile written(file + QStringLiteral(".csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    // Three lines that each end in a newline split into four parts, the last one empty. Bert's
    // record of the 21st would add a line and raise the day total from 700 to 1600.
    ASSERT_EQ(lines.size(), 4); // header, Anna's record of the 21st, its day total, end
    // The file is UTF-8, so the umlaut is compared as its two bytes; numbers have a decimal comma.
    EXPECT_TRUE(lines[1].startsWith("21.12.2026;K\xC3\xA4se  30 g;30;g;700,00;"));
    EXPECT_TRUE(lines[2].startsWith("21.12.2026;Tagessumme;;;700,00;"));
    // A window closed with deleteLater() is deleted only when its event is delivered, and no event
    // loop runs here, so those events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(statistik->findChildren<Csvexport*>().isEmpty());
}

// Dates are typed as a person types them, one key after the other, over what the box holds.
TEST_F(HistoryWindows, TypedDatesAreTakenAsTypedOrRefused)
{
    open();
    eat("Anna", "21-12-26", 700);
    Csvexport* dialog = openFrom<Csvexport>("csvexport");
    ASSERT_TRUE(dialog);
    auto* from = child<QWidget>(dialog, "DateVon");
    auto* to = child<QWidget>(dialog, "DateBis");
    auto* ok = child<QPushButton>(dialog, "Command1");

    struct Case {
        const char* from;
        const char* to;
        const char* fileOrRefused; // the suggested file name, or the text that was refused
    };
    // Accepted are days and months of one digit and a year of two, 21.12.26 being 2026. Refused
    // are days the calendar lacks (2026 is no leap year, April has 30 days), a date without a
    // year, and plain words. Each accepted period includes the 21st, the only day with a record,
    // since otherwise the notice about missing entries would come instead of the file dialog.
    const Case cases[] = {
        {"01.12.2026", "31.12.2026", "kostmo-2026-12-01_2026-12-31.csv"},
        {"30.11.2026", "31.12.2026", "kostmo-2026-11-30_2026-12-31.csv"},
        {"1.1.2026", "21.12.26", "kostmo-2026-01-01_2026-12-21.csv"},
        {"29.02.2026", "31.12.2026", "29.02.2026"},
        {"01.12.2026", "31.04.2027", "31.04.2027"},
        {"1.12.", "31.12.2026", "1.12."},
        {"heute", "31.12.2026", "heute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        test::typeInto(from, QString::fromUtf8(c.from));
        test::typeInto(to, QString::fromUtf8(c.to));
        const QString expected = QString::fromUtf8(c.fileOrRefused);
        // The list of shown dialogs grows over all cases, so each case checks that it added
        // exactly one.
        const size_t before = env.dialogs.shown().size();
        if (expected.endsWith(QLatin1String(".csv"))) {
            // Cancelling the file dialog keeps the export dialog open for the next case.
            env.dialogs.answerSaveFile(std::nullopt);
            QTest::mouseClick(ok, Qt::LeftButton);
            ASSERT_EQ(env.dialogs.shown().size(), before + 1);
            EXPECT_EQ(env.dialogs.shown().back().kind, ScriptedDialogs::Kind::SaveFile);
            EXPECT_EQ(env.dialogs.shown().back().file.fileName, expected);
        } else {
            env.dialogs.answerMessage(MsgResult::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            ASSERT_EQ(env.dialogs.shown().size(), before + 1);
            EXPECT_EQ(env.dialogs.shown().back().text,
                      QStringLiteral("„%1“ ist kein Datum. Bitte als TT.MM.JJJJ eingeben.").arg(expected));
            // The refused box has the focus, its text selected for the correction.
            EXPECT_EQ(test::textOf(test::keyTarget(dialog)), expected);
        }
    }
}

TEST_F(HistoryWindows, ExportAsksBeforeReplacingTheFileItCompletedWithItsSuffix)
{
    open();
    eat("Anna", "21-12-26", 700);
    const QString file = env.path(QStringLiteral("export"));
    QFile old(file + QStringLiteral(".csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    // Opens the file anew on each call to see what is on disk. A file that cannot be opened gives
    // an empty array, which matches neither expectation below.
    auto readBack = [&] {
        QFile f(file + QStringLiteral(".csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    Csvexport* dialog = openFrom<Csvexport>("csvexport");
    ASSERT_TRUE(dialog);
    auto* ok = child<QPushButton>(dialog, "Command1");
    // The chosen name has no suffix, so the file that exists is not the one picked in the file
    // dialog; the question has to come after ".csv" is added.
    env.dialogs.answerSaveFile(file);
    env.dialogs.answerMessage(MsgResult::No);
    click(ok);
    ASSERT_TRUE(env.dialogs.lastMessage());
    EXPECT_EQ(env.dialogs.lastMessage()->text,
              QStringLiteral("Die Datei %1.csv ist schon vorhanden. Soll sie ersetzt werden?").arg(file));
    EXPECT_EQ(env.dialogs.lastMessage()->buttons, MsgButtons::YesNo);
    // After No the old content stays and the dialog is still open, as the next click on the same
    // button needs it.
    EXPECT_EQ(readBack(), QByteArray("alt"));

    env.dialogs.answerSaveFile(file);
    env.dialogs.answerMessage(MsgResult::Yes);
    click(ok);
    // The file starts with the UTF-8 byte order mark. The literal is split because the hex escape
    // would otherwise take the D and a of "Datum" as further digits.
    EXPECT_TRUE(readBack().startsWith("\xEF\xBB\xBF"
                                      "Datum;"));
}

} // namespace
