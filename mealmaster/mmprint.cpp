// The Meal-Master print's rows: mmrezepte records with their lines and direction paragraphs.
#include "mealmaster/mmprint.h"

#include "mealmaster/mmrezepte.h"
#include "platform/database.h"
#include "platform/reportdata.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kostmo {

namespace {

// A position past the end of the row gives an invalid QVariant, which reads as empty text or as a
// failed number, so a short row prints as if its last fields were blank. Only the upper bound is
// checked: `pos` must not be negative.
QVariant at(const std::vector<QVariant>& row, int pos)
{
    return pos < int(row.size()) ? row[std::size_t(pos)] : QVariant();
}

QStringList splitLines(const QString& text)
{
    QString t = text;
    // CR LF has to go first: replacing single CRs first would turn each CR LF into two line feeds
    // and so add a blank line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

} // namespace

MealMasterLine mealMasterLine(const QString& field)
{
    const QString t = field.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        return {t.mid(1, t.size() - 2).trimmed(), true};
    // A dash line as written in the text format: -----FILLING----- or =====SAUCE=====.
    auto isRule = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('='); };
    // Three rule characters are required, so a continuation entry, which starts with a single "-"
    // once trimmed, stays an ordinary line. "-----FILLING-----" gives b = 5 and e = 12, hence
    // "FILLING"; a line of dashes only ends with b == e and becomes a heading with empty text.
    if (t.size() >= 3 && isRule(t[0]) && isRule(t[1]) && isRule(t[2])) {
        qsizetype b = 0, e = t.size();
        while (b < e && isRule(t[b]))
            ++b;
        while (e > b && isRule(t[e - 1]))
            --e;
        return {t.mid(b, e - b).trimmed(), true};
    }
    // The untrimmed field goes back, so the blanks of its column layout survive.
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
        // Blank lines before the first text line do not count, and those after the last one are
        // dropped.
        lines.push_back({t, lines.empty() ? 0 : blanks});
        blanks = 0;
    }
    // The line-by-line import leaves a blank line after every short line; when every gap holds
    // blank lines, only a wider gap than the narrowest one starts a paragraph.
    int narrowest = 0;
    // Gaps of 1, 1, 2 give narrowest 1, so only the last gap starts a paragraph; gaps of 0, 1, 0
    // give 0, so the single blank line does. With just two lines their gap is itself the
    // narrowest, and they stay together.
    if (lines.size() > 1) {
        narrowest = lines[1].blanksBefore;
        for (size_t i = 2; i < lines.size(); ++i)
            narrowest = std::min(narrowest, lines[i].blanksBefore);
    }
    std::vector<QStringList> paragraphs;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The test for the first line also guarantees that back() below has a paragraph to add to.
        if (i == 0 || lines[i].blanksBefore > narrowest)
            paragraphs.emplace_back();
        paragraphs.back().push_back(lines[i].text);
    }
    return paragraphs;
}

ReportValues mealMasterReportValues(const std::vector<QVariant>& row)
{
    ReportValues values;
    std::vector<ReportValues> lines;
    for (int k = 1; k <= mmrezepte::kIngredientCount; ++k) {
        const QString field = at(row, mmrezepte::zutat(k)).toString();
        if (field.trimmed().isEmpty())
            continue;
        const MealMasterLine line = mealMasterLine(field);
        ReportValues item;
        item.setText(QStringLiteral("text"), line.text);
        item.setFlag(QStringLiteral("heading"), line.heading);
        lines.push_back(std::move(item));
    }
    // The flag is set before the list is moved away, since `lines` must not be read after that.
    values.setFlag(QStringLiteral("hasLines"), !lines.empty());
    values.setList(QStringLiteral("lines"), std::move(lines));

    // Two columns: consecutive ingredient fields are the two halves of one text line; a blank
    // half keeps its place so the pairs stay as they were read.
    std::vector<ReportValues> rows;
    // A left half waiting for its partner. Fields A, B, C, (H), D give the rows A|B, C|blank,
    // heading H, D|blank.
    std::optional<QString> left;
    const auto addRow = [&rows](const QString& l, const QString& r, bool heading) {
        ReportValues item;
        item.setFlag(QStringLiteral("heading"), heading);
        item.setText(heading ? QStringLiteral("text") : QStringLiteral("left"), l);
        item.setText(QStringLiteral("right"), r);
        rows.push_back(std::move(item));
    };
    for (int k = 1; k <= mmrezepte::kIngredientCount; ++k) {
        const QString field = at(row, mmrezepte::zutat(k)).toString();
        // Only a truly empty field is skipped here; one made of blanks still takes up a half,
        // although the `lines` list above leaves it out.
        if (field.isEmpty())
            continue;
        const MealMasterLine line = mealMasterLine(field);
        if (line.heading) {
            // A waiting half is written out before the heading, so no pair reaches across it and
            // the order is kept.
            if (left)
                addRow(*std::exchange(left, std::nullopt), QString(), false);
            addRow(line.text, QString(), true);
        } else if (left) {
            // The exchange empties `left` as it hands the text over, so the next field starts a
            // new row.
            addRow(*std::exchange(left, std::nullopt), field, false);
        } else {
            left = field;
        }
    }
    if (left)
        addRow(*left, QString(), false);
    values.setList(QStringLiteral("pairs"), std::move(rows));

    bool ok = false;
    // A missing or non-numeric value leaves `ok` false and so the flag unset.
    const double servings = at(row, mmrezepte::Personen).toDouble(&ok);
    values.setFlag(QStringLiteral("singleServing"), ok && servings == 1);

    std::vector<ReportValues> paragraphs;
    for (const QStringList& paragraphLines : directionParagraphs(at(row, mmrezepte::Zubereitung).toString())) {
        ReportValues para;
        // The paragraph is given both as running text and, below, line by line with its own
        // breaks.
        para.setText(QStringLiteral("text"), paragraphLines.join(QLatin1Char(' ')));
        std::vector<ReportValues> lineList;
        for (qsizetype i = 0; i < paragraphLines.size(); ++i) {
            ReportValues l;
            l.setText(QStringLiteral("text"), paragraphLines[i]);
            l.setFlag(QStringLiteral("more"), i + 1 < paragraphLines.size());
            lineList.push_back(std::move(l));
        }
        para.setList(QStringLiteral("lines"), std::move(lineList));
        paragraphs.push_back(std::move(para));
    }
    values.setFlag(QStringLiteral("hasParagraphs"), !paragraphs.empty());
    values.setList(QStringLiteral("paragraphs"), std::move(paragraphs));
    return values;
}

ReportTable mealMasterPrintTable(const MmRecord& record)
{
    ReportTable table;
    table.definition = mmrezepte::definition();
    std::vector<QVariant> row(mmrezepte::kFieldCount);
    for (int pos = 0; pos < mmrezepte::kFieldCount; ++pos)
        row[size_t(pos)] = record.field(pos);
    // The lists are derived before `row` is moved into the table; both vectors get one entry, at
    // the same index.
    table.extras.push_back(mealMasterReportValues(row));
    table.rows.push_back(std::move(row));
    return table;
}

bool mealMasterPrintRows(Database& db, const QString& title, ReportTable* rows, QString* error)
{
    // Filled locally, so the caller's table stays untouched when reading fails.
    ReportTable data;
    const ReportSelection byTitle{QString::fromLatin1(mmrezepte::kTitleField), title};
    if (!readReportTable(db, QString::fromLatin1(mmrezepte::kTable), byTitle, &data, error))
        return false;
    // The lists are found by field position, so a table with fewer fields gets none added; the
    // call still succeeds.
    if (data.definition.fieldCount() >= mmrezepte::kFieldCount) {
        for (const auto& row : data.rows)
            data.extras.push_back(mealMasterReportValues(row));
    }
    // `rows` may be null; the call then only tells whether the records could be read.
    if (rows)
        *rows = std::move(data);
    return true;
}

} // namespace kostmo
