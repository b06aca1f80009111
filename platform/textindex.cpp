// The search index of a table: a compact copy of its short text fields in blocks of rows, the
// words of its long texts with the rows holding each, and every row's place in the order field's
// sort order.
#include "platform/textindex.h"

#include "platform/dbcursor.h"
#include "platform/sqlitefold.h"

#include <QByteArray>
#include <QChar>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace kostmo::store {

namespace {

// Stored under kMetaFormat near the end of a build and compared by loadSpec(). Whoever changes the
// layout of a blob or key below has to raise it, so that an index written in the former layout
// counts as outdated instead of being misread.
constexpr qint64 kFormat = 2;
// A rowid splits into block number and offset: row 5000 lies in block 5000 >> 11 = 2 at offset
// 5000 & 2047 = 904. The ordered copy cuts its places into blocks with the same shift and mask.
constexpr int kRowShift = 11; // rows per block of the compact copy: 2048 (parts stay small)
constexpr qint64 kRowMask = (1 << kRowShift) - 1;
// Part k of block b is stored under id b * 8 + k, so block 2 owns ids 16 to 23. Id % 8 then
// selects one kind of part over all blocks, which storedBlocks() and search() rely on.
constexpr int kParts = 8;      // per block: the row list, then one part per text field
constexpr int kPostShift = 16; // rows per word container: 65536
constexpr qint64 kPostMask = (1 << kPostShift) - 1;
// The block takes the low 27 bits, the word the next 32 and the field starts at bit 59. With at
// most four word fields the key stays below 2^61 and is still positive as the signed id SQLite
// sorts by.
constexpr int kBlockBits = 27; // word container keys: field, word, block
constexpr quint32 kUnranked = 0xFFFFFFFFu;
constexpr size_t kMaxColumns = kParts - 1;
constexpr size_t kMaxWordFields = 4;
// Rowids up to 2^28 - 1 also keep the container block number at 4095 or less, far inside its 27
// bits. A row outside the range makes the whole index unusable, see put().
constexpr qint64 kMaxRowid = (qint64(1) << 28) - 1; // row bitmaps stay under 32 MB
constexpr size_t kMaxWordsPerRun = 4096;            // a run inside more words than this selects too little
constexpr size_t kPendingLimit = size_t(8) << 20;
constexpr size_t kWordsAtOnce = 256;   // texts of a transaction split by the writer itself
constexpr size_t kWordJobLimit = 4096; // texts waiting for the word thread at the most
constexpr size_t kWordBatch = 64;      // texts the word thread is woken for
constexpr size_t kBlockCacheLimit = 16;
// Exactly 4096 rows already become a bitmap. As an array they would take 4096 * 2 = 8192 bytes,
// the size by which decodeContainer() recognizes a bitmap; the largest array, 4095 rows, takes
// 8190.
constexpr size_t kArrayLimit = 4096;  // containers with more rows are bitmaps
constexpr size_t kBitmapBytes = 8192; // a bitmap container: one bit for each of 65536 rows

constexpr quint8 kDirty = 1; // the row's words may include some it no longer has
inline quint8 nullBit(size_t wordField)
{
    // Bit 0 is kDirty, so word field 0 gets the value 2 and field 3 the value 16. A set bit means
    // that the row's long text is null, which search() needs because containers say nothing about
    // rows without words.
    return static_cast<quint8>(2u << wordField);
}

// These numbers are keys in the stored description, so an existing one cannot be given another
// meaning without raising kFormat. A key that is absent reads as 0 or as an empty string through
// meta().
enum Meta : int {
    kMetaFormat = 1,   // kFormat when filled and usable, 0 otherwise
    kMetaUnicode = 2,  // the Unicode version of the case folding the words were made with
    kMetaOwn = 3,      // 1 while this layer writes the table (the triggers then log nothing)
    kMetaHigh = 4,     // highest rowid ever indexed
    kMetaUnranked = 5, // about how many rows have no place in the sort order
    kMetaDirty = 6,    // about how many rows are marked dirty
    kMetaFields = 7,   // the fields: "Titel;Kategorien;Zubereitung|Titel"
    kMetaRows = 8,     // about how many rows the table has
    kMetaOrdered = 9,  // places in the ordered copy
};

QString part(const QString& table, const char* suffix)
{
    return table + QLatin1String(suffix);
}

void putU16(std::string& out, quint16 v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// One (id, blob) row through a prepared "INSERT ... VALUES (?1, ?2)".
void putRow(Stmt& st, qint64 id, const char* data, size_t size)
{
    // The blob is bound without a copy, so the caller's bytes have to stay unchanged until the
    // step is done. The reset at the end lets the same statement be bound again for the next row.
    // An empty std::string still gives a non-null pointer, hence an empty blob and not NULL, as
    // the NOT NULL columns require.
    st.bindInt64(1, id);
    sqlite3_bind_blob(st.get(), 2, data, static_cast<int>(size), SQLITE_STATIC);
    st.step();
    st.reset();
}

void putU32(std::string& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

quint16 getU16(const unsigned char* p)
{
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 getU32(const unsigned char* p)
{
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) | (static_cast<quint32>(p[2]) << 16) |
           (static_cast<quint32>(p[3]) << 24);
}

// Seven bits per byte, lowest first, with the high bit set on each byte but the last: 300 becomes
// AC 02. Text parts store 0 for null and length + 1 otherwise, so an empty text is 1 and stays
// distinct from null.
void putVarint(std::string& out, quint64 v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Reads a varint; false at the end of the bytes.
bool getVarint(const unsigned char*& p, const unsigned char* end, quint64* v)
{
    quint64 r = 0;
    int shift = 0;
    // The shift limit ends the loop on a run of continuation bytes that could not belong to a
    // 64-bit number. On false, `p` has moved past the bytes read and `*v` keeps its former value,
    // so callers stop or set a default first.
    while (p < end && shift < 64) {
        const unsigned char b = *p++;
        r |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            *v = r;
            return true;
        }
        shift += 7;
    }
    return false;
}

// Row sets as bitmaps over rowids.
struct Bits {
    std::vector<quint64> w;
    Bits() = default;
    // Bit maxRowid itself has to fit, hence the extra word: 128 gives 128 / 64 + 1 = 3 words.
    // set() does no range check, so callers compare with the limit before it, while test() answers
    // false beyond the end.
    explicit Bits(qint64 maxRowid) : w(static_cast<size_t>(maxRowid / 64 + 1), 0) {}
    void set(qint64 i) { w[static_cast<size_t>(i >> 6)] |= quint64(1) << (i & 63); }
    bool test(qint64 i) const
    {
        const size_t k = static_cast<size_t>(i >> 6);
        return k < w.size() && (w[k] >> (i & 63)) & 1;
    }
    void andWith(const Bits& o)
    {
        // Words that the other set does not have count as zero, so an intersection with a shorter
        // set clears the tail instead of keeping it.
        for (size_t k = 0; k < w.size(); ++k)
            w[k] &= k < o.w.size() ? o.w[k] : 0;
    }
};

// The rows of one word container (offsets in its block), sorted.
void decodeContainer(const unsigned char* p, size_t n, const std::function<void(quint16)>& each)
{
    // The size alone tells the two forms apart: 8192 bytes are a bitmap, anything else is an array
    // of two-byte offsets. `word &= word - 1` clears the lowest set bit, so the rows come out in
    // ascending order without testing all 64 positions.
    if (n == kBitmapBytes) {
        for (size_t k = 0; k < 1024; ++k) {
            quint64 word;
            std::memcpy(&word, p + k * 8, 8);
            while (word) {
                const int b = __builtin_ctzll(word);
                each(static_cast<quint16>(k * 64 + static_cast<size_t>(b)));
                word &= word - 1;
            }
        }
        return;
    }
    for (size_t i = 0; i + 1 < n; i += 2)
        each(getU16(p + i));
}

// Sorts and deduplicates the caller's vector in place, then picks the form by the number of
// distinct rows. Duplicates have to go first, or a short list with repeats could be taken for one
// that needs a bitmap.
std::string encodeContainer(std::vector<quint16>& rows)
{
    if (!std::is_sorted(rows.begin(), rows.end()))
        std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::string out;
    if (rows.size() >= kArrayLimit) {
        std::array<quint64, 1024> bits{};
        for (quint16 r : rows)
            bits[r >> 6] |= quint64(1) << (r & 63);
        out.resize(kBitmapBytes);
        std::memcpy(out.data(), bits.data(), kBitmapBytes);
        return out;
    }
    out.reserve(rows.size() * 2);
    for (quint16 r : rows)
        putU16(out, r);
    return out;
}

// The vocabulary: folded words and their numbers, by hash.
class Vocabulary {
public:
    // Probes from the hash's slot to the next free one. The loop has no other end, so it depends
    // on insert() keeping at least half of the table empty. Id 0 marks a free slot and therefore
    // also serves as the answer for an unknown word.
    quint32 find(const char* w, size_t n, quint64 h) const
    {
        if (m_slots.empty())
            return 0;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (!s.id)
                return 0;
            if (s.hash == h && s.len == n && std::memcmp(m_arena.data() + s.off, w, n) == 0)
                return s.id;
        }
    }
    // Does not look for an existing entry, so wordId() calls find() first. With 1024 slots the
    // 513th word triggers the growth, because (512 + 1) * 2 exceeds 1024. The next free id follows
    // the highest id seen, so gaps in stored ids are not filled.
    void insert(const char* w, size_t n, quint64 h, quint32 id)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place({h, id, static_cast<quint32>(m_arena.size()), static_cast<quint32>(n)});
        m_arena.append(w, n);
        ++m_count;
        m_next = std::max(m_next, id + 1);
    }
    quint32 next() const { return m_next; }
    void clear()
    {
        m_slots.clear();
        m_arena.clear();
        m_count = 0;
        m_next = 1;
    }

private:
    struct Slot {
        quint64 hash = 0;
        quint32 id = 0; // 0: empty
        quint32 off = 0;
        quint32 len = 0;
    };
    void place(const Slot& slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = slot.hash & mask;
        while (m_slots[i].id)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
    // The size starts at 1024 and doubles, which keeps it a power of two as the masks in find()
    // and place() require. Entries move by their stored hash; the arena with the word bytes is
    // left as it is.
    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(std::max<size_t>(1024, old.size() * 2), Slot{});
        for (const Slot& s : old)
            if (s.id)
                place(s);
    }
    std::vector<Slot> m_slots;
    std::string m_arena;
    size_t m_count = 0;
    quint32 m_next = 1;
};

// One row of the compact copy in memory. `rank` is its place in the ordered copy, or kUnranked,
// and `text[c]` belongs to entry c of Impl::columns, not to field c of the table.
struct Row {
    quint16 off = 0;
    quint8 flags = 0;
    quint32 rank = kUnranked;
    quint8 nulls = 0; // bit c: column field c is null
    std::array<std::string, kMaxColumns> text;
};

// Rows are kept sorted by offset, which the binary searches and the written header rely on.
// Inserting or erasing can move the rows, so a Row pointer or reference is good only until the
// next change to the block.
struct Block {
    std::vector<Row> rows; // by offset
    bool changed = false;

    Row* find(quint16 off)
    {
        auto it = std::lower_bound(rows.begin(), rows.end(), off, [](const Row& r, quint16 o) { return r.off < o; });
        return it != rows.end() && it->off == off ? &*it : nullptr;
    }
    Row& insert(quint16 off)
    {
        // The quick way for rows arriving in ascending order, as in a build: appending needs no
        // search. For an offset already present the existing row is returned with its contents.
        if (rows.empty() || rows.back().off < off) {
            rows.emplace_back();
            rows.back().off = off;
            return rows.back();
        }
        auto it = std::lower_bound(rows.begin(), rows.end(), off, [](const Row& r, quint16 o) { return r.off < o; });
        if (it != rows.end() && it->off == off)
            return *it;
        it = rows.insert(it, Row{});
        it->off = off;
        return *it;
    }
};

bool sameText(const StoredText& a, const StoredText& b)
{
    return a.null == b.null && (a.null || a.bytes == b.bytes);
}

// A field value of a statement's column as stored; false for a blob (no text to index).
bool readStored(const Stmt& st, int col, StoredText* out)
{
    // The bytes belong to the statement and are gone after its next step or reset, so whoever
    // keeps them has to copy. A number is converted to its text by SQLite. For a blob `*out` keeps
    // what it held before.
    switch (sqlite3_column_type(st.get(), col)) {
    case SQLITE_NULL:
        out->null = true;
        out->bytes = QByteArrayView();
        return true;
    case SQLITE_BLOB:
        return false;
    default:
        break;
    }
    // The text is asked for before its length, because this call does the conversion to UTF-8 and
    // the byte count has to describe the converted value.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), col));
    out->bytes = QByteArrayView(t ? t : "", sqlite3_column_bytes(st.get(), col));
    out->null = false;
    return true;
}

} // namespace

// Keeps the index's tables in step with the data table. A write goes through put() or remove(),
// which change blocks and containers held in memory; flush() stores these, and upkeep() renews
// places or words when too many are stale. Rows written elsewhere arrive by way of the log and
// pass through the same two methods. The connection is used from the writer's thread only, since
// the word thread works on memory alone.
struct TextIndex::Impl {
    Connection& conn;
    QString table;
    std::string qTable, qMeta, qRows, qWords, qPosts, qLog, qOrder;

    // The fields, from the index's own description.
    bool fieldsLoaded = false;
    bool usable = false;
    QString fieldList;
    std::vector<int> columns;    // positions of the copied text fields
    std::vector<int> wordFields; // positions of the long texts
    int orderColumn = -1;        // index into columns
    std::string selectFields;    // the indexed fields, quoted, for SELECT

    // Counters and the writing state, valid while `loaded`.
    bool loaded = false;
    // Last value of SQLite's data_version seen. The start value -1 makes the first checkVersion()
    // drop the caches and so read the description from the database.
    qint64 dataVersion = -1;
    // A row added with an id at or below this may reuse the id of a deleted row whose words are
    // still in the containers. Such a row is marked dirty; ids above it start without leftovers.
    qint64 high = 0;
    qint64 unranked = 0;
    qint64 dirty = 0;
    qint64 rows = 0;
    qint64 ordered = 0;
    bool countersChanged = false;
    bool flagOn = false;
    int flagDepth = 0;
    // In a transaction with many writes the triggers are taken away until its commit.
    int writes = 0;
    bool triggersAway = false;
    int triggersDepth = 0;
    bool vocabLoaded = false;
    Vocabulary vocab;
    // Words from this id on have no stored container yet: their rows need no lookup.
    quint32 postedWords = 1;

    // Changes not yet written.
    std::map<qint64, Block> blocks;
    // Whole blobs of the ordered copy with entries zeroed by takeOutOfOrder(). Rows are put back
    // into the order by rebuildRanks() alone, which writes the copy anew.
    std::map<qint64, std::string> orderedBlocks; // blocks of the ordered copy with rows taken out
    // Key from postKey(), value the offsets to add. The lists may be unsorted and hold repeats
    // when rows came out of order or were written twice; flushPosts() puts that right.
    std::unordered_map<quint64, std::vector<quint16>> posts;
    // The container rows of the block being filled, by word (rows mostly come in stored order).
    quint64 current = ~quint64(0); // field and block
    // Indexed by word id, which avoids a hash lookup for each word. `currentWords` lists the
    // entries that hold rows, so setting the block aside costs the words in use and not the whole
    // vocabulary.
    std::vector<std::vector<quint16>> currentByWord;
    std::vector<quint32> currentWords;
    // Atomic because the word thread counts it up in addWords() while the writer compares it with
    // the limit in maybeFlush().
    std::atomic<size_t> pending = 0;
    FoldedWords words;
    std::vector<quint32> seen; // per word: the stamp of the last row it was counted for
    quint32 stamp = 0;
    std::vector<std::pair<quint32, std::string>> newWords; // numbered, not yet written

    // In a transaction of many writes the long texts of written rows are split into words on a
    // thread of its own while the writer goes on. Whatever else touches the word state (the
    // containers, the vocabulary, the new words) waits for it first: waitWords() or settle().
    struct WordJob {
        // A job owns a copy of its text, since the writer's view may end with its statement or
        // value long before the thread gets to it.
        qint64 rowid;
        size_t field;
        QByteArray text;
    };
    std::thread wordThread;
    std::mutex wordMutex;
    std::condition_variable wordWake; // the thread: jobs came, or the end
    std::condition_variable wordDone; // the writer: the thread took or finished jobs
    std::vector<WordJob> wordJobs;
    std::vector<WordJob> wordOutbox; // the writer's, not yet handed over
    bool wordBusy = false;
    bool wordEnd = false;
    std::exception_ptr wordFailure;
    size_t wordTexts = 0; // texts of this transaction so far

    // The thread uses the members and has to be joined before they go; destroying a std::thread
    // that is still joinable would end the program.
    ~Impl() { endWords(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Impl(Connection& c, const QString& t) : conn(c), table(t)
    {
        qTable = quoteName(t);
        qMeta = quoteName(metaName(t));
        qRows = quoteName(part(t, ":suche:zeilen"));
        qWords = quoteName(part(t, ":suche:woerter"));
        qPosts = quoteName(part(t, ":suche:posten"));
        qLog = quoteName(part(t, ":suche:log"));
        qOrder = quoteName(part(t, ":suche:reihe"));
    }

    // ---- the triggers that log other programs' writes -------------------------------------

    std::string triggerName(const char* suffix) const { return quoteName(part(table, suffix)); }

    void createTriggers()
    {
        // `IS NOT 1` is also true for a null or absent value, so changes are logged unless the
        // flag is plainly set. A row changed several times is logged once, thanks to OR IGNORE on
        // the primary key.
        const std::string when = " WHEN (SELECT wert FROM " + qMeta + " WHERE id = " + std::to_string(kMetaOwn) +
                                 ") IS NOT 1 BEGIN INSERT OR IGNORE INTO " + qLog + " (id) VALUES ";
        conn.exec("CREATE TRIGGER " + triggerName(":suche:neu") + " AFTER INSERT ON " + qTable + when +
                  "(new.rowid); END");
        // Both ids are logged because an update can move a row to another rowid: the old one is
        // then found missing and removed by applyLog(), the new one is put in.
        conn.exec("CREATE TRIGGER " + triggerName(":suche:aend") + " AFTER UPDATE ON " + qTable + when +
                  "(old.rowid); INSERT OR IGNORE INTO " + qLog + " (id) VALUES (new.rowid); END");
        conn.exec("CREATE TRIGGER " + triggerName(":suche:weg") + " AFTER DELETE ON " + qTable + when +
                  "(old.rowid); END");
    }

    void dropTriggers()
    {
        for (const char* suffix : {":suche:neu", ":suche:aend", ":suche:weg"})
            conn.exec("DROP TRIGGER IF EXISTS " + triggerName(suffix));
    }

    // ---- description and counters ----------------------------------------------------------

    static QString fieldsKey(const QStringList& fields, const QString& order)
    {
        return fields.join(QLatin1Char(';')) + QLatin1Char('|') + order;
    }

    QVariant meta(int key)
    {
        // An absent key and a stored null both give an invalid QVariant. The callers' toLongLong()
        // turns that into 0, which does not equal kFormat, so a description without a format
        // counts as unusable.
        Stmt st = conn.prepare("SELECT wert FROM " + qMeta + " WHERE id = ?1");
        st.bindInt64(1, key);
        if (!st.step())
            return {};
        switch (sqlite3_column_type(st.get(), 0)) {
        case SQLITE_INTEGER:
            return st.int64(0);
        case SQLITE_NULL:
            return {};
        default:
            return st.field(0, FieldType::Text);
        }
    }

    void setMeta(int key, const QVariant& value)
    {
        Stmt st = conn.prepare("INSERT OR REPLACE INTO " + qMeta + " (id, wert) VALUES (?1, ?2)");
        st.bindInt64(1, key);
        st.bindValue(2, value);
        st.step();
    }

    // Reads the fields from the description; usable when it matches the table and this program.
    void loadSpec()
    {
        if (fieldsLoaded)
            return;
        // Set before reading, so that a failed or unfitting description is remembered too and not
        // read again for each call. dropCaches() clears it.
        fieldsLoaded = true;
        usable = false;
        columns.clear();
        wordFields.clear();
        orderColumn = -1;
        try {
            const qint64 format = meta(kMetaFormat).toLongLong();
            const qint64 unicode = meta(kMetaUnicode).toLongLong();
            fieldList = meta(kMetaFields).toString();
            if (!configure(*conn.table(table), fieldList))
                return;
            // The words were folded with the Unicode tables of the Qt that built the index. Under
            // another Unicode version a search pattern could fold differently from the stored
            // words and miss rows, so such an index counts as outdated.
            usable = format == kFormat && unicode == static_cast<qint64>(QChar::currentUnicodeVersion());
        } catch (const DbError&) {
            usable = false;
        }
    }

    // Fields from a description; false when it does not fit the table.
    bool configure(const TableInfo& info, const QString& description)
    {
        columns.clear();
        wordFields.clear();
        orderColumn = -1;
        selectFields.clear();
        // For "Titel;Kategorien;Zubereitung|Titel" the left half is sorted by type into columns
        // and word fields, and the right half names the order field. An unknown field, another
        // type or too many of one kind refuses the whole description.
        const QStringList halves = description.split(QLatin1Char('|'));
        if (halves.size() != 2)
            return false;
        for (const QString& name : halves[0].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int pos = info.def.position(name);
            if (pos < 0)
                return false;
            const FieldType type = info.def.fields[size_t(pos)].type;
            if (type == FieldType::Text && columns.size() < kMaxColumns)
                columns.push_back(pos);
            else if (type == FieldType::Memo && wordFields.size() < kMaxWordFields)
                wordFields.push_back(pos);
            else
                return false;
        }
        // The order field has to be one of the copied text fields, because search() takes its
        // texts from the copy. An unknown name has position -1, matches no column and leads to the
        // false below.
        const int order = info.def.position(halves[1]);
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c] == order)
                orderColumn = static_cast<int>(c);
        // Every name is preceded by a comma, so the list can be put straight after "SELECT 1" or
        // "SELECT rowid" and the fields begin at column 1. Readers take the columns first and then
        // the word fields, in this order.
        for (int pos : columns)
            selectFields += ", " + info.fields[size_t(pos)];
        for (int pos : wordFields)
            selectFields += ", " + info.fields[size_t(pos)];
        return orderColumn >= 0 && !columns.empty();
    }

    // Drops what is cached when another connection committed since.
    void checkVersion()
    {
        // data_version changes when another connection commits, not for commits of this one, so
        // the connection's own writes do not throw the caches away.
        Stmt st = conn.prepare("PRAGMA data_version");
        const qint64 v = st.step() ? st.int64(0) : 0;
        if (v != dataVersion) {
            dataVersion = v;
            dropCaches();
        }
    }

    void dropCaches()
    {
        // Clearing the outbox first keeps waitWords() from handing over texts that are no longer
        // wanted. The wait itself is needed because the thread may be inserting into the
        // vocabulary cleared below. Pending blocks and containers are not touched here;
        // rolledBack() drops those itself.
        wordOutbox.clear(); // dropped, not handed over
        waitWords();
        newWords.clear();
        loaded = false;
        vocabLoaded = false;
        vocab.clear();
        fieldsLoaded = false;
    }

    void loadCounters()
    {
        if (loaded)
            return;
        high = meta(kMetaHigh).toLongLong();
        unranked = meta(kMetaUnranked).toLongLong();
        dirty = meta(kMetaDirty).toLongLong();
        rows = meta(kMetaRows).toLongLong();
        ordered = meta(kMetaOrdered).toLongLong();
        countersChanged = false;
        loaded = true;
    }

    void writeCounters()
    {
        if (!countersChanged)
            return;
        setMeta(kMetaHigh, high);
        // The counts are approximate and may drift below zero, so they are cut off there before
        // they are stored.
        setMeta(kMetaUnranked, std::max<qint64>(0, unranked));
        setMeta(kMetaDirty, std::max<qint64>(0, dirty));
        setMeta(kMetaRows, std::max<qint64>(0, rows));
        setMeta(kMetaOrdered, std::max<qint64>(0, ordered));
        countersChanged = false;
    }

    // The index no longer answers until it is built again.
    void markUnusable()
    {
        // The blocks are cleared, so a caller holding a reference to one has to leave straight
        // after this. The stored format 0 makes other connections see the index as outdated as
        // well, once the transaction is committed.
        blocks.clear();
        orderedBlocks.clear();
        dropPending();
        setMeta(kMetaFormat, qint64(0));
        usable = false;
    }

    void ensureVocab()
    {
        if (vocabLoaded)
            return;
        // The thread may still be adding to the vocabulary that is about to be cleared and filled
        // from the stored words.
        waitWords();
        vocab.clear();
        Stmt st = conn.prepare("SELECT id, wort FROM " + qWords);
        while (st.step()) {
            const auto* w = static_cast<const char*>(sqlite3_column_blob(st.get(), 1));
            const size_t n = static_cast<size_t>(sqlite3_column_bytes(st.get(), 1));
            vocab.insert(w ? w : "", n, FoldedWords::hash(w ? w : "", n), static_cast<quint32>(st.int64(0)));
        }
        // Containers are written with their words (settle() before them, in one transaction).
        postedWords = vocab.next();
        vocabLoaded = true;
    }

    // ---- blocks of the compact copy ---------------------------------------------------------

    Block& block(qint64 number)
    {
        auto it = blocks.find(number);
        if (it != blocks.end())
            return it->second;
        // With 16 blocks in memory the next new one has all of them written and dropped. A Block
        // reference obtained earlier is therefore invalid after a call for another block.
        if (blocks.size() >= kBlockCacheLimit)
            flushBlocks();
        Block& b = blocks[number];
        load(number, b);
        return b;
    }

    void load(qint64 number, Block& b)
    {
        // The parts are gathered by id % kParts whatever subset is stored. Without a complete
        // header the block counts as empty, since offsets, flags and ranks all come from there.
        std::array<std::string, kParts> parts;
        std::array<bool, kParts> have{};
        {
            Stmt st = conn.prepare("SELECT id, daten FROM " + qRows + " WHERE id BETWEEN ?1 AND ?2");
            st.bindInt64(1, number * kParts);
            st.bindInt64(2, number * kParts + kParts - 1);
            while (st.step()) {
                const int k = static_cast<int>(st.int64(0) - number * kParts);
                const auto* p = static_cast<const char*>(sqlite3_column_blob(st.get(), 1));
                parts[size_t(k)].assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), 1)));
                have[size_t(k)] = true;
            }
        }
        b.rows.clear();
        if (!have[0] || parts[0].size() < 4)
            return;
        const auto* h = reinterpret_cast<const unsigned char*>(parts[0].data());
        const quint32 n = getU32(h);
        // Each row takes seven bytes after the count: two for the offset, one for the flags, four
        // for the rank. A count larger than the bytes allow is refused before anything is sized by
        // it.
        if (parts[0].size() < 4 + size_t(n) * 7)
            return;
        b.rows.resize(n);
        for (quint32 i = 0; i < n; ++i) {
            const unsigned char* e = h + 4 + size_t(i) * 7;
            b.rows[i].off = getU16(e);
            b.rows[i].flags = e[2];
            b.rows[i].rank = getU32(e + 3);
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            const std::string& blob = parts[c + 1];
            auto p = reinterpret_cast<const unsigned char*>(blob.data());
            const auto end = p + blob.size();
            for (quint32 i = 0; i < n; ++i) {
                quint64 len = 0;
                // The part ends early or is absent: the rows from here on keep an empty text in
                // this column and are not marked null.
                if (!getVarint(p, end, &len))
                    break;
                if (len == 0) {
                    b.rows[i].nulls |= static_cast<quint8>(1u << c);
                    continue;
                }
                // The stored number is length + 1. It is held to the bytes left, so a wrong length
                // cannot lead the copy or the next row beyond the blob.
                const size_t size = std::min<size_t>(size_t(len - 1), size_t(end - p));
                b.rows[i].text[c].assign(reinterpret_cast<const char*>(p), size);
                p += size;
            }
        }
    }

    void write(qint64 number, const Block& b)
    {
        // A block without rows gives up all its ids. Writing an empty header in its place would
        // leave it in storedBlocks() and keep its old text parts.
        if (b.rows.empty()) {
            Stmt st = conn.prepare("DELETE FROM " + qRows + " WHERE id BETWEEN ?1 AND ?2");
            st.bindInt64(1, number * kParts);
            st.bindInt64(2, number * kParts + kParts - 1);
            st.step();
            return;
        }
        std::string head;
        head.reserve(4 + b.rows.size() * 7);
        // Header and text parts list the rows in the same sequence and carry no other link, so
        // they have to be written together whenever rows were added or removed. rebuildRanks() may
        // replace the header alone because it leaves the sequence as it is.
        putU32(head, static_cast<quint32>(b.rows.size()));
        for (const Row& r : b.rows) {
            putU16(head, r.off);
            head.push_back(static_cast<char>(r.flags));
            putU32(head, r.rank);
        }
        Stmt st = conn.prepare("INSERT OR REPLACE INTO " + qRows + " (id, daten) VALUES (?1, ?2)");
        const auto put = [&](int k, const std::string& blob) {
            putRow(st, number * kParts + k, blob.data(), blob.size());
        };
        put(0, head);
        for (size_t c = 0; c < columns.size(); ++c) {
            std::string blob;
            for (const Row& r : b.rows) {
                if (r.nulls & (1u << c)) {
                    putVarint(blob, 0);
                    continue;
                }
                putVarint(blob, r.text[c].size() + 1);
                blob += r.text[c];
            }
            put(static_cast<int>(c) + 1, blob);
        }
    }

    void flushBlocks()
    {
        // Blocks that were only read are dropped without a write. The changed blobs of the ordered
        // copy go out in the same step, so that no stored rank points at an entry already given
        // up.
        for (auto& [number, b] : blocks)
            if (b.changed)
                write(number, b);
        blocks.clear();
        Stmt put = conn.prepare("INSERT OR REPLACE INTO " + qOrder + " (id, daten) VALUES (?1, ?2)");
        for (const auto& [number, blob] : orderedBlocks) {
            putRow(put, number, blob.data(), blob.size());
        }
        orderedBlocks.clear();
    }

    // The ordered copy's row at `place` leaves it (its text changed or the row went).
    void takeOutOfOrder(quint32 place)
    {
        // Place 5000 is entry 904 of block 2, and its rowid stands at byte 4 + 904 * 4 = 3620. The
        // block is read once and kept in `orderedBlocks` until the next flush.
        const qint64 number = qint64(place) >> kRowShift;
        auto it = orderedBlocks.find(number);
        if (it == orderedBlocks.end()) {
            Stmt get = conn.prepare("SELECT daten FROM " + qOrder + " WHERE id = ?1");
            get.bindInt64(1, number);
            if (!get.step())
                return;
            const auto* p = static_cast<const char*>(sqlite3_column_blob(get.get(), 0));
            it = orderedBlocks.emplace(number, std::string(p ? p : "", size_t(sqlite3_column_bytes(get.get(), 0))))
                     .first;
        }
        std::string& blob = it->second;
        const size_t i = size_t(place) & size_t(kRowMask);
        if (blob.size() < 4 || i >= getU32(reinterpret_cast<const unsigned char*>(blob.data())))
            return;
        // Just the rowid becomes 0, which search() skips. The text stays where it is, so the
        // following entries keep their places and the ranks stored in the rows' headers remain
        // right.
        std::memset(blob.data() + 4 + i * 4, 0, 4);
    }

    // ---- words ------------------------------------------------------------------------------

    static quint64 postKey(size_t wordField, quint32 word, qint64 rowBlock)
    {
        // Field 1, word 5, block 3 give (1 << 59) | (5 << 27) | 3. All blocks of one word are
        // neighbours in the table, and a single BETWEEN over the low 27 bits finds them.
        return (quint64(wordField) << 59) | (quint64(word) << kBlockBits) | quint64(rowBlock);
    }

    static quint32 wordOfKey(quint64 key)
    {
        return static_cast<quint32>((key & ((quint64(1) << 59) - 1)) >> kBlockBits);
    }

    quint32 wordId(const char* w, size_t n, quint64 h)
    {
        // Also runs on the word thread, so it changes memory only. The new word waits in
        // `newWords` until the writer stores it.
        quint32 id = vocab.find(w, n, h);
        if (id)
            return id;
        id = vocab.next();
        vocab.insert(w, n, h, id);
        newWords.emplace_back(id, std::string(w, n)); // written by settle()
        return id;
    }

    // ---- the word thread --------------------------------------------------------------------

    // The words of a row's long text: split here at first, then on the word thread.
    void queueWords(qint64 rowid, size_t wordField, const StoredText& value)
    {
        if (value.null || value.bytes.isEmpty())
            return;
        // Loaded here, on the writer, because the word thread must find the vocabulary ready and
        // may not use the connection.
        ensureVocab();
        // Small transactions stay on the writer and do not pay for a thread. The writer can touch
        // the word state directly at this point, since no text of this transaction has been handed
        // over yet. endWords() resets the count.
        if (++wordTexts <= kWordsAtOnce) {
            addWords(rowid, wordField, value.bytes);
            return;
        }
        // Handed over a batch at a time.
        wordOutbox.push_back({rowid, wordField, QByteArray(value.bytes.data(), value.bytes.size())});
        if (wordOutbox.size() >= kWordBatch)
            handOverWords();
    }

    void handOverWords()
    {
        if (wordOutbox.empty())
            return;
        // The thread is started with the mutex held, so wordLoop() cannot look at the jobs before
        // the writer waits or has handed over. `wordEnd` is cleared first, because it stays true
        // after an earlier thread was ended.
        std::unique_lock lock(wordMutex);
        if (!wordThread.joinable()) {
            wordEnd = false;
            wordThread = std::thread([this] { wordLoop(); });
        }
        // Holds the writer back when the thread falls behind, so the copied texts cannot pile up
        // without bound. The test comes before the batch is added, so the queue may exceed the
        // limit by that batch.
        wordDone.wait(lock, [this] { return wordJobs.size() < kWordJobLimit; });
        if (wordJobs.empty())
            wordJobs.swap(wordOutbox);
        else
            std::move(wordOutbox.begin(), wordOutbox.end(), std::back_inserter(wordJobs));
        wordOutbox.clear();
        wordWake.notify_one();
    }

    void wordLoop()
    {
        std::vector<WordJob> batch;
        std::unique_lock lock(wordMutex);
        for (;;) {
            wordWake.wait(lock, [this] { return !wordJobs.empty() || wordEnd; });
            // The end is obeyed only when the queue is empty: jobs handed over before endWords()
            // are still done.
            if (wordJobs.empty())
                return;
            // The whole queue is taken at once and worked on without the lock. `wordBusy` is set
            // under the same lock that empties the queue, so waitWords() cannot find both an empty
            // queue and an idle thread while a batch is in work.
            batch.swap(wordJobs);
            wordBusy = true;
            wordDone.notify_all();
            lock.unlock();
            std::exception_ptr failure;
            try {
                for (const WordJob& job : batch)
                    addWords(job.rowid, job.field, QByteArrayView(job.text));
            } catch (...) {
                // An exception may not leave the thread function, as that would end the program.
                // The first failure is kept for waitWords() and the rest of its batch is skipped;
                // later batches are still taken, so nobody waits for a queue that does not empty.
                failure = std::current_exception();
            }
            batch.clear();
            lock.lock();
            if (failure && !wordFailure)
                wordFailure = failure;
            wordBusy = false;
            wordDone.notify_all();
        }
    }

    // Until the word thread has done every job; its failure, if one came.
    std::exception_ptr waitWords()
    {
        // Texts still in the outbox have to be handed over first, or the wait would end with words
        // missing. After the wait the thread is idle, and the mutex makes its changes visible to
        // the writer. Taking the failure clears it, so it is reported once.
        handOverWords();
        if (!wordThread.joinable())
            return nullptr;
        std::unique_lock lock(wordMutex);
        wordDone.wait(lock, [this] { return wordJobs.empty() && !wordBusy; });
        return std::exchange(wordFailure, nullptr);
    }

    // The word thread's work done, and the new words written.
    void settle()
    {
        // After a failure the words of some texts are missing. Going on would store containers
        // that hide rows, so the failure is thrown on the writer, where it can end the
        // transaction.
        if (const std::exception_ptr failure = waitWords()) {
            newWords.clear();
            std::rethrow_exception(failure);
        }
        if (newWords.empty())
            return;
        // A plain INSERT, since the ids follow the highest known one. The words go into the same
        // transaction as the containers that use their ids.
        Stmt st = conn.prepare("INSERT INTO " + qWords + " (id, wort) VALUES (?1, ?2)");
        for (const auto& [id, w] : newWords)
            putRow(st, id, w.data(), w.size());
        newWords.clear();
    }

    // The transaction ends: so does the word thread.
    void endWords()
    {
        // Resetting the count lets the next transaction split its first texts on the writer again.
        // The join waits for jobs still queued, and afterwards no other thread touches the word
        // state.
        wordTexts = 0;
        wordOutbox.clear();
        if (!wordThread.joinable())
            return;
        {
            std::lock_guard lock(wordMutex);
            wordEnd = true;
        }
        wordWake.notify_all();
        wordThread.join();
        wordFailure = nullptr;
    }

    void addWords(qint64 rowid, size_t wordField, QByteArrayView value)
    {
        if (value.isEmpty())
            return;
        words.split(value.constData(), static_cast<size_t>(value.size()));
        // A word repeated in a text is recorded once: its `seen` entry then equals the stamp of
        // that text. When the 32-bit stamp wraps to 0 the marks are cleared, or marks from long
        // ago could pass for current ones and words would be left out.
        if (++stamp == 0) {
            std::fill(seen.begin(), seen.end(), 0);
            stamp = 1;
        }
        // Row 70000 falls into container block 1 at offset 70000 - 65536 = 4464.
        const qint64 rowBlock = rowid >> kPostShift;
        const quint16 off = static_cast<quint16>(rowid & kPostMask);
        const quint64 fieldBlock = (quint64(wordField) << 32) | quint64(rowBlock);
        // Texts of several word fields in turn change `fieldBlock` each time, so the lists are set
        // aside and begun again. That costs time but loses nothing, as setAsideCurrent() appends
        // to what is pending.
        if (fieldBlock != current) {
            setAsideCurrent();
            current = fieldBlock;
        }
        const std::string& text = words.text();
        for (const FoldedWords::Word& w : words.words()) {
            const quint32 id = wordId(text.data() + w.offset, w.size, w.hash);
            // Ids grow by one per new word, so the arrays at least double to avoid a resize for
            // each of them. New entries are 0, which no stamp in use equals.
            if (id >= seen.size())
                seen.resize(std::max<size_t>(size_t(id) + 1, seen.size() * 2), 0);
            if (seen[id] == stamp)
                continue;
            seen[id] = stamp;
            if (id >= currentByWord.size())
                currentByWord.resize(std::max<size_t>(size_t(id) + 1, currentByWord.size() * 2));
            std::vector<quint16>& rowsOfWord = currentByWord[id];
            if (rowsOfWord.empty())
                currentWords.push_back(id);
            rowsOfWord.push_back(off);
            ++pending;
        }
    }

    // The block being filled joins the other pending containers.
    void setAsideCurrent()
    {
        // All bits set stand for "no block being filled"; a real value has the field in the upper
        // half and the row block in the lower.
        if (current == ~quint64(0))
            return;
        const size_t field = size_t(current >> 32);
        const qint64 rowBlock = qint64(current & 0xFFFFFFFFu);
        for (quint32 id : currentWords) {
            std::vector<quint16>& from = currentByWord[id];
            std::vector<quint16>& to = posts[postKey(field, id, rowBlock)];
            to.insert(to.end(), from.begin(), from.end());
            // Clearing keeps the memory of the list for the next block, and an empty list is what
            // makes addWords() enter the word in `currentWords` again.
            from.clear();
        }
        currentWords.clear();
        current = ~quint64(0);
    }

    void dropPending()
    {
        // The same order as in dropCaches(): empty the outbox, wait for the thread, then clear.
        // Cleared earlier, the lists could be filled again by a job still in work.
        wordOutbox.clear(); // dropped, not handed over
        waitWords();
        newWords.clear();
        posts.clear();
        for (quint32 id : currentWords)
            currentByWord[id].clear();
        currentWords.clear();
        current = ~quint64(0);
        pending = 0;
    }

    void flushPosts()
    {
        // settle() comes first: it stores the words these containers refer to and leaves the
        // thread idle, so the lists can be read without a lock.
        settle();
        setAsideCurrent();
        if (posts.empty())
            return;
        std::vector<quint64> keys;
        keys.reserve(posts.size());
        for (const auto& [key, rowsOfKey] : posts)
            keys.push_back(key);
        // Writing in key order lets SQLite work through neighbouring pages instead of jumping
        // around the table.
        std::sort(keys.begin(), keys.end());
        Stmt get = conn.prepare("SELECT daten FROM " + qPosts + " WHERE id = ?1");
        Stmt put = conn.prepare("INSERT OR REPLACE INTO " + qPosts + " (id, daten) VALUES (?1, ?2)");
        for (quint64 key : keys) {
            std::vector<quint16>& add = posts[key];
            if (!std::is_sorted(add.begin(), add.end()))
                std::sort(add.begin(), add.end());
            std::string blob;
            // Words numbered since the last flush cannot have a stored container, so the lookup is
            // saved. In a build without an intermediate flush that applies to all of them.
            const bool mayBeStored = wordOfKey(key) < postedWords;
            if (mayBeStored)
                get.bindInt64(1, static_cast<qint64>(key));
            // New rows are joined to the stored container, and nothing is taken out. A container
            // therefore holds at least the rows that have the word now, plus perhaps some that had
            // it once. search() relies on this: a row absent from it surely lacks the word.
            if (mayBeStored && get.step()) {
                const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(get.get(), 0));
                const size_t n = static_cast<size_t>(sqlite3_column_bytes(get.get(), 0));
                if (p && n == kBitmapBytes) {
                    // A bitmap takes the new rows as bits, in the words encodeContainer() writes.
                    blob.assign(reinterpret_cast<const char*>(p), n);
                    for (quint16 r : add) {
                        quint64 word;
                        std::memcpy(&word, blob.data() + (r >> 6) * 8, 8);
                        word |= quint64(1) << (r & 63);
                        std::memcpy(blob.data() + (r >> 6) * 8, &word, 8);
                    }
                } else if (p && n >= 2 && add.front() > getU16(p + n - 2) && n / 2 + add.size() < kArrayLimit) {
                    // Rows after every stored one: appended to the stored bytes.
                    add.erase(std::unique(add.begin(), add.end()), add.end());
                    blob.reserve(n + add.size() * 2);
                    blob.assign(reinterpret_cast<const char*>(p), n);
                    for (quint16 r : add)
                        putU16(blob, r);
                } else if (p) {
                    // Both runs are sorted: merged, not sorted again.
                    std::vector<quint16> stored;
                    stored.reserve(n / 2 + add.size());
                    decodeContainer(p, n, [&](quint16 r) { stored.push_back(r); });
                    const auto mid = static_cast<std::ptrdiff_t>(stored.size());
                    stored.insert(stored.end(), add.begin(), add.end());
                    std::inplace_merge(stored.begin(), stored.begin() + mid, stored.end());
                    add.swap(stored);
                }
            }
            // The stored bytes have been copied by now; they belong to the statement and end with
            // this reset. Without it the next key could not be bound.
            get.reset();
            if (blob.empty())
                blob = encodeContainer(add);
            putRow(put, static_cast<qint64>(key), blob.data(), blob.size());
        }
        posts.clear();
        pending = 0;
        // From now on each word known so far may have a container in the table and has to be
        // looked up.
        postedWords = vocab.next();
    }

    void flush()
    {
        // The counters go last, after the blocks and containers. All of it belongs to the caller's
        // transaction, so the stored counts and rows change together.
        flushBlocks();
        flushPosts();
        writeCounters();
    }

    void maybeFlush()
    {
        if (pending > kPendingLimit)
            flushPosts();
    }

    // ---- changes ----------------------------------------------------------------------------

    // A row as it now stands; `before` its values before an edit through this layer (null for an
    // added row and for changes found in the log).
    void put(qint64 rowid, const std::vector<StoredText>& values, const std::vector<StoredText>* before, bool foreign)
    {
        // Rowid 0 marks a removed entry in the ordered copy, and larger ids do not fit the
        // bitmaps. Leaving such a row out would make searches incomplete, so the index gives up as
        // a whole.
        if (rowid <= 0 || rowid > kMaxRowid) {
            markUnusable();
            return;
        }
        loadCounters();
        // `b` and the Row taken from it stay good to the end of this method: nothing called below
        // asks for another block or flushes the blocks.
        Block& b = block(rowid >> kRowShift);
        const quint16 off = static_cast<quint16>(rowid & kRowMask);
        Row* existing = b.find(off);
        const bool isNew = existing == nullptr;
        Row& r = isNew ? b.insert(off) : *existing;
        b.changed = true;
        countersChanged = true;
        if (isNew) {
            ++rows;
            r.rank = kUnranked;
            ++unranked;
            r.flags = 0;
            // Compared before `high` is raised at the end; the other way round every added row
            // would look like a reused id and be marked dirty. A row found in the log is marked
            // whatever its id.
            if (foreign || rowid <= high) { // words of an earlier row of that id may remain
                r.flags |= kDirty;
                ++dirty;
            }
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            // `values` is indexed by the field's position in the table, while `c` counts the
            // copied columns. The nulls bit and text[c] use the latter.
            const StoredText& v = values[size_t(columns[c])];
            const bool wasNull = (r.nulls >> c) & 1;
            const bool same = !isNew && wasNull == v.null &&
                              (v.null || (r.text[c].size() == size_t(v.bytes.size()) &&
                                          std::memcmp(r.text[c].data(), v.bytes.constData(), r.text[c].size()) == 0));
            if (same)
                continue;
            if (v.null) {
                r.nulls |= static_cast<quint8>(1u << c);
                r.text[c].clear();
            } else {
                r.nulls &= static_cast<quint8>(~(1u << c));
                r.text[c].assign(v.bytes.constData(), size_t(v.bytes.size()));
            }
            // A place is right only as long as the order text is. Once that changes, the entry is
            // taken out and the row is found through its block until the places are made again.
            // Changes to other columns leave the place valid.
            if (static_cast<int>(c) == orderColumn && !isNew && r.rank != kUnranked) {
                takeOutOfOrder(r.rank);
                r.rank = kUnranked;
                ++unranked;
            }
        }
        for (size_t j = 0; j < wordFields.size(); ++j) {
            const StoredText& v = values[size_t(wordFields[j])];
            // Without the former values it is unknown which words were there, so each long text
            // counts as changed. For edits through this layer the comparison saves splitting texts
            // that stayed the same.
            const bool changed = isNew || !before || !sameText((*before)[size_t(wordFields[j])], v);
            if (!changed)
                continue;
            if (v.null)
                r.flags |= nullBit(j);
            else
                r.flags &= static_cast<quint8>(~nullBit(j));
            // The words of the former text remain in the containers, so this row may be found by a
            // word it has lost. The mark makes search() check it against the table.
            if (!isNew && !(r.flags & kDirty)) {
                r.flags |= kDirty;
                ++dirty;
            }
            queueWords(rowid, j, v);
        }
        if (rowid > high)
            high = rowid;
        maybeFlush();
    }

    void remove(qint64 rowid)
    {
        if (rowid < 0 || rowid > kMaxRowid)
            return;
        // The row's entries in the word containers stay. They do no harm, because hits are taken
        // from rows in the copy, and put() marks a row that later reuses the id.
        loadCounters();
        Block& b = block(rowid >> kRowShift);
        const quint16 off = static_cast<quint16>(rowid & kRowMask);
        auto it =
            std::lower_bound(b.rows.begin(), b.rows.end(), off, [](const Row& r, quint16 o) { return r.off < o; });
        if (it == b.rows.end() || it->off != off)
            return;
        // A row without a place is in no block of the ordered copy, so just the count changes;
        // otherwise its entry there has to be zeroed before the rank is lost with the row.
        if (it->rank == kUnranked)
            --unranked;
        else
            takeOutOfOrder(it->rank);
        if (it->flags & kDirty)
            --dirty;
        b.rows.erase(it);
        b.changed = true;
        --rows;
        countersChanged = true;
    }

    bool logHasRows()
    {
        Stmt st = conn.prepare("SELECT EXISTS (SELECT 1 FROM " + qLog + ")");
        return st.step() && st.int64(0) != 0;
    }

    // Takes in the rows other programs changed, as the triggers logged them.
    void applyLog()
    {
        // The ids are read out in full first, so that the log's statement is finished before
        // blocks and words are written and the log is emptied.
        std::vector<qint64> ids;
        {
            Stmt st = conn.prepare("SELECT id FROM " + qLog + " ORDER BY id");
            while (st.step())
                ids.push_back(st.int64(0));
        }
        const TableInfo& info = *conn.table(table);
        std::vector<StoredText> values(info.def.fields.size());
        Stmt row = conn.prepare("SELECT 1" + selectFields + " FROM " + qTable + " WHERE rowid = ?1");
        for (qint64 id : ids) {
            row.bindInt64(1, id);
            if (row.step()) {
                int col = 1;
                bool ok = true;
                // readStored() stands to the left of `&&` so that it runs for each field.
                // Otherwise `col` would stop advancing after a failure and fall out of step with
                // the selected fields.
                for (int pos : columns)
                    ok = readStored(row, col++, &values[size_t(pos)]) && ok;
                for (int pos : wordFields)
                    ok = readStored(row, col++, &values[size_t(pos)]) && ok;
                if (!ok) {
                    row.reset();
                    markUnusable();
                    break;
                }
                put(id, values, nullptr, true); // the values live until the reset
                row.reset();
            } else {
                // A logged row that is no longer in the table was deleted or moved to another
                // rowid.
                row.reset();
                remove(id);
            }
            // put() may have given the index up over a row's id, after which further rows would be
            // wasted work.
            if (!usable)
                break;
        }
        // Emptied in the same transaction that took the rows in. If the index has become unusable
        // the entries are not needed either, as a new build reads the whole table.
        conn.exec("DELETE FROM " + qLog);
    }

    // Before the index is used in a transaction or by a search: what others wrote is taken in.
    void takeInForeignChanges()
    {
        // Pending words are settled even when the log is empty, because callers go on to read or
        // write the index tables.
        settle();
        if (!logHasRows())
            return;
        // Outside a transaction this opens one of its own, so that the changed rows and the
        // emptied log are stored together or not at all. Inside one it joins and leaves commit and
        // rollback to whoever began it.
        const bool own = conn.depth() == 0;
        if (own)
            conn.begin();
        try {
            loadCounters();
            applyLog();
            if (own)
                conn.commit();
        } catch (...) {
            if (own && conn.depth() > 0)
                conn.rollback();
            throw;
        }
    }

    // ---- upkeep -----------------------------------------------------------------------------

    std::vector<qint64> storedBlocks()
    {
        std::vector<qint64> out;
        Stmt st =
            conn.prepare("SELECT id FROM " + qRows + " WHERE (id % " + std::to_string(kParts) + ") = 0 ORDER BY id");
        while (st.step())
            out.push_back(st.int64(0) / kParts);
        return out;
    }

    // Every row gets its place in the order field's sort order (the order of the table's index).
    // The ordered copy is made again from the table's order (its index on the order field), and
    // every row gets its place in it.
    void rebuildRanks()
    {
        // Everything pending has to be stored first: the headers are changed by SQL below, and a
        // block still cached would later overwrite them with its old ranks.
        flush();
        const TableInfo& info = *conn.table(table);
        // Indexed by rowid. Rows not met in the table's order keep kUnranked, which is also what
        // their header gets below.
        std::vector<quint32> rankOf(size_t(std::min(high, kMaxRowid) + 1), kUnranked);
        conn.exec("DELETE FROM " + qOrder);
        orderedBlocks.clear();
        {
            const std::string& f = info.fields[size_t(columns[size_t(orderColumn)])];
            // The rowid breaks ties between equal texts, and SQLite puts nulls first. The
            // comparison `less` in search() follows the same rules, which its merge needs.
            Stmt st = conn.prepare("SELECT rowid, " + f + " FROM " + qTable + " ORDER BY " + f + " COLLATE " +
                                   kCollation + ", rowid");
            Stmt put = conn.prepare("INSERT INTO " + qOrder + " (id, daten) VALUES (?1, ?2)");
            std::vector<quint32> ids;
            std::string texts;
            std::string blob;
            qint64 number = 0;
            const auto writeBlock = [&] {
                if (ids.empty())
                    return;
                blob.clear();
                // A block of the ordered copy is the count, then that many rowids, then the texts
                // as varint and bytes in the same sequence. Rowids and texts stand apart so that a
                // rowid can be zeroed in place and the texts searched as one piece.
                putU32(blob, static_cast<quint32>(ids.size()));
                for (quint32 id : ids)
                    putU32(blob, id);
                blob += texts;
                putRow(put, number++, blob.data(), blob.size());
                ids.clear();
                texts.clear();
            };
            quint32 rank = 0;
            StoredText v;
            while (st.step()) {
                const qint64 id = st.int64(0);
                if (id <= 0 || size_t(id) >= rankOf.size() || !readStored(st, 1, &v))
                    continue; // not in the copy (the index no longer answers then)
                // The rank rises only for rows that enter the copy, so it always equals block
                // number * 2048 + position in the block. search() computes places that way.
                rankOf[size_t(id)] = rank++;
                ids.push_back(static_cast<quint32>(id));
                if (v.null) {
                    putVarint(texts, 0);
                } else {
                    putVarint(texts, quint64(v.bytes.size()) + 1);
                    texts.append(v.bytes.data(), size_t(v.bytes.size()));
                }
                if (ids.size() == size_t(1) << kRowShift)
                    writeBlock();
            }
            writeBlock();
            ordered = rank;
        }
        // Only the row lists change.
        Stmt get = conn.prepare("SELECT daten FROM " + qRows + " WHERE id = ?1");
        Stmt put = conn.prepare("INSERT OR REPLACE INTO " + qRows + " (id, daten) VALUES (?1, ?2)");
        std::string head;
        for (qint64 number : storedBlocks()) {
            get.bindInt64(1, number * kParts);
            if (!get.step()) {
                get.reset();
                continue;
            }
            const auto* p = static_cast<const char*>(sqlite3_column_blob(get.get(), 0));
            head.assign(p ? p : "", size_t(sqlite3_column_bytes(get.get(), 0)));
            get.reset();
            if (head.size() < 4)
                continue;
            auto* h = reinterpret_cast<unsigned char*>(head.data());
            // The count is held to the seven-byte entries that are really there, since the ranks
            // are written straight into the bytes.
            const quint32 n = std::min<quint32>(getU32(h), quint32((head.size() - 4) / 7));
            for (quint32 i = 0; i < n; ++i) {
                unsigned char* e = h + 4 + size_t(i) * 7;
                const qint64 id = (number << kRowShift) | getU16(e);
                const quint32 rank = size_t(id) < rankOf.size() ? rankOf[size_t(id)] : kUnranked;
                // The rank is stored lowest byte first at bytes 3 to 6 of the entry, as putU32()
                // writes it in write().
                for (int k = 0; k < 4; ++k)
                    e[3 + k] = static_cast<unsigned char>((rank >> (8 * k)) & 0xFF);
            }
            putRow(put, number * kParts, head.data(), head.size());
        }
        unranked = 0;
        countersChanged = true;
    }

    // The words of every row are made again: none that a row no longer has remains.
    void rebuildWords(const std::function<bool(qint64, qint64)>& progress = {}, qint64 total = 0)
    {
        // Stores pending blocks, so that the stored parts rewritten at the end are the newest, and
        // leaves the word thread idle. From here addWords() is called directly on the writer.
        flush();
        conn.exec("DELETE FROM " + qPosts);
        conn.exec("DELETE FROM " + qWords);
        // Numbering starts again at 1, so words that no row has any more do not survive. That is
        // sound only because the containers with the old ids were deleted just above.
        vocab.clear();
        vocabLoaded = true;
        const TableInfo& info = *conn.table(table);
        std::string fields;
        for (int pos : wordFields)
            fields += ", " + info.fields[size_t(pos)];
        StoredText v;
        qint64 done = 0;
        Stmt st = conn.prepare("SELECT rowid" + fields + " FROM " + qTable + " ORDER BY rowid");
        while (st.step()) {
            const qint64 id = st.int64(0);
            for (size_t j = 0; j < wordFields.size(); ++j) {
                if (readStored(st, static_cast<int>(j) + 1, &v) && !v.null)
                    addWords(id, j, v.bytes);
            }
            maybeFlush();
            // `done` counts only when there is someone to tell. Stopped leaves the tables half
            // rebuilt, so it has to end in a rollback of the surrounding transaction.
            if (progress && ++done % 1024 == 0 && !progress(done, total))
                throw Stopped{};
        }
        flushPosts();
        // Every container was made from the texts as they are now, so no mark is needed any
        // longer. The null bits in the flags stay. Stored parts are changed directly, as flush()
        // has emptied the block cache.
        for (qint64 number : storedBlocks()) {
            Block b;
            load(number, b);
            for (Row& r : b.rows)
                r.flags &= static_cast<quint8>(~kDirty);
            write(number, b);
        }
        dirty = 0;
        countersChanged = true;
    }

    void upkeep()
    {
        // Rows without a place make search() read the blocks by rowid, and dirty ones have to be
        // checked in the table; renewal waits until that outweighs its cost. With 60000 rows the
        // places are made again above max(1000, 1200) = 1200 such rows, the words above max(10000,
        // 6000) = 10000 dirty ones.
        if (unranked > std::max<qint64>(1000, rows / 50))
            rebuildRanks();
        if (dirty > std::max<qint64>(10000, rows / 10))
            rebuildWords();
    }
};

// ---------------------------------------------------------------------------------------------

TextIndex::TextIndex(Connection& conn, const QString& table) : d(std::make_unique<Impl>(conn, table)) {}

// Defined here because destroying `d` needs the complete Impl, which is known in this source file
// only.
TextIndex::~TextIndex() = default;

QString TextIndex::metaName(const QString& table)
{
    return part(table, ":suche");
}

bool TextIndex::isIndexObject(const QString& name)
{
    // Looks for the marker anywhere in the name, since the index's tables and triggers continue
    // after it. A user's table whose name contains it would count as part of an index as well.
    return name.contains(QLatin1String(":suche"), Qt::CaseInsensitive);
}

const QString& TextIndex::table() const
{
    return d->table;
}

TextIndex::State TextIndex::state()
{
    // The version check comes first: it may drop the description, which loadSpec() then reads
    // again. In the other order a rebuild by another connection would go unnoticed until the next
    // call.
    d->checkVersion();
    d->loadSpec();
    return d->usable ? State::Ready : State::Outdated;
}

void TextIndex::build(Connection& conn, const TableInfo& info, const QStringList& fields, const QString& orderField,
                      const std::function<bool(qint64, qint64)>& progress)
{
    // Works on an Impl of its own, so a TextIndex object that the connection holds for the table
    // knows nothing of what happens here. The whole build belongs in one transaction of the
    // caller, since it throws Stopped with the tables half filled.
    Impl x(conn, info.def.name);
    const QString fieldList = Impl::fieldsKey(fields, orderField);
    if (!x.configure(info, fieldList))
        fail(DbErrorKind::Other, QStringLiteral("Ungültige Felder für den Suchindex von %1").arg(info.def.name));
    x.dropTriggers();
    for (const std::string* name : {&x.qMeta, &x.qRows, &x.qWords, &x.qPosts, &x.qLog, &x.qOrder})
        conn.exec("DROP TABLE IF EXISTS " + *name);
    conn.exec("CREATE TABLE " + x.qMeta + " (id INTEGER PRIMARY KEY, wert)");
    conn.exec("CREATE TABLE " + x.qRows + " (id INTEGER PRIMARY KEY, daten BLOB NOT NULL)");
    conn.exec("CREATE TABLE " + x.qWords + " (id INTEGER PRIMARY KEY, wort BLOB NOT NULL)");
    conn.exec("CREATE TABLE " + x.qPosts + " (id INTEGER PRIMARY KEY, daten BLOB NOT NULL)");
    conn.exec("CREATE TABLE " + x.qLog + " (id INTEGER PRIMARY KEY)");
    conn.exec("CREATE TABLE " + x.qOrder + " (id INTEGER PRIMARY KEY, daten BLOB NOT NULL)");
    x.createTriggers();
    // Stays 0 until all rows, words and places are stored, so an index that was not finished does
    // not count as usable.
    x.setMeta(kMetaFormat, qint64(0));
    x.setMeta(kMetaUnicode, static_cast<qint64>(QChar::currentUnicodeVersion()));
    x.setMeta(kMetaOwn, qint64(0));
    x.setMeta(kMetaFields, fieldList);

    // Every row, in stored order.
    x.loaded = true;
    x.vocabLoaded = true;
    x.usable = true;
    x.fieldsLoaded = true;
    qint64 total = 0;
    {
        Stmt st = conn.prepare("SELECT count(*) FROM " + x.qTable);
        total = st.step() ? st.int64(0) : 0;
    }
    if (progress && !progress(0, total))
        throw Stopped{};
    std::vector<StoredText> values(info.def.fields.size());
    qint64 done = 0;
    {
        Stmt st = conn.prepare("SELECT rowid" + x.selectFields + " FROM " + x.qTable + " ORDER BY rowid");
        while (st.step()) {
            const qint64 id = st.int64(0);
            int col = 1;
            bool ok = true;
            for (int pos : x.columns)
                ok = readStored(st, col++, &values[size_t(pos)]) && ok;
            for (int pos : x.wordFields)
                ok = readStored(st, col++, &values[size_t(pos)]) && ok;
            // The format is still 0, so the index remains in place but counts as outdated. The
            // build returns normally; the caller learns the result from state().
            if (!ok || id <= 0 || id > kMaxRowid) {
                // A value the index cannot hold: the index stays empty and unused.
                x.markUnusable();
                x.blocks.clear();
                return;
            }
            // Rows come in ascending rowid, so each lies above `high` and none is marked dirty.
            // That is why a fresh index can answer word searches without checking the table.
            x.put(id, values, nullptr, false);
            if (progress && ++done % 1024 == 0 && !progress(done, total))
                throw Stopped{};
        }
    }
    x.flush();
    // All rows are without a place up to here. The ordering reads the stored blocks, hence the
    // flush before it, and changes the counters, hence the one after.
    x.rebuildRanks();
    x.flush();
    x.setMeta(kMetaFormat, kFormat);
    if (progress && !progress(total, total))
        throw Stopped{};
}

void TextIndex::beforeWrite()
{
    d->checkVersion();
    d->loadSpec();
    if (!d->usable)
        return;
    // Done at the first write of a transaction. The log is taken in before the flag is set, so
    // that this layer's changes are applied on top of what others wrote. From then on the triggers
    // log nothing and added(), edited() and removed() have to report each change.
    if (!d->flagOn) {
        d->takeInForeignChanges();
        if (!d->usable)
            return;
        Stmt st = d->conn.prepare("UPDATE " + d->qMeta + " SET wert = 1 WHERE id = " + std::to_string(kMetaOwn));
        st.step();
        d->flagOn = true;
        // Remembered so that rolledBack() can tell whether the flag's UPDATE was undone along with
        // a savepoint.
        d->flagDepth = d->conn.depth();
        d->writes = 0;
    }
    // Each write runs the triggers' test; a transaction of many writes goes without them. Other
    // connections see them all the time: they come back before the commit.
    if (++d->writes == 256 && !d->triggersAway) {
        try {
            d->dropTriggers();
            d->triggersAway = true;
            d->triggersDepth = d->conn.depth();
        } catch (const DbError&) {
            // a statement still running: the triggers stay
        }
    }
}

void TextIndex::added(qint64 rowid, const std::vector<StoredText>& values)
{
    // Without the flag, beforeWrite() has not prepared the index and the triggers log the change
    // instead, so taking it in here as well would be double work.
    if (d->usable && d->flagOn)
        d->put(rowid, values, nullptr, false);
}

void TextIndex::edited(qint64 rowid, const std::vector<StoredText>& before, const std::vector<StoredText>& after)
{
    if (d->usable && d->flagOn)
        d->put(rowid, after, &before, false);
}

void TextIndex::removed(qint64 rowid)
{
    if (d->usable && d->flagOn)
        d->remove(rowid);
}

void TextIndex::beforeSavepoint()
{
    // Changes made so far belong to the outer level. Stored now, they survive a rollback of the
    // savepoint, after which rolledBack() drops all that is held in memory.
    if (d->usable && d->loaded)
        d->flush();
}

void TextIndex::beforeCommit()
{
    // The containers are looked at below: the word thread's work first.
    d->settle();
    // A transaction that did not touch the index ends without a write. Reading `posts` and
    // `currentWords` is allowed only because settle() has left the thread idle.
    if (!d->flagOn && !d->triggersAway && d->blocks.empty() && d->orderedBlocks.empty() && d->posts.empty() &&
        d->currentWords.empty() && !d->countersChanged) {
        d->endWords();
        return;
    }
    if (d->usable) {
        // The first flush brings the stored state up to date for upkeep(); the second stores the
        // counters and containers that upkeep() may have changed.
        d->flush();
        d->upkeep();
        d->flush();
    }
    // Triggers and flag are restored inside the transaction, so a commit shows neither missing
    // triggers nor a set flag to other connections, whose writes would then go unlogged.
    if (d->triggersAway) {
        d->createTriggers();
        d->triggersAway = false;
    }
    if (d->flagOn) {
        Stmt st = d->conn.prepare("UPDATE " + d->qMeta + " SET wert = 0 WHERE id = " + std::to_string(kMetaOwn));
        st.step();
        d->flagOn = false;
    }
    d->endWords();
}

void TextIndex::rolledBack()
{
    // What is in memory may stem from the changes just undone and cannot be told apart from older
    // ones, so all of it goes and is read again when needed. beforeSavepoint() has seen to it that
    // nothing of the outer level is lost.
    d->blocks.clear();
    d->orderedBlocks.clear();
    d->dropPending();
    d->dropCaches();
    if (d->conn.depth() == 0)
        d->endWords();
    // A flag set at depth 2 is gone once the rollback leaves depth 1. One set at depth 1 outlives
    // the rollback of an inner savepoint, as 1 < 1 is false. The triggers follow the same rule.
    if (d->conn.depth() < d->flagDepth)
        d->flagOn = false;
    if (d->conn.depth() < d->triggersDepth)
        d->triggersAway = false; // back with the rollback
}

std::optional<IndexedMembers> TextIndex::search(const TableInfo& info, const Criterion& criterion,
                                                const std::optional<SortClause>& sort, qint64 maxRowid)
{
    Impl& x = *d;
    try {
        x.checkVersion();
        x.loadSpec();
        // No value means that the index cannot answer, which differs from an empty result. It is
        // also returned for a failure of the database in here, so the caller has to be ready to
        // search in another way.
        if (!x.usable || maxRowid > kMaxRowid)
            return std::nullopt;
        if (sort) {
            // The ordered copy knows one order only: ascending by the order field.
            if (!sort->ascending || info.def.position(sort->field) != x.columns[size_t(x.orderColumn)])
                return std::nullopt;
        }
        struct ColumnTerm {
            ColumnTerm(size_t c, const QString& p) : column(c), pattern(p) {}
            size_t column;
            LikePattern pattern;
            bool blobwise = false;        // matched by where the literal occurs in the block's part
            std::vector<uint32_t> starts; // those places
            size_t literal = 0;
            size_t next = 0;
        };
        // How a long-text criterion is decided: AnyText by the row's null bit, Exact by the
        // containers alone unless the row is dirty, Candidates by the containers and then the
        // table's text, Verify by the table's text alone.
        enum class Mode { AnyText, Exact, Candidates, Verify };
        struct WordTerm {
            WordTerm(size_t f, const QString& p) : field(f), pattern(p) {}
            size_t field;
            LikePattern pattern;
            Mode mode = Mode::Verify;
            Bits candidates;
        };
        std::vector<ColumnTerm> columnTerms;
        std::vector<WordTerm> wordTerms;
        bool none = false; // a null pattern matches nothing
        for (const Criterion::Term& t : criterion.terms()) {
            if (t.op != Criterion::Op::Like)
                return std::nullopt;
            const int pos = info.def.position(t.field);
            // Remembered rather than answered at once, because a later term may still be one that
            // the index cannot handle.
            if (t.value.isNull())
                none = true;
            const QString pattern = t.value.toString();
            const auto c = std::find(x.columns.begin(), x.columns.end(), pos);
            if (c != x.columns.end()) {
                columnTerms.emplace_back(size_t(c - x.columns.begin()), pattern);
                continue;
            }
            const auto w = std::find(x.wordFields.begin(), x.wordFields.end(), pos);
            if (w == x.wordFields.end())
                return std::nullopt;
            wordTerms.emplace_back(size_t(w - x.wordFields.begin()), pattern);
        }
        x.takeInForeignChanges();
        if (!x.usable)
            return std::nullopt;
        // The search reads the stored tables by SQL and would miss changes that exist only in
        // memory, such as those of the running transaction.
        if (x.loaded)
            x.flush();
        x.loadCounters();
        IndexedMembers out;
        if (none)
            return out;

        // Rows holding the words of each long-text criterion.
        std::vector<std::pair<quint32, std::string>> vocabulary;
        bool vocabularyRead = false;
        for (WordTerm& wt : wordTerms) {
            if (wt.pattern.matchesAnyText()) {
                wt.mode = Mode::AnyText;
                continue;
            }
            bool containsOnly = false;
            const std::vector<std::string> runs = wt.pattern.wordRuns(&containsOnly);
            // The pattern offers no piece of a word to look up, so the term keeps its initial mode
            // and its text is checked in the table.
            if (runs.empty())
                continue; // Verify
            if (!vocabularyRead) {
                Stmt st = x.conn.prepare("SELECT id, wort FROM " + x.qWords);
                while (st.step()) {
                    const auto* p = static_cast<const char*>(sqlite3_column_blob(st.get(), 1));
                    vocabulary.emplace_back(static_cast<quint32>(st.int64(0)),
                                            std::string(p ? p : "", size_t(sqlite3_column_bytes(st.get(), 1))));
                }
                vocabularyRead = true;
            }
            bool first = true;
            size_t used = 0;
            for (const std::string& run : runs) {
                std::vector<quint32> hits;
                // A run can be a part of a word: "kuchen" also hits "apfelkuchen". The hash table
                // finds whole words only, so the list is read through. It is loaded once and
                // shared by the terms.
                for (const auto& [id, word] : vocabulary) {
                    if (word.size() >= run.size() &&
                        (run.size() == word.size()
                             ? word == run
                             : std::search(word.begin(), word.end(), run.begin(), run.end()) != word.end()))
                        hits.push_back(id);
                    if (hits.size() > kMaxWordsPerRun)
                        break;
                }
                // Leaving out a run only widens the candidates. It is not counted in `used`, so
                // the mode cannot become Exact and the rows are checked later.
                if (hits.size() > kMaxWordsPerRun)
                    continue; // too common to help
                ++used;
                // Rows of all words that contain the run are united here, and the sets of the runs
                // are intersected below. A run without any hit gives an empty set and rightly
                // rules out every row, since containers do not lack words a row has.
                Bits rowsOfRun(maxRowid);
                Stmt st = x.conn.prepare("SELECT id, daten FROM " + x.qPosts + " WHERE id BETWEEN ?1 AND ?2");
                for (quint32 id : hits) {
                    const quint64 lo = Impl::postKey(wt.field, id, 0);
                    st.bindInt64(1, static_cast<qint64>(lo));
                    // The low 27 bits filled with ones form the highest block of this word and
                    // field, so the range covers its containers and no others.
                    st.bindInt64(2, static_cast<qint64>(lo | ((quint64(1) << kBlockBits) - 1)));
                    while (st.step()) {
                        const qint64 base = (st.int64(0) & ((qint64(1) << kBlockBits) - 1)) << kPostShift;
                        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st.get(), 1));
                        if (!p)
                            continue;
                        decodeContainer(p, size_t(sqlite3_column_bytes(st.get(), 1)), [&](quint16 r) {
                            const qint64 rowid = base + r;
                            // The bitmap ends at maxRowid and set() does not check. Containers may
                            // hold higher rowids, for rows added since the caller's limit was
                            // taken.
                            if (rowid <= maxRowid)
                                rowsOfRun.set(rowid);
                        });
                    }
                    st.reset();
                }
                if (first)
                    wt.candidates = std::move(rowsOfRun);
                else
                    wt.candidates.andWith(rowsOfRun);
                first = false;
            }
            if (used == 0)
                continue; // Verify
            wt.mode = containsOnly && used == runs.size() ? Mode::Exact : Mode::Candidates;
        }

        // Rows the long-text criteria allow at all (by rowid); none: nothing is found.
        const Bits* allowed = nullptr;
        Bits both;
        for (const WordTerm& wt : wordTerms) {
            if (wt.mode != Mode::Exact && wt.mode != Mode::Candidates)
                continue;
            // A single set is used where it is; the copy is made when a second one has to be
            // intersected. The candidates of each term stay intact because the rows are tested
            // against them one by one later.
            if (!allowed) {
                allowed = &wt.candidates;
            } else {
                if (allowed != &both)
                    both = *allowed;
                both.andWith(wt.candidates);
                allowed = &both;
            }
        }
        if (allowed && std::all_of(allowed->w.begin(), allowed->w.end(), [](quint64 w) { return w == 0; }))
            return out;

        // Criteria on the order field are matched in the ordered copy, the others in the blocks by
        // rowid; so are the rows that have no place in the order yet.
        const size_t oc = size_t(x.orderColumn);
        std::vector<ColumnTerm*> orderTerms;
        std::vector<ColumnTerm*> otherTerms;
        for (ColumnTerm& ct : columnTerms)
            (ct.column == oc ? orderTerms : otherTerms).push_back(&ct);
        // Only words to test, every row in the ordered copy and none marked: the ordered copy's rowids
        // are tested against the words' rows, and the blocks by rowid are not read at all.
        const bool wordsOnly = allowed && otherTerms.empty() && x.dirty == 0 && x.unranked == 0 &&
                               std::all_of(wordTerms.begin(), wordTerms.end(), [](const WordTerm& wt) {
                                   return wt.mode == Mode::Exact || wt.mode == Mode::Candidates;
                               });
        const bool verifyAll = wordsOnly && std::any_of(wordTerms.begin(), wordTerms.end(),
                                                        [](const WordTerm& wt) { return wt.mode == Mode::Candidates; });
        const bool restricted = !wordsOnly && (!wordTerms.empty() || !otherTerms.empty());
        const qint64 places = std::max<qint64>(0, x.ordered);
        // One bit per place, not per rowid. The pass over the blocks by rowid records here which
        // places satisfy the other criteria, and the pass over the ordered copy picks them up in
        // sort order.
        Bits placePass(restricted ? places : 0);
        Bits placeVerify(restricted ? places : 0);
        // The text is held as an offset into out.arena, because the arena moves as it grows. Size
        // -1 means null, 0 an empty text.
        struct Hit {
            qint64 rowid;
            quint32 offset;
            qint32 size;
            bool verify;
        };
        std::vector<Hit> fresh; // rows without a place
        std::vector<Hit> hits;  // rows in the ordered copy, in order
        const auto matchesOrderTerms = [&](const unsigned char* text, qint64 size) {
            for (const ColumnTerm* ct : orderTerms)
                if (size < 0 || !ct->pattern.matchUtf8(reinterpret_cast<const char*>(text), size_t(size)))
                    return false;
            return true;
        };

        x.conn.exec("PRAGMA mmap_size = " + std::to_string(qint64(1) << 40)); // the copy lies all over the file
        struct Unmap {
            Connection& c;
            ~Unmap()
            {
                try {
                    // The map is given up on every way out, also on an early return or an
                    // exception. A failure is swallowed because an exception leaving a destructor
                    // would end the program.
                    c.exec("PRAGMA mmap_size = 0");
                } catch (...) {
                }
            }
        } unmap{x.conn};

        // When this runs without `restricted` there are no criteria on words or other columns, and
        // just the rows without a place are wanted from here.
        if (restricted || x.unranked > 0) {
            // The blocks by rowid: header, the columns of the other criteria, and the order texts of
            // rows without a place. One statement per part, stepped side by side, each part read in
            // place, only where needed.
            std::vector<size_t> neededColumns;
            for (size_t c = 0; c < x.columns.size(); ++c)
                if (c == oc || std::any_of(otherTerms.begin(), otherTerms.end(),
                                           [c](const ColumnTerm* t) { return t->column == c; }))
                    neededColumns.push_back(c);
            std::vector<int> kinds = {0};
            for (size_t c : neededColumns)
                kinds.push_back(static_cast<int>(c) + 1);
            std::vector<Stmt> parts;
            for (int k : kinds)
                parts.push_back(x.conn.prepare("SELECT id, daten FROM " + x.qRows + " WHERE (id % " +
                                               std::to_string(kParts) + ") = " + std::to_string(k) + " ORDER BY id"));
            const auto anyAllowed = [&](qint64 number) {
                if (!allowed)
                    return true;
                // A block of 2048 rows covers 32 words of the bitmap: block 3 has words 96 to 127.
                // If all are zero, its text parts need not be read.
                const size_t from = size_t((number << kRowShift) >> 6);
                const size_t to = std::min(allowed->w.size(), size_t(((number + 1) << kRowShift) >> 6));
                for (size_t k = from; k < to; ++k)
                    if (allowed->w[k])
                        return true;
                return false;
            };
            std::vector<bool> live(parts.size(), false);
            for (size_t i = 0; i < parts.size(); ++i)
                live[i] = parts[i].step();
            for (; live[0]; live[0] = parts[0].step()) {
                const qint64 number = parts[0].int64(0) / kParts;
                if (!anyAllowed(number))
                    continue;
                const auto* h = static_cast<const unsigned char*>(sqlite3_column_blob(parts[0].get(), 1));
                const size_t hsize = size_t(sqlite3_column_bytes(parts[0].get(), 1));
                if (!h || hsize < 4)
                    continue;
                const quint32 n = getU32(h);
                if (hsize < 4 + size_t(n) * 7)
                    continue;
                bool anyFresh = false;
                for (quint32 i = 0; i < n && !anyFresh; ++i)
                    anyFresh = getU32(h + 4 + size_t(i) * 7 + 3) == kUnranked;
                if (!restricted && !anyFresh)
                    continue;
                std::array<const unsigned char*, kParts> p{};
                std::array<const unsigned char*, kParts> end{};
                for (size_t i = 1; i < parts.size(); ++i) {
                    const size_t c = size_t(kinds[i] - 1);
                    if (!restricted && c != oc)
                        continue;
                    // The statements advance in ascending block number. Those for text parts catch
                    // up after blocks that were skipped and wait at a higher number when a block
                    // lacks the part, whose rows then count as null.
                    while (live[i] && parts[i].int64(0) / kParts < number)
                        live[i] = parts[i].step();
                    if (live[i] && parts[i].int64(0) / kParts == number) {
                        p[c] = static_cast<const unsigned char*>(sqlite3_column_blob(parts[i].get(), 1));
                        end[c] = p[c] + sqlite3_column_bytes(parts[i].get(), 1);
                    }
                }
                std::array<const unsigned char*, kParts> text{};
                std::array<qint64, kParts> size{};
                for (ColumnTerm* ct : otherTerms) {
                    // The pattern's literal is looked for once in the whole part instead of in
                    // each text. The places found are compared with the texts' borders below.
                    // Where findAll() declines, each text is matched by itself.
                    ct->blobwise = p[ct->column] && ct->pattern.findAll(reinterpret_cast<const char*>(p[ct->column]),
                                                                        size_t(end[ct->column] - p[ct->column]),
                                                                        ct->starts, &ct->literal);
                    ct->next = 0;
                }
                // The starts of the parts, kept because `p` moves on from row to row while the
                // literal's places count from the start.
                std::array<const unsigned char*, kParts> begin = p;
                for (quint32 i = 0; i < n; ++i) {
                    const unsigned char* e = h + 4 + size_t(i) * 7;
                    const qint64 rowid = (number << kRowShift) | getU16(e);
                    const quint8 flags = e[2];
                    const quint32 place = getU32(e + 3);
                    // Texts have no directory, so the lengths are decoded for every row, also for
                    // those skipped just below. Leaving a row out would put all later rows on the
                    // wrong text.
                    for (size_t c = 0; c < x.columns.size(); ++c) {
                        size[c] = -1;
                        text[c] = nullptr;
                        quint64 len = 0;
                        if (!p[c] || !getVarint(p[c], end[c], &len) || len == 0)
                            continue;
                        size[c] = std::min<qint64>(qint64(len - 1), end[c] - p[c]);
                        text[c] = p[c];
                        p[c] += size[c];
                    }
                    if (rowid > maxRowid || (!restricted && place != kUnranked))
                        continue;
                    bool pass = true;
                    bool verify = false;
                    for (size_t k = 0; pass && k < wordTerms.size(); ++k) {
                        const WordTerm& wt = wordTerms[k];
                        switch (wt.mode) {
                        case Mode::AnyText:
                            pass = !(flags & nullBit(wt.field));
                            break;
                        case Mode::Exact:
                            pass = wt.candidates.test(rowid);
                            // The containers may name words that a dirty row no longer has, so
                            // being in the set is not proof for it.
                            verify = verify || (pass && (flags & kDirty));
                            break;
                        case Mode::Candidates:
                            pass = wt.candidates.test(rowid);
                            verify = verify || pass;
                            break;
                        case Mode::Verify:
                            verify = true;
                            break;
                        }
                    }
                    for (size_t k = 0; pass && k < otherTerms.size(); ++k) {
                        ColumnTerm& ct = *otherTerms[k];
                        if (size[ct.column] < 0) {
                            pass = false;
                        } else if (!ct.blobwise) {
                            pass = ct.pattern.matchUtf8(reinterpret_cast<const char*>(text[ct.column]),
                                                        size_t(size[ct.column]));
                        } else {
                            // The first place of the literal at or after the text's start: a match
                            // when the literal ends inside the text.
                            const size_t from = size_t(text[ct.column] - begin[ct.column]);
                            // The rows are visited in the order of their texts, so `next` moves
                            // only forward and the list is passed once per block. A place before
                            // this text belongs to an earlier one and can be dropped for good.
                            while (ct.next < ct.starts.size() && ct.starts[ct.next] < from)
                                ++ct.next;
                            pass = ct.next < ct.starts.size() &&
                                   ct.starts[ct.next] + ct.literal <= from + size_t(size[ct.column]);
                        }
                    }
                    if (!pass)
                        continue;
                    if (place != kUnranked) {
                        // The order criteria are left to the pass over the ordered copy. The
                        // comparison keeps a rank beyond the known number of places from writing
                        // outside the bitmaps.
                        if (qint64(place) < places) {
                            placePass.set(place);
                            if (verify)
                                placeVerify.set(place);
                        }
                        continue;
                    }
                    // These rows are not in the ordered copy, so the criteria on the order field
                    // have to be tested here, and the text is kept for sorting them in later.
                    if (!matchesOrderTerms(text[oc], size[oc]))
                        continue;
                    fresh.push_back(
                        {rowid, static_cast<quint32>(out.arena.size()), static_cast<qint32>(size[oc]), verify});
                    if (size[oc] > 0)
                        out.arena.append(reinterpret_cast<const char*>(text[oc]), size_t(size[oc]));
                }
            }
        }

        // The ordered copy, block by block: the order texts in order. With other criteria only the
        // places they let pass.
        {
            size_t expected = size_t(places);
            if (restricted || wordsOnly) {
                expected = 0;
                // Counting the bits that passed gives an upper limit for the hits, so the list
                // need not grow on the way. The 40 bytes per text are an estimate that affects
                // memory only.
                for (quint64 w : (restricted ? placePass : *allowed).w)
                    expected += size_t(__builtin_popcountll(w));
            }
            hits.reserve(expected);
            out.arena.reserve(out.arena.size() + expected * 40);
            Stmt st = x.conn.prepare("SELECT id, daten FROM " + x.qOrder + " ORDER BY id");
            const auto anyPlace = [&](qint64 number) {
                const size_t from = size_t((number << kRowShift) >> 6);
                const size_t to = std::min(placePass.w.size(), size_t(((number + 1) << kRowShift) >> 6));
                for (size_t k = from; k < to; ++k)
                    if (placePass.w[k])
                        return true;
                return false;
            };
            while (st.step()) {
                const qint64 number = st.int64(0);
                if (restricted && !anyPlace(number))
                    continue;
                const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(st.get(), 1));
                const size_t bsize = size_t(sqlite3_column_bytes(st.get(), 1));
                if (!blob || bsize < 4)
                    continue;
                const quint32 n = getU32(blob);
                if (bsize < 4 + size_t(n) * 4)
                    continue;
                const unsigned char* texts = blob + 4 + size_t(n) * 4;
                const unsigned char* end = blob + bsize;
                for (ColumnTerm* ct : orderTerms) {
                    ct->blobwise = ct->pattern.findAll(reinterpret_cast<const char*>(texts), size_t(end - texts),
                                                       ct->starts, &ct->literal);
                    ct->next = 0;
                }
                const unsigned char* t = texts;
                for (quint32 i = 0; i < n; ++i) {
                    const qint64 rowid = getU32(blob + 4 + size_t(i) * 4);
                    quint64 len = 0;
                    const unsigned char* text = nullptr;
                    qint64 size = -1;
                    // Read before any test, as in the blocks: `t` has to pass over the text of a
                    // skipped row too. A null leaves the size at -1.
                    if (getVarint(t, end, &len) && len > 0) {
                        size = std::min<qint64>(qint64(len - 1), end - t);
                        text = t;
                        t += size;
                    }
                    const qint64 place = (number << kRowShift) + i;
                    // Rowid 0 is an entry taken out after its row was changed or deleted. A
                    // changed row comes in through `fresh`, so skipping the old entry keeps it
                    // from appearing twice.
                    if (rowid == 0 || rowid > maxRowid || (restricted && !placePass.test(place)) ||
                        (wordsOnly && !allowed->test(rowid)))
                        continue;
                    bool pass = true;
                    for (size_t k = 0; pass && k < orderTerms.size(); ++k) {
                        ColumnTerm& ct = *orderTerms[k];
                        if (size < 0) {
                            pass = false;
                        } else if (!ct.blobwise) {
                            pass = ct.pattern.matchUtf8(reinterpret_cast<const char*>(text), size_t(size));
                        } else {
                            const size_t from = size_t(text - texts);
                            while (ct.next < ct.starts.size() && ct.starts[ct.next] < from)
                                ++ct.next;
                            // A place can also lie across the border of two texts or in a length
                            // byte. The end test refuses it unless the literal ends inside this
                            // text.
                            pass = ct.next < ct.starts.size() && ct.starts[ct.next] + ct.literal <= from + size_t(size);
                        }
                    }
                    if (!pass)
                        continue;
                    hits.push_back({rowid, static_cast<quint32>(out.arena.size()), static_cast<qint32>(size),
                                    verifyAll || (restricted && placeVerify.test(place))});
                    if (size > 0)
                        out.arena.append(reinterpret_cast<const char*>(text), size_t(size));
                }
            }
        }

        // Rows the words cannot decide are matched against the table, as a scan would.
        const auto verified = [&](std::vector<Hit>& list) {
            std::vector<size_t> toVerify;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].verify)
                    toVerify.push_back(i);
            if (toVerify.empty())
                return;
            // The long-text criteria as given.
            Criterion wordCriterion;
            for (const Criterion::Term& t : criterion.terms()) {
                const int pos = info.def.position(t.field);
                if (std::find(x.wordFields.begin(), x.wordFields.end(), pos) != x.wordFields.end())
                    wordCriterion.andLike(t.field, t.value.toString());
            }
            std::vector<bool> keep(list.size(), true);
            // The values start at parameter 2, because both statements below use ?1 for a rowid.
            const CompiledCriterion c = compileCriterion(info, wordCriterion, 2);
            // Single lookups pay while fewer than a quarter of the rows are in doubt: with 10000
            // rows, 2499 are looked up one by one and 2500 lead to one pass over the table.
            if (qint64(toVerify.size()) * 4 < std::max<qint64>(1, x.rows)) {
                Stmt st = x.conn.prepare("SELECT 1 FROM " + x.qTable + " WHERE rowid = ?1 AND (" + c.where + ")");
                for (size_t k = 0; k < c.values.size(); ++k)
                    st.bindValue(static_cast<int>(k) + 2, c.values[k]);
                for (size_t i : toVerify) {
                    st.bindInt64(1, list[i].rowid);
                    keep[i] = st.step();
                    st.reset();
                }
            } else {
                Stmt st = x.conn.prepare("SELECT rowid FROM " + x.qTable + " WHERE rowid <= ?1 AND (" + c.where + ")");
                for (size_t k = 0; k < c.values.size(); ++k)
                    st.bindValue(static_cast<int>(k) + 2, c.values[k]);
                st.bindInt64(1, maxRowid);
                Bits matched(maxRowid);
                while (st.step())
                    matched.set(st.int64(0));
                for (size_t i : toVerify)
                    keep[i] = matched.test(list[i].rowid);
            }
            // The list is closed up in place and keeps its sequence, so rows from the ordered copy
            // are still sorted for the merge.
            size_t w = 0;
            for (size_t i = 0; i < list.size(); ++i)
                if (keep[i])
                    list[w++] = list[i];
            list.resize(w);
        };
        verified(hits);
        verified(fresh);

        // The order: the ordered copy's rows as they come; rows without a place are put in between
        // by comparing their texts, or, without a sort, all by rowid.
        const auto less = [&](const Hit& a, const Hit& b) {
            // Nulls first, then the folded text, then the rowid: the order rebuildRanks() got from
            // the table. Were the two to differ, std::merge would receive an unsorted input and
            // misplace rows.
            if ((a.size < 0) != (b.size < 0))
                return a.size < 0;
            if (a.size >= 0) {
                const int cmp =
                    foldCompareUtf8(out.arena.data() + a.offset, a.size, out.arena.data() + b.offset, b.size);
                if (cmp != 0)
                    return cmp < 0;
            }
            return a.rowid < b.rowid;
        };
        std::vector<Hit> all;
        if (!sort) {
            all = std::move(hits);
            all.insert(all.end(), fresh.begin(), fresh.end());
            std::sort(all.begin(), all.end(), [](const Hit& a, const Hit& b) { return a.rowid < b.rowid; });
        } else if (fresh.empty()) {
            all = std::move(hits);
        } else {
            // `hits` comes sorted from the ordered copy, so just the few fresh rows are sorted and
            // then merged in, which spares comparing all texts.
            std::sort(fresh.begin(), fresh.end(), less);
            all.reserve(hits.size() + fresh.size());
            std::merge(hits.begin(), hits.end(), fresh.begin(), fresh.end(), std::back_inserter(all), less);
        }
        // Texts stay where they are in the arena; set order and stored order are the same here
        // but for the rows put in between.
        out.ids.reserve(all.size());
        out.texts.reserve(all.size());
        out.order.reserve(all.size());
        for (size_t k = 0; k < all.size(); ++k) {
            out.ids.push_back(all[k].rowid);
            out.texts.emplace_back(all[k].offset, all[k].size);
            // Simply 0, 1, 2 and so on, because `ids` and `texts` are already filled in the final
            // sequence.
            out.order.push_back(static_cast<quint32>(k));
        }
        return out;
    } catch (const DbError&) {
        return std::nullopt;
    }
}

} // namespace kostmo::store
