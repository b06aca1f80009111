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
    Einheit = 11, // the food's unit ("Liter", "Stück", ...; empty for a recipe)
    Menge = 12,   // amount as typed: grams, litres for a food whose unit is "Liter"
    User = 13,
    Datum = 14, // "dd-mm-yy"
    Cholesterin = 15,
};

inline constexpr const char* kEntryField = "Nahrungsmittel";
inline constexpr const char* kUserField = "user";
inline constexpr const char* kDateField = "Datum";

// What the eat action writes: a recipe's entry text starts with "(R)" and its values are one
// portion; a food of the unit "Liter" is eaten by the litre.
inline constexpr const char* kRecipeEntryPrefix = "(R)";
inline constexpr const char* kLitreUnit = "Liter";

const TableDef& definition();

} // namespace kostmo::statistiktabelle

namespace kostmo {

// Position of a nutrient in statistiktabelle.
int statistikPosition(Nutrient n);

} // namespace kostmo
