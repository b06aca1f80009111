// Compaction: a compacted copy renamed over the original in one step.
#include "platform/database.h"

#include "platform/databaseseam.h"
#include "platform/sqlitestore.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kostmo {

using store::Connection;
using store::fail;
using store::Stmt;

namespace {

// Replaces a database file with a compacted copy of itself. The source is resolved and checked
// first, then SQLite writes the copy to a temporary path, and the copy gets the original's
// permissions and is flushed to disk. Only then does a rename put it in the original's place.
// Until that rename the original is not written to, so an earlier failure only has to clear away
// the copy.
std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Flushes a file (or directory) to the disk.
void syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// canonicalFilePath() is empty for a path that does not exist, which is usual for the temporary
// file, so the absolute path stands in.
QString canonicalOrAbsolute(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

// The hook DatabaseSeam::setCompactionHook sets for tests: process-wide like compactDatabase, a
// free function. Empty in the program.
std::function<void(const char*)>& hookStorage()
{
    static std::function<void(const char*)> hook;
    return hook;
}

} // namespace

void DatabaseSeam::setCompactionHook(std::function<void(const char*)> hook)
{
    hookStorage() = std::move(hook);
}

void compactDatabase(const QString& source, const QString& tempPath)
{
    const QFileInfo info(source);
    if (!info.isFile())
        fail(DbErrorKind::FileNotFound, QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(source));
    // A link stays a link: the file it points to is compacted, with the copy beside it.
    const QString file = info.isSymLink() ? info.canonicalFilePath() : source;
    // For a link `tempPath` is not used: a link to /data/b.db gives /data/b.db.kompakt, in the
    // target's own directory.
    const QString temp = file == source ? tempPath : file + QStringLiteral(".kompakt");
    if (Connection::isFileOpen(file) || Connection::isFileOpenElsewhere(file))
        fail(DbErrorKind::FileInUse, QStringLiteral("Die Datenbank %1 ist geöffnet.").arg(source));
    switch (databaseFileKind(file)) {
    case DatabaseFileKind::AccessJet:
        fail(DbErrorKind::OtherVersion, QStringLiteral("Die Datenbank %1 hat ein inkompatibles Format.").arg(source));
    case DatabaseFileKind::Store:
        break;
    default:
        fail(DbErrorKind::NotADatabase, QStringLiteral("Die Datei %1 ist keine Datenbank.").arg(source));
    }
    // Must come before the removal of an old `temp` below, which would otherwise delete the source
    // itself.
    if (canonicalOrAbsolute(file) == canonicalOrAbsolute(temp))
        fail(DbErrorKind::Other, QStringLiteral("Quelle und Ziel der Komprimierung sind dieselbe Datei."));
    struct stat original {};
    if (::stat(QFile::encodeName(file).constData(), &original) != 0)
        fail(DbErrorKind::Other, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(source));
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type: 0100640
    // becomes 0640.
    const mode_t mode = original.st_mode & 07777;
    // VACUUM INTO refuses a target that already has content, so a leftover copy has to go first.
    if (QFileInfo::exists(temp) && !QFile::remove(temp))
        fail(DbErrorKind::Other, QStringLiteral("Die Datei %1 kann nicht gelöscht werden.").arg(temp));

    // The copy takes the original's permissions, so a write-protected file stays protected.
    auto keepMode = [&](const QString& path) {
        if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
            fail(DbErrorKind::Other,
                 QStringLiteral("Die Zugriffsrechte von %1 können nicht gesetzt werden.").arg(path));
    };

    try {
        {
            auto conn = Connection::open(file, false);
            try {
                // Writes the compacted content to a new file and leaves the source as it is.
                // Binding the path as a parameter spares any quoting.
                Stmt st = conn->prepare("VACUUM INTO ?1");
                st.bindText(1, temp);
                st.step();
            } catch (...) {
                conn->close();
                throw;
            }
            // The connection has to be closed before the rename, or it would go on holding the
            // replaced file.
            conn->close();
        }
        // Permissions and flush come before the rename, so the file never appears under its final
        // name with other permissions or with content that has not reached the disk.
        keepMode(temp);
        syncPath(temp, false);
        if (const auto& hook = hookStorage())
            hook("copied");

        // One rename replaces the original; across file systems the copy goes next to it first.
        std::error_code ec;
        std::filesystem::rename(fsPath(temp), fsPath(file), ec);
        // A rename cannot cross file systems. The copy beside the original can be renamed, so the
        // replacement is still one step.
        if (ec == std::errc::cross_device_link) {
            const QString side = file + QStringLiteral(".kompakt");
            ec.clear();
            std::filesystem::copy_file(fsPath(temp), fsPath(side), std::filesystem::copy_options::overwrite_existing,
                                       ec);
            if (!ec) {
                keepMode(side);
                syncPath(side, false);
                std::filesystem::rename(fsPath(side), fsPath(file), ec);
            }
            // On failure only the side copy goes here; `temp` is removed by the handler below once
            // fail() throws.
            if (ec)
                QFile::remove(side);
            else
                QFile::remove(temp);
        }
        if (ec)
            fail(DbErrorKind::Other, QStringLiteral("Die komprimierte Datenbank kann %1 nicht ersetzen: %2")
                                         .arg(source, QString::fromStdString(ec.message())));
        // The rename is a change to the directory, so the directory is flushed too, to make it
        // last through a power failure.
        syncPath(QFileInfo(file).absolutePath(), true);
    } catch (...) {
        if (QFileInfo::exists(temp))
            QFile::remove(temp);
        throw;
    }
}

} // namespace kostmo
