// What the food browser shows of one food, and the texts of its eat action.
#include "nutrition/foodview.h"

#include "nutrition/kaltab.h"
#include "platform/numbers.h"

namespace kostmo {

namespace {

// Turns a kaltab row into the texts shown for one food, and shown texts back into an intake
// record. ShownFood::fromRow converts the nutrients to display units once, and chosenTexts and
// portionTexts work on those figures alone. buildIntakeEntry goes the other way: it parses the
// shown texts and converts them to stored units, so it needs the units and locale they were made
// with. No state is kept between calls, and a required number that cannot be read gives an empty
// optional instead of an error.
const QString kValuePattern = QStringLiteral("###0.0");

QString valueText(double v, const QLocale& locale)
{
    return formatNumber(v, kValuePattern, locale);
}

} // namespace

ShownFood ShownFood::fromRow(const RowValues& row, const DisplayUnits& units, const QLocale& locale)
{
    ShownFood f;
    f.name = row.value(kaltab::Nahrungsmittel).toString();
    f.unit = row.value(kaltab::Einheit).toString();
    f.category = row.value(kaltab::Kategorie).toString();
    // A null field leaves usualText empty, which keeps a missing usual quantity distinct from a
    // stored 0.
    const QVariant usual = row.value(kaltab::Menge);
    if (!usual.isNull())
        f.usualText = formatNumber(usual.toDouble(), QStringLiteral("###0.0###"), locale);
    f.litre = f.unit == QLatin1String(kaltab::kLitre);
    f.recipe = f.category == QLatin1String(kaltab::kRecipeCategory);
    for (Nutrient n : kAllNutrients)
        f.working[index(n)] = toDisplay(n, row.value(kaltabPosition(n)).toDouble(), units);
    return f;
}

QString ShownFood::unitMark() const
{
    return litre ? QStringLiteral("l") : QStringLiteral("g");
}

std::optional<double> quantityValue(const QString& text, const QLocale& locale)
{
    // The locale's reading comes first, so a text that both readings accept keeps the meaning it
    // has for the user.
    if (auto v = parseLocaleNumber(text, locale))
        return v;
    return parseLocaleNumber(text, QLocale::c());
}

std::optional<NutrientTexts> chosenTexts(const ShownFood& food, const QString& quantityText, const QLocale& locale)
{
    std::optional<double> q = quantityValue(quantityText, locale);
    if (!q)
        return std::nullopt;
    // Working values count per 100 g or 100 ml, so litres are scaled first: 0.25 l becomes 250,
    // and a working value of 40 then gives 250 * 40 / 100 = 100.
    const double grams = food.litre ? *q * 1000 : *q;
    NutrientTexts texts;
    for (Nutrient n : kAllNutrients)
        texts[index(n)] = valueText(grams * food.working[index(n)] / 100, locale);
    return texts;
}

NutrientTexts portionTexts(const ShownFood& food, const QLocale& locale)
{
    NutrientTexts texts;
    for (Nutrient n : kAllNutrients)
        texts[index(n)] = valueText(food.working[index(n)], locale);
    return texts;
}

std::optional<QString> spinStep(const QString& name, const QString& quantityText, const QString& usualText, bool up,
                                const QLocale& locale)
{
    if (name.startsWith(QLatin1String(kaltab::kRecipePrefix)))
        return std::nullopt;
    const std::optional<double> q = quantityValue(quantityText, locale);
    const std::optional<double> usual = quantityValue(usualText, locale);
    if (!q || !usual)
        return std::nullopt;
    const double result = up ? *q + *usual : *q - *usual;
    // Only a downward step is clamped: 50 minus a usual 100 would be -50 and gives "0.0". The
    // literal has a "." in every locale; quantityValue reads it through its second attempt.
    if (!up && result <= 0)
        return QStringLiteral("0.0");
    return formatNumber(result, QStringLiteral("0.0#"), locale);
}

std::optional<QString> intakeEntryText(const QString& name, const QString& quantityText, const QString& unitLabel,
                                       const QLocale& locale)
{
    if (name.startsWith(QLatin1String(kaltab::kRecipePrefix)))
        return name;
    // Outside the litre case the text is taken over unparsed; eatableQuantity is the separate test
    // for whether it is a number.
    QString amount = quantityText;
    if (unitLabel == QLatin1String(kaltab::kLitre)) {
        const std::optional<double> q = quantityValue(quantityText, locale);
        if (!q)
            return std::nullopt;
        // A quantity of 0.25 becomes 250, so the entry states grams even though the quantity was
        // typed in litres.
        amount = numberPrintForm(*q * 1000);
    }
    return name + QStringLiteral("  ") + amount + QStringLiteral(" g");
}

bool eatableQuantity(const QString& name, const QString& quantityText, const QLocale& locale)
{
    return name.startsWith(QLatin1String(kaltab::kRecipePrefix)) || quantityValue(quantityText, locale).has_value();
}

std::optional<Naehrwerte> storedFromShown(const NutrientTexts& shown, const DisplayUnits& units, const QLocale& locale)
{
    Naehrwerte stored;
    for (Nutrient n : kAllNutrients) {
        // Parses in the given locale only, without the "." fallback of quantityValue. One
        // unreadable text drops the whole set, so no partly filled values get out.
        const std::optional<double> v = parseLocaleNumber(shown[index(n)], locale);
        if (!v)
            return std::nullopt;
        stored[n] = toStored(n, *v, units);
    }
    return stored;
}

NutrientTexts referenceTexts(const Naehrwerte& reference, const DisplayUnits& units, const QLocale& locale)
{
    NutrientTexts texts;
    for (Nutrient n : kAllNutrients)
        texts[index(n)] = formatPlain(toDisplay(n, reference[n], units), locale);
    return texts;
}

NutrientTexts totalTexts(const Naehrwerte& totals, const DisplayUnits& units, const QLocale& locale)
{
    NutrientTexts texts;
    for (Nutrient n : kAllNutrients)
        texts[index(n)] = formatNumber(toDisplay(n, totals[n], units), QStringLiteral("0.0"), locale);
    return texts;
}

std::optional<IntakeEntry> buildIntakeEntry(const EatInput& input, const DisplayUnits& units, const QString& user,
                                            const QString& today, const QLocale& locale)
{
    // Both steps that can fail run before the entry is filled, so the caller gets a complete
    // record or none.
    const std::optional<Naehrwerte> values = storedFromShown(input.shown, units, locale);
    if (!values)
        return std::nullopt;
    const std::optional<QString> text = intakeEntryText(input.name, input.quantityText, input.unitLabel, locale);
    if (!text)
        return std::nullopt;
    IntakeEntry e;
    e.text = *text;
    e.values = *values;
    e.unit = input.unitLabel;
    // The quantity stays as typed: for 0.25 litres the amount is "0.25", while the entry text says
    // 250 g.
    e.amount = input.quantityText;
    e.user = user;
    e.date = today;
    return e;
}

} // namespace kostmo
