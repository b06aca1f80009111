// The fillable tmpfs of FullDisk.
#include "tests/testlib/fulldisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kostmo::test {

namespace {

// Mounts a tmpfs of 512 KB over a temporary directory, visible only in a mount namespace of the
// calling thread, and fills it with one filler file. The constructor stops at the first step that
// fails and keeps the reason, leaving the disk unmounted. fill() and unfill() create and remove
// the filler, which filesIn() hides.
const char* const kFiller = ".filler";

// Reads errno, so call it directly after the call that failed.
QString lastError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// QFile buffers the write, so a refusal by the kernel shows only at flush().
bool writeId(const char* file, const QByteArray& line)
{
    QFile f{QLatin1String(file)};
    return f.open(QIODevice::WriteOnly) && f.write(line) == line.size() && f.flush();
}

// A mount namespace of this thread: as root directly, else inside a user namespace (which the
// kernel grants only to a single-threaded process).
bool enterMountNamespace(QString* whyNot)
{
    if (unshare(CLONE_NEWNS) == 0)
        return true;
    // Read before unshare: in a new user namespace without a mapping, both calls would return the
    // overflow id.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        *whyNot = lastError("unshare");
        return false;
    }
    // The order matters: without privileges the kernel accepts a gid_map only after setgroups is
    // denied. Each map holds one id mapped to itself, such as "1000 1000 1", so file ownership
    // looks unchanged.
    if (!writeId("/proc/self/setgroups", "deny") ||
        !writeId("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
        !writeId("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1")) {
        *whyNot = QStringLiteral("cannot map the user into the new namespace");
        return false;
    }
    return true;
}

} // namespace

FullDisk::FullDisk()
{
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("no temporary directory");
        return;
    }
    if (!enterMountNamespace(&m_whyNot))
        return;
    // Mounts made from here on stay in this namespace.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        m_whyNot = lastError("mount --make-rprivate /");
        return;
    }
    const QByteArray dir = QFile::encodeName(m_dir.path());
    if (mount("kostmo-test", dir.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0700") != 0) {
        m_whyNot = lastError("mount tmpfs");
        return;
    }
    m_mounted = true;
}

// Unmounts before the member m_dir removes its directory; MNT_DETACH works even while files are
// still open.
FullDisk::~FullDisk()
{
    if (m_mounted)
        umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString FullDisk::path(const QString& name) const
{
    return m_dir.filePath(name);
}

void FullDisk::fill()
{
    // With O_APPEND a second fill() continues at the end of the filler and takes up space freed
    // since.
    const int fd = ::open(QFile::encodeName(path(QLatin1String(kFiller))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    static const char block[4096] = {};
    // Whole blocks first, then single bytes for the rest of the last one.
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
}

void FullDisk::unfill()
{
    QFile::remove(path(QLatin1String(kFiller)));
}

QStringList filesIn(const QString& dir)
{
    // Hidden files are included so that a leftover temporary file with a leading dot is seen.
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QLatin1String(kFiller));
    return names;
}

} // namespace kostmo::test
