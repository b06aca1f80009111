// The lock that keeps a program directory to one running program at a time.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace kostmo {

class ProgramLock {
public:
    ProgramLock();
    ~ProgramLock();
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // The lock file in `programDir` (the current directory when empty).
    static QString lockFilePath(const QString& programDir);

    // Takes the lock of `programDir` for as long as this object lives. False when another
    // running program holds it; the lock of a program that ended without releasing it (a crash)
    // is taken over. A directory where no lock file can be made (write-protected) is not locked.
    bool acquire(const QString& programDir);
    // True while this object holds a lock file (not for a directory that could not be locked).
    bool held() const { return m_lock != nullptr; }

private:
    std::unique_ptr<QLockFile> m_lock;
};

// The message for a program directory that another running program uses.
QString programDirInUseMessage(const QString& programDir);

} // namespace kostmo
