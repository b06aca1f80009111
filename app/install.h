// Installation: a program directory with the seed data, layouts and help file, and ko20.ini.
#pragma once

#include <QString>

namespace kostmo {

// Creates `programDir` (if needed) with diaet.mdb (kaltab seeded, rezepte), an empty kostat.mdb
// (kobenutzer, userdaten, statistiktabelle), nahdruck.rpt, zub.rpt, mmzub.rpt and kostmo.hlp, then
// writes `iniFile` with Pfad and Autojoker=1, Autorefresh=1, Kalorien=1, BE=0, Importoptionen=3.
// Existing data files are left alone. False with `error` set on failure.
bool installProgram(const QString& programDir, const QString& iniFile, QString* error = nullptr);

// Creates diaet.mdb / kostat.mdb with their tables (kaltab empty unless `seed`).
bool createMainDatabase(const QString& path, bool seed, QString* error = nullptr);
bool createUserDatabase(const QString& path, QString* error = nullptr);

// Default program directory (the user's application data directory).
QString defaultProgramDir();

} // namespace kostmo
