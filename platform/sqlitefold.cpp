// Case-free text comparison and the store's "like" matcher.
#include "platform/sqlitefold.h"

#include <QChar>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace kostmo::store {

namespace {

// Compares and matches text without case for SQLite, working directly on UTF-8 bytes while they
// are ASCII. The collation callback settles ASCII stretches through kLower and passes the rest to
// a comparison of sort keys. A LikePattern is compiled once into folded code points and, for
// simple ASCII patterns, into a literal with an anchor byte; a byte search answers those, and the
// glob matcher decides where bytes are not enough. FoldedWords cuts a text into folded, hashed
// words, and wordRuns() yields the pieces of a pattern that can be looked up in them.
constexpr char32_t kStar = 0xFFFFFFFFu;
// Wildcards are stored as values above U+10FFFF, which decoding a text cannot produce. A '*' or
// '?' that occurs in a text is therefore an ordinary character and is not mistaken for a wildcard.
constexpr char32_t kOne = 0xFFFFFFFEu;

// Bytes from 0x80 up map to themselves, so a piece of a multi-byte sequence can be looked up here
// and still does not equal an ASCII letter.
constexpr std::array<unsigned char, 256> makeLower()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<size_t>(i)] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return t;
}
constexpr std::array<unsigned char, 256> kLower = makeLower();

// One code point folds to exactly one: 'Ä' becomes 'ä', but 'ß' stays 'ß' and does not match "ss"
// in a pattern. Only the sort key in baseLetters() expands it.
inline char32_t fold(char32_t c)
{
    return c < 0x80 ? kLower[c] : QChar::toCaseFolded(c);
}

// Decodes one UTF-8 sequence; malformed input yields U+FFFD and advances one byte.
inline char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end)
{
    // The caller guarantees p < end; this byte is read without a check.
    const unsigned char c = *p;
    if (c < 0x80) {
        ++p;
        return c;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        ++p;
        return 0xFFFD;
    }
    // Tested before the continuation bytes are read, so a sequence cut off by the end of the text
    // does not read past it.
    if (end - p < len) {
        ++p;
        return 0xFFFD;
    }
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return 0xFFFD;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms, values past Unicode and surrogates. C0 80, for example, decodes to
    // 0, which is below the 0x80 a two-byte form must reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++p;
        return 0xFFFD;
    }
    p += len;
    return cp;
}

void foldUtf8(const char* text, size_t size, std::u32string& out)
{
    out.resize(size); // never more code points than bytes
    auto p = reinterpret_cast<const unsigned char*>(text);
    const auto end = p + size;
    size_t n = 0;
    while (p < end) {
        if (*p < 0x80)
            out[n++] = kLower[*p++];
        else
            out[n++] = fold(decodeUtf8(p, end));
    }
    out.resize(n);
}

// Whether any byte is outside ASCII, eight at a time.
bool hasHighByte(const char* text, size_t size)
{
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        // Copied rather than read through a cast pointer, since the text need not be aligned. The
        // mask tests the top bit of each byte, so byte order does not matter.
        quint64 w;
        std::memcpy(&w, text + i, 8);
        if (w & 0x8080808080808080ull)
            return true;
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) & 0x80)
            return true;
    }
    return false;
}

void foldView(QStringView text, std::u32string& out)
{
    out.clear();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair becomes one code point, as it is in decoded UTF-8, so '?' matches a
        // whole character outside the BMP. A lone surrogate is passed on as it is.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[i + 1].unicode());
            ++i;
        }
        out.push_back(fold(c));
    }
}

// The caller must ensure that lower.size() bytes are readable at p and that the literal is already
// in lower case; only the text side is folded here.
inline bool equalsAsciiFolded(const unsigned char* p, const std::string& lower)
{
    for (size_t i = 0; i < lower.size(); ++i) {
        if (kLower[p[i]] != static_cast<unsigned char>(lower[i]))
            return false;
    }
    return true;
}

// Case-insensitive search of an ASCII literal, looking for the anchor byte (both cases) first.
bool containsAscii(const char* text, size_t size, const std::string& lower, size_t anchor)
{
    const size_t m = lower.size();
    if (m > size)
        return false;
    auto s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lo = static_cast<unsigned char>(lower[anchor]);
    const unsigned char up = (lo >= 'a' && lo <= 'z') ? static_cast<unsigned char>(lo - 32) : lo;
    // Anchor positions range over [anchor, size - m + anchor].
    const unsigned char* first = s + anchor;
    // One past the last place the anchor can stand with the whole literal inside the text. For
    // "salz" with anchor 3 in 10 bytes this is s + 10: a 'z' at offsets 3 to 9 means a start at 0
    // to 6, so p - anchor stays in bounds.
    const unsigned char* limit = s + (size - m) + anchor + 1;
    auto find = [limit](const unsigned char* from, unsigned char c) -> const unsigned char* {
        if (from >= limit)
            return nullptr;
        return static_cast<const unsigned char*>(std::memchr(from, c, static_cast<size_t>(limit - from)));
    };
    if (lo == up) {
        for (const unsigned char* p = find(first, lo); p; p = find(p + 1, lo)) {
            if (equalsAsciiFolded(p - anchor, lower))
                return true;
        }
        return false;
    }
    // One cursor per case, and only the cursor just used moves on. Each memchr thus continues from
    // its own last hit, and candidates come up in text order.
    const unsigned char* pl = find(first, lo);
    const unsigned char* pu = find(first, up);
    while (pl || pu) {
        const bool takeLower = pl && (!pu || pl < pu);
        const unsigned char* p = takeLower ? pl : pu;
        if (equalsAsciiFolded(p - anchor, lower))
            return true;
        if (takeLower)
            pl = find(p + 1, lo);
        else
            pu = find(p + 1, up);
    }
    return false;
}

// Letters by rising frequency in running text: the search anchors on the rarest one.
int letterRank(unsigned char c)
{
    // 'q' ranks 0 and 'e' 25. Digits and punctuation rank below them all because they are rare and
    // need a single memchr pass instead of one per case.
    static const char order[] = "qjzxvkwyfbghmpducltsnroiae";
    if (c == ' ')
        return 30; // the most frequent character of all
    if (c < 'a' || c > 'z')
        return -1; // digits, punctuation: rare and the same in both cases
    return static_cast<int>(std::strchr(order, c) - order);
}

bool isAsciiLiteral(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80 || c == QLatin1Char('*') || c == QLatin1Char('?'))
            return false;
    }
    return true;
}

// Requires a text that passed isAsciiLiteral(): the code unit indexes a table of 256 entries
// directly.
std::string asciiLower(QStringView s)
{
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (QChar c : s)
        out.push_back(static_cast<char>(kLower[c.unicode()]));
    return out;
}

// Sort key of a text: case folded, letters with marks as their base letter, "ß" as "ss".
QString baseLetters(const QString& text)
{
    QString key;
    key.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            key += QChar(char16_t(kLower[u]));
        } else if (u == 0x00DF || u == 0x1E9E) {
            key += QLatin1String("ss");
        } else {
            // Only canonical decompositions lose their marks: 'é' becomes 'e', while '²', a
            // compatibility form, stays as it is.
            const QChar f = c.toCaseFolded();
            key += f.decompositionTag() == QChar::Canonical ? f.decomposition().at(0).toCaseFolded() : f;
        }
    }
    return key;
}

// Umlauts sort with their base letters ("Äpfel" between "Apfel" and "Birne"); texts equal but
// for marks follow in case-free code point order, and only texts equal without case compare 0.
int foldCompareSlow(const char* a, int na, const char* b, int nb)
{
    const QString x = QString::fromUtf8(a, na);
    const QString y = QString::fromUtf8(b, nb);
    const int r = QString::compare(x, y, Qt::CaseInsensitive);
    if (r == 0)
        return 0;
    // The keys decide first, r only breaks ties. "strasse" and "straße" share the key "strasse"
    // but differ in r, so they sort next to each other without counting as equal.
    const int k = baseLetters(x).compare(baseLetters(y));
    if (k != 0)
        return (k > 0) - (k < 0);
    return (r > 0) - (r < 0);
}

int collate(void*, int na, const void* a, int nb, const void* b)
{
    return foldCompareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

void deletePattern(void* p)
{
    delete static_cast<LikePattern*>(p);
}

bool matchValue(const LikePattern& pattern, sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_FLOAT) {
        // Numbers match in the form C++ callers see them (QVariant(double).toString()).
        const QByteArray text =
            QString::number(sqlite3_value_double(value), 'g', QLocale::FloatingPointShortest).toUtf8();
        return pattern.matchUtf8(text.constData(), static_cast<size_t>(text.size()));
    }
    // The text is fetched before its byte count: the call may convert the value, an integer for
    // instance, and the count has to be that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text && pattern.matchUtf8(text, static_cast<size_t>(sqlite3_value_bytes(value)));
}

void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // As with SQL's own LIKE, a null on either side gives null, which a WHERE clause does not
    // accept as a match.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQL's "x LIKE y" calls like(y, x), so argument 0 is the pattern and argument 1 the value. A
    // pattern compiled for an earlier row is reused here.
    if (auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, matchValue(*pattern, argv[1]));
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    auto* pattern = new LikePattern(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
    // Must come before the hand-over below: SQLite may delete the pattern within
    // sqlite3_set_auxdata itself, so it cannot be used afterwards.
    sqlite3_result_int(ctx, matchValue(*pattern, argv[1]));
    // Kept for the following rows while the pattern is a bound value; SQLite owns it from here.
    sqlite3_set_auxdata(ctx, 0, pattern, deletePattern);
}

} // namespace

int foldCompareUtf8(const char* a, int na, const char* b, int nb)
{
    auto x = reinterpret_cast<const unsigned char*>(a);
    auto y = reinterpret_cast<const unsigned char*>(b);
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        unsigned char c = x[i];
        unsigned char d = y[i];
        // All bytes before i were ASCII and equal without case, so both texts are at a character
        // boundary here and their starts cannot affect the order. Comparing the rests gives the
        // same answer as comparing the whole texts.
        if ((c | d) & 0x80)
            return foldCompareSlow(a + i, na - i, b + i, nb - i);
        if (c != d) {
            c = kLower[c];
            d = kLower[d];
            if (c != d)
                return c < d ? -1 : 1;
        }
    }
    // One is a prefix of the other; a non-ASCII rest may still fold away only by being empty.
    if (na == nb)
        return 0;
    return na < nb ? -1 : 1;
}

LikePattern::LikePattern(QStringView pattern)
{
    // Folded before the wildcards are replaced, because the replacement values are no code points
    // and must not go through folding.
    foldView(pattern, m_glob);
    for (char32_t& c : m_glob) {
        if (c == U'*')
            c = kStar;
        else if (c == U'?')
            c = kOne;
    }
    // Runs of '*' are one '*'.
    std::u32string compact;
    for (char32_t c : m_glob) {
        if (c == kStar && !compact.empty() && compact.back() == kStar)
            continue;
        compact.push_back(c);
    }
    m_glob.swap(compact);
    // Looks at the folded form: a Kelvin sign in the pattern is already 'k' and does not count,
    // while 'ü' does and lets matchUtf8() turn down pure ASCII texts without decoding them.
    for (char32_t c : m_glob) {
        if (c >= 0x80 && c != kStar && c != kOne)
            m_needsNonAscii = true;
    }

    if (m_glob.size() == 1 && m_glob[0] == kStar) {
        m_kind = Kind::Any;
        return;
    }
    // Fast forms over an ASCII literal: "lit", "lit*", "*lit*".
    QStringView literal;
    Kind kind = Kind::Glob;
    // Works on the original pattern, where runs of '*' still stand: "**kg*" leaves the literal
    // "kg" with stars on both sides, a Contains. "*kg" has only a leading star and stays a glob,
    // as does any literal with a wildcard inside.
    qsizetype first = 0;
    while (first < pattern.size() && pattern[first] == QLatin1Char('*'))
        ++first;
    qsizetype last = pattern.size();
    while (last > first && pattern[last - 1] == QLatin1Char('*'))
        --last;
    literal = pattern.mid(first, last - first);
    const bool lead = first > 0;
    const bool trail = last < pattern.size();
    if (!literal.isEmpty() && isAsciiLiteral(literal)) {
        if (!lead && !trail)
            kind = Kind::Exact;
        else if (!lead && trail)
            kind = Kind::Prefix;
        else if (lead && trail)
            kind = Kind::Contains;
    }
    if (kind == Kind::Glob)
        return;
    m_kind = kind;
    m_literal = asciiLower(literal);
    m_literalHasKS = m_literal.find_first_of("ks") != std::string::npos;
    // Above any rank, so the first character is always taken. Ties keep the earlier position;
    // "salz" ranks 19, 24, 17, 2 and anchors on the 'z' at index 3.
    int best = 1000;
    for (size_t i = 0; i < m_literal.size(); ++i) {
        const int rank = letterRank(static_cast<unsigned char>(m_literal[i]));
        if (rank < best) {
            best = rank;
            m_anchor = i;
        }
    }
}

// An ASCII literal can match a text through the two non-ASCII characters that fold to ASCII
// (U+017F long s, U+212A Kelvin sign).
bool LikePattern::asciiMayHideFold(const char* text, size_t size) const
{
    // Only 'k' and 's' have such a counterpart, so other literals skip the scan. A true result is
    // no match yet; it only sends the text to the glob matcher.
    if (!m_literalHasKS || size < 2)
        return false;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const auto* end = s + size;
    // U+017F is C5 BF, U+212A is E2 84 AA: look for their lead bytes only.
    for (auto* p = static_cast<const unsigned char*>(std::memchr(s, 0xC5, size)); p && p + 1 < end;
         p = static_cast<const unsigned char*>(std::memchr(p + 1, 0xC5, static_cast<size_t>(end - p - 1)))) {
        if (p[1] == 0xBF)
            return true;
    }
    for (auto* p = static_cast<const unsigned char*>(std::memchr(s, 0xE2, size)); p && p + 2 < end;
         p = static_cast<const unsigned char*>(std::memchr(p + 1, 0xE2, static_cast<size_t>(end - p - 1)))) {
        if (p[1] == 0x84 && p[2] == 0xAA)
            return true;
    }
    return false;
}

// Byte offsets of all places where a Contains literal stands. False means that this search cannot
// answer, either for the kind of pattern or because the text holds a character that folds to 'k'
// or 's' from several bytes; hits would then not all be literalSize bytes long. True with no
// starts means there is no hit. The literal size is set only when the result is true.
bool LikePattern::findAll(const char* text, size_t size, std::vector<uint32_t>& starts, size_t* literalSize) const
{
    starts.clear();
    if (m_kind != Kind::Contains)
        return false;
    if (m_literalHasKS) {
        const std::string_view all(text, size);
        if (all.find("\xC5\xBF") != std::string_view::npos || all.find("\xE2\x84\xAA") != std::string_view::npos)
            return false;
    }
    *literalSize = m_literal.size();
    const size_t m = m_literal.size();
    if (m > size)
        return true;
    auto s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lo = static_cast<unsigned char>(m_literal[m_anchor]);
    const unsigned char up = (lo >= 'a' && lo <= 'z') ? static_cast<unsigned char>(lo - 32) : lo;
    const unsigned char* first = s + m_anchor;
    const unsigned char* limit = s + (size - m) + m_anchor + 1;
    const auto find = [limit](const unsigned char* from, unsigned char c) -> const unsigned char* {
        if (from >= limit)
            return nullptr;
        return static_cast<const unsigned char*>(std::memchr(from, c, static_cast<size_t>(limit - from)));
    };
    // The same two-cursor search as in containsAscii(), but it goes on after a hit. Starts come
    // out ascending and may overlap: "aa" in "aaa" gives 0 and 1.
    const unsigned char* pl = find(first, lo);
    const unsigned char* pu = lo == up ? nullptr : find(first, up);
    while (pl || pu) {
        const bool takeLower = pl && (!pu || pl < pu);
        const unsigned char* p = takeLower ? pl : pu;
        if (equalsAsciiFolded(p - m_anchor, m_literal))
            starts.push_back(static_cast<uint32_t>(p - m_anchor - s));
        if (takeLower)
            pl = find(p + 1, lo);
        else
            pu = find(p + 1, up);
    }
    return true;
}

bool LikePattern::matchUtf8(const char* text, size_t size) const
{
    bool hit = false;
    switch (m_kind) {
    case Kind::Any:
        return true;
    case Kind::Exact:
        hit = size == m_literal.size() && equalsAsciiFolded(reinterpret_cast<const unsigned char*>(text), m_literal);
        break;
    case Kind::Prefix:
        hit = size >= m_literal.size() && equalsAsciiFolded(reinterpret_cast<const unsigned char*>(text), m_literal);
        break;
    case Kind::Contains:
        hit = containsAscii(text, size, m_literal, m_anchor);
        break;
    case Kind::Glob:
        // ASCII folds to ASCII: a pattern with other letters cannot match plain ASCII text.
        if (m_needsNonAscii && !hasHighByte(text, size))
            return false;
        return globUtf8(text, size);
    }
    if (hit)
        return true;
    // A miss on bytes is not final for an ASCII literal. The pattern "kg" fails the Exact length
    // test on a Kelvin sign followed by 'g', which is four bytes long, yet the folded texts are
    // equal.
    return asciiMayHideFold(text, size) && globUtf8(text, size);
}

bool LikePattern::match(QStringView text) const
{
    if (m_kind == Kind::Any)
        return true;
    foldView(text, m_folded);
    return globFolded(m_folded);
}

bool LikePattern::globUtf8(const char* text, size_t size) const
{
    // m_folded is reused from match to match to save allocations and is overwritten although the
    // method is const, so one pattern must not run two matches at the same time.
    foldUtf8(text, size, m_folded);
    return globFolded(m_folded);
}

// Both sides are folded code points, so '?' stands for one character, not one byte. The whole text
// has to be used up; an empty pattern matches only an empty text.
bool LikePattern::globFolded(const std::u32string& s) const
{
    const std::u32string& p = m_glob;
    size_t si = 0;
    size_t pi = 0;
    size_t starP = std::u32string::npos;
    size_t starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == kStar) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi] == kOne || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (starP != std::u32string::npos) {
            // Mismatch after a star: let that star take one more character and retry behind it.
            // For "*ab" on "aab" the first try fails at index 1, the second starts there and
            // matches. Going back to the latest star is enough, since an earlier one could only
            // give up text the later one can skip as well.
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // The text is used up, and a star left over may stand for nothing.
    while (pi < p.size() && p[pi] == kStar)
        ++pi;
    return pi == p.size();
}

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// ASCII characters that are no letter or digit end a word; everything else belongs to one.
inline bool isSeparator(char32_t folded)
{
    return folded < 0x80 && !((folded >= 'a' && folded <= 'z') || (folded >= '0' && folded <= '9'));
}

void appendUtf8(char32_t c, std::string& out)
{
    // Standard UTF-8 encoding, six bits per continuation byte: 'ü' (U+00FC) becomes C3 BC.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

// Must stay in step with the hash split() builds up byte by byte, or words looked up by hash are
// no longer found. It does not fold, so the word passed in has to be folded UTF-8 already.
uint64_t FoldedWords::hash(const char* word, size_t size)
{
    uint64_t h = kFnvOffset;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ static_cast<unsigned char>(word[i])) * kFnvPrime;
    return h;
}

// Words are written to m_text one after another without separators, and m_words keeps start,
// length and hash of each. "Rote Grütze 2" gives "rotegrütze2" with the words at 0, 4 and 11, of
// 4, 7 and 1 bytes, as 'ü' takes two. Each call replaces the words of the one before.
void FoldedWords::split(const char* text, size_t size)
{
    m_words.clear();
    m_text.resize(size * 3 + 8); // a malformed byte becomes U+FFFD, three bytes
    char* out = m_text.data();
    size_t n = 0;
    auto p = reinterpret_cast<const unsigned char*>(text);
    const auto end = p + size;
    size_t start = 0;
    uint64_t h = kFnvOffset;
    bool inWord = false;
    while (p < end) {
        if (*p < 0x80) {
            const unsigned char c = kLower[*p++];
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                if (!inWord) {
                    start = n;
                    h = kFnvOffset;
                    inWord = true;
                }
                out[n++] = static_cast<char>(c);
                h = (h ^ c) * kFnvPrime;
            } else if (inWord) {
                m_words.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(n - start), h});
                inWord = false;
            }
            continue;
        }
        // A long s arrives here as plain 's' and is stored as one byte, so its word gets the same
        // bytes and hash as the ordinary spelling.
        const char32_t c = fold(decodeUtf8(p, end));
        if (isSeparator(c)) { // folded into ASCII
            if (inWord)
                m_words.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(n - start), h});
            inWord = false;
            continue;
        }
        if (!inWord) {
            start = n;
            h = kFnvOffset;
            inWord = true;
        }
        std::string bytes;
        appendUtf8(c, bytes);
        for (char b : bytes) {
            out[n++] = b;
            h = (h ^ static_cast<unsigned char>(b)) * kFnvPrime;
        }
    }
    // A word that runs up to the end of the text has no separator to close it.
    if (inWord)
        m_words.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(n - start), h});
    m_text.resize(n);
}

// Pieces of the pattern between wildcards and separators, folded as split() folds words. Each must
// occur within a single word of any text that matches, so words can be used to narrow the
// candidates: "*gr?n*" gives "gr" and "n".
std::vector<std::string> LikePattern::wordRuns(bool* containsOnly) const
{
    std::vector<std::string> runs;
    std::string run;
    const auto finish = [&] {
        if (!run.empty())
            runs.push_back(std::move(run));
        // A moved-from string has no specified content, so it is emptied before the next run.
        run.clear();
    };
    bool separatorSeen = false;
    for (char32_t c : m_glob) {
        if (c == kStar || c == kOne || isSeparator(c)) {
            if (c != kStar && c != kOne)
                separatorSeen = true;
            finish();
            continue;
        }
        appendUtf8(c, run);
    }
    finish();
    // Set when the pattern is exactly one run between two stars, like "*rot*". Then a text matches
    // precisely when one of its words contains the run. "*rot-*" also has one run but demands the
    // hyphen, so words alone cannot decide it.
    if (containsOnly) {
        *containsOnly =
            runs.size() == 1 && !separatorSeen && m_glob.size() >= 3 && m_glob.front() == kStar &&
            m_glob.back() == kStar &&
            std::none_of(m_glob.begin() + 1, m_glob.end() - 1, [](char32_t c) { return c == kStar || c == kOne; });
    }
    return runs;
}

// Both registrations belong to this connection alone, so each connection that uses the collation
// or these patterns needs the call. The two-argument "like" replaces the one behind SQL's LIKE
// operator: there '*' and '?' are the wildcards, while '%' and '_' are plain characters. LIKE with
// ESCAPE calls a three-argument form, which is not replaced.
void registerTextFunctions(sqlite3* db)
{
    sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collate, nullptr);
    sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr,
                               nullptr, nullptr);
}

} // namespace kostmo::store
