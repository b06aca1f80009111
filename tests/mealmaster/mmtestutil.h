// Helpers shared by the Meal-Master tests: readable QString output in failures.
#pragma once

#include <QFile>
#include <QString>
#include <ostream>
#include <sqlite3.h>
#include <string>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Takes the search index out of a collection file, as collections of older versions are.
inline bool dropSearchIndex(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    // Freed pages are zeroed, so only the table's own pages hold its texts afterwards.
    sqlite3_exec(db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    std::vector<std::string> drops;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT type, name FROM sqlite_master WHERE name LIKE '%:suche%' AND type IN ('table', 'trigger')", -1, &st,
        nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        drops.push_back(std::string("DROP ") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + " \"" +
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + "\"");
    }
    sqlite3_finalize(st);
    bool ok = !drops.empty();
    for (const std::string& sql : drops)
        ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    return ok;
}
