// The intake store: statistiktabelle in kostat.mdb, appended to, totalled and deleted from.
#pragma once

#include "core/naehrwerte.h"
#include "platform/database.h"
#include "platform/result.h"
#include "statistics/intakechart.h"
#include "statistics/intakecsv.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace kostmo {

struct IntakeEntry {
    QString text;      // entry text
    Naehrwerte values; // stored units
    QString unit;
    QString amount; // as typed
    QString user;
    QString date; // "dd-mm-yy"
};

struct DayTotals {
    QStringList entries; // entry texts in stored order
    Naehrwerte totals;
};

struct StatisticsView {
    QStringList dates; // as dateRuns()
    DayTotals lastDay; // as dayTotals() of the last date; empty without dates
};

class IntakeStore : public QObject {
    Q_OBJECT
public:
    explicit IntakeStore(QObject* parent = nullptr);
    ~IntakeStore() override;

    // kostat.mdb, opened and kept by the code that makes the stores, and the record set over the
    // whole table (a start-up step). close() drops the set and the database (compaction).
    // Every operation below returns its value or the failure; none throws.
    void attach(Database* userDb);
    Status openSet();
    void close();
    bool isOpen() const { return bool(m_set); }

    // Appends one record; emits intakeAdded.
    Status append(const IntakeEntry& entry);
    // Sum of the user's records dated `date`.
    Result<Naehrwerte> totals(const QString& user, const QString& date);

    // Dates of the user's records in stored order, one per run of equal dates (a date in two
    // separate runs is listed twice).
    Result<QStringList> dateRuns(const QString& user);
    // Entry texts and totals of the user's records dated `date`.
    Result<DayTotals> dayTotals(const QString& user, const QString& date);
    // dateRuns() and the day totals of the last date together; the last date's records are read
    // from the end of the user's set when they form its last run only.
    Result<StatisticsView> view(const QString& user);
    // Values of the first record, in stored order, of the user dated `date` with the entry text
    // `entry`; nothing when there is none.
    Result<std::optional<Naehrwerte>> entryValues(const QString& user, const QString& date, const QString& entry);
    // Deletes that first record; false when there is none.
    Result<bool> deleteEntry(const QString& user, const QString& date, const QString& entry);
    // Deletes, in one transaction, every record of any user dated with month `month` ("01".."12")
    // of the two-digit year `yy`; returns how many.
    Result<int> deleteMonth(const QString& month, const QString& yy);
    // Deletes every record of the user (name compared without case), inside the caller's
    // transaction when one is open; returns how many.
    Result<int> removeUserRecords(const QString& user);
    // The four-digit years of every stored date (yy 30..99 as 19yy, else 20yy), ascending, each once.
    Result<QStringList> storedYears();
    // The chart of the user's records (see intakeChart()).
    Result<IntakeChart> chart(const QString& user, const ChartRequest& request);
    // The user's records in stored order.
    Result<std::vector<IntakeRecord>> records(const QString& user);
    // The user's records dated from `from` to `to`, day by day (see readIntakeRecords()).
    Result<std::vector<IntakeRecord>> records(const QString& user, QDate from, QDate to);

Q_SIGNALS:
    void intakeAdded(const QString& user, const QString& date);

private:
    Database& db();
    // Creates the set anew from the whole table with `filter`; the old set stays when the new
    // one cannot be created.
    Recordset& reopen(const Criterion& filter);
    // The bodies of append(), view(), dayTotals() and storedYears(); they throw DbError.
    void appendEntry(const IntakeEntry& entry);
    StatisticsView readView(const QString& user);
    DayTotals readDayTotals(const QString& user, const QString& date);
    QStringList readStoredYears();

    Database* m_db = nullptr;
    std::unique_ptr<Recordset> m_set;
};

// Ten values of one intake record at its statistiktabelle positions (empty fields count 0).
Naehrwerte intakeValues(const Cursor& record);

} // namespace kostmo
