// Import of a Meal-Master text file into a collection, with the duplicate options and progress.
#pragma once

#include "mealmaster/mmreader.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kostmo {

class MmStore;

struct MmImportProgress {
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    int counter = 0; // recipes read so far
};

struct MmImportOptions {
    // Setting Importoptionen: "1" overwrite, "2" add "(D)" + title, "3" ignore; any other value
    // stores nothing (recipes are still counted).
    QString option = QStringLiteral("3");
    MmEncoding encoding = MmEncoding::Auto;
    // Import of selected recipes: positions (0-based, file order) in MmReader::titles(); every
    // recipe when not set.
    std::optional<std::vector<int>> selection;
    // Called at the start, at least every `progressIntervalMs` while reading, and at the end.
    // Returning false stops after the current recipe; what was stored is kept and counted.
    std::function<bool(const MmImportProgress&)> progress;
    int progressIntervalMs = 50;
    // Called every few milliseconds while the final commit is written to disk (e.g. to let the
    // event loop turn without user input); must not use the store.
    std::function<void()> waitingForDisk;
};

struct MmImportResult {
    int counter = 0;      // recipes counted (the number in the final message)
    int added = 0;        // new records
    int overwritten = 0;  // records updated by option "1"
    int ignored = 0;      // duplicates left out by option "3" (or not stored by another option)
    int duplicates = 0;   // of `ignored`: left out by option "3" because the title is there
    int cutOff = 0;       // recipes the end of the file cut off before they could be stored
    bool damaged = false; // the file ended inside a recipe
    bool unreadable = false;
    bool stopped = false;                   // stopped through the progress callback
    MmEncoding encoding = MmEncoding::Auto; // the character set used
    std::vector<MmProblem> problems;
    // The final message: " 5  Rezepte wurden importiert !" (plus the damaged-archive sentence, a
    // line for each reason recipes were left out, and the list of recipes whose further entries
    // went into the directions).
    QString message;
};

// Imports bytes (the file's contents) into an open collection in one transaction; after a
// database failure nothing of it is stored.
Result<MmImportResult> importMealMaster(MmStore& store, const QByteArray& data, const MmImportOptions& options);
// Reads the file and imports it; an unreadable file gives only the counter message.
Result<MmImportResult> importMealMasterFile(MmStore& store, const QString& path, const MmImportOptions& options);
// Imports the files one after the other as importMealMasterFile() does, each file's result handed
// to `each` in turn; the next file is read while the one before is stored. Ends at the first
// database failure (inside a transaction of the caller, the files before it are the caller's to
// roll back).
Status importMealMasterFiles(MmStore& store, const QStringList& paths, const MmImportOptions& options,
                             const std::function<void(const QString& path, const MmImportResult&)>& each);

// The final message for a counter (damaged adds the damaged-archive sentence).
QString mmImportMessage(int counter, bool damaged);

} // namespace kostmo
