// Reading the report rows from a database file and rendering a layout over them.
#include "platform/reportdata.h"

#include "platform/database.h"
#include "platform/numbers.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <kainjow/mustache.hpp>

#include <algorithm>

namespace kostmo {

namespace mu = kainjow::mustache;

namespace {

// Works in two stages that meet in ReportTable. readReportTable copies a table's rows, optionally
// filtered on one field, out of a database, and renderReportLayout builds a mustache context from
// such rows and renders the layout text with it. Field values pass through addField, which gives
// each one several keys, whether it comes from a table column or from a row's extras. Both stages
// signal failure by returning false with a German message in the optional error string, and they
// write their result only on success.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

const QLocale& printLocale()
{
    return reportLocale();
}

// Null and the empty string count as the same empty value. A zero or a false flag is not empty, so
// a 0 still prints.
bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Text that reads as a number is accepted too. On failure the target is overwritten with 0, so
// callers have to test the return value first.
bool numberOf(const QVariant& v, double* number)
{
    bool ok = false;
    *number = v.toDouble(&ok);
    return ok;
}

// The value without locale formatting: a decimal point and at most 15 significant digits, which
// turns 0.1 + 0.2 back into 0.3.
QString rawText(const QVariant& v, FieldType type)
{
    if (isEmptyValue(v))
        return {};
    double d = 0;
    // A value that does not convert falls through to its plain text rather than being dropped.
    if ((type == FieldType::Double || type == FieldType::Int16) && numberOf(v, &d))
        return QString::number(d, 'g', 15);
    return v.toString();
}

// Differs from rawText only for Double and Int16, which go through formatNumber with the German
// report locale, each with its own pattern.
QString shownText(const QVariant& v, FieldType type)
{
    if (isEmptyValue(v))
        return {};
    double d = 0;
    if (type == FieldType::Double && numberOf(v, &d))
        return formatNumber(d, QStringLiteral("0.0"), printLocale());
    if (type == FieldType::Int16 && numberOf(v, &d))
        return formatNumber(d, QStringLiteral("0"), printLocale());
    return v.toString();
}

QStringList splitLines(const QString& text)
{
    QString t = text;
    // The pair has to be replaced before the lone carriage return, otherwise "a\r\nb" would become
    // two line breaks and print a blank line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Escaped text with its line breaks kept, for memo fields.
QString htmlLines(const QString& text)
{
    // Escaping comes before the join, so the inserted breaks remain tags while markup characters
    // in the text itself are printed literally.
    return splitLines(text.toHtmlEscaped()).join(QLatin1String("<br/>"));
}

// A Double field under the key Fett_in_g yields Fett_in_g as formatted, Fett_in_g_raw without
// locale and Fett_in_g_set, a flag that lets a layout section leave out empty values. Only memo
// fields get the _html key as well.
void addField(mu::data& row, const QString& key, const QVariant& v, FieldType type)
{
    const QString shown = shownText(v, type);
    row.set(utf8(key), utf8(shown));
    row.set(utf8(key + QLatin1String("_raw")), utf8(rawText(v, type)));
    row.set(utf8(key + QLatin1String("_set")), mu::data(!shown.isEmpty()));
    if (type == FieldType::Memo)
        row.set(utf8(key + QLatin1String("_html")), utf8(htmlLines(shown)));
}

// A row shorter than the definition reads as null in its missing columns. Callers count from 0, so
// a negative position does not occur.
QVariant at(const std::vector<QVariant>& row, int pos)
{
    return pos < int(row.size()) ? row[pos] : QVariant();
}

// Declared ahead because addValues and toMustache call each other for nested lists.
mu::data toMustache(const ReportValues& values);

// Adds to an object that may already hold keys, so a row's extras become siblings of its table
// fields in the layout.
void addValues(mu::data& obj, const ReportValues& values)
{
    for (const ReportValues::Entry& e : values.entries()) {
        switch (e.kind) {
        case ReportValues::Entry::Kind::Text:
            obj.set(utf8(e.key), utf8(e.value.toString()));
            break;
        case ReportValues::Entry::Kind::Flag:
            obj.set(utf8(e.key), mu::data(e.value.toBool()));
            break;
        case ReportValues::Entry::Kind::Field:
            addField(obj, e.key, e.value, e.type);
            break;
        case ReportValues::Entry::Kind::List: {
            // Created as a list from the start, so an empty items vector still makes a list and
            // its section prints nothing.
            mu::data list{mu::data::type::list};
            for (const ReportValues& item : e.items)
                list.push_back(toMustache(item));
            obj.set(utf8(e.key), list);
            break;
        }
        }
    }
}

mu::data toMustache(const ReportValues& values)
{
    mu::data obj;
    addValues(obj, values);
    return obj;
}

} // namespace

const QLocale& reportLocale()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// Entries are appended without looking for the key, so a key set twice is stored twice and
// addValues passes both on in that order.
void ReportValues::setText(const QString& key, const QString& text)
{
    m_entries.push_back({Entry::Kind::Text, key, text, FieldType::Text, {}});
}

void ReportValues::setFlag(const QString& key, bool on)
{
    m_entries.push_back({Entry::Kind::Flag, key, on, FieldType::Text, {}});
}

void ReportValues::setField(const QString& key, const QVariant& value, FieldType type)
{
    m_entries.push_back({Entry::Kind::Field, key, value, type, {}});
}

void ReportValues::setList(const QString& key, std::vector<ReportValues> items)
{
    m_entries.push_back({Entry::Kind::List, key, QVariant(), FieldType::Text, std::move(items)});
}

// Rows gather in a local table that is moved out only at the end, so a failure leaves the caller's
// table untouched. A null result is allowed and merely checks that there is something to print.
bool readReportTable(Database& db, const QString& table, const std::optional<ReportSelection>& selection,
                     ReportTable* result, QString* error)
{
    try {
        if (!db.hasTable(table)) {
            setError(error, QStringLiteral("Die Tabelle %1 fehlt in %2.").arg(table, db.path()));
            return false;
        }
        ReportTable data;
        data.definition = db.tableDefinition(table);
        Criterion filter;
        if (selection) {
            // Checked against the definition before the filter is built, so an unknown field gets
            // a message naming table and field.
            if (data.definition.position(selection->field) < 0) {
                setError(error, QStringLiteral("Die Tabelle %1 hat kein Feld %2.").arg(table, selection->field));
                return false;
            }
            filter = Criterion::equals(selection->field, selection->value);
        }
        auto rs = db.openRecordset(table, filter);
        const int fields = data.definition.fieldCount();
        // Each row gets exactly as many values as the definition has fields, in the same order.
        // Rendering relies on this to pair values with names and types by index.
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            std::vector<QVariant> row(fields);
            for (int i = 0; i < fields; ++i)
                row[i] = rs->value(i);
            data.rows.push_back(std::move(row));
        }
        if (data.rows.empty()) {
            setError(error, QStringLiteral("Keine Datensätze zum Drucken."));
            return false;
        }
        if (result)
            *result = std::move(data);
        return true;
    } catch (const DbError& e) {
        setError(error, e.message());
    }
    return false;
}

// The database is open only for the duration of this call. The inner overload already turns its
// own DbError into a message, so the handler here covers errors from opening the file.
bool readReportTable(const QString& dataFile, const QString& table, const std::optional<ReportSelection>& selection,
                     ReportTable* result, QString* error)
{
    if (!QFileInfo::exists(dataFile)) {
        setError(error, QStringLiteral("Die Datendatei %1 existiert nicht.").arg(dataFile));
        return false;
    }
    try {
        auto db = Database::open(dataFile);
        return readReportTable(*db, table, selection, result, error);
    } catch (const DbError& e) {
        setError(error, e.message());
    }
    return false;
}

// Dots have to go because mustache reads a dot in a tag as a step into a nested object.
QString reportFieldKey(const QString& fieldName)
{
    QString key = fieldName;
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    key.replace(QLatin1Char('.'), QLatin1Char('_'));
    return key;
}

// Attributes may come in any order and unknown ones are ignored, but a table name is required. The
// output is written only on success.
bool parseReportLayoutHeader(const QString& layout, ReportLayoutHeader* header)
{
    // Trimming also removes the carriage return of a CRLF file, which would keep the pattern from
    // matching up to the end of the line.
    QString first = layout.section(QLatin1Char('\n'), 0, 0).trimmed();
    // The mark is not white space, so the first trim leaves it in place and the anchored pattern
    // would fail on it.
    if (first.startsWith(QChar(0xFEFF))) // byte order mark of an editor
        first = first.mid(1).trimmed();
    static const QRegularExpression re(QStringLiteral("^<!--\\s*kostmo-report\\b(.*)-->$"));
    const QRegularExpressionMatch m = re.match(first);
    if (!m.hasMatch())
        return false;
    static const QRegularExpression attr(QStringLiteral("(\\w+)\\s*=\\s*\"([^\"]*)\""));
    ReportLayoutHeader h;
    // table="nmdruck" orientation="Landscape" gives the table nmdruck and landscape true, as case
    // is ignored. Other orientation values leave it false, and a repeated attribute overrides the
    // earlier one.
    for (auto it = attr.globalMatch(m.captured(1)); it.hasNext();) {
        const QRegularExpressionMatch a = it.next();
        if (a.captured(1) == QLatin1String("table"))
            h.table = a.captured(2).trimmed();
        else if (a.captured(1) == QLatin1String("orientation"))
            h.landscape = a.captured(2).compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
    }
    if (h.table.isEmpty())
        return false;
    if (header)
        *header = h;
    return true;
}

// The header must be valid, but field names and types come from the definition in the data, not
// from the table the header names.
bool renderReportLayout(const QString& layout, const ReportTable& data, const QDate& printDate, QString* html,
                        QString* error)
{
    ReportLayoutHeader header;
    if (!parseReportLayoutHeader(layout, &header)) {
        setError(error, QStringLiteral("Das Layout nennt keine Tabelle."));
        return false;
    }
    const TableDef& def = data.definition;
    // Extras count only when there is exactly one per row; with any other number they are ignored
    // as a whole, which keeps the index below in range.
    const bool extras = data.extras.size() == data.rows.size();

    mu::data rows{mu::data::type::list};
    const int count = int(data.rows.size());
    for (int r = 0; r < count; ++r) {
        const std::vector<QVariant>& row = data.rows[r];
        mu::data obj;
        for (int i = 0; i < def.fieldCount(); ++i) {
            const QVariant v = at(row, i);
            addField(obj, reportFieldKey(def.fields[i].name), v, def.fields[i].type);
            // The same value under its position, so the third field answers to f2, f2_raw and
            // f2_set whatever its name is.
            addField(obj, QStringLiteral("f%1").arg(i), v, def.fields[i].type);
        }
        // The index counts from 1 and "even" refers to that number: r = 1 gives index 2 and even
        // true. A single row is both first and last.
        obj.set("index", std::to_string(r + 1));
        obj.set("even", mu::data(r % 2 == 1));
        obj.set("first", mu::data(r == 0));
        obj.set("last", mu::data(r == count - 1));
        if (extras)
            addValues(obj, data.extras[r]);
        rows.push_back(obj);
    }

    mu::data context;
    context.set("table", utf8(def.name));
    context.set("rows", rows);
    context.set("rowCount", std::to_string(count));
    context.set("printDate", utf8(printDate.toString(QStringLiteral("dd.MM.yyyy"))));

    mu::mustache tmpl(utf8(layout));
    // Syntax errors in the layout are known once the template is constructed. Rendering can fail
    // as well, hence the second check after it.
    if (!tmpl.is_valid()) {
        setError(error, QStringLiteral("Fehler im Layout: %1").arg(QString::fromStdString(tmpl.error_message())));
        return false;
    }
    const std::string out = tmpl.render(context);
    if (!tmpl.is_valid()) {
        setError(error, QStringLiteral("Fehler im Layout: %1").arg(QString::fromStdString(tmpl.error_message())));
        return false;
    }
    if (html)
        *html = QString::fromStdString(out);
    return true;
}

} // namespace kostmo
