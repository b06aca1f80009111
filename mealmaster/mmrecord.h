// The value row of one mmrezepte record: title, categories, yield, directions, 50 ingredient fields.
#pragma once

#include "mealmaster/mmrezepte.h"

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace kostmo {

// One recipe as stored. A null QString (or an empty yield) is an empty field; the ingredient
// list ends at the first empty ingredient field.
struct MmRecord {
    QString title;                                                // Titel, at most 60 characters
    QString categories;                                           // Kategorien, at most 70 characters
    std::optional<int> servings;                                  // Personen, 16-bit
    QString directions;                                           // Zubereitung, lines separated by CR LF
    std::array<QString, mmrezepte::kIngredientCount> ingredients; // Zutat1..Zutat50

    // A field by its position 0..53 (null QVariant for an empty field).
    QVariant field(int pos) const;
    // Sets a field by position; a null QVariant empties it. Numbers for Personen, text otherwise.
    void setField(int pos, const QVariant& value);

    // Number of ingredient fields before the first empty one.
    int ingredientCount() const;
    // A section heading is an ingredient text that begins with "(" and ends with ")".
    static bool isHeading(const QString& ingredient);

    bool operator==(const MmRecord&) const = default;
};

} // namespace kostmo
