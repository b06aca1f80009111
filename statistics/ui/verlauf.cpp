// The intake chart window Verlauf.
#include "statistics/ui/verlauf.h"

#include "platform/dbfailure.h"
#include "platform/filewrite.h"
#include "platform/savefile.h"
#include "platform/ui/centre.h"
#include "statistics/history.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace kostmo {

namespace {

// Draws the daily totals of one nutrient over a chosen number of days, with the reference value as
// a dashed line, and saves the picture as PNG. Both boxes lead to fill(), which reads the chart
// data into m_chart and calls draw(); draw() reads nothing from the store and rebuilds series and
// axes from m_chart each time. Points, axis range and reference line share one time scale,
// milliseconds since the epoch, so they must all be computed from dates in the same way. savePng()
// takes what the view shows at that moment.
const QString kTitle = QStringLiteral("Verlauf");

QColor colourOf(Mark m)
{
    const Rgb c = markColour(m);
    return QColor(c.red, c.green, c.blue);
}

// Noon of the day, so that a point sits in the middle of its day on the time axis.
qreal timeOf(QDate day)
{
    return qreal(day.startOfDay().addSecs(12 * 3600).toMSecsSinceEpoch());
}

QString periodText(int days)
{
    return QStringLiteral("%1 Tage").arg(days);
}

} // namespace

Verlauf::Verlauf(RunState& run, IntakeStore& intake, QWidget* parent) : QDialog(parent), m_run(run), m_intake(intake)
{
    setObjectName(QStringLiteral("Verlauf"));
    setWindowTitle(kTitle);

    m_nutrient = new QComboBox(this);
    m_nutrient->setObjectName(QStringLiteral("Combo1"));
    const DisplayUnits units = m_run.settings.units();
    // The nutrient's index travels as item data, and fill() and draw() cast it back. The captions
    // are made once, with the units set when the window opens.
    for (Nutrient n : kAllNutrients)
        m_nutrient->addItem(nutrientCaption(n, units), index(n));
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("Combo2"));
    for (int days : kChartPeriods)
        m_period->addItem(periodText(days), days);
    // Set before the signals are connected at the end, so building the boxes reads nothing; open()
    // makes the first call of fill().
    m_period->setCurrentIndex(1); // 30 days

    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The view takes ownership of the chart.
    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("Chart1"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(720, 420);

    auto* save = new QPushButton(QStringLiteral("Als PNG speichern"), this);
    save->setObjectName(QStringLiteral("Command1"));
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("Command2"));

    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Nährwert"), this));
    choices->addWidget(m_nutrient);
    choices->addSpacing(12);
    choices->addWidget(new QLabel(QStringLiteral("Zeitraum"), this));
    choices->addWidget(m_period);
    choices->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    connect(m_nutrient, &QComboBox::currentIndexChanged, this, &Verlauf::fill);
    connect(m_period, &QComboBox::currentIndexChanged, this, &Verlauf::fill);
    connect(save, &QPushButton::clicked, this, &Verlauf::savePng);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

Verlauf* Verlauf::open(RunState& run, IntakeStore& intake, QWidget* parent)
{
    auto* window = new Verlauf(run, intake, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->adjustSize();
    centreOnScreen(window);
    window->show();
    // The constructor leaves the chart empty, so this call is what first puts data into it.
    window->fill();
    return window;
}

void Verlauf::fill()
{
    BusyPointer busy(m_run.dialogs());
    setWindowTitle(kTitle + QStringLiteral(" (") + m_run.currentUser + QLatin1Char(')'));
    const auto n = static_cast<Nutrient>(m_nutrient->currentData().toInt());
    const int days = m_period->currentData().toInt();
    Result<IntakeChart> chart = currentUserChart(m_run, m_intake, n, days);
    // A failed read gives an empty chart, so that the curve of the earlier choice does not stay
    // under the new one.
    m_chart = chart ? std::move(chart).value() : IntakeChart{};
    // Drawn before the error is shown, so the old curve is already removed from the chart when the
    // message appears.
    draw();
    if (!chart)
        showDatabaseError(m_run.dialogs(), chart.failure());
}

void Verlauf::draw()
{
    QChart* chart = m_view->chart();
    // Everything from the last drawing goes first, as the code below adds new series and new axes
    // on each call.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    // Without days the chart stays blank; front() and back() below need at least one day.
    if (m_chart.days.empty())
        return;

    const int days = int(m_chart.days.size());
    const auto n = static_cast<Nutrient>(m_nutrient->currentData().toInt());
    // Decides only the wording of the legend: for an upper limit red means above the reference,
    // otherwise red means below it. The marks themselves come with the data.
    const bool upper = limitKind(n, m_run.settings.units()) == LimitKind::Upper;
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    chart->setTitle(
        QStringLiteral("%1 – Tagessummen der letzten %2 Tage (%3 bis %4)")
            .arg(m_chart.caption)
            .arg(days)
            .arg(m_chart.days.front().date.toString(dateFormat), m_chart.days.back().date.toString(dateFormat)));

    // Labels where they mean something (days counted back from today, month starts), the axis
    // from the first day's start to the end of today.
    auto* xAxis = new QCategoryAxis(chart);
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const QDate first = m_chart.days.front().date;
    const QDate last = m_chart.days.back().date;
    const qreal start = qreal(first.startOfDay().toMSecsSinceEpoch());
    xAxis->setStartValue(start);
    // The axis ends where the day after the last one begins, so the last day gets its full width:
    // 30 days make 30 day widths, not 29.
    xAxis->setRange(start, qreal(last.addDays(1).startOfDay().toMSecsSinceEpoch()));
    for (const ChartAxisLabel& label : chartAxisLabels(first, last))
        xAxis->append(label.text, qreal(label.at.toMSecsSinceEpoch()));
    auto* yAxis = new QValueAxis(chart);
    yAxis->setTitleText(m_chart.caption);
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    // The reference takes part in the maximum, so its line stays in view even when all totals are
    // below it.
    double top = m_chart.reference;
    for (const ChartDay& d : m_chart.days)
        top = std::max(top, d.total.value_or(0));
    // A tenth of room is left above the highest value: a reference of 2000 and a largest total of
    // 2500 give 2750, which applyNiceNumbers() may then adjust. With nothing above zero the range
    // is 0 to 1, as it must not be empty.
    yAxis->setRange(0, top > 0 ? top * 1.1 : 1);
    yAxis->applyNiceNumbers();
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    // The order matters: a series can be attached to an axis only when both already belong to the
    // chart. The axes were added above, the series is added here first.
    auto attach = [&](QAbstractSeries* series) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    };

    // One line per run of days with records, so that a day without records is a gap.
    QLineSeries* run = nullptr;
    auto* red = new QScatterSeries(chart);
    auto* green = new QScatterSeries(chart);
    red->setName(upper ? QStringLiteral("über dem Sollwert") : QStringLiteral("unter dem Sollwert"));
    green->setName(upper ? QStringLiteral("bis zum Sollwert") : QStringLiteral("Sollwert erreicht"));
    // Smaller markers for more than 90 days, where the points lie closer together.
    const qreal markerSize = days > 90 ? 5 : 9;
    for (QScatterSeries* s : {red, green}) {
        s->setMarkerSize(markerSize);
        s->setBorderColor(Qt::transparent);
    }
    red->setColor(colourOf(Mark::Red));
    green->setColor(colourOf(Mark::Green));
    for (const ChartDay& d : m_chart.days) {
        // A day without records ends the current line and gets no marker. It differs from a day
        // whose total is 0, which is drawn as a point at zero.
        if (!d.total) {
            run = nullptr;
            continue;
        }
        if (!run) {
            run = new QLineSeries(chart);
            run->setPen(QPen(QColor(120, 120, 120), 1.5));
            attach(run);
            // The legend marker exists only once the series is in the chart, so this has to follow
            // attach(). Hidden, the line pieces do not each take a place in the legend.
            chart->legend()->markers(run).constFirst()->setVisible(false);
        }
        const QPointF p(timeOf(d.date), *d.total);
        // Each point goes into the line and into one of the two marker series. A day with no
        // neighbour makes a line of one point, which draws nothing, so only its marker is seen.
        run->append(p);
        (d.mark == Mark::Red ? red : green)->append(p);
    }
    // Attached once, after the loop, however many lines there are; the legend lists the series in
    // the order they are added.
    attach(green);
    attach(red);

    auto* reference = new QLineSeries(chart);
    reference->setName(QStringLiteral("Sollwert"));
    QPen dashed(QColor(0, 0, 128), 2, Qt::DashLine);
    reference->setPen(dashed);
    // Two points at the same height, from the start of the first day to the end of the last, span
    // the whole axis, while the day points sit inside it.
    reference->append(qreal(m_chart.days.front().date.startOfDay().toMSecsSinceEpoch()), m_chart.reference);
    reference->append(qreal(m_chart.days.back().date.addDays(1).startOfDay().toMSecsSinceEpoch()), m_chart.reference);
    attach(reference);
}

void Verlauf::savePng()
{
    FileRequest request;
    request.title = QStringLiteral("Diagramm speichern");
    request.filter = QStringLiteral("PNG-Bilder (*.png)|*.png");
    request.fileName = QStringLiteral("verlauf.png");
    const std::optional<QString> file = chooseSaveFile(m_run.dialogs(), request, QStringLiteral(".png"));
    if (!file)
        return;

    // The picture is encoded in memory first, so the chosen file is not touched when that fails.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    // grab() renders the view as it stands, so the image has the size of the chart on screen and
    // includes title and legend.
    if (!m_view->grab().save(&buffer, "PNG"))
        error = QStringLiteral("Das Diagramm konnte nicht gezeichnet werden.");
    else
        writeWholeFile(*file, bytes, &error);
    // Both ways of failing report through the same text; the window stays open either way.
    if (!error.isEmpty())
        m_run.dialogs().message(error, QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::Ok);
}

} // namespace kostmo
