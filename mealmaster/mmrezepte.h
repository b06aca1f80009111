// The Meal-Master table mmrezepte: title, categories, yield, directions, 50 ingredient lines.
#pragma once

#include "platform/tabledef.h"

namespace kostmo::mmrezepte {

// Holds the names and field positions that the record, the reader and the search share for this
// table.
inline constexpr const char* kTable = "mmrezepte";
inline constexpr const char* kIndex = "Titel";
inline constexpr int kIngredientCount = 50;

enum Pos { Titel = 0, Kategorien = 1, Personen = 2, Zubereitung = 3, Zutat1 = 4 };
// The four leading fields plus 50 ingredients; it must grow with kIngredientCount.
inline constexpr int kFieldCount = 54;
// Turns the 1-based number in a field name into a position: zutat(1) is 4, zutat(50) is 53.
inline constexpr int zutat(int k)
{
    return Zutat1 + k - 1;
} // k = 1..50

inline constexpr const char* kTitleField = "Titel";
inline constexpr const char* kCategoriesField = "Kategorien";
inline constexpr const char* kDirectionsField = "Zubereitung";

const TableDef& definition();

} // namespace kostmo::mmrezepte
