// Number formats on screen and the readers of numbers typed or stored as text.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace kostmo {

// Formats `value` with a pattern of "0" (digit always shown), "#" (digit shown when
// significant) and "." (the locale's decimal sign): "###0.0", "0.0", "###0.0###", "0.0#",
// "###" (empty text for zero), "0", ... Halves round away from zero.
QString formatNumber(double value, const QString& pattern, const QLocale& locale = QLocale());

// The plain decimal text of a number (no pattern): at most 15 significant digits, no trailing
// zeros, the locale's decimal sign.
QString formatPlain(double value, const QLocale& locale = QLocale());

// Number print form: a leading blank (or "-"), no leading zero before the point, "." as
// decimal point, at most 15 significant digits: 4 -> " 4", 0.25 -> " .25", -3.5 -> "-3.5".
QString numberPrintForm(double value);

// The number at the start of the text: leading blanks skipped, "." as decimal point, an
// optional sign and exponent; reading stops at the first character that does not belong to the
// number; 0 when there is none.
double leadingNumber(const QString& text);

// A number written in the locale (decimal sign, sign, surrounding blanks; no group separators);
// nothing when the text is not a number.
std::optional<double> parseLocaleNumber(const QString& text, const QLocale& locale = QLocale());

// Amounts and counts a person types stay below this: 15 digits, all that is shown of a number.
inline constexpr double kTypedAmountLimit = 1e15;

// An amount or count typed by the user: a number in the locale, or with "," or "." as decimal
// sign; nothing for any other text, NaN, infinity or a magnitude of kTypedAmountLimit or more.
std::optional<double> typedAmount(const QString& text, const QLocale& locale = QLocale());

} // namespace kostmo
