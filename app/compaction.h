// Compaction of a database file chosen by the user: which handles to close, the copy, the failures.
#pragma once

#include "app/appcontext.h"

namespace kostmo {

enum class CompactionTarget { UserDatabase, MainDatabase, MealMaster };

// True when two paths name the same file, letter case ignored (relative paths count from the
// current directory).
bool samePathIgnoringCase(const QString& a, const QString& b);

// kostat.mdb or diaet.mdb of the program directory; every other file is a Meal-Master collection.
CompactionTarget compactionTarget(const AppContext& ctx, const QString& path);

// True when the Meal-Master collection at `path` has been opened in this run.
bool mealMasterOpenedThisRun(const AppContext& ctx, const QString& path);

// Closes the handles that keep `target` open: kobenutzer, userdaten, the intake set and the user
// database; or the food table, the food set and the main database. Nothing for a collection.
void closeHandlesFor(AppContext& ctx, CompactionTarget target);
// Opens them again as start-up does (after a failed compaction); the first failure is returned.
Status reopenHandlesFor(AppContext& ctx, CompactionTarget target);

enum class CompactionResult { Done, InUse, OtherVersion, NotADatabase, Failed };

struct CompactionOutcome {
    CompactionResult result = CompactionResult::Failed;
    QString detail; // the engine's message for Failed
};

// The temporary copy "sichern.mdb" in the program directory.
QString compactionTempPath(const AppContext& ctx);

// Compacts the file at `path` in place. Refuses a collection opened in this run; closes the
// handles of kostat.mdb / diaet.mdb first and opens them again when the compaction fails.
CompactionOutcome compactChosenDatabase(AppContext& ctx, const QString& path);

// The message shown for a failure (empty for Done).
QString compactionMessage(const CompactionOutcome& outcome);
inline const QString kCompactionDone = QStringLiteral("Komprimierung erfolgreich. Starten Sie das Programm neu !");

} // namespace kostmo
