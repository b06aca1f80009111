// Printing rendered report HTML onto a printer.
#pragma once

#include <QString>

class QPrinter;

namespace kostmo {

// Lays the HTML out on A4 pages (landscape when the layout header asks for it) with a page
// footer and prints it; false with `error` set when the printer or file cannot be written.
bool printReportHtml(const QString& html, QPrinter& printer, QString* error = nullptr);
bool printReportHtmlToPdf(const QString& html, const QString& pdfFile, QString* error = nullptr);

} // namespace kostmo
