// The statistics window's logic over statistiktabelle.
#include "statistics/statistics.h"


#include <set>

namespace kostmo {

QStringList dateRuns(AppContext& ctx)
{
    return ctx.intake().dateRuns(ctx.currentUser);
}

StatisticsView statisticsView(AppContext& ctx)
{
    return ctx.intake().view(ctx.currentUser);
}

DayTotals dayTotals(AppContext& ctx, const QString& date)
{
    return ctx.intake().dayTotals(ctx.currentUser, date);
}

std::optional<Naehrwerte> entryValues(AppContext& ctx, const QString& date, const QString& entry)
{
    return ctx.intake().entryValues(ctx.currentUser, date, entry);
}

bool deleteEntry(AppContext& ctx, const QString& date, const QString& entry)
{
    return ctx.intake().deleteEntry(ctx.currentUser, date, entry);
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
    const qsizetype i = monthNames().indexOf(monthName);
    if (i < 0)
        return QString();
    return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

int deleteMonth(AppContext& ctx, const QString& monthName, const QString& yearText)
{
    const QString month = monthNumber(monthName);
    const QString year = yearText.right(2);
    // Typed wildcards stay literal: no stored date contains them.
    if (month.isEmpty() || year.contains(QLatin1Char('*')) || year.contains(QLatin1Char('?')))
        return 0;
    return ctx.intake().deleteMonth(month, year);
}

QStringList storedYears(AppContext& ctx)
{
    return ctx.intake().storedYears();
}

} // namespace kostmo
