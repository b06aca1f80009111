// Private-profile functions over ini files.
//
// The file is handled as bytes, line by line: a line "[name]" starts a section, a line with
// "=" inside a section is a key, every other line (comments, blank lines, garbage) is kept as
// it is. Names are compared without case; a value is the text after the first "=", trimmed of
// blanks and of one pair of enclosing quotes. Text is UTF-8; a line that is not valid UTF-8 is
// read as Windows-1252 and written back unchanged.
#include "platform/profile.h"

#include "platform/filewrite.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <optional>
#include <vector>

namespace kostmo {

namespace {

constexpr int kMaxValueLength = 255;

QString decodeLine(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi(bytes);
    return QString::fromLatin1(bytes);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimBlanks(const QByteArray& bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && isBlank(bytes[from]))
        ++from;
    while (to > from && isBlank(bytes[to - 1]))
        --to;
    return bytes.mid(from, to - from);
}

struct Line {
    QByteArray raw; // without the line end
    QByteArray end; // "\n", "\r\n" or empty for the last line
};

std::vector<Line> splitLines(const QByteArray& content)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < content.size()) {
        qsizetype nl = content.indexOf('\n', pos);
        if (nl < 0) {
            lines.push_back({content.mid(pos), {}});
            break;
        }
        qsizetype stop = nl;
        QByteArray end("\n");
        if (stop > pos && content[stop - 1] == '\r') {
            --stop;
            end = "\r\n";
        }
        lines.push_back({content.mid(pos, stop - pos), end});
        pos = nl + 1;
    }
    return lines;
}

// The section name of a "[name]" line.
std::optional<QString> sectionName(const QByteArray& raw)
{
    const QByteArray t = trimBlanks(raw);
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return decodeLine(trimBlanks(t.mid(1, close - 1)));
}

// The key of a "key=value" line.
std::optional<QString> keyName(const QByteArray& raw)
{
    const qsizetype eq = raw.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return decodeLine(trimBlanks(raw.left(eq)));
}

QString valueOf(const QByteArray& raw)
{
    QByteArray v = trimBlanks(raw.mid(raw.indexOf('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return decodeLine(v);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key sits in the parsed lines.
struct Location {
    std::optional<size_t> sectionLine; // first line of the first matching section
    std::optional<size_t> keyLine;
    size_t sectionEnd = 0; // after the last key of that section
};

Location locate(const std::vector<Line>& lines, const QString& section, const QString& key)
{
    Location loc;
    bool inSection = false;
    bool inFirstSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArray& raw = lines[i].raw;
        if (const auto name = sectionName(raw)) {
            inSection = sameName(*name, section);
            inFirstSection = inSection && !loc.sectionLine;
            if (inFirstSection) {
                loc.sectionLine = i;
                loc.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        const auto k = keyName(raw);
        if (!k)
            continue;
        if (sameName(*k, key)) {
            loc.keyLine = i;
            return loc;
        }
        if (inFirstSection)
            loc.sectionEnd = i + 1;
    }
    return loc;
}

const QByteArray kBom("\xEF\xBB\xBF");

// The test hook of setProfileReadFault: process-wide like the profile functions themselves, which
// are free functions over a file name. Empty in the program.
std::function<bool(const QString&)>& readFault()
{
    static std::function<bool(const QString&)> fault;
    return fault;
}

// Reads the file; a leading byte order mark goes to `bom`.
bool readFile(const QString& file, QByteArray* content, QByteArray* bom, bool* exists)
{
    bom->clear();
    QFile f(file);
    *exists = f.exists();
    if (!*exists) {
        content->clear();
        return true;
    }
    if ((readFault() && readFault()(file)) || !f.open(QIODevice::ReadOnly))
        return false;
    *content = f.readAll();
    if (content->startsWith(kBom)) {
        *bom = kBom;
        content->remove(0, kBom.size());
    }
    return f.error() == QFileDevice::NoError;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

QString getProfileString(const QString& section, const QString& key, const QString& defaultValue, const QString& file)
{
    QByteArray content;
    QByteArray bom;
    bool exists = false;
    if (!readFile(file, &content, &bom, &exists) || !exists)
        return defaultValue;
    const std::vector<Line> lines = splitLines(content);
    const Location loc = locate(lines, section, key);
    if (!loc.keyLine)
        return defaultValue;
    return valueOf(lines[*loc.keyLine].raw).left(kMaxValueLength);
}

bool writeProfileString(const QString& section, const QString& key, const QString& value, const QString& file,
                        QString* error)
{
    // A line break would split the entry into lines of their own.
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || hasLineBreak(section) || hasLineBreak(key) ||
        hasLineBreak(value) || key.contains(QLatin1Char('=')) || section.contains(QLatin1Char(']')))
        return false;

    QByteArray content;
    QByteArray bom;
    bool exists = false;
    if (!readFile(file, &content, &bom, &exists)) {
        // never replace a file that could not be read
        if (error)
            *error = QStringLiteral("%1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    std::vector<Line> lines = splitLines(content);

    QByteArray newline("\n");
    if (!lines.empty())
        newline = lines.front().end.isEmpty() ? QByteArray("\n") : lines.front().end;

    const Location loc = locate(lines, section, key);
    const QByteArray valueBytes = value.toUtf8();
    if (loc.keyLine) {
        Line& line = lines[*loc.keyLine];
        const QByteArray keyText = trimBlanks(line.raw.left(line.raw.indexOf('=')));
        line.raw = keyText + '=' + valueBytes;
    } else {
        if (!lines.empty() && lines.back().end.isEmpty())
            lines.back().end = newline;
        const Line entry{key.trimmed().toUtf8() + '=' + valueBytes, newline};
        if (loc.sectionLine) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(loc.sectionEnd), entry);
        } else {
            lines.push_back({'[' + section.trimmed().toUtf8() + ']', newline});
            lines.push_back(entry);
        }
    }

    QByteArray out = bom;
    out.reserve(content.size() + valueBytes.size() + 64);
    for (const Line& line : lines)
        out += line.raw + line.end;

    const QFileInfo info(file);
    if (!exists)
        QDir().mkpath(info.absolutePath()); // a failure shows in the write
    return writeWholeFile(file, out, error);
}

void setProfileReadFault(std::function<bool(const QString& file)> fault)
{
    readFault() = std::move(fault);
}

QString locateIniFile(const QString& given)
{
    if (!given.isEmpty())
        return given;
    const QString fromEnv = qEnvironmentVariable("KOSTMO_INI");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("ko20.ini"));
}

QString locateIniFile(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption ini(QStringLiteral("ini"), QString(), QStringLiteral("FILE"));
    parser.addOption(ini);
    // Options this parser does not know belong to the caller; they make parse() fail without
    // hiding --ini.
    parser.parse(arguments);
    return locateIniFile(parser.value(ini));
}

} // namespace kostmo
