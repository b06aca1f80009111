// The rows of the recipe print (zub.rpt): the selected recipe with its ingredient and value lists.
#pragma once

#include "platform/reporttable.h"

namespace kostmo {

class Database;

// The lists zub.rpt prints beside the fields of one `rezepte` row: `ingredients` (the used
// slots), `nutrients` (the ten values per person) and the persons.
ReportValues recipeReportValues(const std::vector<QVariant>& row);

// Exactly this one `rezepte` row (every field by position), ready for zub.rpt.
ReportTable recipePrintTable(const std::vector<QVariant>& row);

// The `rezepte` records whose name equals `name` (without case), ready for zub.rpt. False with
// `error` set when there is none or the table cannot be read.
bool recipePrintRows(Database& db, const QString& name, ReportTable* rows, QString* error = nullptr);

} // namespace kostmo
