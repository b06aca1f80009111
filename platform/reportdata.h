// The two halves of a report: reading the rows of the layout's table, and rendering them.
#pragma once

#include "platform/report.h"
#include "platform/tabledef.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace kostmo {

// What the first line of a layout says: <!-- kostmo-report table="..." [orientation="landscape"] -->.
struct ReportLayoutHeader {
    QString table;
    bool landscape = false;
};
// False when the first line is no report header or names no table.
bool parseReportLayoutHeader(const QString& layout, ReportLayoutHeader* header);

// The rows of one table in stored order, every field by position (null for an empty field).
struct ReportTable {
    TableDef definition;
    std::vector<std::vector<QVariant>> rows;
};

// Reads `table` from the database file, restricted to the selection when there is one.
bool readReportTable(const QString& dataFile, const QString& table, const std::optional<ReportSelection>& selection,
                     ReportTable* result, QString* error = nullptr);

// Renders the layout over the rows; `printDate` is shown as dd.MM.yyyy.
bool renderReportLayout(const QString& layout, const ReportTable& data, const QDate& printDate, QString* html,
                        QString* error = nullptr);

// Name under which a field appears in a layout: blanks and dots become '_' ("Fett in g" -> Fett_in_g).
QString reportFieldKey(const QString& fieldName);

// A Meal-Master ingredient field as printed: a heading's text without its frame, else the line.
struct MealMasterLine {
    QString text;
    bool heading = false;
};
MealMasterLine mealMasterLine(const QString& field);

// Directions split into paragraphs of lines (line breaks CR LF, LF or CR; blank lines separate).
std::vector<QStringList> directionParagraphs(const QString& text);

} // namespace kostmo
