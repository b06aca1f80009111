// The check of a database file at start: present, a database of this program, undamaged.
#pragma once

#include <QString>
#include <QStringList>

namespace kostmo {

// Empty when the file at `path` opens, passes SQLite's quick check and holds every table of
// `tables`; else what the user is told: "Die Datei diaet.mdb in /pfad fehlt." (or "ist
// beschädigt", "ist keine Kostmo-Datenbank", "ist schreibgeschützt").
QString databaseFileProblem(const QString& path, const QStringList& tables);

} // namespace kostmo
