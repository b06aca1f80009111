// Backup and restore: a zip archive written with libzip, databases copied with SQLite's online
// backup, and a restore that switches files through a journal.
#include "app/backup.h"

#include "core/settings.h"
#include "core/usertables.h"
#include "mealmaster/mmrezepte.h"
#include "nutrition/kaltab.h"
#include "platform/profile.h"
#include "platform/sqlitefold.h"
#include "statistics/statistiktabelle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace kostmo {

namespace {

// Saves the program's data to one archive and brings it back as a whole set. Both directions start
// from the same member list. Saving copies each database to a work directory, hashes what will be
// packed, lists it in the manifest and renames the finished archive into place. Restoring checks
// the archive against that manifest, writes each member beside its target and only then starts to
// rename. The journal's state decides what becomes of an interrupted run: "prepare" means the
// staged files are thrown away, "switch" means the renames are finished.
const QString kManifest = QStringLiteral("manifest.json");
const QString kFormatTag = QStringLiteral("Kostmo-Sicherung");
const QString kStagedSuffix = QStringLiteral(".neu");
const QString kPreviousSuffix = QStringLiteral(".vorher");

// One file of the set: its role, its name in the archive, where it lives.
struct Member {
    QString role; // "diaet", "kostat", "ini", "collection"
    QString entry;
    QString path;
};

BackupOutcome failure(BackupOutcome::Kind kind, const QString& message)
{
    return {kind, message};
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Syncing a file makes its content last; syncing a directory does the same for the names in it,
// which a rename changes. Both are needed before a later step may rely on a file being there after
// a power cut.
bool syncPath(const QString& path, bool directory = false)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncDirOf(const QString& path)
{
    return syncPath(QFileInfo(path).absolutePath(), true);
}

// `*ok` is false when the file cannot be opened or read to its end; the returned hash then means
// nothing.
QByteArray sha256Of(const QString& path, bool* ok)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    *ok = f.open(QIODevice::ReadOnly) && hash.addData(&f);
    return hash.result().toHex();
}

// Copies the database at `from` into a new file `to` while other connections may be writing.
bool copyDatabase(const QString& from, const QString& to, QString* why)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    // SQLite usually hands out a handle even when opening fails, and it has to be closed too;
    // closing a null handle does nothing.
    auto closeBoth = [&] {
        sqlite3_close(src);
        sqlite3_close(dst);
    };
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(QFile::encodeName(to).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(src && sqlite3_errcode(src) != SQLITE_OK ? src : dst));
        closeBoth();
        return false;
    }
    sqlite3_busy_timeout(src, 10000);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) {
        *why = QString::fromUtf8(sqlite3_errmsg(dst));
        closeBoth();
        return false;
    }
    // All pages in one step under one read lock: a writer waits, and the copy never restarts.
    int rc;
    do {
        // -1 asks for all remaining pages, so success shows up as SQLITE_DONE. A busy or locked
        // database is tried again after 20 ms for as long as that lasts; other errors end the
        // loop.
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    // An error during the copy is also left in the destination handle by the finish call, so both
    // codes must be good.
    const bool ok = rc == SQLITE_DONE && sqlite3_errcode(dst) == SQLITE_OK;
    if (!ok)
        *why = QString::fromUtf8(sqlite3_errstr(rc));
    closeBoth();
    return ok;
}

// Empty when the database at `path` passes the integrity check and holds every table.
QString databaseProblem(const QString& path, const QStringList& tables)
{
    sqlite3* db = nullptr;
    QString problem;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("lässt sich nicht öffnen");
    }
    // The indexes are ordered by the program's collation.
    store::registerTextFunctions(db);
    // Runs a query and returns the code of its first step; SQLITE_ROW means that it found
    // something. A null `bind` leaves the statement without a parameter. The text is copied before
    // finalize, which frees the column's memory.
    auto single = [&](const char* sql, const QString& bind, QString* text) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK && !bind.isNull()) {
            const QByteArray b = bind.toUtf8();
            sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && text)
            *text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return rc;
    };
    QString check;
    if (single("PRAGMA integrity_check", QString(), &check) != SQLITE_ROW || check != QLatin1String("ok")) {
        problem = QStringLiteral("ist beschädigt");
    } else {
        for (const QString& t : tables) {
            if (single("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", t, nullptr) !=
                SQLITE_ROW) {
                problem = QStringLiteral("ist keine Kostmo-Datenbank");
                break;
            }
        }
    }
    sqlite3_close(db);
    return problem;
}

// The tables a file must hold to be accepted for its role. An intact SQLite file of another
// program, or diaet and kostat mixed up, is refused by them.
QStringList tablesOf(const QString& role)
{
    if (role == QLatin1String("diaet"))
        return {QString::fromLatin1(kaltab::kTable)};
    if (role == QLatin1String("kostat"))
        return {QString::fromLatin1(kobenutzer::kTable), QString::fromLatin1(userdaten::kTable),
                QString::fromLatin1(statistiktabelle::kTable)};
    if (role == QLatin1String("collection"))
        return {QString::fromLatin1(mmrezepte::kTable)};
    return {};
}

// Every role but the ini counts as a database. The restore turns away unknown roles through
// placeOf before it asks here.
bool isDatabase(const QString& role)
{
    return role != QLatin1String("ini");
}

// An empty program directory stands for the current one. The collection is optional and keeps its
// file name under a folder of its own: /daten/diaet.mdb becomes collection/diaet.mdb and does not
// clash with the entry of the food database.
std::vector<Member> membersOf(const BackupSources& s)
{
    const QDir dir(s.programDir.isEmpty() ? QDir::currentPath() : s.programDir);
    std::vector<Member> m{
        {QStringLiteral("diaet"), QStringLiteral("diaet.mdb"), dir.filePath(QStringLiteral("diaet.mdb"))},
        {QStringLiteral("kostat"), QStringLiteral("kostat.mdb"), dir.filePath(QStringLiteral("kostat.mdb"))},
        {QStringLiteral("ini"), QStringLiteral("ko20.ini"), s.iniFile},
    };
    if (!s.collection.isEmpty())
        m.push_back({QStringLiteral("collection"), QStringLiteral("collection/") + QFileInfo(s.collection).fileName(),
                     QFileInfo(s.collection).absoluteFilePath()});
    return m;
}

// Drops an archive without writing pending additions. A successful zip_close has already freed the
// handle, so the owner must release it then.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

QString zipError(zip_t* z)
{
    return QString::fromUtf8(zip_strerror(z));
}

// --- the switch journal ---------------------------------------------------------------------

struct Switch {
    QString target;
    QString staged;
    QString previous;
};

// The journal goes to a temporary file, is synced and renamed over the old one, so a reader finds
// either the former state or the new one, not a mix. The directory sync makes the rename itself
// last.
bool writeJournal(const QString& path, const QString& state, const std::vector<Switch>& files)
{
    QJsonArray list;
    for (const Switch& s : files)
        list.append(QJsonObject{{QStringLiteral("target"), s.target},
                                {QStringLiteral("staged"), s.staged},
                                {QStringLiteral("previous"), s.previous}});
    const QByteArray data =
        QJsonDocument(QJsonObject{{QStringLiteral("state"), state}, {QStringLiteral("files"), list}}).toJson();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.flush() || ::fsync(f.handle()) != 0 ||
        !f.commit())
        return false;
    return syncDirOf(path);
}

// Data that is not valid JSON parses to an empty object, which leaves the state empty and gives
// false. Entries are appended to `files`, so the caller passes an empty vector.
bool readJournal(const QString& path, QString* state, std::vector<Switch>* files)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    *state = o.value(QStringLiteral("state")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray()) {
        const QJsonObject e = v.toObject();
        files->push_back({e.value(QStringLiteral("target")).toString(), e.value(QStringLiteral("staged")).toString(),
                          e.value(QStringLiteral("previous")).toString()});
    }
    return !state->isEmpty();
}

// rename() takes the place of an existing `to` in one step, where QFile::rename would refuse. It
// works only within one file system, so staged files, replaced files and the unfinished archive
// are kept beside their destination.
bool replace(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Moves every staged file into place, the old one aside. Each step can run again after a crash.
bool applySwitch(const std::vector<Switch>& files)
{
    // Failures are collected without stopping: each counted rename stands left of `&& ok`, so it
    // runs even when an earlier file failed.
    bool ok = true;
    for (const Switch& s : files) {
        if (!QFileInfo::exists(s.staged))
            continue; // done before the crash
        // Trace for diaet.mdb: the target becomes diaet.mdb.vorher, then diaet.mdb.neu becomes
        // diaet.mdb. After a crash between the two, the target is missing while the staged file is
        // there; this test then skips the first half, so the .vorher just made is not deleted.
        if (QFileInfo::exists(s.target)) {
            QFile::remove(s.previous);
            ok = replace(s.target, s.previous) && ok;
            // A hot rollback journal belongs to the old file, not to the one coming in.
            const QString hot = s.target + QStringLiteral("-journal");
            if (QFileInfo::exists(hot))
                replace(hot, s.previous + QStringLiteral("-journal"));
        }
        ok = replace(s.staged, s.target) && ok;
        syncDirOf(s.target);
    }
    return ok;
}

} // namespace

QString restoreJournalPath(const QString& programDir)
{
    return QDir(programDir.isEmpty() ? QDir::currentPath() : programDir).filePath(QStringLiteral("kostmo.restore"));
}

// Gathers copies and hashes first, then packs, then renames. An error before the rename leaves an
// existing archive of that name as it was, and the work directory is removed when the method
// returns.
BackupOutcome writeBackup(const BackupSources& sources, const QString& archive, const QDateTime& now)
{
    using Kind = BackupOutcome::Kind;
    // Lies beside the archive so that the final rename stays in one file system. It is declared
    // before the zip handle and so outlives it, which libzip needs: it reads the added files only
    // when the archive is closed.
    QTemporaryDir work(QFileInfo(archive).absolutePath() + QStringLiteral("/.kostmo-sicherung-XXXXXX"));
    if (!work.isValid())
        return failure(
            Kind::Failed,
            QStringLiteral("Die Sicherung %1 kann nicht angelegt werden: %2").arg(native(archive), work.errorString()));

    QJsonArray files;
    std::vector<std::pair<QString, QString>> entries; // archive name, file to add
    for (const Member& m : membersOf(sources)) {
        if (!QFileInfo::exists(m.path))
            return failure(Kind::Failed, QStringLiteral("Die Datei %1 fehlt.").arg(native(m.path)));
        QString copy = m.path;
        if (isDatabase(m.role)) {
            // Named by role, not by file: a collection that is itself called diaet.mdb becomes
            // collection.mdb here and does not overwrite the copy of the food database.
            copy = work.filePath(m.role + QStringLiteral(".mdb"));
            QString why;
            if (!copyDatabase(m.path, copy, &why))
                return failure(Kind::Failed,
                               QStringLiteral("Die Datei %1 kann nicht gesichert werden: %2").arg(native(m.path), why));
        }
        bool ok = false;
        // For a database the hash and size come from the copy, because the original may have
        // changed since.
        const QByteArray sum = sha256Of(copy, &ok);
        if (!ok)
            return failure(Kind::Failed, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(native(m.path)));
        // The restore puts a collection back to this `path`; for the other roles it uses its own
        // targets.
        files.append(QJsonObject{{QStringLiteral("role"), m.role},
                                 {QStringLiteral("name"), m.entry},
                                 {QStringLiteral("path"), m.path},
                                 {QStringLiteral("size"), QFileInfo(copy).size()},
                                 {QStringLiteral("sha256"), QString::fromLatin1(sum)}});
        entries.emplace_back(m.entry, copy);
    }
    const QByteArray manifest = QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormatTag},
                                                          {QStringLiteral("formatVersion"), kBackupFormat},
                                                          {QStringLiteral("programVersion"), QStringLiteral("2.0")},
                                                          {QStringLiteral("date"), now.toString(Qt::ISODate)},
                                                          {QStringLiteral("files"), files}})
                                    .toJson();

    const QString partial = work.filePath(QStringLiteral("archiv.zip"));
    int error = 0;
    ZipPtr z(zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    auto zipFailed = [&](const QString& why) {
        return failure(Kind::Failed,
                       QStringLiteral("Die Sicherung %1 kann nicht geschrieben werden: %2").arg(native(archive), why));
    };
    if (!z)
        return zipFailed(QStringLiteral("Fehler %1").arg(error));
    // libzip does not copy this buffer, and the 0 says it must not free it either, so `manifest`
    // has to live until zip_close.
    zip_source_t* src = zip_source_buffer(z.get(), manifest.constData(), zip_uint64_t(manifest.size()), 0);
    if (!src || zip_file_add(z.get(), qPrintable(kManifest), src, ZIP_FL_ENC_UTF_8) < 0) {
        // A source belongs to the archive only once zip_file_add has succeeded; until then it must
        // be freed here. Freeing a null source does nothing.
        zip_source_free(src);
        return zipFailed(zipError(z.get()));
    }
    for (const auto& [name, file] : entries) {
        zip_source_t* s = zip_source_file(z.get(), QFile::encodeName(file).constData(), 0, -1);
        if (!s || zip_file_add(z.get(), name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(s);
            return zipFailed(zipError(z.get()));
        }
    }
    // The packing and writing take place here, so a full disk or an unreadable member shows up at
    // this call. On failure the handle stays valid and ZipPtr discards it.
    if (zip_close(z.get()) != 0)
        return zipFailed(zipError(z.get()));
    // zip_close has freed the handle; ZipPtr must not discard it again.
    z.release();
    // The finished archive replaces an older one of that name in one step.
    if (!syncPath(partial) || !replace(partial, archive) || !syncDirOf(archive))
        return zipFailed(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// Runs in four stages: read the manifest, plan a target for each member, stage and check all
// members, switch. An error in the first three leaves the current files as they were; one in the
// switch leaves the journal for finishInterruptedRestore to go on from.
BackupOutcome restoreBackup(const BackupSources& targets, const QString& archive)
{
    using Kind = BackupOutcome::Kind;
    const QString name = native(archive);
    int error = 0;
    ZipPtr z(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!z) {
        // Only a file that is missing, cannot be read or is no zip archive counts as unreadable;
        // other errors, such as a failed consistency check, mean a broken archive.
        if (error == ZIP_ER_NOENT || error == ZIP_ER_OPEN || error == ZIP_ER_READ || error == ZIP_ER_NOZIP)
            return failure(Kind::Unreadable, QStringLiteral("%1 ist keine lesbare Sicherung.").arg(name));
        return failure(Kind::Damaged, QStringLiteral("Die Sicherung %1 ist beschädigt.").arg(name));
    }
    // Reads a whole entry into memory. It fails when the entry is missing, its size is unknown or
    // fewer bytes arrive than that size.
    auto readEntry = [&](const QString& entry, QByteArray* data) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(z.get(), entry.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return false;
        zip_file_t* f = zip_fopen(z.get(), entry.toUtf8().constData(), 0);
        if (!f)
            return false;
        data->resize(qsizetype(st.size));
        const zip_int64_t n = zip_fread(f, data->data(), st.size);
        const bool ok = zip_fclose(f) == 0 && n == zip_int64_t(st.size);
        return ok;
    };

    QByteArray manifestData;
    if (!readEntry(kManifest, &manifestData))
        return failure(Kind::Foreign, QStringLiteral("%1 ist keine Sicherung von Kostmo.").arg(name));
    const QJsonObject manifest = QJsonDocument::fromJson(manifestData).object();
    if (manifest.value(QStringLiteral("format")).toString() != kFormatTag)
        return failure(Kind::Foreign, QStringLiteral("%1 ist keine Sicherung von Kostmo.").arg(name));
    // With kBackupFormat at 1, an archive of version 2 is refused and one of version 1 goes on; a
    // missing number reads as 0 and goes on too.
    if (manifest.value(QStringLiteral("formatVersion")).toInt() > kBackupFormat)
        return failure(Kind::Newer,
                       QStringLiteral("Die Sicherung %1 stammt von einer neueren Kostmo-Version.").arg(name));

    // Where each member goes.
    const std::vector<Member> current = membersOf(targets);
    // An unknown role yields an empty path, as does a collection without one in the manifest; the
    // plan then refuses the archive as damaged.
    auto placeOf = [&](const QString& role, const QString& backedUpFrom) -> QString {
        // The restored kostat.mdb names the collection where it was backed up from.
        if (role == QLatin1String("collection"))
            return backedUpFrom;
        for (const Member& m : current)
            if (m.role == role)
                return m.path;
        return {};
    };

    struct Staged {
        QString role;
        QString entry;
        QString target;
        qint64 size;
        QString sha;
    };
    std::vector<Staged> plan;
    for (const QJsonValue& v : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = v.toObject();
        // The size defaults to -1, which no read entry can have, so a member without one fails the
        // later check.
        Staged s{o.value(QStringLiteral("role")).toString(), o.value(QStringLiteral("name")).toString(), QString(),
                 qint64(o.value(QStringLiteral("size")).toDouble(-1)), o.value(QStringLiteral("sha256")).toString()};
        s.target = placeOf(s.role, o.value(QStringLiteral("path")).toString());
        if (s.target.isEmpty() || s.entry.isEmpty())
            return failure(Kind::Damaged, QStringLiteral("Die Sicherung %1 ist beschädigt.").arg(name));
        plan.push_back(s);
    }
    // The collection is not demanded, since a backup holds one only if one was known.
    for (const char* needed : {"diaet", "kostat", "ini"}) {
        bool found = false;
        for (const Staged& s : plan)
            found = found || s.role == QLatin1String(needed);
        if (!found)
            return failure(Kind::Damaged, QStringLiteral("Die Sicherung %1 ist unvollständig.").arg(name));
    }

    // Nothing is touched before every member is written beside its target and checked.
    const QString journal = restoreJournalPath(targets.programDir);
    std::vector<Switch> switches;
    // `switches` gets the same order as `plan`; the staging loop pairs them by index. diaet.mdb is
    // staged as diaet.mdb.neu, and its old file will be diaet.mdb.vorher.
    for (const Staged& s : plan)
        switches.push_back({s.target, s.target + kStagedSuffix, s.target + kPreviousSuffix});
    // The journal goes last: a crash while staged files are being removed still leaves their names
    // for the next start.
    auto dropStaged = [&] {
        for (const Switch& s : switches)
            QFile::remove(s.staged);
        QFile::remove(journal);
    };
    // Written before the first staged file exists, so a crash while staging leaves a list of what
    // to remove.
    if (!writeJournal(journal, QStringLiteral("prepare"), switches))
        return failure(Kind::Failed, QStringLiteral("Die Wiederherstellung kann nicht beginnen: %1 lässt sich "
                                                    "nicht schreiben.")
                                         .arg(native(journal)));

    // Read before the switch replaces the ini. The staged ini gets this value in place of its own,
    // so a set backed up in another directory does not point back there.
    const QString currentPfad = getProfileString(QString::fromLatin1(ini::kPathSection),
                                                 QString::fromLatin1(ini::kPathKey), QString(), targets.iniFile);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const Staged& s = plan[i];
        const QString staged = switches[i].staged;
        QByteArray data;
        // Compared before the ini's path line is changed, as the manifest describes the file as it
        // was backed up.
        if (!readEntry(s.entry, &data) || data.size() != s.size ||
            QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() != s.sha.toLatin1()) {
            dropStaged();
            return failure(Kind::Damaged, QStringLiteral("Die Sicherung %1 ist beschädigt.").arg(name));
        }
        QFile out(staged);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size() || !out.flush() ||
            ::fsync(out.handle()) != 0) {
            const QString why = out.errorString();
            out.close();
            dropStaged();
            return failure(Kind::Failed,
                           QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(native(staged), why));
        }
        out.close();
        // A matching hash shows only that the entry is what the manifest lists; the staged file is
        // opened as well to see that it is an intact database with the tables of its role.
        if (isDatabase(s.role)) {
            const QString problem = databaseProblem(staged, tablesOf(s.role));
            if (!problem.isEmpty()) {
                dropStaged();
                return failure(Kind::Damaged,
                               QStringLiteral("Die Sicherung %1 ist beschädigt: %2 %3.").arg(name, s.entry, problem));
            }
        } else if (!writeProfileString(QString::fromLatin1(ini::kPathSection), QString::fromLatin1(ini::kPathKey),
                                       currentPfad, staged) ||
                   !syncPath(staged)) {
            dropStaged();
            return failure(Kind::Failed,
                           QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(native(staged)));
        }
    }
    // The names of the staged files must be on disk before the journal says "switch": applySwitch
    // takes a missing staged file as already moved.
    for (const Switch& s : switches)
        syncDirOf(s.staged);

    // From here on the new set wins: the journal says so before the first file moves.
    if (!writeJournal(journal, QStringLiteral("switch"), switches)) {
        dropStaged();
        return failure(Kind::Failed, QStringLiteral("Die Wiederherstellung kann nicht beginnen: %1 lässt sich "
                                                    "nicht schreiben.")
                                         .arg(native(journal)));
    }
    // On failure the journal stays in state "switch", and the next start works from it and the
    // staged files that have not moved.
    if (!applySwitch(switches))
        return failure(Kind::Failed, QStringLiteral("Die Dateien konnten nicht alle ersetzt werden; der nächste Start "
                                                    "setzt die Wiederherstellung fort."));
    QFile::remove(journal);
    syncDirOf(journal);
    return {};
}

// Without a journal there is nothing to do. In state "switch" the renames are run again, skipping
// files already moved; in another state the staged files are deleted and the old set stays.
void finishInterruptedRestore(const QString& programDir)
{
    const QString journal = restoreJournalPath(programDir);
    if (!QFileInfo::exists(journal))
        return;
    QString state;
    std::vector<Switch> files;
    if (!readJournal(journal, &state, &files)) {
        // A journal cut off while it was first written: nothing had been staged under it yet.
        QFile::remove(journal);
        return;
    }
    if (state == QLatin1String("switch")) {
        if (!applySwitch(files))
            return; // tried again at the next start
    } else {
        for (const Switch& s : files)
            QFile::remove(s.staged);
    }
    QFile::remove(journal);
    syncDirOf(journal);
}

} // namespace kostmo
