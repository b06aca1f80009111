// The report engine: renders a layout with QTextDocument onto a QPrinter (a printer or a PDF file).
#pragma once

#include "platform/report.h"

namespace kostmo {

class QtReportEngine : public ReportEngine {
public:
    // `dialogs` is asked for the file name of every print into a PDF file: one chosen in the
    // printer setup (its name is the suggestion), or when no printer is installed and none was
    // chosen. The dialog starts in the user's documents folder; replacing a file is confirmed.
    explicit QtReportEngine(Dialogs& dialogs) : m_dialogs(dialogs) {}
    bool print(const PrintJob& job, QString* error = nullptr) override;
    // A QPrintPreviewDialog over the rendered pages; its print button prints them.
    bool preview(const PrintJob& job, QString* error = nullptr) override;

private:
    // False when cancelled or when the user keeps an existing file.
    bool askPdfFile(const QString& suggested, QString* file);

    Dialogs& m_dialogs;
};

// Renders the job straight into a PDF file (used by tests and by "print to file").
bool printReportToPdf(const PrintJob& job, const QString& pdfFile, QString* error = nullptr);

} // namespace kostmo
