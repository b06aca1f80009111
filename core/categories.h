// The 48 recipe categories: own recipes and Meal-Master recipes offer the same list.
#pragma once

#include <QStringList>

namespace kostmo {

const QStringList& recipeCategories();

} // namespace kostmo
