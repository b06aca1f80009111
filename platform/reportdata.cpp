// Reading the report rows from a database file and rendering a layout over them.
#include "platform/reportdata.h"

#include "mealmaster/mmrezepte.h"
#include "platform/numbers.h"
#include "recipes/rezepte.h"

#include <QRegularExpression>
#include <kainjow/mustache.hpp>

#include <algorithm>

namespace kostmo {

namespace mu = kainjow::mustache;

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

// Prints are German documents, whatever the screen's locale.
const QLocale& printLocale()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool numberOf(const QVariant& v, double* number)
{
    bool ok = false;
    *number = v.toDouble(&ok);
    return ok;
}

QString rawText(const QVariant& v, FieldType type)
{
    if (isEmptyValue(v))
        return {};
    double d = 0;
    if ((type == FieldType::Double || type == FieldType::Int16) && numberOf(v, &d))
        return QString::number(d, 'g', 15);
    return v.toString();
}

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
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Escaped text with its line breaks kept, for memo fields.
QString htmlLines(const QString& text)
{
    return splitLines(text.toHtmlEscaped()).join(QLatin1String("<br/>"));
}

void addField(mu::data& row, const QString& key, const QVariant& v, FieldType type)
{
    const QString shown = shownText(v, type);
    row.set(utf8(key), utf8(shown));
    row.set(utf8(key + QLatin1String("_raw")), utf8(rawText(v, type)));
    row.set(utf8(key + QLatin1String("_set")), mu::data(!shown.isEmpty()));
    if (type == FieldType::Memo)
        row.set(utf8(key + QLatin1String("_html")), utf8(htmlLines(shown)));
}

QVariant at(const std::vector<QVariant>& row, int pos)
{
    return pos < int(row.size()) ? row[pos] : QVariant();
}

// Own recipes: the used ingredient slots and the ten values per person.
void addRecipeLists(mu::data& obj, const std::vector<QVariant>& row)
{
    mu::data ingredients{mu::data::type::list};
    for (int k = 1; k <= rezepte::kIngredientSlots; ++k) {
        const QString name = at(row, rezepte::ingredientName(k)).toString().trimmed();
        if (name.isEmpty())
            continue;
        mu::data item;
        item.set("name", utf8(name));
        addField(item, QStringLiteral("amount"), at(row, rezepte::ingredientAmount(k)), FieldType::Double);
        item.set("unit", utf8(at(row, rezepte::ingredientUnit(k)).toString()));
        ingredients.push_back(item);
    }
    obj.set("hasIngredients", mu::data(!ingredients.is_empty_list()));
    obj.set("ingredients", ingredients);

    struct Value {
        const char* caption;
        const char* unit;
        int pos;
    };
    static const Value values[] = {
        {"Energie", "kcal", rezepte::Kcal},      {"Fett", "g", rezepte::Fett},
        {"Kohlenhydrate", "g", rezepte::Kohleh}, {"Eiweiß", "g", rezepte::Proteine},
        {"Vitamin C", "mg", rezepte::VitaminC},  {"Vitamin E", "mg", rezepte::VitaminE},
        {"Kalium", "mg", rezepte::Kalium},       {"Calcium", "mg", rezepte::Calcium},
        {"Magnesium", "mg", rezepte::Magnesium}, {"Cholesterin", "mg", rezepte::Cholesterin},
    };
    mu::data nutrients{mu::data::type::list};
    for (const Value& v : values) {
        mu::data item;
        item.set("caption", v.caption);
        item.set("unit", v.unit);
        addField(item, QStringLiteral("value"), at(row, v.pos), FieldType::Double);
        nutrients.push_back(item);
    }
    obj.set("nutrients", nutrients);

    double persons = 0;
    const QVariant p = at(row, rezepte::Personen);
    const bool known = !isEmptyValue(p) && numberOf(p, &persons);
    obj.set("persons", known ? utf8(formatPlain(persons, printLocale())) : std::string());
    obj.set("hasPersons", mu::data(known));
    obj.set("singlePerson", mu::data(known && persons == 1));
}

void addParagraphs(mu::data& obj, const QString& text)
{
    mu::data paragraphs{mu::data::type::list};
    for (const QStringList& lines : directionParagraphs(text)) {
        mu::data para;
        para.set("text", utf8(lines.join(QLatin1Char(' '))));
        mu::data lineList{mu::data::type::list};
        for (const QString& line : lines) {
            mu::data l;
            l.set("text", utf8(line));
            lineList.push_back(l);
        }
        para.set("lines", lineList);
        paragraphs.push_back(para);
    }
    obj.set("hasParagraphs", mu::data(!paragraphs.is_empty_list()));
    obj.set("paragraphs", paragraphs);
}

// Meal-Master recipes: the ingredient lines with headings marked, the directions in paragraphs.
void addMealMasterLists(mu::data& obj, const std::vector<QVariant>& row)
{
    mu::data lines{mu::data::type::list};
    for (int k = 1; k <= mmrezepte::kIngredientCount; ++k) {
        const QString field = at(row, mmrezepte::zutat(k)).toString();
        if (field.trimmed().isEmpty())
            continue;
        const MealMasterLine line = mealMasterLine(field);
        mu::data item;
        item.set("text", utf8(line.text));
        item.set("heading", mu::data(line.heading));
        lines.push_back(item);
    }
    obj.set("hasLines", mu::data(!lines.is_empty_list()));
    obj.set("lines", lines);
    double servings = 0;
    obj.set("singleServing", mu::data(numberOf(at(row, mmrezepte::Personen), &servings) && servings == 1));
    addParagraphs(obj, at(row, mmrezepte::Zubereitung).toString());
}

} // namespace

QString reportFieldKey(const QString& fieldName)
{
    QString key = fieldName;
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    key.replace(QLatin1Char('.'), QLatin1Char('_'));
    return key;
}

bool parseReportLayoutHeader(const QString& layout, ReportLayoutHeader* header)
{
    QString first = layout.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.startsWith(QChar(0xFEFF))) // byte order mark of an editor
        first = first.mid(1).trimmed();
    static const QRegularExpression re(QStringLiteral("^<!--\\s*kostmo-report\\b(.*)-->$"));
    const QRegularExpressionMatch m = re.match(first);
    if (!m.hasMatch())
        return false;
    static const QRegularExpression attr(QStringLiteral("(\\w+)\\s*=\\s*\"([^\"]*)\""));
    ReportLayoutHeader h;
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

MealMasterLine mealMasterLine(const QString& field)
{
    const QString t = field.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        return {t.mid(1, t.size() - 2).trimmed(), true};
    // A dash line as written in the text format: -----FILLING----- or =====SAUCE=====.
    auto isRule = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('='); };
    if (t.size() >= 3 && isRule(t[0]) && isRule(t[1]) && isRule(t[2])) {
        qsizetype b = 0, e = t.size();
        while (b < e && isRule(t[b]))
            ++b;
        while (e > b && isRule(t[e - 1]))
            --e;
        return {t.mid(b, e - b).trimmed(), true};
    }
    return {field, false};
}

std::vector<QStringList> directionParagraphs(const QString& text)
{
    // Text lines and the number of blank lines in front of each.
    struct Line {
        QString text;
        int blanksBefore;
    };
    std::vector<Line> lines;
    int blanks = 0;
    for (const QString& l : splitLines(text)) {
        const QString t = l.trimmed();
        if (t.isEmpty()) {
            ++blanks;
            continue;
        }
        lines.push_back({t, lines.empty() ? 0 : blanks});
        blanks = 0;
    }
    // The line-by-line import leaves a blank line after every short line; when every gap holds
    // blank lines, only a wider gap than the narrowest one starts a paragraph.
    int narrowest = 0;
    if (lines.size() > 1) {
        narrowest = lines[1].blanksBefore;
        for (size_t i = 2; i < lines.size(); ++i)
            narrowest = std::min(narrowest, lines[i].blanksBefore);
    }
    std::vector<QStringList> paragraphs;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == 0 || lines[i].blanksBefore > narrowest)
            paragraphs.emplace_back();
        paragraphs.back().push_back(lines[i].text);
    }
    return paragraphs;
}

bool renderReportLayout(const QString& layout, const ReportTable& data, const QDate& printDate, QString* html,
                        QString* error)
{
    ReportLayoutHeader header;
    if (!parseReportLayoutHeader(layout, &header)) {
        setError(error, QStringLiteral("Das Layout nennt keine Tabelle."));
        return false;
    }
    const TableDef& def = data.definition;
    const bool recipe = def.name.compare(QLatin1String(rezepte::kTable), Qt::CaseInsensitive) == 0 &&
                        def.fieldCount() >= rezepte::kFieldCount;
    const bool mealMaster = def.name.compare(QLatin1String(mmrezepte::kTable), Qt::CaseInsensitive) == 0 &&
                            def.fieldCount() >= mmrezepte::kFieldCount;

    mu::data rows{mu::data::type::list};
    const int count = int(data.rows.size());
    for (int r = 0; r < count; ++r) {
        const std::vector<QVariant>& row = data.rows[r];
        mu::data obj;
        for (int i = 0; i < def.fieldCount(); ++i) {
            const QVariant v = at(row, i);
            addField(obj, reportFieldKey(def.fields[i].name), v, def.fields[i].type);
            addField(obj, QStringLiteral("f%1").arg(i), v, def.fields[i].type);
        }
        obj.set("index", std::to_string(r + 1));
        obj.set("even", mu::data(r % 2 == 1));
        obj.set("first", mu::data(r == 0));
        obj.set("last", mu::data(r == count - 1));
        if (recipe)
            addRecipeLists(obj, row);
        if (mealMaster)
            addMealMasterLists(obj, row);
        rows.push_back(obj);
    }

    mu::data context;
    context.set("table", utf8(def.name));
    context.set("rows", rows);
    context.set("rowCount", std::to_string(count));
    context.set("printDate", utf8(printDate.toString(QStringLiteral("dd.MM.yyyy"))));

    mu::mustache tmpl(utf8(layout));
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
