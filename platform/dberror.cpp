// Failures of the database layer.
#include "platform/dberror.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace kostmo {

namespace {
// Process-wide on purpose: a damaged file met by any store of the run counts, so that the end of
// the run is not marked clean (KostmoApp).
std::atomic<int> s_damageCount{0};
} // namespace

DbError::DbError(DbErrorKind kind, const QString& message) : std::runtime_error(message.toStdString()), m_kind(kind)
{
    // Counts constructions, not throws: copying an existing error leaves the tally unchanged.
    if (kind == DbErrorKind::Damaged)
        ++s_damageCount;
}

int DbError::damageCount()
{
    return s_damageCount;
}

int DbError::code() const
{
    return dbErrorCode(m_kind);
}

int dbErrorCode(DbErrorKind kind)
{
    switch (kind) {
    case DbErrorKind::NoCurrentRecord:
        return 3021;
    case DbErrorKind::NullValue:
        return 94;
    case DbErrorKind::Damaged:
        return 3049;
    case DbErrorKind::ValueDoesNotFit:
        return 3163;
    case DbErrorKind::NoSuchTable:
        return 3265;
    case DbErrorKind::RecordDeleted:
        return 3167;
    case DbErrorKind::FileInUse:
        return 3356;
    case DbErrorKind::OtherVersion:
        return 3343;
    case DbErrorKind::NotADatabase:
        return 3044;
    case DbErrorKind::FileNotFound:
        return 3024;
    case DbErrorKind::ReadOnly:
        return 3051;
    // Other has no number of its own and falls through to the general 3000 below.
    case DbErrorKind::Other:
        break;
    }
    return 3000;
}

QString databaseFileMessage(const QString& path, const QString& cause)
{
    const QFileInfo fi(path);
    return QStringLiteral("Die Datei %1 in %2 %3.")
        .arg(fi.fileName(), QDir::toNativeSeparators(fi.absolutePath()), cause);
}

} // namespace kostmo
