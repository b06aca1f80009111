// The check of a database file at start.
#include "app/startupcheck.h"

#include "platform/database.h"

#include <QDir>
#include <QFileInfo>

namespace kostmo {

namespace {

QString causeOf(const QString& path, const DbError& e)
{
    const QFileInfo fi(path);
    if (e.kind() == DbErrorKind::FileNotFound || !fi.exists())
        return QStringLiteral("fehlt");
    if (e.kind() == DbErrorKind::ReadOnly)
        return QStringLiteral("ist schreibgeschützt");
    if (e.kind() == DbErrorKind::OtherVersion || !fi.isFile())
        return QStringLiteral("ist keine Kostmo-Datenbank");
    // An empty file is what is left of one cut short; other bytes are some other file.
    if (fi.size() == 0 || databaseFileKind(path) == DatabaseFileKind::Store)
        return e.kind() == DbErrorKind::Damaged ? QStringLiteral("ist beschädigt")
                                                : QStringLiteral("kann nicht gelesen werden (%1)").arg(e.message());
    return QStringLiteral("ist keine Kostmo-Datenbank");
}

QString problem(const QString& path, const QString& cause)
{
    const QFileInfo fi(path);
    return QStringLiteral("Die Datei %1 in %2 %3.")
        .arg(fi.fileName(), QDir::toNativeSeparators(fi.absolutePath()), cause);
}

} // namespace

QString databaseFileProblem(const QString& path, const QStringList& tables)
{
    try {
        auto db = Database::open(path);
        db->checkIntegrity();
        for (const QString& table : tables) {
            if (!db->hasTable(table))
                return problem(path, QStringLiteral("ist keine Kostmo-Datenbank"));
        }
    } catch (const DbError& e) {
        return problem(path, causeOf(path, e));
    }
    return {};
}

} // namespace kostmo
