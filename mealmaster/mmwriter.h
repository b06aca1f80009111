// Writing recipes in the Meal-Master text format, and the export of records of a collection.
#pragma once

#include "mealmaster/mmrecord.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace kostmo {

class MmStore;

// The lines of one recipe in the written format, CR LF line ends, as text.
QString mmRecipeText(const MmRecord& record);
// The bytes of a file of recipes: Windows-1252 when every character fits, else UTF-8 (no BOM).
QByteArray mmEncodeFile(const QString& text);

struct MmExportResult {
    int exported = 0;
    bool written = false; // false when the file could not be written (the old file stays as it was)
    QString error;        // "OUT kann nicht geschrieben werden: CAUSE" when not written
    // "Es wurde  1   Rezept exportiert" / "Es wurden  5   Rezepte exportiert"; "Sie haben kein
    // Rezept exportiert" for 0.
    QString message;
};

// Writes the records `ids` in order to `path` (an existing file is overwritten, a database never). Directions that
// do not end with a line feed get CR LF appended, also in the store. Ids that no longer exist are
// skipped. A database failure is the result (after writing the file when storing the line feeds
// failed).
Result<MmExportResult> exportMealMaster(MmStore& store, const std::vector<qint64>& ids, const QString& path);

// The final message of an export of `count` recipes.
QString mmExportMessage(int count);

} // namespace kostmo
