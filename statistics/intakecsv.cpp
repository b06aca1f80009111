// Export of intake records as CSV.
#include "statistics/intakecsv.h"

#include "statistics/intakechart.h"
#include "statistics/statistiktabelle.h"

#include <algorithm>
#include <map>

namespace kostmo {

namespace {

// A field in quotes when it holds the separator, a quote or a line break; quotes doubled.
QString field(const QString& text)
{
    // The comma needs no quotes, since the separator is a semicolon: 3,5 stays as it is.
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer ones would be
    // doubled too: a"b becomes "a""b".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

// Two decimals with a comma, whatever the system's locale; no thousands separator.
QString number(double value)
{
    // QString::number ignores the locale and always writes a point, which is then swapped for the
    // comma.
    QString text = QString::number(value, 'f', 2);
    // A small negative such as -0.004 rounds to "-0.00"; the test has to run before the point is
    // replaced.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    text.replace(u'.', u',');
    return text;
}

void appendRow(QString& out, const QStringList& fields)
{
    // Fields are joined unchanged, so free text must have passed through field() first.
    out += fields.join(u';');
    out += QLatin1String("\r\n");
}

// The amount and its unit: litres, grams, or one portion of a recipe, whose values are one
// portion whatever was in the quantity box.
QStringList amountFields(const IntakeRecord& r)
{
    if (r.text.startsWith(QLatin1String(statistiktabelle::kRecipeEntryPrefix)))
        return {QStringLiteral("1"), QStringLiteral("Portion")};
    const bool litres = r.unit.compare(QLatin1String(statistiktabelle::kLitreUnit), Qt::CaseInsensitive) == 0;
    return {field(r.amount), litres ? QStringLiteral("l") : QStringLiteral("g")};
}

QStringList valueFields(const Naehrwerte& values, const DisplayUnits& units)
{
    // Follows kAllNutrients like the header row does, which keeps each value under its caption.
    QStringList fields;
    for (Nutrient n : kAllNutrients)
        fields << number(toDisplay(n, values[n], units));
    return fields;
}

} // namespace

namespace {

// The records of the set, appended in set order.
void appendRecords(Recordset& set, std::vector<IntakeRecord>& records)
{
    // Whole columns are much faster to read than field by field.
    const QList<QVariant> texts = set.column(statistiktabelle::Nahrungsmittel);
    if (texts.isEmpty())
        return;
    const QList<QVariant> amounts = set.column(statistiktabelle::Menge);
    const QList<QVariant> units = set.column(statistiktabelle::Einheit);
    const QList<QVariant> dates = set.column(statistiktabelle::Datum);
    std::array<QList<QVariant>, kNutrientCount> values;
    for (Nutrient n : kAllNutrients)
        values[index(n)] = set.column(statistikPosition(n));
    records.reserve(records.size() + std::size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        IntakeRecord& r = records.emplace_back();
        r.text = texts[i].toString();
        r.amount = amounts.value(i).toString();
        r.unit = units.value(i).toString();
        r.date = dates.value(i).toString();
        for (Nutrient n : kAllNutrients)
            r.values[n] = values[index(n)].value(i).toDouble(); // an empty field counts 0
    }
}

} // namespace

std::vector<IntakeRecord> readIntakeRecords(Database& userDb, const QString& user)
{
    auto set = userDb.openRecordset(QString::fromLatin1(statistiktabelle::kTable),
                                    Criterion::equals(QString::fromLatin1(statistiktabelle::kUserField), user));
    std::vector<IntakeRecord> records;
    appendRecords(*set, records);
    return records;
}

std::vector<IntakeRecord> readIntakeRecords(Database& userDb, const QString& user, QDate from, QDate to)
{
    // Day by day through the date index for a period of up to a few years; beyond that one pass
    // over the user's records costs less.
    constexpr qint64 kMaxDays = 1500;
    if (!from.isValid() || !to.isValid() || from.daysTo(to) > kMaxDays) {
        std::vector<IntakeRecord> all = readIntakeRecords(userDb, user);
        std::erase_if(all, [&](const IntakeRecord& r) {
            const QDate d = intakeDate(r.date);
            return !d.isValid() || d < from || d > to;
        });
        return all;
    }
    const QString table = QString::fromLatin1(statistiktabelle::kTable);
    const QString userField = QString::fromLatin1(statistiktabelle::kUserField);
    const QString dateField = QString::fromLatin1(statistiktabelle::kDateField);
    std::vector<IntakeRecord> records;
    // One read transaction for all the days: no file locking per query.
    Transaction reads(userDb);
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        auto set =
            userDb.openRecordset(table, Criterion::equals(dateField, intakeDateText(day)).andEquals(userField, user));
        appendRecords(*set, records);
    }
    reads.commit();
    return records;
}

std::optional<QDate> parseTypedDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        const qsizetype maxDigits = i == 2 ? 4 : 2;
        bool ok = !part.isEmpty() && part.size() <= maxDigits;
        for (QChar c : part)
            ok = ok && c >= u'0' && c <= u'9';
        if (!ok)
            return std::nullopt;
        numbers[i] = part.toInt();
    }
    const qsizetype yearDigits = parts[2].size();
    if (yearDigits != 2 && yearDigits != 4)
        return std::nullopt;
    const int year = yearDigits == 2 ? 2000 + numbers[2] : numbers[2];
    const QDate date(year, numbers[1], numbers[0]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

int recordsInPeriod(const std::vector<IntakeRecord>& records, QDate from, QDate to)
{
    // Uses the same date test as intakeCsv, so the count equals the exported record rows, without
    // header and day totals. Records with unreadable dates are not counted, and from later than to
    // gives 0.
    return int(std::count_if(records.begin(), records.end(), [&](const IntakeRecord& r) {
        const QDate d = intakeDate(r.date);
        return d.isValid() && d >= from && d <= to;
    }));
}

QByteArray intakeCsv(const std::vector<IntakeRecord>& records, QDate from, QDate to, const DisplayUnits& units)
{
    // Days in date order, each with its records in stored order.
    std::map<QDate, std::vector<const IntakeRecord*>> days;
    for (const IntakeRecord& r : records) {
        const QDate d = intakeDate(r.date);
        if (d.isValid() && d >= from && d <= to)
            days[d].push_back(&r);
    }

    QString out;
    QStringList header{QStringLiteral("Datum"), QStringLiteral("Eintrag"), QStringLiteral("Menge"),
                       QStringLiteral("Einheit")};
    for (Nutrient n : kAllNutrients)
        header << nutrientCaption(n, units);
    appendRow(out, header);

    for (const auto& [date, dayRecords] : days) {
        const QString dateText = date.toString(QStringLiteral("dd.MM.yyyy"));
        Naehrwerte totals;
        for (const IntakeRecord* r : dayRecords) {
            appendRow(out, QStringList{dateText, field(r->text)} + amountFields(*r) + valueFields(r->values, units));
            totals += r->values;
        }
        appendRow(out, QStringList{dateText, QStringLiteral("Tagessumme"), QString(), QString()} +
                           valueFields(totals, units));
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace kostmo
