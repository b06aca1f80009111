// Start-up without windows: settings, databases, record sets, current user, reference values.
#pragma once

#include "app/appcontext.h"

namespace kostmo {

struct StartupResult {
    enum class Outcome { MainWindow, FirstStart, Failed };
    Outcome outcome = Outcome::Failed;
    QString failure; // one line naming the cause, for Failed
};

// Runs the start-up sequence on `ctx` (whose ini file is set). Damaged-database failures skip
// their step; a missing current user or userdaten record leads to the first start; an empty
// name or reference value and every other failure end it.
StartupResult runStartup(AppContext& ctx);

// Loads the ten reference values of `user` from userdaten (seek by userindex) into ctx.reference.
// Fails with NoCurrentRecord when there is no record, NullValue for an empty value.
Status loadReferenceValues(AppContext& ctx, const QString& user);

// "Kostmo v2.0 [user]"
QString mainWindowTitle(const QString& user);

} // namespace kostmo
