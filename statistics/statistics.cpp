// The statistics window's logic over statistiktabelle.
#include "statistics/statistics.h"

#include "statistics/intake.h"
#include "statistics/statistiktabelle.h"

#include <set>

namespace kostmo {

namespace {

const QString kTable = QString::fromLatin1(statistiktabelle::kTable);
const QString kUser = QString::fromLatin1(statistiktabelle::kUserField);
const QString kDate = QString::fromLatin1(statistiktabelle::kDateField);
const QString kEntry = QString::fromLatin1(statistiktabelle::kEntryField);

Database& userDatabase(AppContext& ctx)
{
    if (!ctx.userDb)
        throw DbError(DbErrorKind::Other, QStringLiteral("kostat.mdb ist nicht geöffnet"));
    return *ctx.userDb;
}

// Creates the shared intake set anew from the whole table with `filter`.
Recordset& reopen(AppContext& ctx, const Criterion& filter)
{
    // The old set stays when the new one cannot be created.
    auto set = userDatabase(ctx).openRecordset(kTable, filter);
    ctx.intakeSet = std::move(set);
    return *ctx.intakeSet;
}

Criterion ofCurrentUser(const AppContext& ctx)
{
    return Criterion::equals(kUser, ctx.currentUser);
}

Criterion entryOf(const QString& date, const QString& entry)
{
    return Criterion::equals(kEntry, entry).andEquals(kDate, date);
}

} // namespace

namespace {

QStringList runsOf(const QList<QVariant>& dates)
{
    QStringList runs;
    QString previous;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        QString date = dates[i].toString();
        if (i == 0 || date != previous)
            runs << date;
        previous = std::move(date);
    }
    return runs;
}

// The records of the set's last run, read backwards from its end; false when they are not the
// `count` records dated `date`.
bool readLastRun(Recordset& set, const QString& date, qsizetype count, DayTotals* day)
{
    QStringList entries;
    set.moveLast();
    for (qsizetype i = 0; i < count; ++i, set.movePrevious()) {
        if (!set.hasCurrent() || set.value(statistiktabelle::Datum).toString() != date)
            return false;
        entries.prepend(set.value(statistiktabelle::Nahrungsmittel).toString());
        day->totals += intakeValues(set);
    }
    day->entries = entries;
    return true;
}

} // namespace

QStringList dateRuns(AppContext& ctx)
{
    return runsOf(reopen(ctx, ofCurrentUser(ctx)).column(statistiktabelle::Datum));
}

StatisticsView statisticsView(AppContext& ctx)
{
    Recordset& set = reopen(ctx, ofCurrentUser(ctx));
    const QList<QVariant> dates = set.column(statistiktabelle::Datum);
    StatisticsView view;
    view.dates = runsOf(dates);
    if (view.dates.isEmpty())
        return view;
    const QString& last = view.dates.last();
    if (view.dates.count(last) == 1) {
        qsizetype first = dates.size();
        while (first > 0 && dates[first - 1].toString() == last)
            --first;
        DayTotals day;
        if (readLastRun(set, last, dates.size() - first, &day)) {
            view.lastDay = day;
            return view;
        }
    }
    view.lastDay = dayTotals(ctx, last);
    return view;
}

DayTotals dayTotals(AppContext& ctx, const QString& date)
{
    Recordset& set = reopen(ctx, ofCurrentUser(ctx).andEquals(kDate, date));
    DayTotals day;
    for (set.moveFirst(); !set.eof(); set.moveNext()) {
        day.entries << set.value(statistiktabelle::Nahrungsmittel).toString();
        day.totals += intakeValues(set);
    }
    return day;
}

std::optional<Naehrwerte> entryValues(AppContext& ctx, const QString& date, const QString& entry)
{
    Recordset& set = reopen(ctx, ofCurrentUser(ctx));
    set.findFirst(entryOf(date, entry));
    if (set.noMatch() || !set.hasCurrent())
        return std::nullopt;
    return intakeValues(set);
}

bool deleteEntry(AppContext& ctx, const QString& date, const QString& entry)
{
    Recordset& set = reopen(ctx, ofCurrentUser(ctx));
    set.findFirst(entryOf(date, entry));
    if (set.noMatch() || !set.hasCurrent())
        return false;
    set.remove();
    return true;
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
    int removed = 0;
    // Typed wildcards stay literal: no stored date contains them.
    if (!month.isEmpty() && !year.contains(QLatin1Char('*')) && !year.contains(QLatin1Char('?'))) {
        const QString pattern = QStringLiteral("?\?-") + month + QLatin1Char('-') + year;
        removed = reopen(ctx, Criterion::like(kDate, pattern)).removeAll();
    }
    reopen(ctx, ofCurrentUser(ctx));
    return removed;
}

QStringList storedYears(AppContext& ctx)
{
    auto all = userDatabase(ctx).openRecordset(kTable);
    std::set<QString> years;
    QString previous;
    for (const QVariant& v : all->column(statistiktabelle::Datum)) {
        QString date = v.toString();
        if (date == previous)
            continue;
        const QStringView yy = QStringView(date).mid(6, 2);
        // Two-digit years 30..99 are 19xx, 00..29 are 20xx.
        if (date.size() == 8 && yy[0].isDigit() && yy[1].isDigit())
            years.insert((yy[0] >= QLatin1Char('3') ? QStringLiteral("19") : QStringLiteral("20")) + yy.toString());
        previous = std::move(date);
    }
    return QStringList(years.begin(), years.end());
}

} // namespace kostmo
