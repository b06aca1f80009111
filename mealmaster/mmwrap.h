// Wrapping of Meal-Master directions at 77 columns, shared by the entry form and the editor.
#pragma once

#include <QString>

namespace kostmo {

inline constexpr int kDirectionsWidth = 77;

// Breaks lines longer than 77 characters at their last space before column 78 (the space
// becomes CR LF); existing line breaks are kept. A run of more than 77 characters without a
// space or line feed gets a CR LF after 77 characters. Every character of the input stays, in
// order; a surrogate pair is never split.
QString wrapDirections(const QString& text);

} // namespace kostmo
