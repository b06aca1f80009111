// The intake store: statistiktabelle in kostat.mdb.
#include "statistics/intakestore.h"

#include "statistics/statistiktabelle.h"

#include <set>

namespace kostmo {

namespace {

// Keeps the intake table: appends records, totals them, lists and deletes them. The public
// operations run their bodies inside guarded(), so the private helpers may throw DbError and
// callers get a Result or Status. One record set, m_set, is shared: totals, date lists, lookups
// and deletions by entry or month replace it through reopen() with their own filter, and appending
// writes through whichever set is there. Charts, record lists, stored years and removing a user go
// to the database directly and leave m_set alone. attach() has to come first, since db() throws
// without an open database.
const QString kTable = QString::fromLatin1(statistiktabelle::kTable);
const QString kUser = QString::fromLatin1(statistiktabelle::kUserField);
const QString kDate = QString::fromLatin1(statistiktabelle::kDateField);
const QString kEntry = QString::fromLatin1(statistiktabelle::kEntryField);

// A value that does not fit its field is not written.
void put(Cursor& c, int pos, const QVariant& value)
{
    // The field is left unset and the record is still stored; any other error goes up to
    // appendEntry(), which drops the whole record.
    try {
        c.setValue(pos, value);
    } catch (const DbError& e) {
        if (e.kind() != DbErrorKind::ValueDoesNotFit)
            throw;
    }
}

Criterion ofUser(const QString& user)
{
    return Criterion::equals(kUser, user);
}

Criterion entryOf(const QString& date, const QString& entry)
{
    return Criterion::equals(kEntry, entry).andEquals(kDate, date);
}

QStringList runsOf(const QList<QVariant>& dates)
{
    QStringList runs;
    QString previous;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        QString date = dates[i].toString();
        // Dates a, a, b, a give a, b, a. The test for i == 0 is needed because an empty first date
        // would equal the still empty previous one and be lost.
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
        // By now some values may already be added to the caller's totals, so after false the
        // caller has to discard them, as readView() does.
        if (!set.hasCurrent() || set.value(statistiktabelle::Datum).toString() != date)
            return false;
        // Reading runs backwards, so prepending restores the stored order.
        entries.prepend(set.value(statistiktabelle::Nahrungsmittel).toString());
        day->totals += intakeValues(set);
    }
    day->entries = entries;
    return true;
}

} // namespace

Naehrwerte intakeValues(const Cursor& record)
{
    Naehrwerte values;
    for (Nutrient n : kAllNutrients)
        values[n] = record.value(statistikPosition(n)).toDouble();
    return values;
}

IntakeStore::IntakeStore(QObject* parent) : QObject(parent) {}

IntakeStore::~IntakeStore() = default;

void IntakeStore::attach(Database* userDb)
{
    // A set opened on another database must not outlive the switch; attaching the same one again
    // keeps the current set.
    if (userDb != m_db)
        m_set.reset();
    m_db = userDb;
    // The dates of a user's records come from this index alone; files written before it get it
    // here. Without it (a write-protected file) everything works, only slower.
    try {
        if (m_db && m_db->isOpen() && m_db->hasTable(kTable))
            m_db->addIndex(kTable, QStringLiteral("userdatum"), {kUser, kDate});
    } catch (const DbError&) {
    }
}

Status IntakeStore::openSet()
{
    return guarded([&] { m_set = db().openRecordset(kTable); });
}

void IntakeStore::close()
{
    // The set is released before the database pointer is cleared; afterwards operations that need
    // the database fail until attach() is called again.
    m_set.reset();
    m_db = nullptr;
}

Database& IntakeStore::db()
{
    if (!m_db || !m_db->isOpen())
        throw DbError(DbErrorKind::Other, QStringLiteral("kostat.mdb ist nicht geöffnet"));
    return *m_db;
}

Recordset& IntakeStore::reopen(const Criterion& filter)
{
    auto set = db().openRecordset(kTable, filter);
    // This destroys the previous set, so a reference from an earlier reopen() must not be used
    // after the next one.
    m_set = std::move(set);
    return *m_set;
}

Status IntakeStore::append(const IntakeEntry& entry)
{
    return guarded([&] { appendEntry(entry); });
}

void IntakeStore::appendEntry(const IntakeEntry& entry)
{
    // A set left by an earlier query serves as well, whatever its filter, because adding a record
    // does not depend on the rows it selects.
    if (!m_set)
        m_set = db().openRecordset(kTable);
    Recordset& set = *m_set;
    set.addNew();
    try {
        // The entry text says what was eaten: a record without it is refused.
        set.setValue(statistiktabelle::Nahrungsmittel, entry.text);
        for (Nutrient n : kAllNutrients)
            put(set, statistikPosition(n), entry.values[n]);
        put(set, statistiktabelle::Einheit, entry.unit);
        put(set, statistiktabelle::Menge, entry.amount);
        put(set, statistiktabelle::User, entry.user);
        put(set, statistiktabelle::Datum, entry.date);
        set.update();
    } catch (const DbError&) {
        // Drops the half-filled new record, so the shared set is not left in the middle of an
        // addition for the next caller.
        set.cancelUpdate();
        throw;
    }
    // Reached only after update() succeeded, so listeners are not told of a record that was
    // refused.
    Q_EMIT intakeAdded(entry.user, entry.date);
}

Result<Naehrwerte> IntakeStore::totals(const QString& user, const QString& date)
{
    return guarded([&] {
        Recordset& set = reopen(Criterion::equals(kDate, date).andEquals(kUser, user));
        Naehrwerte sum;
        // With no matching record the loop does not run and the sum stays as a fresh Naehrwerte.
        for (set.moveFirst(); !set.eof(); set.moveNext())
            sum += intakeValues(set);
        return sum;
    });
}

Result<QStringList> IntakeStore::dateRuns(const QString& user)
{
    return guarded([&] { return runsOf(reopen(ofUser(user)).column(statistiktabelle::Datum)); });
}

Result<StatisticsView> IntakeStore::view(const QString& user)
{
    return guarded([&] { return readView(user); });
}

StatisticsView IntakeStore::readView(const QString& user)
{
    Recordset& set = reopen(ofUser(user));
    const QList<QVariant> dates = set.column(statistiktabelle::Datum);
    StatisticsView v;
    v.dates = runsOf(dates);
    if (v.dates.isEmpty())
        return v;
    const QString& last = v.dates.last();
    // Only a date with a single run has all its records at the end of the set; with runs a, b, a
    // the earlier a records would be missed.
    if (v.dates.count(last) == 1) {
        qsizetype first = dates.size();
        // Finds where the last run starts: with two records of one date and then three of the
        // next, first goes from 5 to 2, leaving 3 to read.
        while (first > 0 && dates[first - 1].toString() == last)
            --first;
        DayTotals day;
        if (readLastRun(set, last, dates.size() - first, &day)) {
            v.lastDay = day;
            return v;
        }
    }
    // Reads the date with its own filter, covering separate runs and a failed backward read. It
    // replaces m_set, so the local set reference is dead from here on.
    v.lastDay = readDayTotals(user, last);
    return v;
}

Result<DayTotals> IntakeStore::dayTotals(const QString& user, const QString& date)
{
    return guarded([&] { return readDayTotals(user, date); });
}

DayTotals IntakeStore::readDayTotals(const QString& user, const QString& date)
{
    Recordset& set = reopen(ofUser(user).andEquals(kDate, date));
    DayTotals day;
    for (set.moveFirst(); !set.eof(); set.moveNext()) {
        day.entries << set.value(statistiktabelle::Nahrungsmittel).toString();
        day.totals += intakeValues(set);
    }
    return day;
}

Result<std::optional<Naehrwerte>> IntakeStore::entryValues(const QString& user, const QString& date,
                                                           const QString& entry)
{
    // The return type is spelled out because the two returns, nullopt and Naehrwerte, would
    // otherwise not agree.
    return guarded([&]() -> std::optional<Naehrwerte> {
        Recordset& set = reopen(ofUser(user));
        set.findFirst(entryOf(date, entry));
        if (set.noMatch() || !set.hasCurrent())
            return std::nullopt;
        return intakeValues(set);
    });
}

Result<bool> IntakeStore::deleteEntry(const QString& user, const QString& date, const QString& entry)
{
    return guarded([&] {
        Recordset& set = reopen(ofUser(user));
        set.findFirst(entryOf(date, entry));
        if (set.noMatch() || !set.hasCurrent())
            return false;
        // Removes just the record found: if the same entry was stored twice that day, one call
        // leaves the other in place.
        set.remove();
        return true;
    });
}

Result<int> IntakeStore::deleteMonth(const QString& month, const QString& yy)
{
    // Month 03 and year 24 match any day of that month, for every user. The backslash keeps the
    // two question marks and the dash from being read as a trigraph.
    const QString pattern = QStringLiteral("?\?-") + month + QLatin1Char('-') + yy;
    return guarded([&] { return reopen(Criterion::like(kDate, pattern)).removeAll(); });
}

Result<int> IntakeStore::removeUserRecords(const QString& user)
{
    // Works on a temporary set of its own, so m_set and its filter stay as they were.
    return guarded([&] { return db().openRecordset(kTable, ofUser(user))->removeAll(); });
}

Result<QStringList> IntakeStore::storedYears()
{
    return guarded([&] { return readStoredYears(); });
}

QStringList IntakeStore::readStoredYears()
{
    // The set drops duplicates and sorts as text, which for four-digit years is also the order in
    // time.
    std::set<QString> years;
    // Each stored date once, through the date index.
    for (const QVariant& v : db().distinctValues(kTable, kDate)) {
        const QString date = v.toString();
        // A shorter text gives a shorter or empty view; the size test below has to stay ahead of
        // yy[0] and yy[1] so that they are not read out of range.
        const QStringView yy = QStringView(date).mid(6, 2);
        // Two-digit years 30..99 are 19xx, 00..29 are 20xx.
        if (date.size() == 8 && yy[0].isDigit() && yy[1].isDigit())
            years.insert((yy[0] >= QLatin1Char('3') ? QStringLiteral("19") : QStringLiteral("20")) + yy.toString());
    }
    return QStringList(years.begin(), years.end());
}

Result<IntakeChart> IntakeStore::chart(const QString& user, const ChartRequest& request)
{
    return guarded([&] { return intakeChart(db(), user, request); });
}

Result<std::vector<IntakeRecord>> IntakeStore::records(const QString& user)
{
    return guarded([&] { return readIntakeRecords(db(), user); });
}

Result<std::vector<IntakeRecord>> IntakeStore::records(const QString& user, QDate from, QDate to)
{
    return guarded([&] { return readIntakeRecords(db(), user, from, to); });
}

} // namespace kostmo
