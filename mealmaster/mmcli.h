// The headless Meal-Master commands: mm-create, mm-import, mm-export, mm-search.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kostmo {

// True when `command` (the first argument after the program name) is one of the mm-* commands.
bool isMealMasterCommand(const QString& command);

// Runs one command; `args` starts with the command name. Results go to `out`, one line per
// problem to `err`. Returns exitcode::kOk, kProblems (some recipes incomplete, a damaged file or
// collection) or kUsage (bad usage, an unreadable file, a file that is no collection, a collection
// another program uses); see core/exitcodes.h.
int runMealMasterCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace kostmo
