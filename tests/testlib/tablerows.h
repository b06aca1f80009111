// Reading and writing whole tables of a database file, for tests.
#pragma once

#include "platform/tabledef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace kostmo::test {

// One stored row, its fields by position.
using Row = QList<QVariant>;

// Every row of `table` in stored order.
QList<Row> tableRows(const QString& dbFile, const char* table);

// Field `pos` of every row of `table` in stored order, as text.
QStringList tableColumn(const QString& dbFile, const char* table, int pos);

// Field values by position, for rows a test writes.
using FieldValues = std::vector<std::pair<int, QVariant>>;

// Creates `dbFile` holding one table with the given rows, in that order; returns the path.
QString makeTableFile(const QString& dbFile, const TableDef& def, const std::vector<FieldValues>& rows);

} // namespace kostmo::test
