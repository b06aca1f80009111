// Meal-Master unit codes: the codes of the entry form, the translation table and the unit calculator.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kostmo::mmunits {

// The 33 codes offered for an ingredient line, in the order of the unit box.
const QStringList& codes();

// Text of the translation box and its 33 rows (code padded to 8, English name to 16, German meaning).
QString translationHeader();
const QStringList& translationRows();

// The ten codes of the unit calculator, in its order.
const QStringList& calculatorCodes();

// The amount (the number at the start of the text) converted by the code's factor, in number
// print form followed by the result unit: "1.5" "fl" -> " 45 ml". Nothing for a code the
// calculator does not know.
std::optional<QString> convert(const QString& amount, const QString& code);

} // namespace kostmo::mmunits
