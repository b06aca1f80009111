// The headless commands backup and restore.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kostmo {

class Clock;

// True for "backup" and "restore".
bool isBackupCommand(const QString& command);

// `args` starts with the command name: backup [--ini FILE] ARCHIVE, restore [--ini FILE] ARCHIVE.
// Returns 0, 1 (archive refused, program directory in use, a file not written) or 2 (usage, an
// archive that cannot be read or is no Kostmo backup, settings not found).
int runBackupCommand(const QStringList& args, const Clock& clock, QTextStream& out, QTextStream& err);

} // namespace kostmo
