// Rendering a print job to HTML, and the recording engine.
#include "platform/report.h"

#include "platform/reportdata.h"

#include <QFile>

namespace kostmo {

namespace {

// Reads a job's layout file, checks it against the job's table and renders it to HTML; also
// implements an engine that keeps jobs in memory instead of printing them. Its print and preview
// both go through record(), which renders first and stores the job only on success. Failures
// return false and leave their text through setError(), which accepts a null pointer, so callers
// may leave the error out.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

bool renderReportHtml(const PrintJob& job, QString* html, QString* error)
{
    QFile file(job.layoutFile);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Das Layout %1 kann nicht gelesen werden.").arg(job.layoutFile));
        return false;
    }
    const QString layout = QString::fromUtf8(file.readAll());
    ReportLayoutHeader header;
    if (!parseReportLayoutHeader(layout, &header)) {
        setError(error, QStringLiteral("Das Layout %1 nennt keine Tabelle.").arg(job.layoutFile));
        return false;
    }
    // Compared before the row check, so a layout for the wrong table is reported as such even when
    // the job has no rows.
    if (header.table.compare(job.table.definition.name, Qt::CaseInsensitive) != 0) {
        setError(error, QStringLiteral("Das Layout %1 druckt die Tabelle %2, nicht %3.")
                            .arg(job.layoutFile, header.table, job.table.definition.name));
        return false;
    }
    if (job.table.rows.empty()) {
        setError(error, QStringLiteral("Keine Datensätze zum Drucken."));
        return false;
    }
    return renderReportLayout(layout, job.table, job.printDate, html, error);
}

QString RecordingReportEngine::Printed::value(int row, int pos) const
{
    const auto& all = job.table.rows;
    // The row must pass before its length is read. A position out of range gives an empty text,
    // just as a null field does.
    if (row < 0 || row >= int(all.size()) || pos < 0 || pos >= int(all[std::size_t(row)].size()))
        return {};
    return all[std::size_t(row)][std::size_t(pos)].toString();
}

bool runReport(ReportEngine& engine, const PrintJob& job, ReportOutput output, QString* error)
{
    return output == ReportOutput::Preview ? engine.preview(job, error) : engine.print(job, error);
}

bool RecordingReportEngine::print(const PrintJob& job, QString* error)
{
    if (!record(job, error, m_printed))
        return false;
    // Reached only after a successful record, so a failed job is not announced as a written file.
    if (!job.printer.pdfFile.isEmpty())
        fileWritten(job.printer.pdfFile);
    return true;
}

bool RecordingReportEngine::preview(const PrintJob& job, QString* error)
{
    return record(job, error, m_previewed);
}

bool RecordingReportEngine::record(const PrintJob& job, QString* error, std::vector<Printed>& into)
{
    // The text itself is the switch: an empty one arms nothing. Cleared on use, so the job after
    // the failing one is rendered again.
    if (!m_failNext.isEmpty()) {
        setError(error, m_failNext);
        m_failNext.clear();
        return false;
    }
    Printed p{job, QString(), int(job.table.rows.size())};
    if (!renderReportHtml(job, &p.html, error))
        return false;
    into.push_back(std::move(p));
    return true;
}

} // namespace kostmo
