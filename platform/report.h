// The report engine: prints a layout file over the rows of a database file.
#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kostmo {

// Rows whose `field` equals `value` (text compared without case); the value is only ever
// compared, never parsed as an expression.
struct ReportSelection {
    QString field;
    QString value;
};

struct PrintJob {
    QString dataFile;   // database file
    QString layoutFile; // program directory + "nahdruck.rpt" | "zub.rpt" | "mmzub.rpt"
    std::optional<ReportSelection> selection;
    PrinterChoice printer; // destination: a printer, or a PDF file
};

class ReportEngine {
public:
    virtual ~ReportEngine() = default;
    // Renders and hands the job to the printer; false with `error` set on failure.
    virtual bool print(const PrintJob& job, QString* error = nullptr) = 0;

    // Told the file of every print that went into a file (the main window's status line).
    void setFileWrittenHandler(std::function<void(const QString& file)> handler) { m_fileWritten = std::move(handler); }

protected:
    void fileWritten(const QString& file) const
    {
        if (m_fileWritten)
            m_fileWritten(file);
    }

private:
    std::function<void(const QString&)> m_fileWritten;
};

// Renders a layout over the job's data to HTML (no printing); shared by every engine.
// The layout names its table in its first line: <!-- kostmo-report table="nmdruck" -->.
// Returns false with `error` set when the data file, the table or the layout cannot be read.
bool renderReportHtml(const PrintJob& job, QString* html, QString* error = nullptr, int* rowCount = nullptr);

// Records the jobs, for tests; renders them to HTML as well so tests can read the text. A job
// for a PDF file counts as written to that file (nothing is written).
class RecordingReportEngine : public ReportEngine {
public:
    struct Printed {
        PrintJob job;
        QString html;
        int rows = 0;
    };
    bool print(const PrintJob& job, QString* error = nullptr) override;
    const std::vector<Printed>& printed() const { return m_printed; }
    void failNext(const QString& error) { m_failNext = error; }

private:
    std::vector<Printed> m_printed;
    QString m_failNext;
};

} // namespace kostmo
