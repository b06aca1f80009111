// The editor's rules for an ingredient row: reading amounts, the "Gramm" and "Einheit" texts.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace kostmo {

// An amount typed or shown in the editor: a locale number, or one with "," or "." as decimal
// sign (the spinners leave "0.0"); nothing for any other text, NaN, infinity or an amount too
// large to be one (typedAmount).
std::optional<double> amountNumber(const QString& text, const QLocale& locale = QLocale());

// "Gramm" cell: the amount, × 1000 for a food measured in litres (litres become millilitres).
QString gramsText(double amount, bool litre, const QLocale& locale = QLocale());

// "Einheit" cell for amount `a` of a food with unit `unit` and usual amount `u`: the count
// a ÷ u (the litres themselves for "Liter") and the unit, "Portion" becoming "Portionen" for a
// count other than 1. Append shows litres in "###0.0##"; Overwrite (`overwrite`) in "###0.0".
QString unitText(const QString& unit, double a, double u, bool overwrite, const QLocale& locale = QLocale());

} // namespace kostmo
