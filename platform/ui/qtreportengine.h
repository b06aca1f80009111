// The report engine: renders a layout with QTextDocument onto a QPrinter (a printer or a PDF file).
#pragma once

#include "platform/report.h"

namespace kostmo {

class QtReportEngine : public ReportEngine {
public:
    // `dialogs` is asked for a PDF file name when no printer is installed and none was chosen.
    explicit QtReportEngine(Dialogs& dialogs) : m_dialogs(dialogs) {}
    bool print(const PrintJob& job, QString* error = nullptr) override;
    // A QPrintPreviewDialog over the rendered pages; its print button prints them.
    bool preview(const PrintJob& job, QString* error = nullptr) override;

private:
    Dialogs& m_dialogs;
};

// Renders the job straight into a PDF file (used by tests and by "print to file").
bool printReportToPdf(const PrintJob& job, const QString& pdfFile, QString* error = nullptr);

} // namespace kostmo
