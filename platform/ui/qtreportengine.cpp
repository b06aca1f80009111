// Printing a rendered layout with QTextDocument onto a printer or into a PDF file; long lists row by row.
#include "platform/ui/qtreportengine.h"

#include "platform/filewrite.h"
#include "platform/reportdata.h"
#include "platform/ui/reportprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kostmo {

namespace {

// Turns a print job into pages: the job is rendered to HTML, laid out by a QTextDocument and
// painted page by page onto a paged device, each page with a footer. Printing, preview and the PDF
// functions all end in printReportHtml. For a long list it takes a shortcut: splitListTable cuts
// the table into rows, layoutListTable measures a small sample document and places the real rows
// by it, and paintListPage draws them. When one of the first two returns nothing, the whole HTML
// is laid out instead, so they may refuse any table they cannot reproduce.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

void toPdf(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

// Bottom of the last text line on each page. A table row that is pushed to the next page
// leaves the row before it stretched to the page end; drawing stops below the text instead.
std::vector<qreal> textBottoms(const QTextDocument& doc, qreal pageHeight, int pages)
{
    // Bottoms count from the top of their page. A page without text keeps 0, which printReportHtml
    // takes as the sign to draw the full page height.
    std::vector<qreal> bottoms(pages, 0);
    const QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* tl = b.layout();
        if (!tl)
            continue;
        // line.y() counts from the layout's own origin, so that origin is needed in document
        // coordinates first.
        const qreal top = layout->blockBoundingRect(b).top() - tl->boundingRect().top();
        for (int l = 0; l < tl->lineCount(); ++l) {
            const QTextLine line = tl->lineAt(l);
            const qreal y = top + line.y();
            // The page is the one holding the line's top. With pages 1000 high, a line at 2300 of
            // height 20 belongs to page 2 and gives a bottom of 320.
            const int page = int(y / pageHeight);
            if (page >= 0 && page < pages)
                bottoms[page] = std::max(bottoms[page], y + line.height() - page * pageHeight);
        }
    }
    return bottoms;
}

// A table with a repeated head whose body rows hold plain text only: laid out row by row from
// a sample of its rows instead of as one document, which takes long for a list of a thousand rows.
struct ListRow {
    QString html;      // the row as written
    // Rows with the same signature share one set of measurements, so whatever changes a row's look
    // through its tags has to be part of it.
    QString signature; // its tags without the texts
    QStringList texts; // the cells' texts as shown
};

struct ListTable {
    QString before; // up to and including <tbody>
    QString after;  // from </tbody> on
    std::vector<ListRow> rows;
    // The repeated row gives the last signature's row a successor, so that the distance to the
    // next row can be measured for each of them. Rows of signatures A, B, A without empty cells
    // give the sample 0, 1, 0.
    std::vector<std::size_t> sample; // one row of each signature, then the first of them again

    QString sampleHtml() const
    {
        // What stands above the rows stays in the sample, because paintListPage draws it from this
        // document.
        QString html = before;
        for (std::size_t r : sample)
            html += rows[r].html;
        return html + after;
    }
};

bool isHtmlSpace(QChar c)
{
    // The no-break space is not among these, so plainCellText keeps it.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Cell text as the document shows it: entities decoded, blanks collapsed, ends trimmed; false
// for anything but plain text.
bool plainCellText(QStringView html, QString* out)
{
    QString text;
    // A run of blanks is only noted, and written as one space before the next character. Blanks at
    // either end therefore vanish: "  a   b " gives "a b".
    bool blank = false;
    for (qsizetype i = 0; i < html.size(); ++i) {
        QChar c = html[i];
        if (c == u'<')
            return false;
        if (isHtmlSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && !text.isEmpty())
            text += u' ';
        blank = false;
        if (c != u'&') {
            text += c;
            continue;
        }
        const qsizetype end = html.indexOf(u';', i);
        // An ampersand without a semicolon, or with more than nine characters before it, is
        // refused rather than taken as text; the list then gets the whole layout.
        if (end < 0 || end - i > 10)
            return false;
        const QStringView name = html.mid(i + 1, end - i - 1);
        // Leaves i on the semicolon; the loop's own step moves past it.
        i = end;
        if (name == u"amp")
            text += u'&';
        else if (name == u"lt")
            text += u'<';
        else if (name == u"gt")
            text += u'>';
        else if (name == u"quot")
            text += u'"';
        else if (name == u"apos")
            text += u'\'';
        else if (name == u"nbsp")
            text += QChar(0xa0);
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(u"#x") || name.startsWith(u"#X") ? name.mid(2).toUInt(&ok, 16)
                                                                               : name.mid(1).toUInt(&ok, 10);
            // Zero, values beyond the Unicode range and lone surrogates are refused. "&#x41;"
            // passes with code 65 and adds "A".
            if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code < 0xe000))
                return false;
            text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else
            return false;
    }
    *out = text;
    return true;
}

qsizetype skipSpace(const QString& s, qsizetype i)
{
    while (i < s.size() && isHtmlSpace(s[i]))
        ++i;
    return i;
}

// Nothing but blanks and the closing body and html tags may follow the table. Any text there would
// be missing from the print, since paintListPage draws only the part above the rows, the head and
// the rows.
bool onlySpaceAndEnd(QStringView rest)
{
    QString s = rest.toString().toLower();
    s.remove(QLatin1String("</body>"));
    s.remove(QLatin1String("</html>"));
    return std::all_of(s.begin(), s.end(), isHtmlSpace);
}

// Scans the raw text from tag to tag and gives up at the first thing the row layout cannot copy: a
// second table, a missing head, markup inside a cell, a spanning cell or too many different
// signatures. Giving up costs only time, as the caller then lays out the whole document.
std::optional<ListTable> splitListTable(const QString& html)
{
    const auto find = [&html](const char* what, qsizetype from) {
        return html.indexOf(QLatin1String(what), from, Qt::CaseInsensitive);
    };
    const qsizetype table = find("<table", 0);
    if (table < 0 || find("<table", table + 1) >= 0)
        return std::nullopt;
    const qsizetype head = find("<thead", table);
    // A tag that is not found passes its -1 down the chain, so the one test of tableEnd covers
    // them all.
    const qsizetype headEnd = head < 0 ? -1 : find("</thead>", head);
    const qsizetype tbody = headEnd < 0 ? -1 : find("<tbody", headEnd);
    const qsizetype bodyStart = tbody < 0 ? -1 : html.indexOf(u'>', tbody);
    const qsizetype bodyEnd = bodyStart < 0 ? -1 : find("</tbody>", bodyStart);
    const qsizetype tableEnd = bodyEnd < 0 ? -1 : find("</table>", bodyEnd);
    // 8 is the length of both "</tbody>" and "</table>". Only blanks may stand between the two,
    // which rules out a second body or a foot after the rows.
    if (tableEnd < 0 || !std::all_of(html.begin() + bodyEnd + 8, html.begin() + tableEnd, isHtmlSpace) ||
        !onlySpaceAndEnd(QStringView(html).mid(tableEnd + 8)))
        return std::nullopt;

    ListTable list;
    // The cut falls right behind the opening tbody tag and right before the closing one, so before
    // and after fit around any choice of rows.
    list.before = html.left(bodyStart + 1);
    list.after = html.mid(bodyEnd);
    const QString body = html.mid(bodyStart + 1, bodyEnd - bodyStart - 1);
    const auto startsAt = [&body](qsizetype i, const char* tag) {
        return QStringView(body).mid(i).startsWith(QLatin1String(tag), Qt::CaseInsensitive);
    };
    qsizetype i = skipSpace(body, 0);
    while (i < body.size()) {
        // The character after the name must be a blank or ">", so that a longer tag name beginning
        // with the same letters does not pass for a row.
        if (!startsAt(i, "<tr") || (i + 3 < body.size() && !isHtmlSpace(body[i + 3]) && body[i + 3] != u'>'))
            return std::nullopt;
        const qsizetype rowStart = i;
        qsizetype close = body.indexOf(u'>', i);
        if (close < 0)
            return std::nullopt;
        ListRow row;
        row.signature = body.mid(i, close - i + 1);
        i = skipSpace(body, close + 1);
        // Running out of text cannot loop forever: neither "</tr>" nor "<td" matches there, and
        // the list is refused.
        while (!startsAt(i, "</tr>")) {
            if (!startsAt(i, "<td") || (i + 3 < body.size() && !isHtmlSpace(body[i + 3]) && body[i + 3] != u'>'))
                return std::nullopt;
            close = body.indexOf(u'>', i);
            const qsizetype end = close < 0 ? -1 : body.indexOf(QLatin1String("</td>"), close, Qt::CaseInsensitive);
            if (end < 0)
                return std::nullopt;
            const QString tag = body.mid(i, close - i + 1);
            // Cells must match columns one to one, so colspan and rowspan are refused. The test
            // takes in the whole tag, so a cell with "span" in some other attribute is refused
            // too.
            if (tag.contains(QLatin1String("span"), Qt::CaseInsensitive))
                return std::nullopt;
            QString text;
            if (!plainCellText(QStringView(body).mid(close + 1, end - close - 1), &text))
                return std::nullopt;
            // Attributes count as well: cells with class="a" and class="b" make two signatures,
            // each measured by itself.
            row.signature += tag;
            row.texts << text;
            i = skipSpace(body, end + 5);
        }
        // 5 is the length of "</tr>", as of "</td>" above.
        i += 5;
        row.html = body.mid(rowStart, i - rowStart);
        if (row.texts.isEmpty())
            return std::nullopt;
        list.rows.push_back(std::move(row));
        i = skipSpace(body, i);
    }
    if (list.rows.empty())
        return std::nullopt;
    // A sample row of each signature, one without empty cells where there is one.
    QStringList signatures;
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        const ListRow& row = list.rows[r];
        const qsizetype k = signatures.indexOf(row.signature);
        // A row with text in each cell makes the better sample, because layoutListTable takes a
        // cell's font from its first character.
        const bool full =
            std::none_of(row.texts.begin(), row.texts.end(), [](const QString& t) { return t.isEmpty(); });
        if (k < 0) {
            // A ninth signature sends the list to the whole layout, which keeps the sample at nine
            // rows or fewer.
            if (signatures.size() == 8)
                return std::nullopt;
            signatures << row.signature;
            list.sample.push_back(r);
        } else if (full) {
            // The first full row replaces one with gaps and then stays. If row 0 has an empty cell
            // and rows 1 and 2 of the same signature are full, the sample is row 1.
            const ListRow& chosen = list.rows[list.sample[std::size_t(k)]];
            if (std::any_of(chosen.texts.begin(), chosen.texts.end(), [](const QString& t) { return t.isEmpty(); }))
                list.sample[std::size_t(k)] = r;
        }
    }
    // Has to wait for the end of the loop, as the first entry may still be exchanged until then.
    list.sample.push_back(list.sample.front());
    return list;
}

// How the cells of one row signature are laid out, measured in the sample document.
struct ListCell {
    QTextCharFormat format;
    QTextOption option;
    qreal x = 0;      // left of the text
    qreal offset = 0; // below the row's content top
    qreal width = 0;  // line width
    qreal lineHeight = 0;
    qreal fixed = 0; // block height beside its lines
    QBrush background;
    qreal left = 0, right = 0; // of the background
    qreal padTop = 0;
};

struct ListKind {
    std::vector<ListCell> cells;
    qreal extra = 0; // row height beside the tallest cell
    // Laid-out cell texts by column and text: many cells of a list repeat.
    QHash<QString, std::shared_ptr<QTextLayout>> layouts;
};

struct PlacedRow {
    std::size_t row;
    qreal top; // content top on the page
    qreal height;
};

struct ListPages {
    std::vector<ListKind> kinds;
    std::vector<int> kindOf;                                      // by row
    std::vector<std::vector<std::shared_ptr<QTextLayout>>> cells; // by row and column
    std::vector<std::vector<PlacedRow>> pages;
    qreal bodyTop = 0;    // first row's content top on the first page
    qreal headTop = 0;    // of the table head in the sample
    qreal headBottom = 0; // of the table head in the sample
    // Top padding of the first column in the first sample row; it leads from a row's content top
    // to its outer top.
    qreal padTop = 0;
    // How far below the page top the repeated head starts.
    qreal headShift = 0;
};

// Reads the measurements of each signature from the sample document, then works out height and
// page of each real row from its own line counts. The document must already be laid out from
// list.sampleHtml() for the same device, because rows are matched by position alone: body row k of
// the table is list.sample[k].
std::optional<ListPages> layoutListTable(QTextDocument& doc, const ListTable& list, QPaintDevice& device,
                                         qreal pageHeight)
{
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    auto* table = frames.size() == 1 ? qobject_cast<QTextTable*>(frames.front()) : nullptr;
    // paintListPage draws only backgrounds and texts for the rows, so a table with a border is
    // left to the whole layout.
    if (!table || table->format().border() > 0)
        return std::nullopt;
    const int headRows = table->format().headerRowCount();
    const int columns = table->columns();
    // The last sample row only marks the end of the one before it and is no kind of its own.
    const std::size_t kinds = list.sample.size() - 1;
    if (headRows < 1 || table->rows() != headRows + int(list.sample.size()))
        return std::nullopt;
    for (std::size_t r : list.sample)
        if (list.rows[r].texts.size() != columns)
            return std::nullopt;

    const QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // Cell paddings are in pixels of the screen; the layout scales them to the device.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A device of 1200 dpi and a screen of 96 give 12.5, so a padding of 4 becomes 50 device
    // units.
    const qreal scale = device.logicalDpiY() / qreal(screen ? qRound(screen->logicalDotsPerInchY()) : 100);
    ListPages out;
    std::vector<qreal> tops(list.sample.size());
    std::vector<std::vector<QRectF>> rects(list.sample.size());
    for (std::size_t k = 0; k < list.sample.size(); ++k) {
        qreal top = std::numeric_limits<qreal>::max();
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(headRows + int(k), c);
            const QTextBlock block = cell.firstCursorPosition().block();
            // The row layout keeps a single text layout per cell, so a cell with several
            // paragraphs or a span cannot be reproduced.
            if (block != cell.lastCursorPosition().block() || cell.rowSpan() != 1 || cell.columnSpan() != 1 ||
                !block.layout())
                return std::nullopt;
            rects[k].push_back(layout->blockBoundingRect(block));
            // The highest text of the row sets its content top; a cell whose text starts lower
            // keeps the difference in offset.
            top = std::min(top, rects[k].back().top());
        }
        tops[k] = top;
    }
    for (std::size_t k = 0; k < kinds; ++k) {
        ListKind kind;
        qreal tallest = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(headRows + int(k), c);
            const QTextBlock block = cell.firstCursorPosition().block();
            const QTextLayout* tl = block.layout();
            if (tl->lineCount() < 1)
                return std::nullopt;
            const QTextLine first = tl->lineAt(0);
            ListCell lc;
            QTextCursor at(block);
            // charFormat() describes the character before the cursor, so the cursor first steps
            // over one. An empty block has length 1, its end mark alone, and takes the format at
            // the cell's start.
            at.movePosition(QTextCursor::NextCharacter);
            lc.format = block.length() > 1 ? at.charFormat() : cell.firstCursorPosition().charFormat();
            lc.option = doc.defaultTextOption();
            lc.option.setAlignment(block.blockFormat().alignment());
            if (block.blockFormat().nonBreakableLines())
                lc.option.setWrapMode(QTextOption::NoWrap);
            const QRectF& r = rects[k][std::size_t(c)];
            lc.x = r.left() + tl->position().x() + first.x();
            lc.offset = r.top() - tops[k] + tl->position().y();
            lc.width = first.width();
            lc.lineHeight = first.height();
            // Kept apart from the lines so that texts with another line count can be sized. A
            // block 130 high with two lines of 50 leaves 30, and three lines then need 180.
            lc.fixed = r.height() - tl->lineCount() * first.height();
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            lc.background = cf.background();
            lc.left = r.left() - cf.leftPadding() * scale;
            lc.right = r.right() + cf.rightPadding() * scale;
            lc.padTop = cf.topPadding() * scale;
            tallest = std::max(tallest, r.top() - tops[k] + r.height());
            kind.cells.push_back(lc);
        }
        // What padding and spacing add to a row of this kind. Content tops at 1000 and 1400 with a
        // tallest cell of 300 give 100. The repeated sample row makes k + 1 valid for the last
        // kind.
        kind.extra = tops[k + 1] - tops[k] - tallest;
        out.kinds.push_back(std::move(kind));
    }
    out.padTop = out.kinds.front().cells.front().padTop;
    out.bodyTop = tops.front();
    // The head repeated on a new page stands lower by its cells' top padding, as the document has it.
    out.headTop = layout->frameBoundingRect(table).top();
    out.headShift = table->cellAt(0, 0).format().toTableCellFormat().topPadding() * scale;
    out.headBottom = tops.front() - out.padTop;
    QStringList signatures;
    for (std::size_t k = 0; k < kinds; ++k)
        signatures << list.rows[list.sample[k]].signature;

    qreal y = out.bodyTop;
    out.pages.emplace_back();
    out.cells.resize(list.rows.size());
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        const ListRow& row = list.rows[r];
        // Always found: splitListTable put a row of each signature it met into the sample, and
        // kinds stand in the same order.
        const int k = int(signatures.indexOf(row.signature));
        ListKind& kind = out.kinds[std::size_t(k)];
        qreal tallest = 0;
        for (int c = 0; c < columns; ++c) {
            const ListCell& lc = kind.cells[std::size_t(c)];
            const QString& text = row.texts[c];
            // Width and font belong to the column, so it is part of the key. The separator keeps
            // the two apart: without it, column 1 with "2x" and column 12 with "x" would share a
            // layout.
            const QString key = QString::number(c) + u'\x1f' + text;
            // The lookup creates a null entry for a new text, which the next test recognises. The
            // reference is used only until the next lookup, as an insertion may move the entries.
            std::shared_ptr<QTextLayout>& laid = kind.layouts[key];
            if (!laid) {
                laid = std::make_shared<QTextLayout>(text, lc.format.font(), &device);
                laid->setTextOption(lc.option);
                laid->setCacheEnabled(true);
                laid->beginLayout();
                qreal ly = 0;
                // Lines are stacked at the measured line height, not their own, so that the drawn
                // text agrees with the row height computed below.
                for (QTextLine line = laid->createLine(); line.isValid(); line = laid->createLine()) {
                    line.setLineWidth(lc.width);
                    line.setPosition(QPointF(0, ly));
                    ly += lc.lineHeight;
                }
                laid->endLayout();
            }
            // A cell takes at least the height of one line, even without any text.
            tallest = std::max(tallest, lc.offset + lc.fixed + std::max(1, laid->lineCount()) * lc.lineHeight);
            out.cells[r].push_back(laid);
        }
        const qreal height = tallest + kind.extra;
        // y is a content top, so the padding comes off to reach the row's outer top. On a page
        // 1000 high, a row at 960 with padding 10 and height 60 would end at 1010 and moves on.
        // The second test keeps the first row on the first page even when it does not fit, so no
        // page is without rows.
        if (y - out.padTop + height > pageHeight && !out.pages.back().empty()) {
            out.pages.emplace_back();
            // Shift, head height and padding lead to the first content top below the repeated
            // head: 10, a head from 200 to 260 and padding 10 give 80.
            y = out.headShift + out.headBottom - out.headTop + out.padTop;
        }
        out.pages.back().push_back({r, y, height});
        out.kindOf.push_back(k);
        y += height;
    }
    return out;
}

// Only the part above the rows and the head come from the sample document; the rows come from the
// stored layouts, drawn at the places layoutListTable gave them.
void paintListPage(QPainter& painter, QTextDocument& doc, const ListPages& pages, int page, qreal width)
{
    // The part above the rows on the first page, the table head on the others.
    painter.save();
    if (page == 0) {
        // The clip ends at the first row's outer top; any lower and the sample rows would show
        // beneath the real ones.
        doc.drawContents(&painter, QRectF(0, 0, width, pages.bodyTop - pages.padTop));
    } else {
        // Brings the head from its place in the sample up to headShift below the page top.
        painter.translate(0, pages.headShift - pages.headTop);
        doc.drawContents(&painter, QRectF(0, pages.headTop, width, pages.headBottom - pages.headTop));
    }
    painter.restore();
    for (const PlacedRow& placed : pages.pages[std::size_t(page)]) {
        const ListKind& kind = pages.kinds[std::size_t(pages.kindOf[placed.row])];
        // All backgrounds of the row come before its texts, so that a cell's fill cannot cover
        // text reaching over from its neighbour.
        for (std::size_t c = 0; c < kind.cells.size(); ++c) {
            const ListCell& lc = kind.cells[c];
            if (lc.background.style() != Qt::NoBrush)
                painter.fillRect(QRectF(lc.left, placed.top - lc.padTop, lc.right - lc.left, placed.height),
                                 lc.background);
        }
        for (std::size_t c = 0; c < kind.cells.size(); ++c) {
            const ListCell& lc = kind.cells[c];
            const QBrush fg = lc.format.foreground();
            // The layouts were made with a font but no colour, so the pen supplies it, black where
            // the format names none.
            painter.setPen(fg.style() != Qt::NoBrush ? fg.color() : QColor(Qt::black));
            pages.cells[placed.row][c]->draw(&painter, QPointF(lc.x, placed.top + lc.offset));
        }
    }
}

} // namespace

bool printReportHtml(const QString& html, QPagedPaintDevice& printer, QString* error)
{
    ReportLayoutHeader header;
    parseReportLayoutHeader(html, &header);
    // Must come before any measuring and before the painter begins: the resolution-dependent area,
    // the body size and the line breaks all follow from the page set here.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(header.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(15, 12, 15, 10), QPageLayout::Millimeter);
    const int resolution = printer.logicalDpiY();

    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(10);
    QFont footerFont(base);
    footerFont.setPointSizeF(8);
    const QFontMetricsF fm(footerFont, &printer);
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(resolution).size());
    // Of the 2.5 text heights, one is the gap below the body; the other 1.5 hold the line, 0.3 of
    // space and 1.2 for the text.
    const qreal footerHeight = fm.height() * 2.5;
    const QSizeF body(area.width(), area.height() - footerHeight);

    const auto prepare = [&](QTextDocument& doc, const QString& text) {
        // Ties the font metrics to the printer, so that lines break as they will on paper and
        // positions come out in its units.
        doc.documentLayout()->setPaintDevice(&printer);
        doc.setDefaultFont(base);
        doc.setDocumentMargin(0);
        // The page size first, so that the document is laid out once.
        doc.setPageSize(body);
        doc.setHtml(text);
    };

    // A long list is laid out row by row from a sample of its rows; anything else as a whole.
    std::optional<ListTable> list = splitListTable(html);
    QTextDocument doc;
    std::optional<ListPages> listPages;
    if (list) {
        prepare(doc, list->sampleHtml());
        listPages = layoutListTable(doc, *list, printer, body.height());
    }
    if (!listPages) {
        // The document may still hold the sample when layoutListTable refused it.
        doc.clear();
        prepare(doc, html);
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        // Only a QPrinter with an output file can name that file; any other device gets the
        // general message.
        const auto* real = dynamic_cast<const QPrinter*>(&printer);
        setError(error, real && !real->outputFileName().isEmpty()
                            ? QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(real->outputFileName())
                            : QStringLiteral("Der Drucker kann nicht angesprochen werden."));
        return false;
    }
    const int pages = listPages ? int(listPages->pages.size()) : doc.pageCount();
    std::vector<qreal> bottoms;
    if (!listPages)
        bottoms = textBottoms(doc, body.height(), pages);
    // Room below the last line for cell padding and borders.
    const qreal slack = resolution * 1.1 / 25.4;
    for (int i = 0; i < pages; ++i) {
        // Beginning the painter already opened the first page, so a new one is asked for only from
        // the second on.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            setError(error, QStringLiteral("Der Druck wurde abgebrochen."));
            return false;
        }
        if (listPages) {
            paintListPage(painter, doc, *listPages, i, body.width());
        } else {
            painter.save();
            // Moves the strip of the document belonging to page i to the top of the paper: with a
            // body 1000 high, page index 2 is drawn 2000 higher.
            painter.translate(0, -i * body.height());
            const qreal height = bottoms[i] > 0 ? std::min(body.height(), bottoms[i] + slack) : body.height();
            doc.drawContents(&painter, QRectF(0, i * body.height(), body.width(), height));
            painter.restore();
        }

        const qreal lineY = area.height() - fm.height() * 1.5;
        painter.setPen(QPen(QColor(150, 150, 150), fm.lineWidth()));
        painter.drawLine(QPointF(0, lineY), QPointF(area.width(), lineY));
        painter.setFont(footerFont);
        painter.setPen(QColor(90, 90, 90));
        const QRectF footer(0, lineY + fm.height() * 0.3, area.width(), fm.height() * 1.2);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kostmo"));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Seite %1 von %2").arg(i + 1).arg(pages));
    }
    if (!painter.end()) {
        setError(error, QStringLiteral("Der Druck konnte nicht abgeschlossen werden."));
        return false;
    }
    return true;
}

bool printReportHtmlToPdf(const QString& html, const QString& pdfFile, QString* error)
{
    // Laid out in memory, then written in one step: a failed write leaves the old file.
    QByteArray pdf;
    {
        // Buffer and writer both work on pdf, so their scope ends before the bytes are passed on.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Set before the call, because printReportHtml derives its measures from the device's
        // resolution.
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Kostmo"));
        if (!printReportHtml(html, writer, error))
            return false;
    }
    return writeWholeFile(pdfFile, pdf, error);
}

bool QtReportEngine::print(const PrintJob& job, QString* error)
{
    QString html;
    if (!renderReportHtml(job, &html, error))
        return false;

    // A PDF file in the job wins over a printer name. With neither, the default printer is used,
    // and a file only when no printer is installed.
    const bool toFile = !job.printer.pdfFile.isEmpty() ||
                        (job.printer.printerName.isEmpty() && QPrinterInfo::availablePrinters().isEmpty());
    if (toFile) {
        // Every print into a file asks for its name, so that none replaces a file unasked.
        const QString suggested = job.printer.pdfFile.isEmpty()
                                      ? QFileInfo(job.layoutFile).completeBaseName() + QStringLiteral(".pdf")
                                      : QFileInfo(job.printer.pdfFile).fileName();
        QString file;
        if (!askPdfFile(suggested, &file)) {
            setError(error, QStringLiteral("Der Druck wurde abgebrochen."));
            return false;
        }
        // A string of its own, since error may be null while the dialog needs the text in any
        // case.
        QString failure;
        if (!printReportHtmlToPdf(html, file, &failure)) {
            // Unlike a printer that fails, a file that cannot be written is the user's to know.
            m_dialogs.message(failure, QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::Ok);
            setError(error, failure);
            return false;
        }
        fileWritten(file);
        return true;
    }

    QPrinter printer(QPrinter::HighResolution);
    if (!job.printer.printerName.isEmpty()) {
        if (QPrinterInfo::printerInfo(job.printer.printerName).isNull()) {
            setError(error, QStringLiteral("Der Drucker %1 ist nicht vorhanden.").arg(job.printer.printerName));
            return false;
        }
        printer.setPrinterName(job.printer.printerName);
    }
    return printReportHtml(html, printer, error);
}

bool QtReportEngine::askPdfFile(const QString& suggested, QString* file)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    FileRequest request;
    request.title = QStringLiteral("Druck in PDF-Datei");
    request.filter = QStringLiteral("PDF-Dateien (*.pdf)|*.pdf");
    request.initialDir = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    request.fileName = suggested;
    request.confirmOverwrite = false; // asked below, once
    const std::optional<QString> chosen = m_dialogs.saveFile(request);
    if (!chosen || chosen->isEmpty())
        return false;
    *file = *chosen;
    // The ending is added before the test for an existing file, so the question concerns the name
    // that is really written: "liste" is checked as "liste.pdf". A name that has some suffix stays
    // as it is.
    if (QFileInfo(*file).suffix().isEmpty())
        *file += QLatin1String(".pdf");
    if (QFileInfo::exists(*file) &&
        m_dialogs.message(QStringLiteral("Die Datei %1 ist schon vorhanden. Soll sie ersetzt werden?")
                              .arg(QDir::toNativeSeparators(*file)),
                          kProgramTitle, MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
        return false;
    return true;
}

bool QtReportEngine::preview(const PrintJob& job, QString* error)
{
    QString html;
    if (!renderReportHtml(job, &html, error))
        return false;

    QPrinter printer(QPrinter::HighResolution);
    if (!job.printer.pdfFile.isEmpty())
        toPdf(printer, job.printer.pdfFile);
    else if (!job.printer.printerName.isEmpty())
        printer.setPrinterName(job.printer.printerName);
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("Druckvorschau"));
    dialog.setWindowTitle(QStringLiteral("Druckvorschau"));
    QString paintError;
    // The dialog may ask for the pages repeatedly, for instance after a change of printer, and
    // each request lays out the HTML again for its target. Both captured strings outlive exec(). A
    // failure stays noted even if a later request succeeds.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&html, &paintError](QPrinter* target) { printReportHtml(html, *target, &paintError); });
    dialog.resize(900, 1000);
    dialog.exec();
    if (!paintError.isEmpty()) {
        setError(error, paintError);
        return false;
    }
    return true;
}

// Asks for no file name and shows no message, unlike QtReportEngine::print; failures come back
// through error alone.
bool printReportToPdf(const PrintJob& job, const QString& pdfFile, QString* error)
{
    QString html;
    if (!renderReportHtml(job, &html, error))
        return false;
    return printReportHtmlToPdf(html, pdfFile, error);
}

} // namespace kostmo
