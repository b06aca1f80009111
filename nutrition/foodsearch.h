// The shared food search over kaltab.
#pragma once

#include "core/runstate.h"
#include "nutrition/foodstore.h"

#include <QStringList>

namespace kostmo {

// The name criterion for a search text: "*" + text + "*" with Autojoker "1", the text itself as
// the whole pattern otherwise.
Criterion foodNameCriterion(const QString& searchText, const Settings& settings);

// Runs the food store's search over the whole of kaltab filtered by the name criterion, sorted by
// the food list order when sorting is on, and returns field 0 of every record in set order.
Result<QStringList> runFoodSearch(const RunState& run, FoodStore& foods, const QString& searchText);

} // namespace kostmo
