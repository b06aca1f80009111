// The five settings values of ko20.ini, as read.
#pragma once

#include "core/naehrwerte.h"

#include <QString>

namespace kostmo {

struct Settings {
    QString autojoker;      // [Allgemeines] Autojoker: "1" on
    QString autorefresh;    // [Allgemeines] Autorefresh: "1" on
    QString kalorien;       // [Einheiten] Kalorien: "1" kcal, "0" kJ
    QString be;             // [Einheiten] BE: "1" bread units, "0" grams
    QString importoptionen; // [Meal-Master] Importoptionen: "1" overwrite, "2" add "(D)", "3" ignore

    bool autojokerOn() const { return autojoker == QLatin1String("1"); }
    bool autorefreshOn() const { return autorefresh == QLatin1String("1"); }
    DisplayUnits units() const { return DisplayUnits::fromSettings(kalorien, be); }

    // Reads the five keys in the order Autojoker, Autorefresh, Kalorien, BE, Importoptionen.
    static Settings read(const QString& iniFile);
    // Writes them in the order Autorefresh, Autojoker, Kalorien, BE, Importoptionen; stops at
    // the first that cannot be written, with `error` set to the cause.
    bool write(const QString& iniFile, QString* error = nullptr) const;
};

namespace ini {
inline constexpr const char* kPathSection = "Programmpfad";
inline constexpr const char* kPathKey = "Pfad";
inline constexpr const char* kGeneral = "Allgemeines";
inline constexpr const char* kUnits = "Einheiten";
inline constexpr const char* kMealMaster = "Meal-Master";
} // namespace ini

} // namespace kostmo
