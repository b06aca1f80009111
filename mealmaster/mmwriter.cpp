// The written Meal-Master format and the export of records of a collection.
#include "mealmaster/mmwriter.h"

#include "mealmaster/mmreader.h"
#include "mealmaster/mmstore.h"
#include "platform/database.h"
#include "platform/filewrite.h"
#include "platform/numbers.h"

#include <QHash>
#include <QStringDecoder>

namespace kostmo {

using namespace Qt::StringLiterals;

namespace {

const QLatin1StringView kCrLf("\r\n");

// Windows-1252 byte of every character the code page holds (ASCII aside).
const QHash<char16_t, char>& cp1252Bytes()
{
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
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

QByteArray mmEncodeFile(const QString& text)
{
    const auto& map = cp1252Bytes();
    QByteArray out;
    out.resize(text.size());
    char* p = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            p[i] = static_cast<char>(c);
            continue;
        }
        const auto it = map.constFind(c);
        if (it == map.constEnd())
            return text.toUtf8();
        p[i] = it.value();
    }
    return out;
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
    QString text;
    std::vector<std::pair<qint64, MmRecord>> extended; // records whose directions get their line feed
    for (qint64 id : ids) {
        Result<std::optional<MmRecord>> read = store.record(id);
        if (!read)
            return read.failure();
        std::optional<MmRecord>& r = read.value();
        if (!r)
            continue;
        if (!r->directions.endsWith(u'\n')) {
            r->directions = withFinalLineFeed(r->directions);
            extended.emplace_back(id, *r);
        }
        text += mmRecipeText(*r);
        ++result.exported;
    }
    if (!writeWholeFile(path, mmEncodeFile(text), &result.error)) {
        result.exported = 0;
        result.message = result.error;
        return result;
    }
    result.written = true;
    if (!extended.empty()) {
        const Status extendedSaved = store.transaction([&] {
            for (const auto& [id, r] : extended)
                orThrow(store.update(id, r));
        });
        if (!extendedSaved)
            return extendedSaved.failure();
    }
    result.message = mmExportMessage(result.exported);
    return result;
}

} // namespace kostmo
