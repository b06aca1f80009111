// The text of printed reports, read back from the PDF with pdftotext.
#pragma once

#include "platform/report.h"

#include <QString>
#include <optional>

namespace kostmo::test {

bool hasPdfToText();

// Text of the PDF's pages (of one page when given): ligatures decomposed, runs of blanks as one.
QString pdfText(const QString& pdf, int page = 0);

// Prints the job into `pdf` and returns its text; nullopt when pdftotext is not installed.
std::optional<QString> printedText(const PrintJob& job, const QString& pdf, int page = 0);

} // namespace kostmo::test

#define SKIP_WITHOUT_PDFTOTEXT(text)                                                                                   \
    if (!(text))                                                                                                       \
    GTEST_SKIP() << "pdftotext is not installed"
