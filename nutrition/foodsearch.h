// The shared food search over kaltab.
#pragma once

#include "app/appcontext.h"

#include <QStringList>

namespace kostmo {

// The name criterion for a search text: "*" + text + "*" with Autojoker "1", the text itself as
// the whole pattern otherwise.
Criterion foodNameCriterion(const QString& searchText, const Settings& settings);

// Rebuilds ctx.foodSet from the whole of kaltab filtered by the name criterion, sorted by the
// food list order when sorting is on, and returns field 0 of every record in set order.
QStringList runFoodSearch(AppContext& ctx, const QString& searchText);

} // namespace kostmo
