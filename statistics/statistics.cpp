// The statistics window's logic over statistiktabelle.
#include "statistics/statistics.h"

#include <set>

namespace kostmo {

// Passes the statistics window's reads and deletions on to the intake store and hands each Result
// back as it came. The work done here is turning a month name and a typed year into the two-digit
// texts that the store's month deletion takes. deleteMonth() gets the month from monthNumber(),
// which looks the name up in monthNames(), so the order of that list decides the numbers.
Result<QStringList> dateRuns(IntakeStore& intake, const QString& user)
{
    return intake.dateRuns(user);
}

Result<StatisticsView> statisticsView(IntakeStore& intake, const QString& user)
{
    return intake.view(user);
}

Result<DayTotals> dayTotals(IntakeStore& intake, const QString& user, const QString& date)
{
    return intake.dayTotals(user, date);
}

Result<std::optional<Naehrwerte>> entryValues(IntakeStore& intake, const QString& user, const QString& date,
                                              const QString& entry)
{
    return intake.entryValues(user, date, entry);
}

Result<bool> deleteEntry(IntakeStore& intake, const QString& user, const QString& date, const QString& entry)
{
    return intake.deleteEntry(user, date, entry);
}

const QStringList& monthNames()
{
    static const QStringList names = {
        QStringLiteral("Januar"),    QStringLiteral("Februar"), QStringLiteral("März"),     QStringLiteral("April"),
        QStringLiteral("Mai"),       QStringLiteral("Juni"),    QStringLiteral("Juli"),     QStringLiteral("August"),
        QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return names;
}

QString monthNumber(const QString& monthName)
{
    // The comparison is exact, case included: "januar" is not found and ends as an empty text.
    const qsizetype i = monthNames().indexOf(monthName);
    if (i < 0)
        return QString();
    // List position plus one, padded to two digits: "März" at position 2 gives "03", "Dezember" at
    // 11 gives "12".
    return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

Result<int> deleteMonth(IntakeStore& intake, const QString& monthName, const QString& yearText)
{
    const QString month = monthNumber(monthName);
    // "1995" gives "95"; a text of one or two characters is taken whole.
    const QString year = yearText.right(2);
    // Typed wildcards stay literal: no stored date contains them.
    if (month.isEmpty() || year.contains(QLatin1Char('*')) || year.contains(QLatin1Char('?')))
        return 0;
    return intake.deleteMonth(month, year);
}

Result<QStringList> storedYears(IntakeStore& intake)
{
    return intake.storedYears();
}

} // namespace kostmo
