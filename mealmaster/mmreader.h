// The Meal-Master text reader: bytes in, recipes and problems with line numbers out.
#pragma once

#include "mealmaster/mmrecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QIODevice;

namespace kostmo {

// Utf16 is never asked for: a file that begins with a UTF-16 byte-order mark is UTF-16.
enum class MmEncoding { Auto, Utf8, Cp1252, Cp850, Utf16 };

// The start line of every recipe the export writes.
inline constexpr char kMmExportStartLine[] = "----- Meal-Master (tm) Rezept exportiert mit Kostmo";

// "auto", "utf-8", "cp1252", "cp850" (case ignored); false for anything else.
bool parseMmEncoding(const QString& name, MmEncoding* out);
QString mmEncodingName(MmEncoding encoding);
// The character set of a file: a UTF-16 byte-order mark means UTF-16, valid UTF-8 (BOM allowed)
// is UTF-8, anything else CP850 or CP1252 by how plausible each reading of the high bytes is; a
// tie goes to CP850, except in a file the export wrote (always Windows-1252 or UTF-8).
MmEncoding detectMmEncoding(const QByteArray& data);

// An ingredient entry as the line the writer puts it on: without the blanks at its end, except
// those the reader needs to read the line as it reads the whole entry.
QString mmEntryLine(const QString& entry);

struct MmProblem {
    enum Kind {
        CutOff,       // the file ended inside a recipe; the recipe was stored as read
        MovedEntries, // entries after the 50th, or longer than a field, went to the start of the directions
        FieldSkipped, // a value did not fit its field and was not stored
        Unreadable,   // the file could not be read
    };
    Kind kind;
    int line = 0; // 1-based line of the recipe's title (or where the problem was found)
    QString title;
    QString what; // German description, e.g. for "FILE:LINE: TITLE: what"
};

// One recipe as read.
struct MmRecipe {
    MmRecord record;
    int startLine = 0;    // line of the recipe start
    int titleLine = 0;    // line of the title
    int movedEntries = 0; // entries after the 50th, which went into the directions
    int longEntries = 0;  // ingredient lines longer than a field, which went into the directions
    bool cutOff = false;  // the file ended before the footer
};

// Reads a file's recipes one at a time. A pure function of the bytes: no store, no window.
class MmReader {
public:
    explicit MmReader(QByteArray data, MmEncoding encoding = MmEncoding::Auto);
    // Reads an open file a window at a time (memory stays small for any file size); the file
    // is read twice when the character set is guessed. The device must stay open while the
    // reader reads; a sequential one is read whole.
    explicit MmReader(QIODevice* device, MmEncoding encoding = MmEncoding::Auto);
    ~MmReader();
    MmReader(const MmReader&) = delete;
    MmReader& operator=(const MmReader&) = delete;

    // The character set in use (the detected one for Auto; UTF-16 for a file with its
    // byte-order mark, whatever was asked).
    MmEncoding encoding() const;

    // Reads up to the end of the next recipe; false when the file holds no further recipe.
    bool next(MmRecipe* out);
    // Only the next recipe's title and its line (for the selection list); the recipe is read as by
    // next(), so titles and recipes correspond one to one. False at the end.
    bool nextTitle(QString* title, int* titleLine);

    // Progress by bytes.
    qint64 bytesDone() const;
    qint64 bytesTotal() const;
    // True once the file ended inside a recipe (the damaged-archive case).
    bool damaged() const;
    // Problems found so far, in file order.
    const std::vector<MmProblem>& problems() const;

    // Convenience: every recipe of `data`.
    static std::vector<MmRecipe> readAll(const QByteArray& data, MmEncoding encoding = MmEncoding::Auto);
    // Every title in file order (what the selection list shows).
    static QStringList titles(const QByteArray& data, MmEncoding encoding = MmEncoding::Auto);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kostmo
