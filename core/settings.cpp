// The five settings values of ko20.ini.
#include "core/settings.h"

#include "platform/profile.h"

namespace kostmo {

namespace {

// Moves the settings between their struct and the ini file as plain text, one key at a time
// through the two helpers, which convert the names and call the profile functions. Values are not
// checked here.
QString readKey(const char* section, const char* key, const QString& iniFile)
{
    return getProfileString(QString::fromLatin1(section), QString::fromLatin1(key), QString(), iniFile);
}

bool writeKey(const char* section, const char* key, const QString& value, const QString& iniFile, QString* error)
{
    return writeProfileString(QString::fromLatin1(section), QString::fromLatin1(key), value, iniFile, error);
}

} // namespace

Settings Settings::read(const QString& iniFile)
{
    Settings s;
    s.autojoker = readKey(ini::kGeneral, "Autojoker", iniFile);
    s.autorefresh = readKey(ini::kGeneral, "Autorefresh", iniFile);
    s.kalorien = readKey(ini::kUnits, "Kalorien", iniFile);
    s.be = readKey(ini::kUnits, "BE", iniFile);
    s.importoptionen = readKey(ini::kMealMaster, "Importoptionen", iniFile);
    return s;
}

bool Settings::write(const QString& iniFile, QString* error) const
{
    // The && chain stops at the first failure without undoing earlier writes: if Kalorien fails,
    // Autorefresh and Autojoker are already written, while BE and Importoptionen are not
    // attempted.
    return writeKey(ini::kGeneral, "Autorefresh", autorefresh, iniFile, error) &&
           writeKey(ini::kGeneral, "Autojoker", autojoker, iniFile, error) &&
           writeKey(ini::kUnits, "Kalorien", kalorien, iniFile, error) &&
           writeKey(ini::kUnits, "BE", be, iniFile, error) &&
           writeKey(ini::kMealMaster, "Importoptionen", importoptionen, iniFile, error);
}

} // namespace kostmo
