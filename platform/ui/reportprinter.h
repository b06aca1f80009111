// Printing rendered report HTML onto a printer.
#pragma once

#include <QString>

class QPagedPaintDevice;

namespace kostmo {

// Lays the HTML out on A4 pages (landscape when the layout header asks for it) with a page
// footer and prints it; false with `error` set when the printer cannot be written.
bool printReportHtml(const QString& html, QPagedPaintDevice& printer, QString* error = nullptr);
// The same into a PDF file, which is written in one step ("FILE kann nicht geschrieben werden:
// CAUSE" in `error`, and the old file kept, when that fails).
bool printReportHtmlToPdf(const QString& html, const QString& pdfFile, QString* error = nullptr);

} // namespace kostmo
