// Reading and writing whole tables of a database file, for tests.
#include "tests/testlib/tablerows.h"

#include "platform/database.h"

namespace kostmo::test {

// Moves whole tables between a database file and plain lists. Each call opens the file itself, so
// the calls share nothing but the file; tableColumn picks its field out of what tableRows returns.
QList<Row> tableRows(const QString& dbFile, const char* table)
{
    QList<Row> rows;
    auto db = Database::open(dbFile);
    auto set = db->openRecordset(QString::fromLatin1(table));
    for (set->moveFirst(); !set->eof(); set->moveNext()) {
        Row r;
        for (int i = 0; i < set->fieldCount(); ++i)
            r << set->value(i);
        rows << r;
    }
    return rows;
}

QStringList tableColumn(const QString& dbFile, const char* table, int pos)
{
    QStringList out;
    // A position beyond the row's end gives an invalid QVariant and so an empty string.
    for (const Row& r : tableRows(dbFile, table))
        out << r.value(pos).toString();
    return out;
}

QString makeTableFile(const QString& dbFile, const TableDef& def, const std::vector<FieldValues>& rows)
{
    auto db = Database::create(dbFile);
    db->createTable(def);
    auto table = db->openTable(def.name);
    for (const FieldValues& row : rows) {
        table->addNew();
        // A row of {0, "a"} and {2, 5} sets fields 0 and 2 and does not touch field 1.
        for (const auto& [pos, value] : row)
            table->setValue(pos, value);
        table->update();
    }
    return dbFile;
}

} // namespace kostmo::test
