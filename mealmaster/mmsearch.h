// Criteria of the Meal-Master search: the title always, three category texts, the directions text.
#pragma once

#include "platform/criteria.h"

#include <QString>
#include <array>
#include <optional>

namespace kostmo {

struct MmSearch {
    QString title;                                    // Text2, always part of the search
    std::array<std::optional<QString>, 3> categories; // Combo2..Combo4 when their box is ticked
    std::optional<QString> directions;                // Text7 when "Zutat" is ticked
    QString autojoker = QStringLiteral("1");          // setting Autojoker: "1" anywhere, "0" whole field, other: all

    // No box ticked and an empty title text: the whole table is the result.
    bool wholeTable() const;
    // The conditions in the order they apply; empty for the whole table or an Autojoker that is
    // neither "1" nor "0". Every text is a literal pattern ("*", "?" its only wildcards).
    Criterion criterion() const;
};

} // namespace kostmo
