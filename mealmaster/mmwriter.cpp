// The written Meal-Master format and the export of records of a collection.
#include "mealmaster/mmwriter.h"

#include "mealmaster/mmreader.h"
#include "mealmaster/mmstore.h"
#include "platform/database.h"
#include "platform/filewrite.h"
#include "platform/handoff.h"
#include "platform/numbers.h"

#include <QHash>
#include <QStringDecoder>

#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace kostmo {

using namespace Qt::StringLiterals;

namespace {

// Turns records into Meal-Master text, encodes that text as one file and brings the store in line
// with what was written. exportMealMaster() reads the records, collects their text, commits the
// file and afterwards updates the directions it had to extend.
const QLatin1StringView kCrLf("\r\n");

// Windows-1252 byte of every character the code page holds (ASCII aside).
const QHash<char16_t, char>& cp1252Bytes()
{
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
        // Built by decoding the single bytes 0x80 to 0xFF and reversing the result; bytes that do
        // not decode cleanly get no entry.
        for (int b = 0x80; b < 0x100; ++b) {
            QStringDecoder dec("windows-1252");
            const char byte = static_cast<char>(b);
            const QString s = dec.decode(QByteArrayView(&byte, 1));
            if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter && !dec.hasError())
                m.insert(s.at(0).unicode(), byte);
        }
        return m;
    }();
    return map;
}

QString withFinalLineFeed(const QString& directions)
{
    return directions.endsWith(u'\n') ? directions : directions + kCrLf;
}

} // namespace

QString mmRecipeText(const MmRecord& r)
{
    QString s;
    s.reserve(1024 + r.directions.size());
    s += QLatin1StringView(kMmExportStartLine) + kCrLf;
    s += kCrLf;
    s += "      Title: "_L1 + r.title + kCrLf;
    s += " Categories: "_L1 + r.categories + kCrLf;
    // One blank each side of the number: some readers take no other form.
    s += "      Yield: "_L1 + QString::number(r.servings.value_or(0)) + " servings"_L1 + kCrLf;
    s += kCrLf;
    for (const QString& field : r.ingredients) {
        if (field.isEmpty())
            continue;
        if (field.startsWith(u'(')) {
            const qsizetype length = field.size();
            const qsizetype n = 58 - length >= 2 ? (58 - length) / 2 : 0;
            const QString dashes(n, u'-');
            s += kCrLf;
            s += dashes + field.mid(1, length - 2) + dashes + kCrLf;
        } else {
            s += mmEntryLine(field) + kCrLf;
        }
    }
    s += kCrLf;
    s += withFinalLineFeed(r.directions);
    s += "-----"_L1 + kCrLf;
    return s;
}

namespace {

// The text in Windows-1252; false when a character is not in the code page.
bool encodeCp1252(const QString& text, QByteArray* out)
{
    const auto& map = cp1252Bytes();
    out->resize(text.size());
    char* p = out->data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            p[i] = static_cast<char>(c);
            continue;
        }
        const auto it = map.constFind(c);
        if (it == map.constEnd())
            return false;
        p[i] = it.value();
    }
    return true;
}

// Turns records into text and writes them to the file on a thread of its own while the caller
// reads the next ones. A few batches wait at most, so memory stays small.
class WriteBehind {
public:
    enum class End { Written, NeedsUtf8, WriteFailed };

    WriteBehind(WholeFileWriter& file, bool utf8) : m_file(file), m_utf8(utf8), m_thread([this] { run(); }) {}

    ~WriteBehind()
    {
        if (!m_thread.joinable())
            return;
        m_full.stop();
        m_thread.join();
    }

    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // False once writing has ended early (a character not in Windows-1252, or a failed write).
    bool add(MmRecord&& r)
    {
        m_batch.push_back(std::move(r));
        return m_batch.size() < kBatch || handOver();
    }

    // Once everything handed over is written: how writing ended.
    End finish()
    {
        handOver();
        m_full.close();
        m_thread.join();
        return m_end;
    }

private:
    static constexpr std::size_t kBatch = 64;
    static constexpr std::size_t kBatches = 4;

    bool handOver()
    {
        (void)m_spent.takeAll(); // freed here, where they were made
        const bool taken = m_batch.empty() || m_full.put(std::move(m_batch));
        m_batch = {};
        m_batch.reserve(kBatch);
        return taken;
    }

    void run()
    {
        QByteArray bytes;
        while (std::optional<std::vector<MmRecord>> batch = m_full.take()) {
            for (const MmRecord& r : *batch) {
                const QString text = mmRecipeText(r);
                if (m_utf8)
                    bytes = text.toUtf8();
                else if (!encodeCp1252(text, &bytes))
                    m_end = End::NeedsUtf8;
                if (m_end == End::Written && !m_file.write(bytes))
                    m_end = End::WriteFailed;
                if (m_end != End::Written) {
                    m_full.stop(); // the caller's next hand-over fails
                    return;
                }
            }
            m_spent.put(std::move(*batch));
        }
    }

    WholeFileWriter& m_file;
    const bool m_utf8;
    std::vector<MmRecord> m_batch; // the caller's, not yet handed over
    Handoff<std::vector<MmRecord>> m_full{kBatches};
    Handoff<std::vector<MmRecord>> m_spent{std::numeric_limits<std::size_t>::max()};
    End m_end = End::Written; // the writing thread's until it is joined
    std::thread m_thread;     // last: starts once everything above is made
};

} // namespace

QByteArray mmEncodeFile(const QString& text)
{
    QByteArray out;
    return encodeCp1252(text, &out) ? out : text.toUtf8();
}

QString mmExportMessage(int count)
{
    if (count <= 0)
        return u"Sie haben kein Rezept exportiert"_s;
    // The count in number print form (sign place, digits, one blank), then a blank of its own.
    return "Es "_L1 + (count == 1 ? "wurde "_L1 : "wurden "_L1) + numberPrintForm(count) + "  "_L1 +
           (count == 1 ? " Rezept"_L1 : " Rezepte"_L1) + " exportiert"_L1;
}

Result<MmExportResult> exportMealMaster(MmStore& store, const std::vector<qint64>& ids, const QString& path)
{
    MmExportResult result;
    // Replacing a database (the open collection among them) with text would lose it.
    if (databaseFileKind(path) == DatabaseFileKind::Store) {
        result.error = u"Diese Datei ist eine Datenbank und kann nicht durch den Export überschrieben werden! Wählen "
                       u"Sie eine andere Exportdatei aus."_s;
        result.message = result.error;
        return result;
    }
    const auto failed = [&](const QString& why) {
        result.error = why;
        result.exported = 0;
        result.message = why;
        return result;
    };
    // Recipe by recipe into the file, all read in one read transaction. Windows-1252 until a
    // character does not fit; then the file is written again from the start, in UTF-8.
    std::vector<qint64> extended; // records whose directions get their line feed
    for (bool utf8 = false;;) {
        WholeFileWriter file(path);
        if (!file.open())
            return failed(file.error());
        result.exported = 0;
        extended.clear();
        WriteBehind::End end = WriteBehind::End::Written;
        const Status read = store.transaction([&] {
            WriteBehind writer(file, utf8);
            orThrow(store.records(ids, [&](qint64 id, MmRecord&& r) {
                if (!r.directions.endsWith(u'\n')) {
                    r.directions = withFinalLineFeed(r.directions);
                    extended.push_back(id);
                }
                if (!writer.add(std::move(r)))
                    return false;
                ++result.exported;
                return true;
            }));
            end = writer.finish();
        });
        const bool restart = end == WriteBehind::End::NeedsUtf8;
        const bool writeFailed = end == WriteBehind::End::WriteFailed;
        if (!read) {
            file.cancel();
            return read.failure();
        }
        if (restart) {
            file.cancel();
            utf8 = true;
            continue;
        }
        if (writeFailed || !file.commit())
            return failed(file.error());
        break;
    }
    result.written = true;
    if (!extended.empty()) {
        const Status extendedSaved = store.transaction([&] {
            for (qint64 id : extended) {
                std::optional<MmRecord> r = orThrow(store.record(id));
                if (!r || r->directions.endsWith(u'\n'))
                    continue;
                r->directions = withFinalLineFeed(r->directions);
                orThrow(store.update(id, *r));
            }
        });
        if (!extendedSaved)
            return extendedSaved.failure();
    }
    result.message = mmExportMessage(result.exported);
    return result;
}

} // namespace kostmo
