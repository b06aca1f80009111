// Number patterns, plain text, number print form and the number readers.
#include "platform/numbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kostmo {
namespace {

// Runs tables of values and texts through the number formatters and readers. The formatters follow
// a digit pattern or print up to fifteen significant digits; the readers either take the number a
// text begins with or accept the text as a whole or not at all. Calls that name no locale expect a
// decimal comma, except the print form and the leading number, which use a point. The last test
// chains formatters and readers to show that values survive the round trip.
struct PatternCase {
    double value;
    const char* pattern;
    const char* expected;
};

// Rounding has to work on the shortest decimal digits. The double nearest to 1.005 lies slightly
// below it, so rounding the binary value to two places would give 1,00, while the table wants
// 1,01. A value that rounds to zero loses its minus sign, as -0.04 does with one place. 1e20 does
// not fit a 64-bit integer, so a detour through one would break the last row.
TEST(FormatNumber, PatternsInTheGermanLocale)
{
    const PatternCase cases[] = {
        // "###0.0": at least one digit before, exactly one after.
        {0, "###0.0", "0,0"},
        {12.34, "###0.0", "12,3"},
        {1234.56, "###0.0", "1234,6"},
        {99.96, "###0.0", "100,0"},
        {-7.25, "###0.0", "-7,3"},
        {-0.04, "###0.0", "0,0"},
        // "0.0": halves away from zero, judged on the decimal digits, not the binary value.
        {0.05, "0.0", "0,1"},
        {0.15, "0.0", "0,2"},
        {1.45, "0.0", "1,5"},
        {0.25, "0.0", "0,3"},
        {-0.25, "0.0", "-0,3"},
        {0.24999, "0.0", "0,2"},
        // "###0.0###": one to four places after.
        {1.5, "###0.0###", "1,5"},
        {100, "###0.0###", "100,0"},
        {3.14159265, "###0.0###", "3,1416"},
        {0.00005, "###0.0###", "0,0001"},
        {0.00004, "###0.0###", "0,0"},
        // "0.0#": one or two places after.
        {1, "0.0#", "1,0"},
        {1.25, "0.0#", "1,25"},
        {1.255, "0.0#", "1,26"},
        {0.005, "0.0#", "0,01"},
        // "###0.0##"
        {2.675, "###0.0##", "2,675"},
        {1.0005, "###0.0##", "1,001"},
        // "###": whole numbers, empty text for zero.
        {0, "###", ""},
        {0.4, "###", ""},
        {-0.4, "###", ""},
        {0.5, "###", "1"},
        {12.5, "###", "13"},
        {-12.5, "###", "-13"},
        {1234, "###", "1234"},
        // "0"
        {0, "0", "0"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.3, "0", "0"},
        // Two fixed places, carries through every digit.
        {2.675, "0.00", "2,68"},
        {1.005, "0.00", "1,01"},
        {9.995, "0.00", "10,00"},
        {999.5, "0", "1000"},
        {123456789.125, "0.00", "123456789,13"},
        // Digits only where the pattern asks for them.
        {0.5, "#.##", ",5"},
        {7, "000", "007"},
        {1e20, "0", "100000000000000000000"},
    };
    // The value and the pattern go into the failure message, since all rows share this one check.
    for (const PatternCase& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromUtf8(c.expected))
            << c.value << " with " << c.pattern;
}

TEST(FormatNumber, UsesTheDecimalSignOfTheGivenLocale)
{
    EXPECT_EQ(formatNumber(1.25, QStringLiteral("0.0#"), QLocale::c()), QStringLiteral("1.25"));
    EXPECT_EQ(formatNumber(1.25, QStringLiteral("0.0#")), QStringLiteral("1,25"));
    EXPECT_EQ(formatPlain(0.5, QLocale::c()), QStringLiteral("0.5"));
}

// 0.1 + 0.2 differs from 0.3 only beyond the fifteenth digit, so the cut gives 0,3.
// 123456789012345 has exactly fifteen digits and stays plain; 1e15 needs sixteen and changes to
// the exponent form, whose exponent has at least two digits, as in E-07.
TEST(FormatPlain, FifteenSignificantDigitsWithoutTrailingZeros)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {2000, "2000"},      {0.5, "0,5"},
        {12420, "12420"},    {0, "0"},
        {-0.0, "0"},         {-2.5, "-2,5"},
        {0.1 + 0.2, "0,3"},  {1.0 / 3, "0,333333333333333"},
        {414 / 4.14, "100"}, {123456789012345, "123456789012345"},
        {0.0001, "0,0001"},  {1e15, "1E+15"},
        {1e-20, "1E-20"},    {-1.5e-7, "-1,5E-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPlain(c.value), QString::fromLatin1(c.expected)) << c.value;
}

// A blank takes the place of the sign for zero and positive values, so 0.25 becomes a blank
// followed by .25. The decimal sign is a point here, not a comma.
TEST(NumberPrintForm, LeadingBlankOrMinusAndNoLeadingZero)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {4, " 4"},     {0.25, " .25"}, {-3.5, "-3.5"},    {0, " 0"},
        {-0.5, "-.5"}, {1.5, " 1.5"},  {12420, " 12420"}, {1e20, " 1E+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberPrintForm(c.value), QString::fromLatin1(c.expected)) << c.value;
}

// Reading stops at the first character that cannot continue the number: "1,5" gives 1 because the
// comma ends it. An exponent counts only with a digit, so "2e+" gives 2 but "2e3x" gives 2000.
// Text without a number gives 0, and so does the overflowing "1e400"; a caller cannot tell these
// from a real zero.
TEST(LeadingNumber, ReadsTheNumberAtTheStartOfTheText)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"  12.5 g", 12.5}, {"\t7", 7}, {"1,5", 1},     {".5", 0.5},   {"-3", -3},     {"+2", 2},
        {"-.25x", -0.25},   {"5.", 5},  {"1.5.3", 1.5}, {"12-15", 12}, {"2e3x", 2000}, {"2E-1", 0.2},
        {"2e", 2},          {"2ex", 2}, {"2e+", 2},     {"abc", 0},    {"", 0},        {"-", 0},
        {".", 0},           {"- 3", 0}, {"x12", 0},     {"1e400", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
}

// Unlike the leading number, this reader refuses text after the number and reports failure as an
// empty optional. Blanks around the number are allowed.
TEST(ParseLocaleNumber, GermanNumbersOnly)
{
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1,5", 1.5},
        {" 1,5 ", 1.5},
        {"-2,25", -2.25},
        {"12", 12},
        {"0,0", 0},
        {",5", 0.5},
        // A point is a group separator in German; refused rather than read as 15 or 1000.
        {"1.5", std::nullopt},
        {"1.000", std::nullopt},
        {"1.000,5", std::nullopt},
        {"1,5kg", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parseLocaleNumber(QString::fromLatin1(c.text));
        // Both sides must agree on having a value before either is dereferenced below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << '"' << c.text << '"';
        }
    }
    // The text refused above is valid where the point is the decimal sign.
    EXPECT_EQ(parseLocaleNumber(QStringLiteral("1.5"), QLocale::c()), 1.5);
}

// Comma and point both count as the decimal sign. The size limit lies just below 1e15 for either
// sign: 999999999999999 passes, 1000000000000000 does not. Exponents are accepted as long as the
// result stays within it, so "1e3" is 1000.
TEST(TypedAmount, NumbersAPersonTypesAndNothingElse)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"12,5", 12.5},
        {"12.5", 12.5},
        {" 150 ", 150},
        {"0", 0},
        {"-5", -5},
        {"0.0", 0},
        {"999999999999999", 999999999999999.0},
        {"1e3", 1000},
        // Not amounts, however the reader of the locale takes them.
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"12,5 g", std::nullopt},
        {"NaN", std::nullopt},
        {"nan", std::nullopt},
        {"-nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"Infinity", std::nullopt},
        {"1e15", std::nullopt},
        {"1000000000000000", std::nullopt},
        {"-1e15", std::nullopt},
        {"1e23", std::nullopt},
        {"1E100", std::nullopt},
        {"1e308", std::nullopt},
        {"1,7976931348623157e308", std::nullopt},
        {"1e309", std::nullopt},
    };
    // Each text must give the same result under all three locales, although they disagree on what
    // comma and point mean.
    for (const QLocale& locale : {de, en, QLocale::c()}) {
        for (const auto& c : cases) {
            const auto got = typedAmount(QString::fromLatin1(c.text), locale);
            ASSERT_EQ(got.has_value(), c.expected.has_value())
                << '"' << c.text << "\" in " << locale.name().toStdString();
            if (got) {
                EXPECT_DOUBLE_EQ(*got, *c.expected) << '"' << c.text << '"';
            }
        }
    }
}

TEST(Numbers, FormattedValuesReadBack)
{
    // What the food editor shows with "." it reads back; what the browser shows it parses.
    for (double v : {0.0, 0.1, 2.675, 12.5, 414.0, 1234.5678}) {
        // The C locale is needed because the reader stops at a comma: "2,675" would come back as
        // 2. The pattern keeps four places, just enough for 1234.5678; a value with more would not
        // return unchanged.
        EXPECT_DOUBLE_EQ(leadingNumber(formatNumber(v, QStringLiteral("###0.0###"), QLocale::c())), v);
        EXPECT_DOUBLE_EQ(leadingNumber(numberPrintForm(v)), v);
        // An empty optional never equals a number, so a refused text fails this check too.
        EXPECT_EQ(parseLocaleNumber(formatPlain(v)), v);
    }
}

} // namespace
} // namespace kostmo
