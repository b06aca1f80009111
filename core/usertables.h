// The user tables kobenutzer and userdaten.
#pragma once

#include "core/naehrwerte.h"
#include "platform/tabledef.h"

namespace kostmo::kobenutzer {

inline constexpr const char* kTable = "kobenutzer";
enum Pos { Name = 0, MealMaster = 1 };
const TableDef& definition();

} // namespace kostmo::kobenutzer

namespace kostmo::userdaten {

inline constexpr const char* kTable = "userdaten";
inline constexpr const char* kIndex = "userindex";
inline constexpr int kMaxUsers = 5;
inline constexpr int kMaxNameLength = 20;

enum Pos {
    Name = 0,
    Kcal = 1,
    Fett = 2,
    Kohleh = 3,
    VitaminC = 4,
    VitaminE = 5,
    Kalium = 6,
    Calcium = 7,
    Magnesium = 8,
    Taetigkeit = 9,  // "Leichtarbeiter", "Mittelschwerarbeiter", "Schwerarbeiter", "Schwerstarbeiter"
    Alter = 10,      // age text as typed
    Geschlecht = 11, // "weiblich" | "maennlich"
    Proteine = 12,
    Cholesterin = 13,
};

const TableDef& definition();

} // namespace kostmo::userdaten

namespace kostmo {

// Position of a nutrient in userdaten.
int userdatenPosition(Nutrient n);

} // namespace kostmo
