// The 48 recipe categories offered by the editor and the browser.
#pragma once

#include <QStringList>

namespace kostmo {

const QStringList& recipeCategories();

} // namespace kostmo
