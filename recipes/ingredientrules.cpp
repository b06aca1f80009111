// The editor's rules for an ingredient row.
#include "recipes/ingredientrules.h"

#include "platform/numbers.h"

namespace kostmo {

// Reads typed amounts and builds the gram and unit texts of an ingredient row, all in the given
// locale.
std::optional<double> amountNumber(const QString& text, const QLocale& locale)
{
    return typedAmount(text, locale);
}

QString gramsText(double amount, bool litre, const QLocale& locale)
{
    return formatPlain(litre ? amount * 1000 : amount, locale);
}

QString unitText(const QString& unit, double a, double u, bool overwrite, const QLocale& locale)
{
    const QString blank = QStringLiteral(" ");
    if (unit == QLatin1String("Liter"))
        return formatNumber(a, overwrite ? QStringLiteral("###0.0") : QStringLiteral("###0.0##"), locale) + blank +
               unit;
    // u must not be zero. 300 with a usual amount of 150 gives 2 and so "Portionen"; the plural
    // goes by n before it is rounded for display.
    const double n = a / u;
    const QString count = formatNumber(n, QStringLiteral("###0.0"), locale);
    if (unit == QLatin1String("Portion") && n != 1)
        return count + blank + unit + QStringLiteral("en");
    return count + blank + unit;
}

} // namespace kostmo
