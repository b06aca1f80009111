// The two halves of a report: reading rows of a table, and rendering a layout over them.
#pragma once

#include "platform/report.h"
#include "platform/reporttable.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace kostmo {

class Database;

// What the first line of a layout says: <!-- kostmo-report table="..." [orientation="landscape"] -->.
struct ReportLayoutHeader {
    QString table;
    bool landscape = false;
};
// False when the first line is no report header or names no table.
bool parseReportLayoutHeader(const QString& layout, ReportLayoutHeader* header);

// Rows whose `field` equals `value` (text compared without case); the value is only ever
// compared, never parsed as an expression.
struct ReportSelection {
    QString field;
    QString value;
};

// Reads `table` in stored order, restricted to the selection when there is one. False with
// `error` set when the table or the field is missing or no row is selected.
bool readReportTable(Database& db, const QString& table, const std::optional<ReportSelection>& selection,
                     ReportTable* result, QString* error = nullptr);
// The same on a database file that is opened for the read.
bool readReportTable(const QString& dataFile, const QString& table, const std::optional<ReportSelection>& selection,
                     ReportTable* result, QString* error = nullptr);

// Renders the layout over the rows; `printDate` is shown as dd.MM.yyyy.
bool renderReportLayout(const QString& layout, const ReportTable& data, const QDate& printDate, QString* html,
                        QString* error = nullptr);

// Name under which a field appears in a layout: blanks and dots become '_' ("Fett in g" -> Fett_in_g).
QString reportFieldKey(const QString& fieldName);

// Prints are German documents, whatever the screen's locale.
const QLocale& reportLocale();

} // namespace kostmo
