// Rendering a print job to HTML, and the recording engine.
#include "platform/report.h"

#include "platform/database.h"
#include "platform/reportdata.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

namespace kostmo {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

bool readReportTable(const QString& dataFile, const QString& table, const std::optional<ReportSelection>& selection,
                     ReportTable* result, QString* error)
{
    if (!QFileInfo::exists(dataFile)) {
        setError(error, QStringLiteral("Die Datendatei %1 existiert nicht.").arg(dataFile));
        return false;
    }
    try {
        auto db = Database::open(dataFile);
        if (!db->hasTable(table)) {
            setError(error, QStringLiteral("Die Tabelle %1 fehlt in %2.").arg(table, dataFile));
            return false;
        }
        ReportTable data;
        data.definition = db->tableDefinition(table);
        Criterion filter;
        if (selection) {
            if (data.definition.position(selection->field) < 0) {
                setError(error, QStringLiteral("Die Tabelle %1 hat kein Feld %2.").arg(table, selection->field));
                return false;
            }
            filter = Criterion::equals(selection->field, selection->value);
        }
        auto rs = db->openRecordset(table, filter);
        const int fields = data.definition.fieldCount();
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            std::vector<QVariant> row(fields);
            for (int i = 0; i < fields; ++i)
                row[i] = rs->value(i);
            data.rows.push_back(std::move(row));
        }
        if (data.rows.empty()) {
            setError(error, QStringLiteral("Keine Datensätze zum Drucken."));
            return false;
        }
        if (result)
            *result = std::move(data);
        return true;
    } catch (const DbError& e) {
        setError(error, e.message());
    } catch (const std::exception& e) {
        setError(error, QString::fromUtf8(e.what()));
    }
    return false;
}

bool renderReportHtml(const PrintJob& job, QString* html, QString* error, int* rowCount)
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
    ReportTable data;
    if (!readReportTable(job.dataFile, header.table, job.selection, &data, error))
        return false;
    if (!renderReportLayout(layout, data, QDate::currentDate(), html, error))
        return false;
    if (rowCount)
        *rowCount = int(data.rows.size());
    return true;
}

bool runReport(ReportEngine& engine, const PrintJob& job, ReportOutput output, QString* error)
{
    return output == ReportOutput::Preview ? engine.preview(job, error) : engine.print(job, error);
}

bool RecordingReportEngine::print(const PrintJob& job, QString* error)
{
    return record(job, error, m_printed);
}

bool RecordingReportEngine::preview(const PrintJob& job, QString* error)
{
    return record(job, error, m_previewed);
}

bool RecordingReportEngine::record(const PrintJob& job, QString* error, std::vector<Printed>& into)
{
    if (!m_failNext.isEmpty()) {
        setError(error, m_failNext);
        m_failNext.clear();
        return false;
    }
    Printed p{job, QString(), 0};
    if (!renderReportHtml(job, &p.html, error, &p.rows))
        return false;
    into.push_back(std::move(p));
    return true;
}

} // namespace kostmo
