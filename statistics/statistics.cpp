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

QStringList dateRuns(AppContext& ctx)
{
    const QList<QVariant> dates = reopen(ctx, ofCurrentUser(ctx)).column(statistiktabelle::Datum);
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

DayTotals dayTotals(AppContext& ctx, const QString& date)
{
    Recordset& set = reopen(ctx, ofCurrentUser(ctx).andEquals(kDate, date));
    DayTotals day;
    for (const QVariant& text : set.column(statistiktabelle::Nahrungsmittel))
        day.entries << text.toString();
    for (Nutrient n : kAllNutrients) {
        double sum = 0;
        for (const QVariant& v : set.column(statistikPosition(n)))
            sum += v.toDouble();
        day.totals[n] = sum;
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
    for (const QVariant& v : all->column(statistiktabelle::Datum)) {
        const QString date = v.toString();
        const QString yy = date.mid(6, 2);
        if (date.size() == 8 && yy.size() == 2 && yy[0].isDigit() && yy[1].isDigit())
            years.insert(QStringLiteral("20") + yy);
    }
    return QStringList(years.begin(), years.end());
}

} // namespace kostmo
