// The Meal-Master text reader and the character-set guess.
#include "mealmaster/mmreader.h"

#include "mealmaster/mmunits.h"

#include <QIODevice>

#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kostmo {

namespace {

using namespace Qt::StringLiterals;

constexpr int kFirstSlot = mmrezepte::Zutat1;
constexpr int kLastSlot = mmrezepte::kFieldCount - 1;
constexpr qsizetype kEntryLength = 50; // the size of an ingredient field

// ---------------------------------------------------------------------------------------------
// Character sets

std::array<char16_t, 256> makeTable(const char* name)
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        // A new decoder for each byte, so that no state left by one byte affects the next.
        QStringDecoder dec(name);
        const char byte = static_cast<char>(b);
        const QString s = dec.decode(QByteArrayView(&byte, 1));
        // A byte that does not decode to exactly one UTF-16 unit still gets its entry, as U+FFFD,
        // so the table can be indexed by any byte value.
        table[static_cast<size_t>(b)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
    }
    return table;
}

const std::array<char16_t, 256>& cp850Table()
{
    // Built on first use and kept, since filling a table sets up 256 decoders.
    static const auto t = makeTable("IBM850");
    return t;
}

const std::array<char16_t, 256>& cp1252Table()
{
    static const auto t = makeTable("windows-1252");
    return t;
}

// The five byte values to which Windows-1252 assigns no character. They speak strongly for the
// other code page: 0x81, for one, is ü in CP850.
bool isCp1252Undefined(unsigned char b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Checks sequence by sequence and gives up at the first malformed one. Empty data and pure ASCII
// pass too, so such files count as UTF-8, which reads ASCII just as both code pages do.
bool validUtf8(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const auto* end = p + data.size();
    while (p < end) {
        // Runs of ASCII eight bytes at a time.
        while (end - p >= 8) {
            quint64 chunk;
            std::memcpy(&chunk, p, 8);
            // A top bit set anywhere in the eight bytes means a non-ASCII byte among them; the
            // code below then advances one character at a time.
            if (chunk & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its n followers must lie inside the data, or the loop below would read
        // past the end. A two-byte form with one byte left gives 1 <= 1 and fails.
        if (end - p <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each follower adds six bits: C3 BC starts with 3 and becomes 3 * 64 + 60 = 252, the
            // letter ü.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are no UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

enum class Utf16Order { None, Little, Big };

Utf16Order utf16ByteOrder(const QByteArray& data)
{
    if (data.startsWith("\xFF\xFE"))
        return Utf16Order::Little;
    if (data.startsWith("\xFE\xFF"))
        return Utf16Order::Big;
    return Utf16Order::None;
}

bool isCommonLetter(char16_t c)
{
    static const QString common = u"äöüÄÖÜßéèêëàâáçñíóúôîïûùÉÀÇ"_s;
    return common.contains(QChar(c));
}

bool isBox(char16_t c)
{
    return (c >= 0x2500 && c <= 0x259F);
}

bool isQuoteOrDash(char16_t c)
{
    return c == 0x201C || c == 0x201D || c == 0x2018 || c == 0x2019 || c == 0x201E || c == 0x2013 || c == 0x2014 ||
           c == 0x00AB || c == 0x00BB;
}

// The Windows-1252 opening quote at `i` ("“", "„", "‘") has its closing quote later on the same
// line, after a word and not inside one.
bool closedOnTheLine(const QByteArray& data, qsizetype i, const std::array<char16_t, 256>& table)
{
    char closing;
    switch (data.at(i)) {
    case '\x93': // “…”
        closing = '\x94';
        break;
    case '\x84': // „…“
        closing = '\x93';
        break;
    case '\x91': // ‘…’
        closing = '\x92';
        break;
    default:
        return false;
    }
    const qsizetype end = std::min(data.size(), i + 200);
    for (qsizetype j = i + 2; j < end; ++j) {
        const char b = data.at(j);
        if (b == '\n' || b == '\r')
            return false;
        if (b != closing || data.at(j - 1) == ' ')
            continue;
        if (j + 1 >= data.size() || !QChar(table[static_cast<unsigned char>(data.at(j + 1))]).isLetterOrNumber())
            return true;
    }
    return false;
}

// How plausible one reading of the high byte at `i` is, judged by its neighbours.
int scoreAt(const QByteArray& data, qsizetype i, const std::array<char16_t, 256>& table, bool cp1252)
{
    const auto byteAt = [&](qsizetype k) -> int {
        return k >= 0 && k < data.size() ? static_cast<unsigned char>(data.at(k)) : -1;
    };
    const auto charAt = [&](qsizetype k) -> char16_t {
        const int b = byteAt(k);
        return b < 0 ? u'\n' : table[static_cast<size_t>(b)];
    };
    const unsigned char b = static_cast<unsigned char>(data.at(i));
    if (cp1252 && isCp1252Undefined(b))
        return -6;
    const char16_t c = table[b];
    const char16_t prev = charAt(i - 1);
    const char16_t next = charAt(i + 1);
    const QChar qc(c), qp(prev), qn(next);
    if (cp1252) {
        // Windows typography: an apostrophe inside a word, quotes that open before a word and
        // close after one on the same line.
        if (c == 0x2019 && qp.isLetter() && qn.isLetter())
            return 4;
        if (!qp.isLetterOrNumber() && qn.isLetterOrNumber() && closedOnTheLine(data, i, table))
            return 4;
    }
    // DOS files fill columns with the no-break blank of their code page.
    if (c == 0x00A0)
        return (qp.isSpace() || qn.isSpace()) ? 1 : 0;
    if (c == u'ß') {
        // German has "ß" after a vowel only; after a consonant or on its own it is another
        // code page's letter ("á" of Windows-1252 is "ß" in CP850).
        const bool consonantBefore = prev < 0x80 && qp.isLetter() && !QStringView(u"aeiouyAEIOUY").contains(qp);
        const bool alone = !qp.isLetterOrNumber() && !qn.isLetterOrNumber();
        if (consonantBefore || alone)
            return -3;
    }
    if (qc.isLetter()) {
        // The same accented letter twice in a row is no word.
        if (byteAt(i - 1) == b || byteAt(i + 1) == b)
            return 0;
        // An upper-case letter inside a lower-case word is unlikely.
        if (qc.isUpper() && qp.isLower() && (qn.isLower() || !qn.isLetter()))
            return 0;
        if (qp.isLetter() && qn.isLetter())
            return isCommonLetter(c) ? 3 : 1;
        if (qp.isLetter() || qn.isLetter()) // at a word edge
            return isCommonLetter(c) ? 1 : 0;
        return 0;
    }
    if (c == 0x00B0) // degree sign beside a digit
        return (qp.isDigit() || qn.isDigit()) ? 3 : 0;
    if (c == 0x00BD || c == 0x00BC || c == 0x00BE) // fractions beside a digit or blank
        return (qp.isDigit() || qp.isSpace() || qn.isSpace()) ? 3 : 0;
    if (isQuoteOrDash(c)) {
        const bool edge = (qp.isLetterOrNumber() && !qn.isLetterOrNumber()) ||
                          (!qp.isLetterOrNumber() && qn.isLetterOrNumber()) || (qp.isSpace() && qn.isSpace());
        return edge ? 2 : 0;
    }
    if (isBox(c)) // drawn rules repeat the same character
        return (byteAt(i - 1) == b || byteAt(i + 1) == b) ? 4 : 0;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Line rules

bool startsWith(QStringView line, QLatin1StringView s)
{
    return line.startsWith(s);
}

QStringView withoutIndent(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
        ++i;
    return line.mid(i);
}

QStringView withoutTrailingBlanks(QStringView line)
{
    qsizetype n = line.size();
    while (n > 0 && (line[n - 1] == u' ' || line[n - 1] == u'\t'))
        --n;
    return line.left(n);
}

bool isRecipeStart(QStringView line)
{
    const QStringView s = withoutIndent(line);
    if (!(startsWith(s, "MMMMM"_L1) || startsWith(s, "-----"_L1)))
        return false;
    // The name must come after the five frame characters. In "MMMMMeal-Master" it is found at 4,
    // sharing an M with the frame, and the line is refused; so is -1 for a line without the name.
    return s.indexOf("Meal-Master"_L1) >= 5;
}

// A footer is "MMMMM" or a line of five or more dashes, with trailing blanks ignored. Leading
// blanks are not: an indented row of dashes ends no recipe.
bool isFooter(QStringView line)
{
    const QStringView s = withoutTrailingBlanks(line);
    if (s == "-----"_L1 || s == "MMMMM"_L1)
        return true;
    if (s.size() < 5)
        return false;
    for (QChar c : s)
        if (c != u'-')
            return false;
    return true;
}

// Looks only at the start of the line. A line of six or more dashes alone passes here and in
// isFooter() as well, so the footer has to be asked first.
bool isHeading(QStringView line)
{
    const QStringView six = line.left(6);
    if (six.size() < 6)
        return false;
    if (six == "------"_L1 || six == "MMMMM-"_L1 || six == "======"_L1)
        return true;
    return six == "@@@@@@"_L1 && line.size() >= 40;
}

// Drops the first five characters and every frame character after them: "MMMMM-----TEIG-----"
// becomes "(TEIG)". The brackets are what MmRecord::isHeading() looks for later. A hyphen within
// the heading is lost too, and a bare "======" gives "()".
QString headingText(QStringView line)
{
    QString text;
    text.reserve(line.size());
    text += u'(';
    for (QChar c : line.mid(5))
        if (c != u'-' && c != u'=' && c != u'@')
            text += c;
    text += u')';
    return text;
}

// Columns count from 0: quantity in 0 to 6, a blank, the unit in 8 and 9, a blank, the text from
// 11, as in "    250 g  Mehl". The second form is a continuation line, whose text begins with a
// dash after column 10.
bool isIngredient(QStringView line)
{
    if (line.size() >= 11 && line[7] == u' ' && line[10] == u' ')
        return true;
    return line.mid(10, 4) == " -- "_L1 || line.mid(10, 3) == " - "_L1;
}

bool isBlank(QStringView s)
{
    for (QChar c : s)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// A continuation of the entry above in its column: a "-" in its column 12, blanks before it.
bool isContinuation(QStringView column)
{
    return column.size() >= 12 && column[11] == u'-' && isBlank(column.left(11));
}

// An entry that, written as a line of its own, reads back as an ingredient entry.
bool readsAsEntry(QStringView entry)
{
    // The column test alone is not enough: "-----" padded with blanks to eleven characters has
    // blanks at 7 and 10, yet as a line of its own it would end the recipe.
    return isIngredient(entry) && !isFooter(entry) && !isHeading(entry) && !isRecipeStart(entry);
}

// A line shaped like an ingredient whose text from column 42 on is no ingredient entry: a line
// of running text (directions), not two ingredient columns.
bool readsAsText(QStringView line)
{
    // The left entry fills columns 0 to 38 and the right one starts at 41, so a shorter line has
    // no second column to judge by.
    if (line.size() < 42)
        return false;
    const QStringView second = line.mid(41, 39);
    return !isBlank(second) && !readsAsEntry(second);
}

bool isUnitCode(QStringView unit)
{
    if (unit == "x"_L1)
        return true;
    for (const QString& code : mmunits::codes())
        if (unit.compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Columns 1-7 hold an amount (digits, fractions, a range or blanks), column 8 a blank and columns
// 9-10 a unit code or blanks; with neither amount nor unit the text begins in column 12.
bool hasAmountAndUnit(QStringView line)
{
    if (line.size() < 12 || line[7] != u' ')
        return false;
    bool digit = false;
    for (QChar c : line.left(7)) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (!(c == u'/' || c == u'.' || c == u' ' || (c == u'-' && digit)))
            return false;
    }
    const QStringView unit = line.mid(8, 2).trimmed();
    if (!unit.isEmpty())
        return isUnitCode(unit);
    return digit || line[11] != u' ';
}

// How a line of the ingredient part is read, by the first rule that fits.
enum class LineKind {
    Footer,
    Heading,
    Columns,   // one or two ingredient columns
    LongEntry, // one ingredient whose text runs past the second column
    Empty,     // skipped
    Text,      // running text: the directions begin
};

LineKind ingredientLineKind(QStringView line)
{
    if (isFooter(line))
        return LineKind::Footer;
    if (isHeading(line))
        return LineKind::Heading;
    if (isIngredient(line) && !readsAsText(line))
        return LineKind::Columns;
    if (isIngredient(line) && hasAmountAndUnit(line))
        return LineKind::LongEntry;
    if (line.size() <= 1)
        return LineKind::Empty;
    return LineKind::Text;
}

// The value of a header line: after the colon of the first of `labels` found in it (and one
// blank after the colon), else from `column` (0-based).
QStringView valueAt(QStringView line, std::initializer_list<QLatin1StringView> labels, qsizetype column)
{
    for (QLatin1StringView label : labels) {
        const qsizetype at = line.indexOf(label);
        if (at < 0)
            continue;
        qsizetype from = at + label.size();
        if (from < line.size() && line[from] == u' ')
            ++from;
        return line.mid(from);
    }
    return line.mid(column);
}

// The leading decimal number: blanks skipped, an optional sign, digits, a decimal point.
double leadingDecimal(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    double value = 0;
    bool any = false;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        value = value * 10 + (s[i].unicode() - u'0');
        any = true;
        ++i;
    }
    // Only a point opens the decimals: "2.5" gives 2 + 5 * 0.1, while "2,5" stops at the comma and
    // gives 2.
    if (i < s.size() && s[i] == u'.') {
        ++i;
        double scale = 0.1;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            value += (s[i].unicode() - u'0') * scale;
            scale /= 10;
            any = true;
            ++i;
        }
    }
    if (!any)
        return 0;
    return negative ? -value : value;
}

// Keeps an empty field null instead of empty text, because MmRecord::field() turns only a null
// string into a null QVariant.
QString textOrNull(QStringView s)
{
    return s.isEmpty() ? QString() : s.toString();
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString mmEntryLine(const QString& entry)
{
    const QStringView full(entry);
    QStringView line = withoutTrailingBlanks(full);
    if (line.size() == full.size())
        return entry;
    // Blanks that decide how the line is read stay (e.g. "      2    " needs its column 11).
    const LineKind kind = ingredientLineKind(full);
    while (line.size() < full.size() && ingredientLineKind(line) != kind)
        line = full.left(line.size() + 1);
    return line.toString();
}

bool parseMmEncoding(const QString& name, MmEncoding* out)
{
    const QString n = name.trimmed().toLower();
    MmEncoding e;
    if (n == "auto"_L1)
        e = MmEncoding::Auto;
    else if (n == "utf-8"_L1 || n == "utf8"_L1)
        e = MmEncoding::Utf8;
    else if (n == "cp1252"_L1 || n == "windows-1252"_L1)
        e = MmEncoding::Cp1252;
    else if (n == "cp850"_L1 || n == "ibm850"_L1)
        e = MmEncoding::Cp850;
    else
        return false;
    // `out` may be null when only the validity of the name matters; for an unknown name it is left
    // untouched.
    if (out)
        *out = e;
    return true;
}

QString mmEncodingName(MmEncoding encoding)
{
    switch (encoding) {
    case MmEncoding::Auto:
        return u"auto"_s;
    case MmEncoding::Utf8:
        return u"utf-8"_s;
    case MmEncoding::Cp1252:
        return u"cp1252"_s;
    case MmEncoding::Utf16:
        return u"utf-16"_s;
    case MmEncoding::Cp850:
        break;
    }
    return u"cp850"_s;
}

namespace {

// The character-set guess over a file read in pieces that end at line breaks: whether all of it
// is UTF-8, and how plausible each 8-bit reading of its high bytes is.
struct EncodingGuess {
    bool utf8 = true;
    bool ourExport = false; // the file starts with the line our export writes
    long s850 = 0;
    long s1252 = 0;

    // Judges the bytes [from, to) of `data`; the bytes around them are the neighbours they are
    // judged by.
    void add(const QByteArray& data, qsizetype from, qsizetype to)
    {
        if (utf8 && !validUtf8(QByteArray::fromRawData(data.constData() + from, to - from)))
            utf8 = false;
        const auto& t850 = cp850Table();
        const auto& t1252 = cp1252Table();
        const char* p = data.constData();
        qsizetype i = from;
        while (i < to) {
            if (to - i >= 8) {
                quint64 chunk;
                std::memcpy(&chunk, p + i, 8);
                if (!(chunk & 0x8080808080808080ULL)) {
                    i += 8;
                    continue;
                }
            }
            if (static_cast<unsigned char>(p[i]) >= 0x80) {
                s850 += scoreAt(data, i, t850, false);
                s1252 += scoreAt(data, i, t1252, true);
            }
            ++i;
        }
    }

    MmEncoding result() const
    {
        if (utf8)
            return MmEncoding::Utf8;
        // Our export writes Windows-1252: a tie in such a file goes that way.
        if (s1252 == s850 && ourExport)
            return MmEncoding::Cp1252;
        return s1252 > s850 ? MmEncoding::Cp1252 : MmEncoding::Cp850;
    }
};

} // namespace

MmEncoding detectMmEncoding(const QByteArray& data)
{
    if (utf16ByteOrder(data) != Utf16Order::None)
        return MmEncoding::Utf16;
    if (validUtf8(data))
        return MmEncoding::Utf8;
    EncodingGuess guess;
    guess.ourExport = data.startsWith(kMmExportStartLine);
    guess.add(data, 0, data.size());
    return guess.result();
}

// ---------------------------------------------------------------------------------------------

struct MmReader::Impl {
    // The file is decoded a chunk of whole lines at a time, so the first recipe comes without
    // decoding the rest of the file first.
    static constexpr qsizetype kChunkBytes = 256 * 1024;
    // Bytes kept before and after a chunk while the character set is guessed: the neighbours a
    // high byte is judged by.
    static constexpr qsizetype kContext = 16;

    // The bytes: all of them in `data`, or, read from `device`, a window of the file that
    // starts at `dataStart` and moves on with the chunks.
    QIODevice* device = nullptr;
    QByteArray data;
    qint64 dataStart = 0;
    qint64 length = 0;     // the file without its trailing Ctrl-Z and NULs
    qint64 dataPos = 0;    // file offset of the next chunk
    qint64 chunkStart = 0; // file offset of the current chunk
    QString text;          // the current chunk, decoded, NUL characters removed
    qsizetype pos = 0;     // start of the next line in `text`
    int lineNo = 0;        // number of the last line read
    qint64 totalBytes = 0;
    double byteScale = 1.0; // bytes of the file per byte of `data` (UTF-16 is read as UTF-8)
    MmEncoding encoding = MmEncoding::Auto;
    bool guessPending = false; // the file's character set is guessed when first needed
    bool damaged = false;
    bool atEnd = false;
    std::vector<MmProblem> problems;
    // A recipe start line met inside a recipe, to be taken up by the next call.
    bool pendingStart = false;
    int pendingStartLine = 0;

    // The bytes from file offset `at` (within the window).
    const char* bytes(qint64 at) const { return data.constData() + (at - dataStart); }

    // Makes the bytes [from, to) of the file available, keeping kContext bytes before `from`;
    // bytes before that are let go.
    void window(qint64 from, qint64 to)
    {
        if (!device)
            return;
        to = std::min(to, length);
        const qint64 keep = std::max<qint64>(0, from - kContext);
        if (keep > dataStart) {
            data.remove(0, std::min<qint64>(keep - dataStart, data.size()));
            dataStart = keep;
        }
        const qint64 have = dataStart + data.size();
        if (have >= to)
            return;
        if (device->pos() != have && !device->seek(have)) {
            length = have; // the file got shorter meanwhile: it ends here
            return;
        }
        const qint64 want = to - have;
        const qsizetype old = data.size();
        data.resize(old + want);
        const qint64 got = device->read(data.data() + old, want);
        data.resize(old + std::max<qint64>(0, got));
        if (got < want)
            length = dataStart + data.size();
    }

    // Where the chunk from `from` ends: after the last line break before the size limit (a CR LF,
    // NULs between them included, stays whole), or at the next line break past it.
    qint64 chunkEnd(qint64 from)
    {
        window(from, from + kChunkBytes);
        const qint64 n = length;
        if (n - from <= kChunkBytes)
            return n;
        qint64 cut = from + kChunkBytes;
        qint64 k = cut - 1;
        while (k >= from && *bytes(k) != '\n' && *bytes(k) != '\r')
            --k;
        if (k < from) { // one very long line: up to its end
            k = cut;
            for (;;) {
                window(from, k + kChunkBytes);
                const qint64 limit = std::min(length, dataStart + data.size());
                while (k < limit && *bytes(k) != '\n' && *bytes(k) != '\r')
                    ++k;
                if (k < limit || limit >= length)
                    break;
            }
            if (k >= length)
                return length;
        }
        cut = k + 1;
        if (*bytes(k) == '\r') {
            qint64 j = cut;
            for (;;) {
                window(from, j + 1);
                if (j >= length || *bytes(j) != '\0')
                    break;
                ++j;
            }
            if (j < length && *bytes(j) == '\n')
                cut = j + 1;
            else if (j >= length)
                cut = length;
        }
        return cut;
    }

    // All of a file's bytes in memory.
    void takeBytes(QByteArray bytesOfFile, MmEncoding e)
    {
        totalBytes = bytesOfFile.size();
        const Utf16Order order = utf16ByteOrder(bytesOfFile);
        if (order != Utf16Order::None) {
            // Read as UTF-8 made from it; progress goes by the bytes of the file.
            QStringDecoder decoder(order == Utf16Order::Little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
            bytesOfFile = QString(decoder.decode(QByteArrayView(bytesOfFile).sliced(2))).toUtf8();
            byteScale =
                bytesOfFile.isEmpty() ? 1.0 : static_cast<double>(totalBytes) / static_cast<double>(bytesOfFile.size());
        }
        // A Ctrl-Z (and NULs) at the end of the file are no part of it.
        qsizetype n = bytesOfFile.size();
        while (n > 0 && (bytesOfFile.at(n - 1) == '\x1a' || bytesOfFile.at(n - 1) == '\0'))
            --n;
        bytesOfFile.truncate(n);
        if (order != Utf16Order::None)
            encoding = MmEncoding::Utf16;
        else
            encoding = e == MmEncoding::Auto ? detectMmEncoding(bytesOfFile) : e;
        length = n;
        data = std::move(bytesOfFile);
    }

    // Guesses the character set from the whole file, read chunk by chunk, then starts over.
    MmEncoding guessEncoding()
    {
        EncodingGuess guess;
        for (qint64 from = 0; from < length;) {
            const qint64 end = chunkEnd(from);
            window(from, end + kContext);
            if (from == 0)
                guess.ourExport = data.startsWith(kMmExportStartLine);
            guess.add(data, from - dataStart, end - dataStart);
            from = end;
        }
        data.clear();
        dataStart = 0;
        return guess.result();
    }

    // Decodes the next chunk into `text`; false when the file is used up.
    bool decodeChunk()
    {
        if (dataPos >= length)
            return false;
        const qint64 end = chunkEnd(dataPos);
        QByteArrayView view(bytes(dataPos), end - dataPos);
        chunkStart = dataPos;
        if (encoding == MmEncoding::Utf8 || encoding == MmEncoding::Utf16) {
            if (dataPos == 0 && view.startsWith("\xEF\xBB\xBF"))
                view = view.sliced(3);
            text = QString::fromUtf8(view);
        } else {
            const auto& table = encoding == MmEncoding::Cp1252 ? cp1252Table() : cp850Table();
            text = QString::fromLatin1(view);
            QChar* out = text.data();
            const auto* in = reinterpret_cast<const unsigned char*>(view.data());
            for (qsizetype i = 0; i < view.size(); ++i)
                if (in[i] >= 0x80)
                    out[i] = QChar(table[in[i]]);
        }
        if (text.contains(QChar(u'\0')))
            text.remove(QChar(u'\0'));
        dataPos = end;
        pos = 0;
        return true;
    }

    // The next line; false at the end of the file. A line never spans two chunks, and the view
    // stays valid until the next call.
    bool readLine(QStringView* line)
    {
        while (pos >= text.size()) {
            if (!decodeChunk()) {
                text.clear();
                pos = 0;
                atEnd = true;
                return false;
            }
        }
        const QChar* chars = text.constData();
        const qsizetype size = text.size();
        qsizetype end = pos;
        while (end < size && chars[end] != u'\n' && chars[end] != u'\r')
            ++end;
        *line = QStringView(chars + pos, end - pos);
        if (end < size && chars[end] == u'\r' && end + 1 < size && chars[end + 1] == u'\n')
            pos = end + 2;
        else
            pos = end + 1;
        ++lineNo;
        return true;
    }

    // Step 1: up to the next recipe start; false at the end of the file.
    bool findStart(int* startLine)
    {
        // The start line was already consumed while the previous recipe was read. Searching on
        // from `pos` would miss this recipe.
        if (pendingStart) {
            pendingStart = false;
            *startLine = pendingStartLine;
            return true;
        }
        QStringView line;
        while (readLine(&line)) {
            if (isRecipeStart(line)) {
                *startLine = lineNo;
                return true;
            }
        }
        return false;
    }

    // Step 2: the title line after a start; false when the file ends first (damaged).
    bool findTitle(QStringView* line, qsizetype* titleIndex, int* startLine)
    {
        while (readLine(line)) {
            if (isRecipeStart(*line)) { // a header without a title: start over from this one
                *startLine = lineNo;
                continue;
            }
            // The index is kept, not just the match: the categories and the yield are cut at the
            // same column as the title.
            const qsizetype p = line->indexOf("Title: "_L1);
            if (p >= 0) {
                *titleIndex = p;
                return true;
            }
        }
        return false;
    }

    void problem(MmProblem::Kind kind, int line, const QString& title, const QString& what)
    {
        problems.push_back({kind, line, title, what});
    }

    // No recipe comes out of this case, so the problem carries the line of the header and an empty
    // title.
    void fileEndedAfterStart(int startLine)
    {
        damaged = true;
        problem(MmProblem::CutOff, startLine, QString(), u"Die Datei endet nach dem Rezeptkopf, vor dem Titel"_s);
    }

    void ensureEncoding()
    {
        if (guessPending) {
            guessPending = false;
            encoding = guessEncoding();
        }
    }

    bool next(MmRecipe* out)
    {
        ensureEncoding();
        int startLine = 0;
        if (!findStart(&startLine))
            return false;
        QStringView line;
        qsizetype p = 0;
        if (!findTitle(&line, &p, &startLine)) {
            fileEndedAfterStart(startLine);
            return false;
        }
        MmRecipe r;
        r.startLine = startLine;
        r.titleLine = lineNo;
        r.record.title = textOrNull(line.mid(p + 7, 60));

        // The entries of the ingredient part in recipe order; they go to the slots at the end.
        struct Entry {
            QString text;
            bool tooLong = false; // a line longer than a field: kept for the directions
        };
        std::vector<Entry> entries;
        // Where a continuation of the last left or right entry of a two-column layout goes: after
        // that entry and its continuations so far (-1: no such entry).
        qsizetype leftEnd = -1;
        qsizetype rightEnd = -1;
        const auto insert = [&](qsizetype at, QString entry, bool tooLong = false) {
            entries.insert(entries.begin() + at, Entry{std::move(entry), tooLong});
            if (leftEnd >= at)
                ++leftEnd;
            if (rightEnd >= at)
                ++rightEnd;
        };
        const auto append = [&](QString entry, bool tooLong = false) {
            entries.push_back(Entry{std::move(entry), tooLong});
            return static_cast<qsizetype>(entries.size());
        };
        const auto putLeft = [&](QStringView column, bool tooLong = false) {
            if (isContinuation(column) && leftEnd >= 0)
                insert(leftEnd, column.toString(), tooLong);
            else
                leftEnd = append(column.toString(), tooLong);
        };
        const auto putRight = [&](QStringView column) {
            if (!isContinuation(column))
                rightEnd = append(column.toString());
            else if (rightEnd >= 0)
                insert(rightEnd, column.toString());
            else // nothing above it in the right column: in line order
                append(column.toString());
        };
        QString directions;
        int emptyRun = 0; // zero-length lines in a row in the ingredient part
        // The export writes an empty line after the ingredients (and one after the yield line) and
        // then the directions as they are: further empty lines begin the directions.
        const auto leadingEmptyLines = [&](int empty) {
            for (int i = entries.empty() ? 2 : 1; i < empty; ++i)
                directions += "\r\n"_L1;
        };
        bool ended = false;
        // A start line inside the recipe ends it and begins the next one.
        const auto startsNext = [&](QStringView l) {
            if (!isRecipeStart(l))
                return false;
            pendingStart = true;
            pendingStartLine = lineNo;
            return true;
        };

        enum class Stage { Categories, Yield, Ingredients, Directions } stage = Stage::Categories;
        while (!ended) {
            if (!readLine(&line)) {
                r.cutOff = true;
                break;
            }
            if (startsNext(line))
                break;
            switch (stage) {
            case Stage::Categories:
                r.record.categories = textOrNull(valueAt(line, {"Categories:"_L1}, p + 7).left(60));
                stage = Stage::Yield;
                break;
            case Stage::Yield: {
                const double y =
                    std::round(leadingDecimal(valueAt(line, {"Yield:"_L1, "Servings:"_L1}, p + 7).left(40)));
                // Far out of range stays out of range, so the store reports it.
                r.record.servings = static_cast<int>(std::clamp(y, -1e6, 1e6));
                stage = Stage::Ingredients;
                break;
            }
            case Stage::Ingredients: {
                const LineKind kind = ingredientLineKind(line);
                const int emptyBefore = emptyRun;
                emptyRun = kind == LineKind::Empty && line.isEmpty() ? emptyRun + 1 : 0;
                switch (kind) {
                case LineKind::Footer:
                    leadingEmptyLines(emptyBefore);
                    ended = true;
                    break;
                case LineKind::Heading:
                    append(headingText(line));
                    leftEnd = rightEnd = -1;
                    break;
                case LineKind::Columns: {
                    const QStringView left = line.left(39);
                    const QStringView right = line.size() >= 42 ? line.mid(41, 39) : QStringView();
                    const bool hasRight = !isBlank(right);
                    if (!hasRight || !isBlank(left))
                        putLeft(left);
                    if (hasRight)
                        putRight(right);
                    break;
                }
                case LineKind::LongEntry:
                    // One ingredient whose text runs past the second column; a longer one than a
                    // field goes whole to the directions.
                    if (withoutTrailingBlanks(line).size() <= kEntryLength)
                        putLeft(line.left(kEntryLength));
                    else
                        putLeft(line, true);
                    break;
                case LineKind::Empty:
                    break;
                case LineKind::Text:
                    leadingEmptyLines(emptyBefore);
                    stage = Stage::Directions;
                    directions += line;
                    directions += "\r\n"_L1;
                    break;
                }
                break;
            }
            case Stage::Directions:
                if (isFooter(line)) {
                    ended = true;
                } else {
                    directions += line;
                    directions += "\r\n"_L1;
                }
                break;
            }
        }
        // Slots in recipe order; entries after the 50th and over-long lines, in file order, at the
        // start of the directions.
        QString overflow;
        int slot = kFirstSlot;
        for (Entry& e : entries) {
            if (!e.tooLong && slot <= kLastSlot) {
                r.record.ingredients[static_cast<size_t>(slot - kFirstSlot)] = std::move(e.text);
                ++slot;
                continue;
            }
            overflow += e.text;
            overflow += "\r\n"_L1;
            ++(e.tooLong ? r.longEntries : r.movedEntries);
        }
        if (!overflow.isEmpty())
            directions.prepend(overflow);
        r.record.directions = directions.isEmpty() ? QString() : directions;

        const QString title = r.record.title;
        if (r.cutOff) {
            damaged = true;
            problem(MmProblem::CutOff, r.titleLine, title,
                    u"Das Rezept endet ohne Schlusszeile mit dem Dateiende; gespeichert wie gelesen"_s);
        }
        if (r.longEntries == 1) {
            problem(MmProblem::MovedEntries, r.titleLine, title,
                    u"Eine Zutatenzeile ist länger als 50 Zeichen; sie steht am Anfang der Zubereitung"_s);
        } else if (r.longEntries > 1) {
            problem(MmProblem::MovedEntries, r.titleLine, title,
                    u"%1 Zutatenzeilen sind länger als 50 Zeichen; sie stehen am Anfang der Zubereitung"_s.arg(
                        r.longEntries));
        }
        if (r.movedEntries > 0) {
            problem(MmProblem::MovedEntries, r.titleLine, title,
                    u"%1 Einträge nach dem 50. stehen am Anfang der Zubereitung"_s.arg(r.movedEntries));
        }
        *out = std::move(r);
        return true;
    }

    bool nextTitle(QString* title, int* titleLine)
    {
        // The same reading as next(), so titles and recipes always correspond one to one.
        MmRecipe r;
        // Moves the same position as next(), so a reader used for titles has passed those recipes.
        if (!next(&r))
            return false;
        *title = r.record.title;
        *titleLine = r.titleLine;
        return true;
    }
};

MmReader::MmReader(QByteArray data, MmEncoding encoding) : d(std::make_unique<Impl>())
{
    d->takeBytes(std::move(data), encoding);
}

MmReader::MmReader(QIODevice* device, MmEncoding encoding) : d(std::make_unique<Impl>())
{
    if (!device || !device->isOpen() || device->isSequential()) {
        // Nothing to read a window of: all there is, at once.
        d->takeBytes(device && device->isOpen() ? device->readAll() : QByteArray(), encoding);
        return;
    }
    // A UTF-16 file (rare) is read whole and turned into UTF-8 first.
    const QByteArray start = device->peek(2);
    if (utf16ByteOrder(start) != Utf16Order::None) {
        d->takeBytes(device->readAll(), encoding);
        return;
    }
    d->device = device;
    d->totalBytes = device->size();
    // A Ctrl-Z (and NULs) at the end of the file are no part of it.
    qint64 n = d->totalBytes;
    constexpr qint64 kTail = 4096;
    for (bool more = true; more && n > 0;) {
        const qint64 from = std::max<qint64>(0, n - kTail);
        if (!device->seek(from))
            break;
        const QByteArray tail = device->read(n - from);
        qint64 k = tail.size();
        while (k > 0 && (tail.at(k - 1) == '\x1a' || tail.at(k - 1) == '\0'))
            --k;
        more = k == 0 && tail.size() == n - from;
        n = from + k;
    }
    d->length = n;
    device->seek(0);
    d->encoding = encoding;
    d->guessPending = encoding == MmEncoding::Auto;
}

MmReader::~MmReader() = default;

MmEncoding MmReader::encoding() const
{
    d->ensureEncoding();
    return d->encoding;
}

bool MmReader::next(MmRecipe* out)
{
    return d->next(out);
}

bool MmReader::nextTitle(QString* title, int* titleLine)
{
    return d->nextTitle(title, titleLine);
}

qint64 MmReader::bytesDone() const
{
    if (d->atEnd)
        return d->totalBytes;
    qint64 done;
    if (d->text.isEmpty()) {
        done = d->chunkStart;
    } else if (d->pos >= d->text.size()) { // the chunk is used up (the last line may lack its line end)
        done = d->dataPos;
    } else {
        // Within the chunk by decoded characters.
        const double share = static_cast<double>(d->pos) / static_cast<double>(d->text.size());
        done = d->chunkStart + static_cast<qint64>(share * static_cast<double>(d->dataPos - d->chunkStart));
    }
    if (d->byteScale != 1.0)
        done = std::min(d->totalBytes, static_cast<qint64>(static_cast<double>(done) * d->byteScale));
    return done;
}

qint64 MmReader::bytesTotal() const
{
    return d->totalBytes;
}

bool MmReader::damaged() const
{
    return d->damaged;
}

const std::vector<MmProblem>& MmReader::problems() const
{
    return d->problems;
}

std::vector<MmRecipe> MmReader::readAll(const QByteArray& data, MmEncoding encoding)
{
    std::vector<MmRecipe> out;
    MmReader reader(data, encoding);
    MmRecipe r;
    // Reusing `r` after the move is fine, because next() assigns a whole new recipe before it
    // returns true.
    while (reader.next(&r))
        out.push_back(std::move(r));
    return out;
}

QStringList MmReader::titles(const QByteArray& data, MmEncoding encoding)
{
    QStringList out;
    MmReader reader(data, encoding);
    QString title;
    int line = 0;
    // A recipe with an empty title adds an empty string, so positions in this list match those in
    // readAll().
    while (reader.nextTitle(&title, &line))
        out.push_back(title);
    return out;
}

} // namespace kostmo
