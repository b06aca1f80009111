// Number formats on screen and the readers of numbers typed or stored as text.
//
// Formatting works on the decimal text of a value at 15 significant digits, so rounding
// follows the digits a user sees: 0.05 is a half and 2.675 rounds to 2.68.
#include "platform/numbers.h"

#include <QByteArray>
#include <cmath>

namespace kostmo {

namespace {

// value = 0.digits × 10^point; digits carry no leading or trailing zeros, empty for zero.
struct Decimal {
    bool negative = false;
    QByteArray digits;
    // May be negative or exceed the digit count: 0.05 is "5" with point -1, 1500 is "15" with
    // point 4.
    int point = 0;

    bool isZero() const { return digits.isEmpty(); }
};

void stripTrailingZeros(QByteArray& digits)
{
    while (!digits.isEmpty() && digits.back() == '0')
        digits.chop(1);
}

// Splits the exponent form into digits and point: 2.675 gives "2.67500000000000e+00", then digits
// "2675" and point 1.
Decimal toDecimal(double value)
{
    Decimal d;
    // Infinity and NaN would come out as zero here, so formatNumber() handles them before calling.
    if (value == 0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    const QByteArray text = QByteArray::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const qsizetype e = text.indexOf('e');
    d.digits = text.left(e);
    d.digits.remove(1, 1);
    // One more than the printed exponent, because the point moves from behind the first digit to
    // before it.
    d.point = text.mid(e + 1).toInt() + 1;
    stripTrailingZeros(d.digits);
    return d;
}

// Rounds to `decimals` places after the point, halves away from zero.
void roundTo(Decimal& d, int decimals)
{
    // Count of digits that survive. 2.675 at two places keeps 1 + 2 = 3; the next digit is 5, so
    // "267" becomes "268".
    const qsizetype keep = qsizetype(d.point) + decimals;
    if (keep >= d.digits.size())
        return;
    // The first dropped place lies before the first digit and is a zero, so nothing rounds up:
    // 0.004 at one place gives -1. A count of exactly 0 can still round up, as 0.05 does to 0.1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        // Carries through nines. 9.96 at one place turns "99" into "00", gets a 1 in front and
        // moves the point from 1 to 2, which makes 10.
        qsizetype i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend('1');
            ++d.point;
        } else {
            ++d.digits[i];
        }
    }
    // Restores the rule of no trailing zeros; isZero() depends on it when no digit but zeros is
    // left.
    stripTrailingZeros(d.digits);
}

// Empty below 1, so that the caller decides whether a zero is shown. Zeros stripped earlier come
// back: "15" with point 4 gives "1500".
QByteArray integerDigits(const Decimal& d)
{
    if (d.isZero() || d.point <= 0)
        return {};
    QByteArray out = d.digits.left(d.point);
    if (out.size() < d.point)
        out.append(d.point - out.size(), '0');
    return out;
}

QByteArray fractionDigits(const Decimal& d)
{
    if (d.isZero() || d.point >= d.digits.size())
        return {};
    if (d.point >= 0)
        return d.digits.mid(d.point);
    // Puts back the zeros between the point and the first digit: 0.05 gives "05".
    return QByteArray(-d.point, '0') + d.digits;
}

// Plain text at 15 significant digits: fixed notation, or "1E-20" / "1.5E+15" where printf's
// %g would switch to an exponent.
QString plainText(double value, const QString& decimalSign, bool leadingZero)
{
    const Decimal d = toDecimal(value);
    if (d.isZero())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    const int exponent = d.point - 1;
    // The fixed form covers 0.0001 up to just below 1E+15; 0.00001 becomes "1E-05", its exponent
    // padded to two digits.
    if (exponent < -4 || exponent >= 15) {
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1)
            out += decimalSign + QString::fromLatin1(d.digits.mid(1));
        out += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        out += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
        return out;
    }
    QByteArray whole = integerDigits(d);
    if (whole.isEmpty() && leadingZero)
        whole = "0";
    const QByteArray fraction = fractionDigits(d);
    out += QString::fromLatin1(whole);
    if (!fraction.isEmpty())
        out += decimalSign + QString::fromLatin1(fraction);
    return out;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString formatNumber(double value, const QString& pattern, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QString::number(value);

    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString wholePattern = dot < 0 ? pattern : pattern.left(dot);
    const QString fractionPattern = dot < 0 ? QString() : pattern.mid(dot + 1);
    // Only "0" counts before the point. Whole digits are never cut, so "#" there has no effect.
    const int minWhole = int(wholePattern.count(QLatin1Char('0')));
    int maxFraction = 0;
    int minFraction = 0;
    for (QChar c : fractionPattern) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++maxFraction;
        // The last "0" sets the minimum, so "0.0###" gives at least one and at most four places.
        if (c == QLatin1Char('0'))
            minFraction = maxFraction;
    }

    Decimal d = toDecimal(value);
    // Rounding comes before the split, so that a carry out of the fraction reaches the whole part.
    roundTo(d, maxFraction);

    QByteArray whole = integerDigits(d);
    if (whole.size() < minWhole)
        whole.prepend(QByteArray(minWhole - whole.size(), '0'));
    QByteArray fraction = fractionDigits(d);
    if (fraction.size() < minFraction)
        fraction.append(minFraction - fraction.size(), '0');

    QString out;
    // Tested after rounding: -0.04 with "0.0" shows "0.0", not "-0.0".
    if (d.negative && !d.isZero())
        out += QLatin1Char('-');
    out += QString::fromLatin1(whole);
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + QString::fromLatin1(fraction);
    return out;
}

QString formatPlain(double value, const QLocale& locale)
{
    return plainText(value, locale.decimalPoint(), true);
}

QString numberPrintForm(double value)
{
    const QString text = plainText(value, QStringLiteral("."), false);
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') || text[i] == QLatin1Char('\r') ||
                     text[i] == QLatin1Char('\n')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "."
    // give 0.
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // The end moves past the exponent only once a digit is found there: "12e+" reads as 12.
    qsizetype end = i;
    // An exponent counts only with at least one digit.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            end = j;
        }
    }
    QString number = text.mid(start, end - start);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    bool ok = false;
    const double value = number.toDouble(&ok); // C locale
    // Out of range: no usable number.
    return ok && std::isfinite(value) ? value : 0;
}

std::optional<double> parseLocaleNumber(const QString& text, const QLocale& locale)
{
    // Group separators are refused: in the German locale "1.5" would otherwise read as 15.
    QLocale reader = locale;
    reader.setNumberOptions(reader.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = reader.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> typedAmount(const QString& text, const QLocale& locale)
{
    // The order decides how a text is read: the given locale first, then the decimal comma, then
    // the point. With a German locale "1.5" fails the first two and is read as 1.5 by the last.
    std::optional<double> v = parseLocaleNumber(text, locale);
    if (!v)
        v = parseLocaleNumber(text, QLocale(QLocale::German, QLocale::Germany));
    if (!v)
        v = parseLocaleNumber(text, QLocale::c());
    // The limit itself is refused, with either sign.
    if (!v || std::fabs(*v) >= kTypedAmountLimit)
        return std::nullopt;
    return v;
}

} // namespace kostmo
