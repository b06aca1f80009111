// The statistics window's logic: runs of dates, day totals, entries and the two deletions. Each
// returns its value or the store's failure.
#pragma once

#include "core/naehrwerte.h"
#include "statistics/intakestore.h"

#include <QStringList>
#include <optional>

namespace kostmo {

// Dates of the user's records in stored order, one per run of equal dates (a date in
// two separate runs is listed twice).
Result<QStringList> dateRuns(IntakeStore& intake, const QString& user);

// Entry texts and totals of the user's records dated `date`.
Result<DayTotals> dayTotals(IntakeStore& intake, const QString& user, const QString& date);

// dateRuns() and the day totals of the last date together; the last date's records are read
// from the end of the user's set when they form its last run only.
Result<StatisticsView> statisticsView(IntakeStore& intake, const QString& user);

// Values of the first record, in stored order, of the user dated `date` with the entry
// text `entry`; nothing when there is none.
Result<std::optional<Naehrwerte>> entryValues(IntakeStore& intake, const QString& user, const QString& date,
                                              const QString& entry);

// Deletes that first record; false when there is none.
Result<bool> deleteEntry(IntakeStore& intake, const QString& user, const QString& date, const QString& entry);

// "Januar" ... "Dezember".
const QStringList& monthNames();
// "Januar" -> "01" ... "Dezember" -> "12"; empty for any other text.
QString monthNumber(const QString& monthName);

// Deletes, in one transaction, every record of any user dated in the named month of the
// two-digit year made of the last two characters of `yearText`; returns how many. A month text
// that is no month name selects nothing.
Result<int> deleteMonth(IntakeStore& intake, const QString& monthName, const QString& yearText);

// The four-digit years of every stored date (yy 30..99 as 19yy, else 20yy), ascending, each once.
Result<QStringList> storedYears(IntakeStore& intake);

} // namespace kostmo
