// Backup and restore of a program directory's data: one zip archive with the two databases,
// ko20.ini, the Meal-Master collection and a manifest.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kostmo {

// The files one backup holds, by where they live now.
struct BackupSources {
    QString programDir; // holds diaet.mdb and kostat.mdb
    QString iniFile;
    QString collection; // the open or remembered Meal-Master collection; empty when none
};

struct BackupOutcome {
    enum class Kind {
        Done,
        Unreadable, // archive missing or no zip archive
        Foreign,    // a zip archive without a Kostmo manifest
        Damaged,    // checksums, sizes or a database do not pass the checks
        Newer,      // written by a later archive format
        Failed,     // a file could not be read or written
    };
    Kind kind = Kind::Done;
    QString message; // German, for the user; empty when done
    bool ok() const { return kind == Kind::Done; }
};

// The archive's format number; a restore refuses archives of a higher one.
inline constexpr int kBackupFormat = 1;

// Writes `archive` (replacing it only once it is complete). Databases are copied with SQLite's
// online backup, so a copy taken while another program writes is consistent.
BackupOutcome writeBackup(const BackupSources& sources, const QString& archive, const QDateTime& now);

// Checks `archive` completely, then replaces the files of `targets` with its content so that a
// crash at any moment leaves the old or the new set once finishInterruptedRestore() has run.
// The replaced files stay beside as NAME.vorher until the next restore. The `Pfad` line of the
// current ko20.ini is kept. A collection goes back where it was backed up from;
// `targets.collection` is not used.
BackupOutcome restoreBackup(const BackupSources& targets, const QString& archive);

// Finishes a restore that stopped after the switch began, or drops what a restore that stopped
// before it had staged. Runs before the program opens its files.
void finishInterruptedRestore(const QString& programDir);

// The journal a restore keeps in the program directory while it switches files.
QString restoreJournalPath(const QString& programDir);

} // namespace kostmo
