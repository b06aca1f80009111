// The Meal-Master collections opened last, kept in ko20.ini: section "Meal-Master", keys
// "Zuletzt1" (the newest) to "Zuletzt5".
#pragma once

#include <QString>
#include <QStringList>

namespace kostmo {

inline constexpr int kRecentCollections = 5;

// Newest first, at most five; files that are gone are left out.
QStringList recentCollections(const QString& iniFile);

// Puts `path` (made absolute) at the front, once; files that are gone and the oldest beyond five
// drop out. False when ko20.ini cannot be written, or cannot hold the path (a line break, or
// more characters than a value keeps: the list then stays as it was).
bool rememberRecentCollection(const QString& iniFile, const QString& path);

} // namespace kostmo
