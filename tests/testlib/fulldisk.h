// A small file system that fills up on demand: a tmpfs mounted in a mount namespace of the
// calling thread, so nothing outside the test sees it. Where the system allows no such mount
// (no privileges, no user namespaces) the test skips.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kostmo::test {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

    QString path(const QString& name) const;
    // Takes up every free byte / gives it back.
    void fill();
    void unfill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

// Names of the files in `dir`, sorted (to see that nothing was left behind).
QStringList filesIn(const QString& dir);

} // namespace kostmo::test

#define SKIP_WITHOUT_FULL_DISK(disk)                                                                                   \
    if (!(disk).mounted())                                                                                             \
    GTEST_SKIP() << "no tmpfs to fill: " << (disk).whyNot().toStdString()
