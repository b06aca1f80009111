// The report engine: prints a layout file over the rows a subsystem hands it.
#pragma once

#include "platform/dialogs.h"
#include "platform/reporttable.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kostmo {

struct PrintJob {
    QString layoutFile;    // program directory + the layout's file name
    ReportTable table;     // the rows to print
    PrinterChoice printer; // destination: a printer, or a PDF file
    QDate printDate;       // the date the page names ("gedruckt am"), from the run's clock
};

class ReportEngine {
public:
    virtual ~ReportEngine() = default;
    // Renders and hands the job to the printer; false with `error` set on failure.
    virtual bool print(const PrintJob& job, QString* error = nullptr) = 0;
    // Renders the same job into a print preview window and returns when the user closes it;
    // printing from there goes to the printer like print(). False with `error` set when the
    // job cannot be rendered.
    virtual bool preview(const PrintJob& job, QString* error = nullptr) = 0;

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

// Where a print command sends its job.
enum class ReportOutput { Printer, Preview };

// print() or preview() of `engine`.
bool runReport(ReportEngine& engine, const PrintJob& job, ReportOutput output, QString* error = nullptr);

// Renders a layout over the job's rows to HTML (no printing); shared by every engine.
// The layout names its table in its first line: <!-- kostmo-report table="nmdruck" -->.
// Returns false with `error` set when the layout cannot be read, names another table than
// the rows', or there are no rows.
bool renderReportHtml(const PrintJob& job, QString* html, QString* error = nullptr);

// Records the jobs, for tests; renders them to HTML as well so tests can read the text. A job
// for a PDF file counts as written to that file (nothing is written).
class RecordingReportEngine : public ReportEngine {
public:
    struct Printed {
        PrintJob job;
        QString html;
        int rows = 0;
        // Text of field `pos` in row `row` of the printed table.
        QString value(int row, int pos) const;
    };
    bool print(const PrintJob& job, QString* error = nullptr) override;
    bool preview(const PrintJob& job, QString* error = nullptr) override;
    const std::vector<Printed>& printed() const { return m_printed; }
    const std::vector<Printed>& previewed() const { return m_previewed; }
    // The next print or preview fails with `error`.
    void failNext(const QString& error) { m_failNext = error; }

private:
    bool record(const PrintJob& job, QString* error, std::vector<Printed>& into);

    std::vector<Printed> m_printed;
    std::vector<Printed> m_previewed;
    QString m_failNext;
};

} // namespace kostmo
