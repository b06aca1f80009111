// The text of printed reports, read back from the PDF with pdftotext.
#include "tests/testlib/printtext.h"

#include "platform/ui/qtreportengine.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace kostmo::test {

// Runs the external pdftotext program on a PDF and turns its standard output into cleaned text or
// into words with boxes. A print job takes the longest path: the tool is looked up, the job is
// printed to a file, and that file goes through the text reader.
bool hasPdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString pdfText(const QString& pdf, int page)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // Pages count from 1, and 0 leaves the range out so the whole document is read; page 3 gives
    // "-f 3 -l 3".
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), args << pdf << QStringLiteral("-"));
    p.waitForFinished(30000);
    // Compatibility normalization splits a ligature such as "ﬁ" into "fi", so tests can search for
    // ordinary spelling.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Each line is simplified separately because doing it to the whole text would also swallow the
    // line breaks.
    for (QString& line : lines)
        line = line.simplified();
    return lines.join(QLatin1Char('\n'));
}

std::vector<PdfWord> pdfWords(const QString& pdf, QSizeF* pageSize)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    std::vector<PdfWord> words;
    QXmlStreamReader xml(p.readAllStandardOutput());
    int page = 0;
    const auto number = [&xml](const char* name) { return xml.attributes().value(QLatin1String(name)).toDouble(); };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            if (++page == 1 && pageSize)
                *pageSize = QSizeF(number("width"), number("height"));
        } else if (xml.name() == QLatin1String("word")) {
            // The box has to be read before readElementText(), which moves the reader on to the
            // end tag, where these attributes are gone.
            const QRectF box(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax")));
            words.push_back({xml.readElementText(), box, page});
        }
    }
    return words;
}

std::optional<QString> printedText(const PrintJob& job, const QString& pdf, int page)
{
    if (!hasPdfToText())
        return std::nullopt;
    // An earlier PDF is removed first, so that a failed print cannot pass off old text as its
    // result.
    QFile::remove(pdf);
    QString error;
    EXPECT_TRUE(printReportToPdf(job, pdf, &error)) << error.toStdString();
    return pdfText(pdf, page);
}

} // namespace kostmo::test
