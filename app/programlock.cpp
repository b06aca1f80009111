// The lock that keeps a program directory to one running program at a time.
#include "app/programlock.h"

#include <QDir>
#include <QLockFile>

namespace kostmo {

ProgramLock::ProgramLock() = default;
ProgramLock::~ProgramLock() = default;

QString ProgramLock::lockFilePath(const QString& programDir)
{
    const QString name = QStringLiteral("kostmo.lck");
    return programDir.isEmpty() ? name : QDir(programDir).filePath(name);
}

bool ProgramLock::acquire(const QString& programDir)
{
    auto lock = std::make_unique<QLockFile>(lockFilePath(programDir));
    // Only a lock whose program no longer runs is stale, however long the run takes.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return true;
    }
    return lock->error() != QLockFile::LockFailedError;
}

QString programDirInUseMessage(const QString& programDir)
{
    const QString dir =
        QDir::toNativeSeparators(QDir(programDir.isEmpty() ? QDir::currentPath() : programDir).absolutePath());
    return QStringLiteral("Das Programmverzeichnis %1 wird schon von einem anderen laufenden Kostmo benutzt. "
                          "Beenden Sie es zuerst.")
        .arg(dir);
}

} // namespace kostmo
