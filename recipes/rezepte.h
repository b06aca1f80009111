// The own-recipe table rezepte: name, 25 ingredient triples, persons, preparation, per-person values.
#pragma once

#include "platform/tabledef.h"

namespace kostmo::rezepte {

inline constexpr const char* kTable = "rezepte";
inline constexpr const char* kIndex = "Name";
inline constexpr int kIngredientSlots = 25;
inline constexpr int kMaxNameLength = 60;

enum Pos {
    Name = 0,
    Personen = 76,
    Zubereitung = 77,
    Kcal = 78,
    Fett = 79,
    Kohleh = 80,
    Proteine = 81,
    VitaminC = 82,
    VitaminE = 83,
    Kalium = 84,
    Calcium = 85,
    Kategorie = 86,
    Magnesium = 87,
    Cholesterin = 88,
};
inline constexpr int kFieldCount = 89;

// Ingredient k (1..25): food name, amount in grams (ml for litre foods), unit text.
inline constexpr int ingredientName(int k)
{
    return 3 * k - 2;
}
inline constexpr int ingredientAmount(int k)
{
    return 3 * k - 1;
}
inline constexpr int ingredientUnit(int k)
{
    return 3 * k;
}

const TableDef& definition();

} // namespace kostmo::rezepte
