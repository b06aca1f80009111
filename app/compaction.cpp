// Compaction of a database file chosen by the user.
#include "app/compaction.h"

#include <QDir>
#include <QFileInfo>

namespace kostmo {

namespace {

// Compacts one database file while the program's own handles on it are closed.
// compactChosenDatabase classifies the path, refuses a collection already opened in this run,
// closes the matching handles and runs the compaction; a DbError becomes an outcome that
// compactionMessage puts into words. After success the handles stay closed and the program has to
// be restarted, so reopening belongs to the failure path. Paths are compared as cleaned absolute
// text, without following symbolic links.
QString normalised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool samePathIgnoringCase(const QString& a, const QString& b)
{
    // Compares text and does not touch the files, which need not exist. Example:
    // C:/Kostmo/x/../KOSTAT.MDB equals c:/kostmo/kostat.mdb.
    return QString::compare(normalised(a), normalised(b), Qt::CaseInsensitive) == 0;
}

CompactionTarget compactionTarget(const AppContext& ctx, const QString& path)
{
    // The whole path counts, not the file name: a kostat.mdb in some other directory falls through
    // to MealMaster.
    if (samePathIgnoringCase(path, ctx.dataPath(QStringLiteral("kostat.mdb"))))
        return CompactionTarget::UserDatabase;
    if (samePathIgnoringCase(path, ctx.dataPath(QStringLiteral("diaet.mdb"))))
        return CompactionTarget::MainDatabase;
    return CompactionTarget::MealMaster;
}

bool mealMasterOpenedThisRun(const AppContext& ctx, const QString& path)
{
    for (const QString& opened : ctx.mealMasterOpened) {
        if (samePathIgnoringCase(opened, path))
            return true;
    }
    return false;
}

void closeHandlesFor(AppContext& ctx, CompactionTarget target)
{
    switch (target) {
    case CompactionTarget::UserDatabase:
        ctx.closeUserDatabase();
        break;
    case CompactionTarget::MainDatabase:
        ctx.closeMainDatabase();
        break;
    // Nothing to close: compactChosenDatabase has already turned away collections opened in this
    // run.
    case CompactionTarget::MealMaster:
        break;
    }
}

Status reopenHandlesFor(AppContext& ctx, CompactionTarget target)
{
    switch (target) {
    case CompactionTarget::UserDatabase:
        // The database comes first because the record sets are opened on it. The first failure
        // returns at once and leaves the later steps undone.
        if (Status opened = guarded([&] { ctx.openUserDatabase(); }); !opened)
            return opened;
        if (Status reopened = ctx.users().reopen(); !reopened)
            return reopened;
        return ctx.intake().openSet();
    case CompactionTarget::MainDatabase:
        // Both steps share one guarded call; orThrow feeds the store's Status into it, so either
        // failure comes back the same way.
        return guarded([&] {
            ctx.openMainDatabase();
            orThrow(ctx.foods().reopen());
        });
    case CompactionTarget::MealMaster:
        break;
    }
    return {};
}

QString compactionTempPath(const AppContext& ctx)
{
    return ctx.dataPath(QStringLiteral("sichern.mdb"));
}

CompactionOutcome compactChosenDatabase(AppContext& ctx, const QString& path)
{
    const CompactionTarget target = compactionTarget(ctx, path);
    // Checked before any handle is closed, so a refusal changes nothing.
    if (target == CompactionTarget::MealMaster && mealMasterOpenedThisRun(ctx, path))
        return {CompactionResult::InUse, {}};

    closeHandlesFor(ctx, target);
    // Done stands unless the catch block below replaces it.
    CompactionOutcome outcome{CompactionResult::Done, {}};
    try {
        compactDatabase(path, compactionTempPath(ctx));
    } catch (const DbError& e) {
        switch (e.kind()) {
        case DbErrorKind::FileInUse:
            outcome.result = CompactionResult::InUse;
            break;
        case DbErrorKind::OtherVersion:
            outcome.result = CompactionResult::OtherVersion;
            break;
        case DbErrorKind::NotADatabase:
            outcome.result = CompactionResult::NotADatabase;
            break;
        // Kinds without a fixed text of their own keep the engine's message, which
        // compactionMessage then shows.
        default:
            outcome.result = CompactionResult::Failed;
            outcome.detail = e.message();
            break;
        }
    }
    if (outcome.result != CompactionResult::Done) {
        const Status reopened = reopenHandlesFor(ctx, target);
        // The compaction's own message has priority; a failure to reopen fills the detail only if
        // it is still empty.
        if (!reopened && outcome.detail.isEmpty())
            outcome.detail = reopened.failure().cause;
    }
    return outcome;
}

QString compactionMessage(const CompactionOutcome& outcome)
{
    switch (outcome.result) {
    case CompactionResult::Done:
        return {};
    case CompactionResult::InUse:
        return QStringLiteral("Meal-Master Datenbanken können nur direkt nach dem Programmstart komprimiert werden !");
    case CompactionResult::OtherVersion:
        return QStringLiteral("Diese Datenbank hat ein inkompatibles Format !");
    case CompactionResult::NotADatabase:
        return QStringLiteral("Die gewählte Datei ist keine Access Datenbank !");
    case CompactionResult::Failed:
        return outcome.detail;
    }
    // Each enumerator returns above; this covers a value outside the enumeration.
    return outcome.detail;
}

} // namespace kostmo
