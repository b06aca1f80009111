// The print job of one own recipe through zub.rpt.
#pragma once

#include "platform/report.h"
#include "recipes/recipestore.h"

namespace kostmo {

// Prints exactly this stored recipe with the layout file `layout`.
PrintJob recipePrintJob(const Recipe& recipe, const QString& layout, const QString& dataFile);

} // namespace kostmo
