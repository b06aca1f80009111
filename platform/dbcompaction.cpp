// Compaction: a compacted copy renamed over the original in one step.
#include "platform/database.h"

#include "platform/databaseseam.h"
#include "platform/sqlitestore.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace kostmo {

using store::Connection;
using store::fail;
using store::Stmt;

namespace {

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

QString canonicalOrAbsolute(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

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
    if (!QFileInfo(source).isFile())
        fail(DbErrorKind::FileNotFound, QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(source));
    if (Connection::isFileOpen(source))
        fail(DbErrorKind::FileInUse, QStringLiteral("Die Datenbank %1 ist geöffnet.").arg(source));
    switch (databaseFileKind(source)) {
    case DatabaseFileKind::AccessJet:
        fail(DbErrorKind::OtherVersion, QStringLiteral("Die Datenbank %1 hat ein inkompatibles Format.").arg(source));
    case DatabaseFileKind::Store:
        break;
    default:
        fail(DbErrorKind::NotADatabase, QStringLiteral("Die Datei %1 ist keine Datenbank.").arg(source));
    }
    if (canonicalOrAbsolute(source) == canonicalOrAbsolute(tempPath))
        fail(DbErrorKind::Other, QStringLiteral("Quelle und Ziel der Komprimierung sind dieselbe Datei."));
    if (QFileInfo::exists(tempPath) && !QFile::remove(tempPath))
        fail(DbErrorKind::Other, QStringLiteral("Die Datei %1 kann nicht gelöscht werden.").arg(tempPath));

    try {
        {
            auto conn = Connection::open(source, false);
            try {
                Stmt st = conn->prepare("VACUUM INTO ?1");
                st.bindText(1, tempPath);
                st.step();
            } catch (...) {
                conn->close();
                throw;
            }
            conn->close();
        }
        syncPath(tempPath, false);
        if (const auto& hook = hookStorage())
            hook("copied");

        // One rename replaces the original; across file systems the copy goes next to it first.
        std::error_code ec;
        std::filesystem::rename(fsPath(tempPath), fsPath(source), ec);
        if (ec == std::errc::cross_device_link) {
            const QString side = source + QStringLiteral(".kompakt");
            ec.clear();
            std::filesystem::copy_file(fsPath(tempPath), fsPath(side),
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (!ec) {
                syncPath(side, false);
                std::filesystem::rename(fsPath(side), fsPath(source), ec);
            }
            if (ec)
                QFile::remove(side);
            else
                QFile::remove(tempPath);
        }
        if (ec)
            fail(DbErrorKind::Other, QStringLiteral("Die komprimierte Datenbank kann %1 nicht ersetzen: %2")
                                         .arg(source, QString::fromStdString(ec.message())));
        syncPath(QFileInfo(source).absolutePath(), true);
    } catch (...) {
        if (QFileInfo::exists(tempPath))
            QFile::remove(tempPath);
        throw;
    }
}

} // namespace kostmo
