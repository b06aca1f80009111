// What only tests may reach of the database layer: the raw SQLite handle, the compaction
// failure hook and the busy timeout. Every member is private; tests reach them through DatabaseTestAccess
// (tests/testlib), which product code never includes.
#pragma once

#include <functional>

struct sqlite3;

namespace kostmo {

class Database;
class DatabaseTestAccess;

class DatabaseSeam {
    friend class DatabaseTestAccess;

    static sqlite3* handle(const Database& db);
    // Called with the stage name during compaction ("copied" after the compacted copy is
    // written, before it replaces the original); a throwing hook simulates a failure there.
    static void setCompactionHook(std::function<void(const char* stage)> hook);
    // How long connections opened from now on wait for another connection's lock (5000 ms).
    static void setBusyTimeout(int ms);

public:
    DatabaseSeam() = delete;
};

} // namespace kostmo
