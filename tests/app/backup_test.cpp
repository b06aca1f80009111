// Backup and restore: the archive, the refusals that leave everything as it was, a backup taken
// while another connection writes, and restores killed at random moments.
#include "app/backup.h"
#include "app/backupcli.h"
#include "app/programlock.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <map>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

using namespace kostmo;
using namespace Qt::StringLiterals;
using kostmo::test::TestEnv;

namespace {

// Backs up and restores the program directory of a TestEnv and judges the result mainly by the
// SHA-256 sums of its two databases and its ini file. The fixture fills that directory before each
// test; a test then typically makes an archive, changes the live files so that the two states
// differ, restores, and compares one map of sums with another. Some tests go through the command
// function to see exit codes and printed text, others call writeBackup and restoreBackup directly
// to see the outcome itself. The last two run against a second thread that keeps writing and
// against child processes that are killed.
QByteArray sha(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives a word no hex digest can equal, so a vanished file shows
    // as a difference between two maps of sums.
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

struct Ran {
    int code;
    QString out;
    QString err;
};

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.install();
        env.addUser(u"Anna"_s, test::sampleReference());
        env.setCurrentUser(u"Anna"_s);
        // Apfel is there before any backup, while tests add Birne after it, so looking up the two
        // tells which state the files are in.
        env.addFood({u"Apfel"_s, {}});
        env.addIntake(u"Anna"_s, u"22-12-26"_s);
    }
    Ran run(const QStringList& args)
    {
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        // The arguments start with the subcommand, without a program name. Both streams write into
        // the local strings, which are then returned with the exit code.
        const int code = runBackupCommand(args, env.clock, o, e);
        return {code, out, err};
    }
    QStringList withIni(const QString& command, const QString& archive)
    {
        return {command, u"--ini"_s, env.iniFile(), archive};
    }
    // These three files make up one state. A remembered collection is not among them, so its test
    // has to check it separately.
    QStringList files() const { return {env.path(u"diaet.mdb"_s), env.path(u"kostat.mdb"_s), env.iniFile()}; }
    std::map<QString, QByteArray> sums() const
    {
        // The key is the full path as files() spells it; a lookup with at() under another spelling
        // throws.
        std::map<QString, QByteArray> m;
        for (const QString& f : files())
            m[f] = sha(f);
        return m;
    }
    // The archive is neither in files() nor matched by the patterns for leftovers, so writing it
    // leaves the sums alone and cleaning up keeps it.
    QString archive() const { return env.path(u"sicherung.zip"_s); }

    TestEnv env;
};

} // namespace

TEST_F(BackupTest, RestoreBringsBackTheBackedUpFilesAndKeepsTheReplacedOnes)
{
    const Ran b = run(withIni(u"backup"_s, archive()));
    ASSERT_EQ(b.code, 0) << b.err.toStdString();
    EXPECT_EQ(b.out, u"Die Daten wurden in "_s + QDir::toNativeSeparators(archive()) + u" gesichert.\n"_s);

    // The manifest names every file with its size and checksum.
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(archive()).constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(z);
    QStringList names;
    // The entry count is signed, with -1 for a null archive, while the index of zip_get_name is
    // unsigned; hence the signed counter and the cast.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    zip_discard(z);
    // The order is compared too, with the manifest first. No collection is remembered here, so
    // there are exactly four entries.
    EXPECT_EQ(names, (QStringList{u"manifest.json"_s, u"diaet.mdb"_s, u"kostat.mdb"_s, u"ko20.ini"_s}));

    env.addFood({u"Birne"_s, {}});
    env.setIni(u"Allgemeines"_s, u"Autojoker"_s, u"0"_s);
    // Taken after the changes and before the restore: the .vorher files must match these sums, not
    // those of the backed-up files.
    const auto changed = sums();

    const Ran r = run(withIni(u"restore"_s, archive()));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"Die Daten wurden aus "_s + QDir::toNativeSeparators(archive()) + u" wiederhergestellt.\n"_s);
    EXPECT_EQ(sha(env.path(u"diaet.mdb.vorher"_s)), changed.at(env.path(u"diaet.mdb"_s)));
    EXPECT_EQ(sha(env.iniFile() + u".vorher"_s), changed.at(env.iniFile()));
    EXPECT_FALSE(QFile::exists(restoreJournalPath(env.programDir())));

    // The program starts on the restored files: no "Birne", the old settings, the intake record.
    auto ctx = env.startContext();
    // The ini file was set to 0 after the backup, so reading 1 shows that the later value is gone.
    EXPECT_EQ(ctx->settings.autojoker, u"1"_s);
    EXPECT_TRUE(ctx->foods().findByName(u"Apfel"_s).value());
    EXPECT_FALSE(ctx->foods().findByName(u"Birne"_s).value());
    EXPECT_EQ(ctx->intake().records(u"Anna"_s).value().size(), 1u);
    EXPECT_EQ(ctx->programDir, env.programDir());
}

TEST_F(BackupTest, TheRememberedCollectionGoesIntoTheBackupAndComesBack)
{
    const QString collection = env.path(u"rezepte.mdb"_s);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(collection).constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE mmrezepte (Titel TEXT); INSERT INTO mmrezepte VALUES ('Suppe')", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
    {
        // The context ends with this block, so the backup has to find the collection's path in the
        // stored data and not in a running program.
        auto ctx = env.startContext();
        ASSERT_TRUE(ctx->users().writeLastCollection(collection).ok());
    }
    ASSERT_EQ(run(withIni(u"backup"_s, archive())).code, 0);
    // With the original deleted, the collection opened below can only have come out of the
    // archive.
    QFile::remove(collection);
    const Ran r = run(withIni(u"restore"_s, archive()));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    sqlite3* db = nullptr;
    // Read-only mode matters: a plain sqlite3_open would create an empty database if the file had
    // not come back, and the failure would only show later.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(collection).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Titel FROM mmrezepte", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "Suppe");
    // The text pointer from sqlite3_column_text is valid only until the statement is finalized, so
    // the comparison comes first.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(BackupTest, DamagedForeignAndNewerArchivesAreRefusedWithNothingChanged)
{
    ASSERT_EQ(run(withIni(u"backup"_s, archive())).code, 0);
    QFile good(archive());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();

    // An archive whose manifest is replaced by `manifest`, or that lacks one.
    auto withManifest = [&](const QString& path, const QByteArray& manifest) {
        // QFile::copy does not overwrite, so each call needs a path that does not exist yet.
        QFile::copy(archive(), path);
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &error);
        zip_int64_t at = zip_name_locate(z, "manifest.json", 0);
        if (manifest.isEmpty()) {
            zip_delete(z, zip_uint64_t(at));
        } else {
            // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
            // zip_close. The manifest must therefore live until then, which the reference
            // parameter ensures.
            zip_source_t* s = zip_source_buffer(z, manifest.constData(), zip_uint64_t(manifest.size()), 0);
            zip_file_replace(z, zip_uint64_t(at), s, 0);
        }
        zip_close(z);
        return path;
    };
    auto readManifest = [&] {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(archive()).constData(), ZIP_RDONLY, &error);
        zip_file_t* f = zip_fopen(z, "manifest.json", 0);
        QByteArray m(1 << 16, '\0');
        // zip_fread returns the bytes actually read, so the 65536-byte buffer shrinks to the
        // manifest's real length and carries no trailing zeros.
        m.resize(zip_fread(f, m.data(), zip_uint64_t(m.size())));
        zip_fclose(f);
        zip_discard(z);
        return m;
    };
    const QByteArray manifest = readManifest();
    auto writeFile = [&](const QString& name, const QByteArray& data) {
        const QString path = env.path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    };
    QByteArray wrongSum = manifest;
    // The searched text is 11 characters long, so the sum points at the first digit of the
    // checksum: found at 40, the digit is at 51.
    const qsizetype at = wrongSum.indexOf("\"sha256\": \"") + 11;
    // Swapping to a or b always changes the digit and keeps it valid hex, so the manifest still
    // parses and only the comparison of sums can fail.
    wrongSum[at] = wrongSum[at] == 'a' ? 'b' : 'a';
    QByteArray newer = manifest;
    // The checksums stay correct here, which leaves the format version as the only reason to
    // refuse.
    newer.replace("\"formatVersion\": 1", "\"formatVersion\": 2");

    // Code 2 goes with files that are no backup at all, code 1 with a backup that is damaged or
    // too new. A zip keeps its directory at the end, so the first half alone cannot be opened.
    const struct {
        QString archive;
        int code;
        QString message;
    } cases[] = {
        {env.path(u"fehlt.zip"_s), 2, u"ist keine lesbare Sicherung."_s},
        {writeFile(u"text.zip"_s, "kein Archiv"), 2, u"ist keine lesbare Sicherung."_s},
        {writeFile(u"halb.zip"_s, bytes.left(bytes.size() / 2)), 2, u"ist keine lesbare Sicherung."_s},
        {withManifest(env.path(u"fremd.zip"_s), QByteArray()), 2, u"ist keine Sicherung von Kostmo."_s},
        {withManifest(env.path(u"summe.zip"_s), wrongSum), 1, u"ist beschädigt."_s},
        {withManifest(env.path(u"neuer.zip"_s), newer), 1, u"stammt von einer neueren Kostmo-Version."_s},
    };
    // Makes the live files differ from the archive; otherwise a restore that wrongly went through
    // could leave equal sums.
    env.addFood({u"Birne"_s, {}});
    const auto before = sums();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive.toStdString());
        const Ran r = run(withIni(u"restore"_s, c.archive));
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(sums(), before);
        // No staged file, replaced file or journal may remain. Nothing is reset between the cases,
        // so a leftover would also show up in the next one.
        const QStringList left = QDir(env.programDir()).entryList({u"*.neu"_s, u"*.vorher"_s, u"kostmo.restore"_s});
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

TEST_F(BackupTest, ADatabaseInTheArchiveThatFailsItsChecksIsRefused)
{
    // kostat.mdb replaced by a file without the Kostmo tables, with a matching manifest.
    const QString foreign = env.path(u"leer.mdb"_s);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE andere (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The real database is moved aside first because QFile::copy would not replace it.
    QFile::rename(env.path(u"kostat.mdb"_s), env.path(u"kostat.echt"_s));
    QFile::copy(foreign, env.path(u"kostat.mdb"_s));
    // Making the archive is expected to succeed with the foreign file in place; it is the restore
    // that must notice the absent tables.
    ASSERT_TRUE(writeBackup({env.programDir(), env.iniFile(), {}}, archive(), QDateTime::currentDateTime()).ok());
    // QFile::rename does not overwrite either, so the foreign file has to go before the real one
    // can return.
    QFile::remove(env.path(u"kostat.mdb"_s));
    QFile::rename(env.path(u"kostat.echt"_s), env.path(u"kostat.mdb"_s));

    const auto before = sums();
    const BackupOutcome o = restoreBackup({env.programDir(), env.iniFile(), {}}, archive());
    EXPECT_EQ(o.kind, BackupOutcome::Kind::Damaged);
    EXPECT_TRUE(o.message.contains(u"kostat.mdb ist keine Kostmo-Datenbank"_s)) << o.message.toStdString();
    EXPECT_EQ(sums(), before);
}

TEST_F(BackupTest, ARestoreWhileTheProgramRunsOnTheDirectoryIsRefused)
{
    ASSERT_EQ(run(withIni(u"backup"_s, archive())).code, 0);
    // The lock is held until the end of the test by this same process, so the refusal has to work
    // within one process as well as between two.
    ProgramLock running;
    ASSERT_TRUE(running.acquire(env.programDir()));
    const auto before = sums();
    const Ran r = run(withIni(u"restore"_s, archive()));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, programDirInUseMessage(env.programDir()) + u"\n"_s);
    EXPECT_EQ(sums(), before);
}

TEST_F(BackupTest, UsageErrorsExitWith2)
{
    EXPECT_EQ(run({u"backup"_s}).code, 2);
    EXPECT_EQ(run({u"restore"_s, u"a.zip"_s, u"b.zip"_s}).code, 2);
    EXPECT_EQ(run({u"backup"_s, u"--ini"_s, env.path(u"fehlt.ini"_s), archive()}).code, 2);
    const Ran bad = run({u"backup"_s, u"--unbekannt"_s, archive()});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.startsWith(u"kostmo backup: "_s)) << bad.err.toStdString();
}

TEST_F(BackupTest, ABackupTakenWhileAnotherConnectionWritesIsConsistent)
{
    std::atomic<bool> stop = false;
    std::atomic<int> written = 0;
    std::thread writer([&] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(env.path(u"kostat.mdb"_s)).constData(), &db);
        // Lets the writer wait up to five seconds for a lock that a backup holds instead of
        // failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS last (n INTEGER, filler TEXT)", nullptr, nullptr, nullptr);
        while (!stop) {
            // BEGIN IMMEDIATE takes the write lock at the start of the transaction, and 3000
            // random bytes per row keep the file growing while it is being copied.
            sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO last VALUES (1, randomblob(3000)); COMMIT", nullptr, nullptr,
                         nullptr);
            ++written;
            usleep(300);
        }
        sqlite3_close(db);
    });
    // Waits for 50 rounds of the writer, so that the first backup meets a writer already at work.
    while (written < 50)
        std::this_thread::yield();
    for (int i = 0; i < 3; ++i) {
        const QString path = env.path(u"lauf%1.zip"_s.arg(i));
        const BackupOutcome o = writeBackup({env.programDir(), env.iniFile(), {}}, path, QDateTime::currentDateTime());
        ASSERT_TRUE(o.ok()) << o.message.toStdString();
        // A restore runs the integrity check on every database before it changes anything.
        TestEnv other;
        // The restore goes into a second environment because the first is still being written to.
        other.install();
        const BackupOutcome r = restoreBackup({other.programDir(), other.iniFile(), {}}, path);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
    }
    // The flag must be set before join, or the loop never ends; the join must come before the
    // captured locals are destroyed.
    stop = true;
    writer.join();
}

TEST_F(BackupTest, ARestoreKilledAtAnyMomentLeavesTheOldOrTheNewSet)
{
    ASSERT_EQ(run(withIni(u"backup"_s, archive())).code, 0);
    env.addFood({u"Birne"_s, {}});
    env.setIni(u"Allgemeines"_s, u"BE"_s, u"1"_s);

    const QString saved = env.path(u"alt"_s);
    QDir().mkpath(saved);
    for (const QString& f : files())
        QFile::copy(f, saved + u"/"_s + QFileInfo(f).fileName());
    // Starts a trial from the old files with no journal or replaced files from the trial before.
    // Each file is removed first because QFile::copy does not overwrite.
    auto resetToOld = [&] {
        for (const QString& f : files()) {
            QFile::remove(f);
            QFile::copy(saved + u"/"_s + QFileInfo(f).fileName(), f);
        }
        for (const QString& left : QDir(env.programDir()).entryList({u"*.neu"_s, u"*.vorher"_s, u"kostmo.restore"_s}))
            QFile::remove(env.path(left));
    };
    const auto oldSet = sums();

    QElapsedTimer timer;
    timer.start();
    // One undisturbed restore supplies two things: the duration that scales the kill times and the
    // sums of the new set.
    ASSERT_TRUE(restoreBackup({env.programDir(), env.iniFile(), {}}, archive()).ok());
    const qint64 fullNs = timer.nsecsElapsed();
    const auto newSet = sums();
    // If both sets were equal, the trials could not tell one outcome from the other.
    ASSERT_NE(oldSet, newSet);

    int oldSeen = 0;
    int newSeen = 0;
    for (int trial = 0; trial < 100; ++trial) {
        resetToOld();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool ok = restoreBackup({env.programDir(), env.iniFile(), {}}, archive()).ok();
            // _exit skips destructors and exit handlers, so the child does not tear down the
            // environment it shares on disk with the parent.
            _exit(ok ? 0 : 1);
        }
        // Anywhere from before the start to a little after the end of a whole restore.
        const qint64 delayUs = qint64(QRandomGenerator::global()->bounded(double(fullNs) * 1.3 / 1000.0));
        usleep(useconds_t(delayUs));
        // A child that has already finished stays a zombie until waitpid, so its process id cannot
        // have passed to another process.
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before its files are touched and compared.
        waitpid(child, &status, 0);

        // Recovery works from what the killed child left on disk; only after it must the files be
        // one complete set, never a mixture.
        finishInterruptedRestore(env.programDir());
        const auto now = sums();
        EXPECT_TRUE(now == oldSet || now == newSet) << "trial " << trial << " after " << delayUs << " us";
        // A comparison adds 0 or 1, and as the sets differ, at most one of the counters rises per
        // trial.
        oldSeen += now == oldSet;
        newSeen += now == newSet;
        EXPECT_FALSE(QFile::exists(restoreJournalPath(env.programDir())));
    }
    // Both outcomes occur, so the kills landed inside the restore.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}
