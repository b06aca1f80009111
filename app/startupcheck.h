// The check of a database file at start: present, a database of this program, undamaged.
#pragma once

#include <QString>
#include <QStringList>

namespace kostmo {

// Empty when the file at `path` opens, passes SQLite's quick check (with `checkPages`) and holds
// every table of `tables`; else what the user is told: "Die Datei diaet.mdb in /pfad fehlt." (or
// "ist beschädigt", "ist keine Kostmo-Datenbank", "ist schreibgeschützt", "wird gerade von einem
// anderen Programm verwendet").
QString databaseFileProblem(const QString& path, const QStringList& tables, bool checkPages = true);

// What a run that ended cleanly left in kostmo.chk of the program directory: size and time of
// the last change of each database file. A file that still matches needs no page check at the
// next start; one changed since (or never recorded) does.
class CleanEnd {
public:
    explicit CleanEnd(const QString& programDir);

    static QString stampFilePath(const QString& programDir);

    bool unchanged(const QString& fileName) const;
    // After the run has closed the files.
    void record(const QStringList& fileNames) const;

private:
    QString m_dir;
};

} // namespace kostmo
