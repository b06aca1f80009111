// The text of printed reports, read back from the PDF with pdftotext.
#pragma once

#include "platform/report.h"

#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace kostmo::test {

bool hasPdfToText();

// Text of the PDF's pages (of one page when given): ligatures decomposed, runs of blanks as one.
QString pdfText(const QString& pdf, int page = 0);

// A word of a PDF page and where it is drawn (points from the page's top left).
struct PdfWord {
    QString text;
    QRectF box;
    int page = 1;
};
// Every word of the PDF with its box; `pageSize` gets the size of the first page.
std::vector<PdfWord> pdfWords(const QString& pdf, QSizeF* pageSize = nullptr);

// Prints the job into `pdf` and returns its text; nullopt when pdftotext is not installed.
std::optional<QString> printedText(const PrintJob& job, const QString& pdf, int page = 0);

} // namespace kostmo::test

#define SKIP_WITHOUT_PDFTOTEXT(text)                                                                                   \
    if (!(text))                                                                                                       \
    GTEST_SKIP() << "pdftotext is not installed"
