// Rows read by rowid in a given order, side by side where that is safe.
#pragma once

#include "platform/sqlitestore.h"

#include <QVariant>
#include <functional>
#include <vector>

namespace kostmo::store {

// Takes the fields of a row, or null for a rowid without a row; false stops the reading.
using RowSink = std::function<bool(qint64 rowid, const std::vector<QVariant>* fields)>;

// Hands the rows of `rowids` to `take` in that order, on the calling thread. Inside a transaction
// of `conn` that has changed nothing yet, the rows are read on worker threads, each with a read
// connection of its own: the transaction holds the write lock, so they see what it sees.
// Otherwise (or for a few rows) they are read one after the other through `conn`.
void readRows(Connection& conn, const TableInfo& info, const std::vector<qint64>& rowids, const RowSink& take);

} // namespace kostmo::store
