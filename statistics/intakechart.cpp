// Daily totals of one nutrient over a period.
#include "statistics/intakechart.h"

#include "statistics/statistiktabelle.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace kostmo {

namespace {

// The period's days by their stored text.
QHash<QString, int> dayIndex(const ChartRequest& request)
{
    QHash<QString, int> index;
    index.reserve(request.days);
    // Both ends count, hence the 1: with 7 days ending 10 March the first day is 4 March. finish()
    // and the database overload derive the same first day, so the three must change together.
    const QDate first = request.last.addDays(1 - request.days);
    for (int i = 0; i < request.days; ++i)
        index.insert(intakeDateText(first.addDays(i)), i);
    return index;
}

IntakeChart finish(const ChartRequest& request, const std::vector<std::optional<double>>& sums)
{
    IntakeChart chart;
    chart.caption = nutrientCaption(request.nutrient, request.units);
    chart.reference = toDisplay(request.nutrient, request.reference, request.units);
    const QDate first = request.last.addDays(1 - request.days);
    chart.days.reserve(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        ChartDay day;
        day.date = first.addDays(qint64(i));
        // A day without records keeps an empty total and the default mark, while a day whose
        // records add up to 0 gets a total of 0.
        if (sums[i]) {
            day.total = toDisplay(request.nutrient, *sums[i], request.units);
            // The mark is worked out from the stored-unit sum and reference, not from the
            // converted numbers put in the chart.
            day.mark = mark(request.nutrient, *sums[i], request.reference, request.units);
        }
        chart.days.push_back(day);
    }
    return chart;
}

} // namespace

std::vector<ChartAxisLabel> chartAxisLabels(QDate first, QDate last)
{
    std::vector<ChartAxisLabel> labels;
    const qint64 days = first.daysTo(last) + 1;
    if (days <= 0)
        return labels;
    if (days <= 90) {
        // 7 days give 7 labels; 30 days step by 3 and give 10; 90 days step by 14 and give 7, the
        // oldest 84 days before the last.
        const int step = days <= 7 ? 1 : days <= 31 ? 3 : 14;
        for (QDate d = last; d >= first; d = d.addDays(-step))
            labels.push_back({d.toString(QStringLiteral("dd.MM.")), d.startOfDay().addSecs(12 * 3600)});
        // The loop runs back from the last day to fix a label there, so the list has to be turned
        // round to be oldest first.
        std::reverse(labels.begin(), labels.end());
        return labels;
    }
    const QLocale german(QLocale::German, QLocale::Germany);
    for (QDate month(first.year(), first.month(), 1); month <= last; month = month.addMonths(1)) {
        // The loop starts on the first of the opening month, which is never labelled: from 15
        // March or from 1 March, the first label is April.
        if (month <= first)
            continue;
        labels.push_back({german.standaloneMonthName(month.month(), QLocale::ShortFormat), month.startOfDay()});
    }
    return labels;
}

QDate intakeDate(const QString& text)
{
    if (text.size() != 8 || text.at(2) != u'-' || text.at(5) != u'-')
        return {};
    bool okDay = false, okMonth = false, okYear = false;
    const int day = text.mid(0, 2).toInt(&okDay);
    const int month = text.mid(3, 2).toInt(&okMonth);
    const int yy = text.mid(6, 2).toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return {};
    // 30 becomes 1930 and 29 becomes 2029. A day the month lacks, such as 31-02-24, yields an
    // invalid QDate, so callers check isValid().
    return QDate(yy >= 30 ? 1900 + yy : 2000 + yy, month, day);
}

QString intakeDateText(QDate date)
{
    // Capital MM is the month in Qt formats; lower-case mm would mean minutes.
    return date.toString(QStringLiteral("dd-MM-yy"));
}

IntakeChart intakeChart(const std::vector<std::pair<QString, double>>& records, const ChartRequest& request)
{
    const QHash<QString, int> index = dayIndex(request);
    // A negative day count would turn into a huge size without the max.
    std::vector<std::optional<double>> sums(std::max(request.days, 0));
    for (const auto& [date, value] : records) {
        const auto it = index.constFind(date);
        if (it == index.constEnd())
            continue;
        std::optional<double>& sum = sums[std::size_t(*it)];
        // The first record of a day turns the empty sum into a number; later ones add to it.
        sum = sum.value_or(0) + value;
    }
    return finish(request, sums);
}

IntakeChart intakeChart(Database& userDb, const QString& user, const ChartRequest& request)
{
    // Only the shown days are read, each through the date index: the cost follows the period,
    // not the size of the table.
    const QString table = QString::fromLatin1(statistiktabelle::kTable);
    const QString userField = QString::fromLatin1(statistiktabelle::kUserField);
    const QString dateField = QString::fromLatin1(statistiktabelle::kDateField);
    const int pos = statistikPosition(request.nutrient);
    std::vector<std::pair<QString, double>> records;
    const QDate first = request.last.addDays(1 - request.days);
    // One read transaction for all the days: no file locking per query.
    Transaction reads(userDb);
    for (int i = 0; i < request.days; ++i) {
        const QString date = intakeDateText(first.addDays(i));
        auto set = userDb.openRecordset(table, Criterion::equals(dateField, date).andEquals(userField, user));
        // An empty field counts 0, as in the day totals.
        for (const QVariant& v : set->column(pos))
            records.emplace_back(date, v.toDouble());
    }
    reads.commit();
    return intakeChart(records, request);
}

} // namespace kostmo
