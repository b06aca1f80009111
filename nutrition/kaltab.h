// The food table kaltab and the print work table nmdruck.
#pragma once

#include "core/naehrwerte.h"
#include "platform/tabledef.h"

namespace kostmo::kaltab {

inline constexpr const char* kTable = "kaltab";
inline constexpr const char* kIndex = "Nahrungsmittel";

enum Pos {
    Nahrungsmittel = 0,
    Kcal = 1,
    Fett = 2,
    Kohleh = 3,
    Kategorie = 4,
    Proteine = 5,
    VitaminC = 6,
    VitaminE = 7,
    Kalium = 8,
    Calcium = 9,
    Magnesium = 10,
    Einheit = 11,
    Cholesterin = 12,
    Menge = 13,
};

// Field names used in criteria and sort clauses.
inline constexpr const char* kNameField = "Nahrungsmittel";
inline constexpr const char* kCategoryField = "Kategorie";

const TableDef& definition();

// Category and name prefix of a recipe's food copy.
inline constexpr const char* kRecipeCategory = "Rezept";
inline constexpr const char* kRecipePrefix = "(R)";
inline constexpr const char* kLitre = "Liter";

} // namespace kostmo::kaltab

namespace kostmo::nmdruck {

inline constexpr const char* kTable = "nmdruck";
inline constexpr const char* kCreateName = "NMdruck";

enum Pos {
    Nahrungsmittel = 0,
    Kcal = 1,
    Fett = 2,
    Kohleh = 3,
    Kategorie = 4,
    Protein = 5,
    VitaminC = 6,
    VitaminE = 7,
    Kalium = 8,
    Calcium = 9,
    Magnesium = 10,
    Cholesterin = 11,
    Menge = 12,
};

const TableDef& definition();

} // namespace kostmo::nmdruck

namespace kostmo {

// Position of a nutrient in kaltab.
int kaltabPosition(Nutrient n);

} // namespace kostmo
