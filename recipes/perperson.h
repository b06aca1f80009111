// A recipe's nutrient values per person, from its ingredient amounts and the food table.
#pragma once

#include "core/naehrwerte.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kostmo {

// The values per 100 g (per 100 ml) of the food of exactly that name; nothing when there is none.
using FoodValuesLookup = std::function<std::optional<Naehrwerte>(const QString& name)>;

struct AmountOf {
    QString food;  // empty: the slot contributes nothing
    double amount; // grams, or millilitres for a food measured in litres
};

// Sum of amount × value ÷ 100 over the ingredients whose food exists, divided by the persons;
// persons 0 keeps the totals of the whole recipe.
Naehrwerte perPersonValues(const std::vector<AmountOf>& ingredients, double persons, const FoodValuesLookup& lookup);

// The editor's table: each row's "Zutat" and "Gramm" cell texts and the persons label. A "Gramm"
// text that is no number, and persons that are no number, count as 0.
struct EditorRowText {
    QString food;
    QString grams;
};
Naehrwerte perPersonFromEditor(const std::vector<EditorRowText>& rows, const QString& personsText,
                               const FoodValuesLookup& lookup, const QLocale& locale = QLocale());

} // namespace kostmo
