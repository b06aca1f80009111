// The rows of the Meal-Master print (mmzub.rpt): ingredient lines, headings and directions.
#pragma once

#include "mealmaster/mmrecord.h"
#include "platform/reporttable.h"

#include <QStringList>
#include <vector>

namespace kostmo {

class Database;

// A Meal-Master ingredient field as printed: a heading's text without its frame, else the line.
struct MealMasterLine {
    QString text;
    bool heading = false;
};
MealMasterLine mealMasterLine(const QString& field);

// Directions split into paragraphs of lines (line breaks CR LF, LF or CR; blank lines separate).
std::vector<QStringList> directionParagraphs(const QString& text);

// The lists mmzub.rpt prints beside the fields of one `mmrezepte` row: `lines` (ingredient
// lines, headings marked), `pairs` (the ingredient lines two to a row as the text format pairs its
// columns, `left` and `right`; a heading is a row of its own), `paragraphs` of the directions
// (each with its `lines`, `more` on every line but the last), and `singleServing`.
ReportValues mealMasterReportValues(const std::vector<QVariant>& row);

// One record as mmzub.rpt prints it: its 54 fields and the lists beside them.
ReportTable mealMasterPrintTable(const MmRecord& record);

// The `mmrezepte` records whose title equals `title` (without case), ready for mmzub.rpt.
// False with `error` set when there is none or the table cannot be read.
bool mealMasterPrintRows(Database& db, const QString& title, ReportTable* rows, QString* error = nullptr);

} // namespace kostmo
