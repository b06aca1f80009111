// Printing a rendered layout with QTextDocument onto a printer or into a PDF file.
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
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace kostmo {

namespace {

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
    std::vector<qreal> bottoms(pages, 0);
    const QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* tl = b.layout();
        if (!tl)
            continue;
        const qreal top = layout->blockBoundingRect(b).top() - tl->boundingRect().top();
        for (int l = 0; l < tl->lineCount(); ++l) {
            const QTextLine line = tl->lineAt(l);
            const qreal y = top + line.y();
            const int page = int(y / pageHeight);
            if (page >= 0 && page < pages)
                bottoms[page] = std::max(bottoms[page], y + line.height() - page * pageHeight);
        }
    }
    return bottoms;
}

} // namespace

bool printReportHtml(const QString& html, QPagedPaintDevice& printer, QString* error)
{
    ReportLayoutHeader header;
    parseReportLayoutHeader(html, &header);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(header.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(15, 12, 15, 10), QPageLayout::Millimeter);
    const int resolution = printer.logicalDpiY();

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&printer);
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(10);
    doc.setDefaultFont(base);
    doc.setDocumentMargin(0);

    QFont footerFont(base);
    footerFont.setPointSizeF(8);
    const QFontMetricsF fm(footerFont, &printer);
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(resolution).size());
    const qreal footerHeight = fm.height() * 2.5;
    const QSizeF body(area.width(), area.height() - footerHeight);
    // The page size first, so that the document is laid out once.
    doc.setPageSize(body);
    doc.setHtml(html);

    QPainter painter;
    if (!painter.begin(&printer)) {
        const auto* real = dynamic_cast<const QPrinter*>(&printer);
        setError(error, real && !real->outputFileName().isEmpty()
                            ? QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(real->outputFileName())
                            : QStringLiteral("Der Drucker kann nicht angesprochen werden."));
        return false;
    }
    const int pages = doc.pageCount();
    const std::vector<qreal> bottoms = textBottoms(doc, body.height(), pages);
    // Room below the last line for cell padding and borders.
    const qreal slack = resolution * 1.1 / 25.4;
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            setError(error, QStringLiteral("Der Druck wurde abgebrochen."));
            return false;
        }
        painter.save();
        painter.translate(0, -i * body.height());
        const qreal height = bottoms[i] > 0 ? std::min(body.height(), bottoms[i] + slack) : body.height();
        doc.drawContents(&painter, QRectF(0, i * body.height(), body.width(), height));
        painter.restore();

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
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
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

bool printReportToPdf(const PrintJob& job, const QString& pdfFile, QString* error)
{
    QString html;
    if (!renderReportHtml(job, &html, error))
        return false;
    return printReportHtmlToPdf(html, pdfFile, error);
}

} // namespace kostmo
