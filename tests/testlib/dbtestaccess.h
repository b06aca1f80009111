// Test access to the database layer's seam: the raw SQLite handle, the compaction hook and the
// busy timeout.
#pragma once

#include "platform/databaseseam.h"

#include <functional>

namespace kostmo {

class DatabaseTestAccess {
public:
    static sqlite3* handle(const Database& db) { return DatabaseSeam::handle(db); }
    static void setCompactionHook(std::function<void(const char* stage)> hook)
    {
        DatabaseSeam::setCompactionHook(std::move(hook));
    }
    static void setBusyTimeout(int ms) { DatabaseSeam::setBusyTimeout(ms); }
};

} // namespace kostmo
