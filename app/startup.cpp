// Start-up: settings, databases, record sets, current user and reference values.
#include "app/startup.h"

#include "app/usertables.h"
#include "nutrition/kaltab.h"
#include "platform/profile.h"
#include "statistics/statistiktabelle.h"

#include <QDir>
#include <QFileInfo>

namespace kostmo {

namespace {

// What the user is told about a database file a start-up step failed on: file, place, cause.
QString fileProblem(const QString& path, const DbError& e)
{
    const QFileInfo fi(path);
    QString cause;
    if (e.kind() == DbErrorKind::FileNotFound || !fi.exists())
        cause = QStringLiteral("fehlt");
    else if (e.kind() == DbErrorKind::ReadOnly)
        cause = QStringLiteral("ist schreibgeschützt");
    else if (e.kind() == DbErrorKind::NoSuchTable || e.kind() == DbErrorKind::OtherVersion)
        cause = QStringLiteral("ist keine Kostmo-Datenbank");
    else if (fi.isFile() && (fi.size() == 0 || databaseFileKind(path) == DatabaseFileKind::Store))
        cause = e.kind() == DbErrorKind::Damaged ? QStringLiteral("ist beschädigt")
                                                 : QStringLiteral("kann nicht gelesen werden (%1)").arg(e.message());
    else
        cause = QStringLiteral("ist keine Kostmo-Datenbank");
    return QStringLiteral("Die Datei %1 in %2 %3.")
        .arg(fi.fileName(), QDir::toNativeSeparators(fi.absolutePath()), cause);
}

// One database file of the start: its path and, once a step on it failed, what went wrong.
struct StartFile {
    QString path;
    QString problem;
};

// Runs one step on `file`; a damaged database skips the step (remembering why), every other
// failure propagates, naming the file and the cause.
template <typename Step>
void step(StartFile& file, Step&& run)
{
    try {
        run();
    } catch (const DbError& e) {
        const QString problem = file.problem.isEmpty() ? fileProblem(file.path, e) : file.problem;
        if (e.kind() != DbErrorKind::Damaged)
            throw DbError(e.kind(), problem);
        if (file.problem.isEmpty())
            file.problem = problem;
    }
}

template <typename T>
T& need(const std::unique_ptr<T>& handle, const char* what, const StartFile& file)
{
    if (!handle)
        throw DbError(DbErrorKind::Other, file.problem.isEmpty()
                                              ? QStringLiteral("%1 ist nicht geöffnet").arg(QLatin1String(what))
                                              : file.problem);
    return *handle;
}

// Opens a database file and runs the quick check on it; a file that fails it is not kept.
std::unique_ptr<Database> openChecked(const QString& path)
{
    auto db = Database::open(path);
    db->checkIntegrity();
    return db;
}

} // namespace

QString mainWindowTitle(const QString& user)
{
    return QStringLiteral("Kostmo v2.0 [") + user + QLatin1Char(']');
}

void loadReferenceValues(AppContext& ctx, const QString& user)
{
    Table& users = need(ctx.userdaten, "userdaten", StartFile{ctx.dataPath(QStringLiteral("kostat.mdb")), {}});
    users.setIndex(QString::fromLatin1(userdaten::kIndex));
    users.seek(user);
    if (users.noMatch())
        throw DbError(DbErrorKind::NoCurrentRecord, QStringLiteral("Kein Datensatz für %1 in userdaten").arg(user));
    Naehrwerte values;
    for (Nutrient n :
         {Nutrient::Energy, Nutrient::Fat, Nutrient::Cholesterol, Nutrient::Carbohydrates, Nutrient::Protein,
          Nutrient::VitaminC, Nutrient::VitaminE, Nutrient::Potassium, Nutrient::Calcium, Nutrient::Magnesium})
        values[n] = users.number(userdatenPosition(n));
    ctx.reference = values;
}

StartupResult runStartup(AppContext& ctx)
{
    StartupResult result;
    try {
        ctx.refreshToday();

        const QString& ini = ctx.iniFile();
        ctx.programDir = getProfileString(QString::fromLatin1(ini::kPathSection), QString::fromLatin1(ini::kPathKey),
                                          QString(), ini);
        ctx.settings = Settings::read(ini);

        StartFile mainFile{ctx.dataPath(QStringLiteral("diaet.mdb")), {}};
        StartFile userFile{ctx.dataPath(QStringLiteral("kostat.mdb")), {}};
        step(mainFile, [&] { ctx.mainDb = openChecked(mainFile.path); });
        step(userFile, [&] { ctx.userDb = openChecked(userFile.path); });

        const QString kaltabName = QString::fromLatin1(kaltab::kTable);
        step(mainFile, [&] { ctx.foodSet = need(ctx.mainDb, "diaet.mdb", mainFile).openRecordset(kaltabName); });
        step(mainFile, [&] { ctx.foodTable = need(ctx.mainDb, "diaet.mdb", mainFile).openTable(kaltabName); });
        step(userFile, [&] {
            ctx.intakeSet =
                need(ctx.userDb, "kostat.mdb", userFile).openRecordset(QString::fromLatin1(statistiktabelle::kTable));
        });
        step(userFile, [&] {
            ctx.kobenutzer =
                need(ctx.userDb, "kostat.mdb", userFile).openTable(QString::fromLatin1(kobenutzer::kTable));
        });
        step(userFile, [&] {
            ctx.userdaten = need(ctx.userDb, "kostat.mdb", userFile).openTable(QString::fromLatin1(userdaten::kTable));
        });

        need(ctx.foodSet, "kaltab", mainFile);
        need(ctx.foodTable, "kaltab", mainFile);
        need(ctx.intakeSet, "statistiktabelle", userFile);
        need(ctx.userdaten, "userdaten", userFile);
        Table& current = need(ctx.kobenutzer, "kobenutzer", userFile);
        current.moveFirst();
        if (!current.hasCurrent())
            throw DbError(DbErrorKind::NoCurrentRecord, QStringLiteral("kobenutzer ist leer"));
        ctx.currentUser = current.text(kobenutzer::Name);
        const QVariant mm = current.value(kobenutzer::MealMaster);
        if (!mm.isNull() && !mm.toString().isEmpty())
            ctx.lastMealMaster = mm.toString();

        loadReferenceValues(ctx, ctx.currentUser);

        ctx.userState = UserState::Normal;
        result.outcome = StartupResult::Outcome::MainWindow;
    } catch (const DbError& e) {
        if (e.kind() == DbErrorKind::NoCurrentRecord) {
            result.outcome = StartupResult::Outcome::FirstStart;
        } else {
            result.outcome = StartupResult::Outcome::Failed;
            result.failure = e.message();
        }
    } catch (const std::exception& e) {
        result.outcome = StartupResult::Outcome::Failed;
        result.failure = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace kostmo
