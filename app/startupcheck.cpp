// The check of a database file at start.
#include "app/startupcheck.h"

#include "platform/database.h"
#include "platform/filewrite.h"

#include <QDir>
#include <QFileInfo>

namespace kostmo {

namespace {

// The tests run in a fixed order and the first match wins, so a missing file is reported as
// missing whatever kind the error has. The contents are looked at last, once neither the error
// kind nor the file's type has settled the cause.
QString causeOf(const QString& path, const DbError& e)
{
    const QFileInfo fi(path);
    if (e.kind() == DbErrorKind::FileNotFound || !fi.exists())
        return QStringLiteral("fehlt");
    if (e.kind() == DbErrorKind::ReadOnly)
        return QStringLiteral("ist schreibgeschützt");
    if (e.kind() == DbErrorKind::FileInUse)
        return kFileInUseElsewhere;
    // A directory at `path` exists but is no regular file, so it ends here and not at the size
    // test.
    if (e.kind() == DbErrorKind::OtherVersion || !fi.isFile())
        return QStringLiteral("ist keine Kostmo-Datenbank");
    // An empty file is what is left of one cut short; other bytes are some other file.
    if (fi.size() == 0 || databaseFileKind(path) == DatabaseFileKind::Store)
        return e.kind() == DbErrorKind::Damaged ? kFileDamaged
                                                : QStringLiteral("kann nicht gelesen werden (%1)").arg(e.message());
    return QStringLiteral("ist keine Kostmo-Datenbank");
}

// "name;size;msecs of the last change", the line of one file in kostmo.chk.
QString stampLine(const QString& path)
{
    const QFileInfo fi(path);
    // An empty line stands for "no such file"; both users of the stamp test for it.
    if (!fi.isFile())
        return {};
    return QStringLiteral("%1;%2;%3").arg(fi.fileName()).arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch());
}

QString problem(const QString& path, const QString& cause)
{
    return databaseFileMessage(path, cause);
}

} // namespace

QString databaseFileProblem(const QString& path, const QStringList& tables, bool checkPages)
{
    // A DbError from opening, from the page check or from the table lookup ends in the same
    // handler, and causeOf turns it into the wording for the user.
    try {
        auto db = Database::open(path);
        if (checkPages)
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

CleanEnd::CleanEnd(const QString& programDir) : m_dir(programDir) {}

QString CleanEnd::stampFilePath(const QString& programDir)
{
    const QString name = QStringLiteral("kostmo.chk");
    // Without a program directory the bare name is used, relative to the working directory.
    return programDir.isEmpty() ? name : QDir(programDir).filePath(name);
}

bool CleanEnd::unchanged(const QString& fileName) const
{
    QFile f(stampFilePath(m_dir));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString line = stampLine(QDir(m_dir).filePath(fileName));
    // Needed because record() ends the file with a newline: splitting "a\n" gives "a" and an empty
    // string, so the empty line of a missing file would be found and count as unchanged.
    if (line.isEmpty())
        return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The whole line is compared, so name, size and time must all agree; one changed byte count or
    // time stamp is enough for a new page check.
    return lines.contains(line);
}

void CleanEnd::record(const QStringList& fileNames) const
{
    QStringList lines;
    for (const QString& name : fileNames) {
        const QString line = stampLine(QDir(m_dir).filePath(name));
        // A file that is absent gets no line, and unchanged() then returns false for it.
        if (!line.isEmpty())
            lines << line;
    }
    // Not being able to write it only costs the next start its page check.
    writeWholeFile(stampFilePath(m_dir), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

} // namespace kostmo
