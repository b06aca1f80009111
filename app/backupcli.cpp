// The headless commands backup and restore.
#include "app/backupcli.h"

#include "app/backup.h"
#include "app/programlock.h"
#include "core/settings.h"
#include "core/userstore.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dberror.h"
#include "platform/profile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace kostmo {

namespace {

// Runs backup and restore from the command line. The arguments are parsed first, then the settings
// file is located and the program directory read from it. The directory is locked and a restore
// left half done is taken up again before the command itself starts. Success is reported on `out`
// and errors on `err`; the number returned tells a mistake in the call from a problem with the
// data.
constexpr int kOk = 0;
constexpr int kProblems = 1;
constexpr int kUsage = 2;

QString synopsis(const QString& command)
{
    return QStringLiteral("kostmo %1 [--ini FILE] ARCHIV").arg(command);
}

// The collection the current user opened last; empty when none or when it is gone.
QString rememberedCollection(const QString& programDir)
{
    // A backup can do without the collection, so a DbError from kostat.mdb gives an empty path
    // instead of ending the command. `db` is declared before `users`, which is attached to it and
    // so destroyed first.
    try {
        const std::unique_ptr<Database> db = Database::open(QDir(programDir).filePath(QStringLiteral("kostat.mdb")));
        UserStore users;
        users.attach(db.get());
        if (!users.openCurrentUserTable())
            return {};
        const QString path = users.lastCollection().valueOr(QString());
        // writeBackup fails when a listed file is missing, so a collection deleted or moved since
        // is left out here.
        return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
    } catch (const DbError&) {
        return {};
    }
}

} // namespace

bool isBackupCommand(const QString& command)
{
    return command == QLatin1String("backup") || command == QLatin1String("restore");
}

int runBackupCommand(const QStringList& args, const Clock& clock, QTextStream& out, QTextStream& err)
{
    const QString command = args.value(0);
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption iniOption(QStringLiteral("ini"), QString(), QStringLiteral("FILE"));
    parser.addOption(help);
    parser.addOption(iniOption);
    auto usage = [&](const QString& why) {
        err << "kostmo " << command << ": " << why << "\nAufruf: " << synopsis(command) << "\n";
        err.flush();
        return kUsage;
    };
    // The parser skips the first argument as the program's name, so one is put in place of the
    // command word.
    if (!parser.parse(QStringList{QStringLiteral("kostmo")} + args.mid(1)))
        return usage(parser.errorText());
    // Asked before the arguments are counted: `kostmo backup --help` works without an archive.
    if (parser.isSet(help)) {
        out << "Aufruf: " << synopsis(command) << "\n"
            << (command == QLatin1String("backup")
                    ? QStringLiteral("Sichert diaet.mdb, kostat.mdb, ko20.ini und die zuletzt geöffnete Meal-Master "
                                     "Datenbank in die Datei ARCHIV.\n")
                    : QStringLiteral("Stellt die Dateien aus der Sicherung ARCHIV wieder her; die ersetzten Dateien "
                                     "bleiben als NAME.vorher daneben.\n"))
            << "  --ini FILE   ko20.ini an anderer Stelle\n";
        out.flush();
        return kOk;
    }
    if (parser.positionalArguments().size() != 1)
        return usage(QStringLiteral("Es wird genau eine Sicherungsdatei erwartet."));
    const QString archive = parser.positionalArguments().constFirst();

    const QString iniFile = locateIniFile(parser.value(iniOption));
    if (!QFileInfo::exists(iniFile)) {
        err << QDir::toNativeSeparators(iniFile) << ": Die Einstellungsdatei fehlt.\n";
        err.flush();
        return kUsage;
    }
    const QString programDir = getProfileString(QString::fromLatin1(ini::kPathSection),
                                                QString::fromLatin1(ini::kPathKey), QString(), iniFile);

    // Held until the method returns, so it covers the whole backup or restore.
    ProgramLock lock;
    if (!lock.acquire(programDir)) {
        err << programDirInUseMessage(programDir) << "\n";
        err.flush();
        return kProblems;
    }
    // Comes before kostat.mdb is opened for the remembered collection, and before a new restore
    // overwrites the journal that the unfinished one needs.
    finishInterruptedRestore(programDir);
    BackupSources files{programDir, iniFile, rememberedCollection(programDir)};

    if (command == QLatin1String("backup")) {
        // The day comes from the clock passed in, the time of day from the system.
        const BackupOutcome o = writeBackup(files, archive, QDateTime(clock.today(), QTime::currentTime()));
        if (!o.ok()) {
            err << o.message << "\n";
            err.flush();
            return kProblems;
        }
        out << "Die Daten wurden in " << QDir::toNativeSeparators(archive) << " gesichert.\n";
        out.flush();
        return kOk;
    }

    const BackupOutcome o = restoreBackup(files, archive);
    if (!o.ok()) {
        err << o.message << "\n";
        err.flush();
        // An unreadable or foreign archive means the wrong file was named, which counts as a
        // mistake in the call and gives 2. A damaged or newer archive and a failed write give 1.
        const bool usageLike = o.kind == BackupOutcome::Kind::Unreadable || o.kind == BackupOutcome::Kind::Foreign;
        return usageLike ? kUsage : kProblems;
    }
    out << "Die Daten wurden aus " << QDir::toNativeSeparators(archive) << " wiederhergestellt.\n";
    out.flush();
    return kOk;
}

} // namespace kostmo
