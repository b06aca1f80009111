// Export of intake records as CSV for spreadsheets on a German desktop.
#pragma once

#include "core/naehrwerte.h"
#include "platform/database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace kostmo {

struct IntakeRecord {
    QString text;   // entry text
    QString amount; // as typed
    QString unit;
    QString date;      // "dd-mm-yy"
    Naehrwerte values; // stored units
};

// `user`'s records in statistiktabelle of `userDb`, in stored order.
std::vector<IntakeRecord> readIntakeRecords(Database& userDb, const QString& user);
// `user`'s records dated from `from` to `to` (both included): day by day, each day's in stored order.
std::vector<IntakeRecord> readIntakeRecords(Database& userDb, const QString& user, QDate from, QDate to);

// A date as typed: day, month and year joined by ".", the year with four digits or two (20yy);
// nothing for any other text and for a day the month does not have (31.04.).
std::optional<QDate> parseTypedDate(const QString& text);

// How many of `records` are dated from `from` to `to` (both included).
int recordsInPeriod(const std::vector<IntakeRecord>& records, QDate from, QDate to);

// UTF-8 with a byte order mark, ";" between fields, CRLF after each row, numbers with a decimal
// comma and two decimals in the display units. "Einheit" is the unit of "Menge": "g", "l" for a
// food measured in litres, "Portion" (Menge 1) for a recipe. A header row, then per day (oldest first) that
// day's records in stored order and a row "Tagessumme". Only records dated from `from` to `to`.
QByteArray intakeCsv(const std::vector<IntakeRecord>& records, QDate from, QDate to, const DisplayUnits& units);

} // namespace kostmo
