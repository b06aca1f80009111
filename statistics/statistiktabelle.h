// The intake table statistiktabelle.
#pragma once

#include "core/naehrwerte.h"
#include "platform/tabledef.h"

namespace kostmo::statistiktabelle {

inline constexpr const char* kTable = "statistiktabelle";

enum Pos {
    Nahrungsmittel = 0, // entry text
    Kcal = 1,
    Fett = 2,
    Unused = 3, // never written
    Kohleh = 4,
    Proteine = 5,
    VitaminC = 6,
    VitaminE = 7,
    Kalium = 8,
    Calcium = 9,
    Magnesium = 10,
    Einheit = 11,
    Menge = 12, // amount as typed
    User = 13,
    Datum = 14, // "dd-mm-yy"
    Cholesterin = 15,
};

inline constexpr const char* kEntryField = "Nahrungsmittel";
inline constexpr const char* kUserField = "user";
inline constexpr const char* kDateField = "Datum";

const TableDef& definition();

} // namespace kostmo::statistiktabelle

namespace kostmo {

// Position of a nutrient in statistiktabelle.
int statistikPosition(Nutrient n);

} // namespace kostmo
