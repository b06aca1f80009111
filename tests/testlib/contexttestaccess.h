// Test access to the database files the application context keeps for its stores.
#pragma once

#include "app/appcontext.h"

namespace kostmo {

class AppContextTestAccess {
public:
    // The open kostat.mdb / diaet.mdb the stores work on.
    static Database& userDatabase(AppContext& ctx) { return *ctx.m_userDb; }
    static Database& mainDatabase(AppContext& ctx) { return *ctx.m_mainDb; }
};

} // namespace kostmo
