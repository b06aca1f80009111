// Installation: program directory, databases with the seed food table, layouts, help file, ko20.ini.
#include "app/install.h"

#include "core/usertables.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "platform/filewrite.h"
#include "platform/profile.h"
#include "recipes/rezepte.h"
#include "statistics/statistiktabelle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <iterator>
#include <stdexcept>
#include <vector>

namespace kostmo {

namespace {

// Builds a program directory that the program can start from. installProgram works in a fixed
// order (directory, main database, user database, copied resources, settings) and stops at the
// first failure. Files already there are kept, so an installation that broke off can be run again.
// Inside, errors travel as exceptions up to createDatabase, which removes the unfinished file and
// turns them into false plus a text. The seed foods pass from the resource through parseCsv into
// kaltab within one transaction.
const QString kSeedResource = QStringLiteral(":/data/kaltab_seed.csv");

// Carries its text as UTF-8, which describe decodes again, so umlauts survive the trip through
// what().
class InstallError : public std::runtime_error {
public:
    explicit InstallError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Returns false in all cases so that callers can write "return fail(...)". A null error pointer
// means the caller wants no text.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Records of an RFC 4180 text: fields split at commas, records at CRLF or LF; a quoted field
// may hold commas, line breaks and doubled quotes. Empty lines are skipped.
std::vector<QStringList> parseCsv(const QString& text)
{
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field was quoted and has been closed
    // Counts lines of the text, including those inside quoted fields, so that an error names a
    // place in the file and not a record.
    int line = 1;

    // Resetting wasQuoted matters: otherwise the first character of the next field would be taken
    // for text after a closing quote.
    auto endField = [&] {
        record.append(field);
        field.clear();
        wasQuoted = false;
    };
    auto endRecord = [&] {
        endField();
        // An empty line arrives here as a single empty field. A line of commas has more fields and
        // is kept: "a,," gives "a" and two empty fields.
        if (!(record.size() == 1 && record.first().isEmpty()))
            records.push_back(record);
        record.clear();
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // Two quotes inside a quoted field stand for one: "5"" Rohr" is read as 5" Rohr.
                // The second is skipped so that it does not close the field.
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field.append(c);
            }
            continue;
        }
        if (c == u',') {
            endField();
        } else if (c == u'\n' || c == u'\r') {
            // CR and LF together end one record and count as one line; a lone CR ends a record as
            // well.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endRecord();
            ++line;
        } else if (wasQuoted) {
            // After the closing quote only a comma, a line break or the end of the text may
            // follow.
            throw InstallError(QStringLiteral("line %1: text after a closing quote").arg(line));
        } else if (c == u'"' && field.isEmpty()) {
            // A quote opens a quoted field only at its start; further in, as in 5" Rohr, it is
            // ordinary text.
            quoted = true;
        } else {
            field.append(c);
        }
    }
    if (quoted)
        throw InstallError(QStringLiteral("line %1: quote not closed").arg(line));
    // Stores a last record that has no line break after it. When the text ends with a line break,
    // all three conditions are false and no extra record appears.
    if (!field.isEmpty() || !record.isEmpty() || wasQuoted)
        endRecord();
    return records;
}

// Ties a column name of the seed file to a field position in kaltab; number decides whether the
// cell is converted or stored as text.
struct SeedColumn {
    const char* name;
    int pos;
    bool number;
};

// Columns are found by name, so this order need not match the file, and extra columns there are
// ignored. A name missing from the file's header stops the seeding.
const SeedColumn kSeedColumns[] = {
    {"name", kaltab::Nahrungsmittel, false},
    {"kcal", kaltab::Kcal, true},
    {"fat_g", kaltab::Fett, true},
    {"carbohydrate_g", kaltab::Kohleh, true},
    {"protein_g", kaltab::Proteine, true},
    {"vitamin_c_mg", kaltab::VitaminC, true},
    {"vitamin_e_mg", kaltab::VitaminE, true},
    {"potassium_mg", kaltab::Kalium, true},
    {"calcium_mg", kaltab::Calcium, true},
    {"magnesium_mg", kaltab::Magnesium, true},
    {"cholesterol_mg", kaltab::Cholesterin, true},
    {"category", kaltab::Kategorie, false},
    {"unit", kaltab::Einheit, false},
    {"usual_quantity", kaltab::Menge, true},
};

// Copies the shipped food table into kaltab, all rows or none.
void seedFoods(Database& db)
{
    QFile file(kSeedResource);
    if (!file.open(QIODevice::ReadOnly))
        throw InstallError(QStringLiteral("the seed food table is missing"));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in the text would become part of the first column name, and the
    // lookup of that name would fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const std::vector<QStringList> records = parseCsv(text);
    if (records.empty())
        throw InstallError(QStringLiteral("the seed food table is empty"));
    const QStringList& header = records.front();
    std::vector<int> column;
    for (const SeedColumn& c : kSeedColumns) {
        const qsizetype at = header.indexOf(QString::fromLatin1(c.name));
        if (at < 0)
            throw InstallError(QStringLiteral("the seed food table has no column %1").arg(QLatin1String(c.name)));
        // Runs parallel to kSeedColumns: column[k] is the place in the file of the k-th entry.
        column.push_back(int(at));
    }

    // Any throw below leaves the function before commit.
    Transaction transaction(db);
    auto table = db.openTable(QString::fromLatin1(kaltab::kTable));
    // Record 0 is the header, so r in the error texts counts foods from 1.
    for (size_t r = 1; r < records.size(); ++r) {
        const QStringList& record = records[r];
        // Must come before the cells are read: the positions in column were taken from the header
        // and are valid only for a record of the same length.
        if (record.size() != header.size())
            throw InstallError(QStringLiteral("seed food table, record %1: %2 fields instead of %3")
                                   .arg(r)
                                   .arg(record.size())
                                   .arg(header.size()));
        table->addNew();
        for (size_t k = 0; k < std::size(kSeedColumns); ++k) {
            const SeedColumn& c = kSeedColumns[k];
            const QString cell = record.at(column[k]).trimmed();
            if (!c.number) {
                // An empty text cell leaves the field of the new row unset instead of storing an
                // empty string.
                if (!cell.isEmpty())
                    table->setValue(c.pos, cell);
                continue;
            }
            // An unknown value counts as 0: the windows read every nutrient as a number.
            bool ok = true;
            const double value = cell.isEmpty() ? 0.0 : cell.toDouble(&ok);
            if (!ok)
                throw InstallError(QStringLiteral("seed food table, record %1: %2 is no number").arg(r).arg(cell));
            table->setValue(c.pos, value);
        }
        table->update();
    }
    transaction.commit();
}

// Creates a database with `tables`; a database that could not be completed is removed again.
template <typename Fill>
bool createDatabase(const QString& path, const std::vector<const TableDef*>& tables, Fill fill, QString* error)
{
    // This check also protects the file: the handler below deletes whatever is at path, so it must
    // not be reached for a database that existed before the call.
    if (QFileInfo::exists(path))
        return fail(error, QStringLiteral("cannot create %1: the file exists").arg(path));
    try {
        auto db = Database::create(path);
        for (const TableDef* def : tables)
            db->createTable(*def);
        // Runs after all tables exist, since seeding opens kaltab.
        fill(*db);
        // Closing inside the try block makes a failure here count as a failed creation too.
        db->close();
        return true;
    } catch (const std::exception& e) {
        QFile::remove(path);
        return fail(error, QStringLiteral("cannot create %1: %2").arg(path, describe(e)));
    }
}

bool copyResource(const QString& name, const QString& dir, QString* error)
{
    // Plain joining, so dir must end with a slash; installProgram sees to that.
    const QString target = dir + name;
    // An existing file counts as success and is not overwritten, which keeps a layout the user has
    // edited.
    if (QFileInfo::exists(target))
        return true;
    QFile source(QStringLiteral(":/data/") + name);
    QString why;
    if (!source.open(QIODevice::ReadOnly) || !writeWholeFile(target, source.readAll(), &why))
        return fail(error, QStringLiteral("cannot copy %1 into %2: %3").arg(name, dir, why));
    // Copies of resources are read-only; the layouts are meant to be edited.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace

// The seed choice is passed as the fill step, so a bad seed file makes the whole creation fail and
// the new database is removed.
bool createMainDatabase(const QString& path, bool seed, QString* error)
{
    return createDatabase(
        path, {&kaltab::definition(), &rezepte::definition()},
        [seed](Database& db) {
            if (seed)
                seedFoods(db);
        },
        error);
}

// Has nothing to fill in: kobenutzer stays empty, which runStartup answers with the first start.
bool createUserDatabase(const QString& path, QString* error)
{
    return createDatabase(
        path, {&kobenutzer::definition(), &userdaten::definition(), &statistiktabelle::definition()}, [](Database&) {},
        error);
}

bool installProgram(const QString& programDir, const QString& iniFile, QString* error)
{
    // An empty path would mean the current directory to QDir, and the program would be installed
    // there unasked.
    if (programDir.trimmed().isEmpty())
        return fail(error, QStringLiteral("no program directory given"));
    // Gives an absolute path with a slash at the end, on which the joins below rely. From /home/u,
    // data/../kostmo becomes /home/u/kostmo/.
    const QString dir = QDir::cleanPath(QDir(programDir).absolutePath()) + QLatin1Char('/');
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        return fail(error, QStringLiteral("cannot create the program directory %1").arg(dir));

    const QString mainDb = dir + QStringLiteral("diaet.mdb");
    // createMainDatabase treats an existing file as an error, so it is called only when the file
    // is absent.
    if (!QFileInfo::exists(mainDb) && !createMainDatabase(mainDb, true, error))
        return false;
    const QString userDb = dir + QStringLiteral("kostat.mdb");
    if (!QFileInfo::exists(userDb) && !createUserDatabase(userDb, error))
        return false;
    for (const char* name : {"nahdruck.rpt", "zub.rpt", "mmzub.rpt", "kostmo.hlp"}) {
        if (!copyResource(QString::fromLatin1(name), dir, error))
            return false;
    }

    // Pfad always names this directory; settings the user already has are kept.
    const QString iniDir = QFileInfo(iniFile).absolutePath();
    // The settings come last, so Pfad is written once the databases and files are in place. The
    // test for an empty name stands first; from there on, a false ok prevents further writes.
    bool ok = !iniFile.isEmpty() && QDir().mkpath(iniDir);
    ok = ok && writeProfileString(QStringLiteral("Programmpfad"), QStringLiteral("Pfad"), dir, iniFile);
    struct Default {
        const char* section;
        const char* key;
        const char* value;
    };
    static const Default defaults[] = {
        {"Allgemeines", "Autojoker", "1"}, {"Allgemeines", "Autorefresh", "1"},    {"Einheiten", "Kalorien", "1"},
        {"Einheiten", "BE", "0"},          {"Meal-Master", "Importoptionen", "3"},
    };
    for (const Default& d : defaults) {
        if (!ok)
            break;
        const QString section = QString::fromLatin1(d.section);
        const QString key = QString::fromLatin1(d.key);
        // A key that is present but empty counts as missing and gets the default; any other value
        // of the user stays.
        if (getProfileString(section, key, QString(), iniFile).isEmpty())
            ok = writeProfileString(section, key, QString::fromLatin1(d.value), iniFile);
    }
    // The databases and files made so far remain; a repeated run finds them and goes on to the
    // settings.
    if (!ok)
        return fail(error, QStringLiteral("cannot write the settings file %1").arg(iniFile));
    return true;
}

QString defaultProgramDir()
{
    QString dir;
    // Without an application name dir stays empty and the fallback below applies; on Linux that is
    // usually ~/.local/share/kostmo/.
    if (!QCoreApplication::applicationName().isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without an application name the location is the shared data directory itself.
    if (dir.isEmpty() || QDir::cleanPath(dir) == QDir::cleanPath(generic))
        dir = generic + QStringLiteral("/kostmo");
    return QDir::cleanPath(dir) + QLatin1Char('/');
}

} // namespace kostmo
