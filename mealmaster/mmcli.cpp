// The headless Meal-Master commands on the same store, reader and writer as the windows.
#include "mealmaster/mmcli.h"

#include "core/exitcodes.h"
#include "core/settings.h"
#include "mealmaster/mmimport.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/mmwriter.h"
#include "platform/database.h"
#include "platform/profile.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kostmo {

using namespace Qt::StringLiterals;

namespace {

using namespace exitcode;

// Runs one mm-* command from its argument list to an exit code. runMealMasterCommand() sets up the
// options the command knows, parses them and hands over to runCreate(), runImport() or
// runSearchOrExport(). Import, search and export first pass openStore(), which refuses a
// collection that cannot be opened or has damaged pages. Settings missing on the command line are
// looked up in the ini file and then fall back to a fixed default. Results go to one stream and
// problems to the other, and the exit code tells success, problems in the data and failed calls
// apart.
const QStringList kCommands = {u"mm-create"_s, u"mm-import"_s, u"mm-export"_s, u"mm-search"_s};

struct Usage {
    QString synopsis;
    QString text;
};

// Gives the synopsis and the help text of a command. Any name not tested for gets the text of
// mm-search, so a new command needs its own branch before the last return.
Usage usageOf(const QString& command)
{
    // Shared by mm-export and mm-search, which take the same search options.
    const QString criteria =
        u"  --title T          Titel enthält T (mit --autojoker 0: Titel ist T); * und ? sind Platzhalter\n"
        "  --category C       Kategorien enthalten C (höchstens dreimal)\n"
        "  --directions D     Zubereitung enthält D\n"
        "  --autojoker 0|1    1: Text irgendwo im Feld, 0: das ganze Feld (Vorgabe: Autojoker aus ko20.ini, sonst 1)\n"
        "  --ini FILE         ko20.ini an anderer Stelle\n"_s;
    if (command == "mm-create"_L1)
        return {u"kostmo mm-create DB"_s,
                u"Legt die Meal-Master Datenbank DB mit einer leeren Tabelle mmrezepte an.\n"_s};
    if (command == "mm-import"_L1)
        return {u"kostmo mm-import [--option 1|2|3] [--encoding auto|utf-8|cp1252|cp850] DB FILE..."_s,
                u"Importiert Meal-Master Textdateien in die Datenbank DB.\n"
                "  --option 1|2|3     doppelte Titel: 1 überschreiben, 2 mit (D) anhängen, 3 ignorieren\n"
                "                     (Vorgabe: Importoptionen aus ko20.ini, sonst 3)\n"
                "  --encoding E       Zeichensatz der Dateien (Vorgabe: auto)\n"
                "  --ini FILE         ko20.ini an anderer Stelle\n"
                "Ausgabe: die Meldung je Datei; Probleme als DATEI:ZEILE: TITEL: Beschreibung auf stderr.\n"
                "Kann eine der Dateien nicht gelesen werden, wird nichts importiert.\n"_s};
    if (command == "mm-export"_L1)
        return {u"kostmo mm-export [--title T] [--category C]... [--directions D] [--autojoker 0|1] DB OUT"_s,
                u"Schreibt die gefundenen Rezepte im Meal-Master Format in die Datei OUT.\n"_s + criteria};
    return {u"kostmo mm-search [--title T] [--category C]... [--directions D] [--autojoker 0|1] DB"_s,
            u"Listet die Titel der gefundenen Rezepte, einen je Zeile.\n"_s + criteria};
}

void printHelp(const QString& command, QTextStream& out)
{
    const Usage u = usageOf(command);
    out << "Aufruf: " << u.synopsis << "\n" << u.text;
    out.flush();
}

// Prints only the synopsis, not the whole help, and returns the exit code so that a caller can
// report and leave in one statement.
int usageError(const QString& command, const QString& why, QTextStream& err)
{
    err << "kostmo " << command << ": " << why << "\n";
    err << "Aufruf: " << usageOf(command).synopsis << "\n";
    err.flush();
    return kUsage;
}

// A database failure of a command: 1 for a damaged collection, 2 for any other.
int dbFailure(const QString& path, const Failure& failure, QTextStream& err)
{
    err << path << ": " << failure.cause << "\n";
    err.flush();
    return failure.kind == DbErrorKind::Damaged ? kProblems : kUsage;
}

// Opens a collection and checks every page of it, since a command reads only some of them and
// must not work on a damaged file; 0, else the exit code of the reported failure.
int openStore(MmStore& store, const QString& path, QTextStream& err)
{
    const MmStatus st = store.open(path);
    if (!st.ok()) {
        err << path << ": " << st.message << "\n";
        err.flush();
        // Damage is told apart from the other reasons, such as a file that is no collection, so
        // that a script can see from the exit code that the data needs attention.
        return st.code == MmStatus::Damaged ? kProblems : kUsage;
    }
    const MmStatus pages = store.checkPages();
    if (!pages.ok()) {
        err << path << ": " << pages.message << "\n";
        err.flush();
        return pages.code == MmStatus::Damaged ? kProblems : kUsage;
    }
    // A collection of an older version gets its search index once; one that cannot be written
    // is searched without.
    if (!store.searchIndexReady() && store.buildSearchIndex().valueOr(false))
        store.markChecked();
    return kOk;
}

// Takes the full argument list, not the positional ones, because the place of the ini file can be
// given there. A missing file gives an empty text just as a missing key does, and the callers put
// their default in for both.
QString iniValue(const QStringList& args, const char* section, const char* key)
{
    const QString ini = locateIniFile(args);
    if (!QFileInfo::exists(ini))
        return {};
    return getProfileString(QString::fromLatin1(section), QString::fromLatin1(key), QString(), ini);
}

int runCreate(const QStringList& positional, QTextStream& out, QTextStream& err)
{
    if (positional.size() != 1)
        return usageError(u"mm-create"_s, u"genau eine Datenbank erwartet"_s, err);
    const MmStatus st = MmStore::create(positional[0]);
    if (!st.ok()) {
        // A status without a message is reported as an invalid file name, so the line never ends
        // after the colon.
        err << positional[0] << ": " << (st.message.isEmpty() ? u"kein gültiger Dateiname"_s : st.message) << "\n";
        return kUsage;
    }
    out.flush();
    return kOk;
}

// Declared ahead because runImport() calls it from its callback.
int noteImport(const QString& file, const MmImportResult& r, QStringList& messages, QStringList& problems);

// The lines of the files that could not be read, and that the collection is unchanged; 2.
int nothingImported(const QString& db, const QStringList& unreadable, QTextStream& err)
{
    for (const QString& line : unreadable)
        err << line << "\n";
    err << db << ": Es wurde nichts importiert.\n";
    err.flush();
    return kUsage;
}

int runImport(const QCommandLineParser& p, const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QStringList positional = p.positionalArguments();
    // The database comes first and the files after it, so two arguments are the least that make an
    // import.
    if (positional.size() < 2)
        return usageError(u"mm-import"_s, u"Datenbank und mindestens eine Datei erwartet"_s, err);
    MmImportOptions options;
    // The command line wins over the ini file, and the ini file over "3", which ignores recipes
    // with a title already there.
    if (p.isSet(u"option"_s)) {
        options.option = p.value(u"option"_s);
        if (options.option != "1"_L1 && options.option != "2"_L1 && options.option != "3"_L1)
            return usageError(u"mm-import"_s, u"--option erwartet 1, 2 oder 3"_s, err);
    } else {
        const QString fromIni = iniValue(args, ini::kMealMaster, "Importoptionen");
        options.option = fromIni.isEmpty() ? u"3"_s : fromIni;
    }
    // Without --encoding the parse is not reached and the default in MmImportOptions stays.
    if (p.isSet(u"encoding"_s) && !parseMmEncoding(p.value(u"encoding"_s), &options.encoding))
        return usageError(u"mm-import"_s, u"--encoding erwartet auto, utf-8, cp1252 oder cp850"_s, err);

    // All files of a call are one import: a file that cannot be read leaves the collection as it
    // was. Each file must open before anything is stored.
    QStringList unreadable;
    // Starts at 1 because argument 0 is the database. The loop goes on after a failure, so one run
    // names every file that does not open.
    for (qsizetype i = 1; i < positional.size(); ++i) {
        QFile f(positional[i]);
        if (!f.open(QIODevice::ReadOnly))
            unreadable << u"%1: Die Datei kann nicht gelesen werden: %2"_s.arg(positional[i], f.errorString());
    }
    if (!unreadable.isEmpty())
        return nothingImported(positional[0], unreadable, err);

    MmStore store;
    // Opened only after the arguments and files have passed, so a wrong call does not touch the
    // collection.
    if (const int failed = openStore(store, positional[0], err))
        return failed;
    int code = kOk;
    // One import run, one transaction: a database failure leaves the collection as it was.
    QStringList messages;
    // Messages and problem lines are held back until the transaction has succeeded. Printed at
    // once, they would report recipes as imported that a later failure rolls back.
    QStringList problems;
    // Thrown out of the transaction to roll it back; it passes through as it is no DbError.
    struct Unreadable {};
    Status stored;
    try {
        stored = store.transaction([&] {
            const auto each = [&](const QString& file, const MmImportResult& r) {
                // Marks where this file's lines start. With three problem lines from earlier files
                // and one from an unreadable fourth file, before is 3 and mid(3) yields just the
                // new line.
                const qsizetype before = problems.size();
                const int one = noteImport(file, r, messages, problems);
                // A file that opened in the check above can still fail when it is really read.
                // Returning from the callback would let the run go on, so an exception ends it.
                if (one == kUsage) {
                    unreadable = problems.mid(before);
                    throw Unreadable{};
                }
                // Keeps the worst code of the run: after one file with problems gave 1, a later
                // file with 0 does not lower it.
                code = std::max(code, one);
            };
            // Inside the run's transaction: a failure rolls every file of the run back.
            orThrow(importMealMasterFiles(store, positional.mid(1), options, each));
        });
    } catch (const Unreadable&) {
        // The transaction has been rolled back by now, so the message that nothing was imported
        // holds for the earlier files of the run too.
        return nothingImported(positional[0], unreadable, err);
    }
    // Database errors arrive here as a failed Status, not as an exception, and are likewise
    // reported without the collected messages.
    if (!stored)
        return dbFailure(positional[0], stored.failure(), err);
    // The pages were checked at the start and this run wrote the rest.
    store.markChecked();
    for (const QString& m : messages)
        out << m << "\n";
    for (const QString& line : problems)
        err << line << "\n";
    out.flush();
    err.flush();
    return code;
}

// One file's messages and problem lines; its exit code.
int noteImport(const QString& file, const MmImportResult& r, QStringList& messages, QStringList& problems)
{
    // An unreadable file has no recipe counts to report and no line to point at, so its problems
    // carry only the file name. The code makes runImport() give up the whole run.
    if (r.unreadable) {
        for (const MmProblem& pr : r.problems)
            problems << file + u": "_s + pr.what;
        return kUsage;
    }
    int code = kOk;
    messages << mmImportMessage(r.counter, r.damaged);
    for (const MmProblem& pr : r.problems) {
        // Title and description go in through one arg() call. A title containing "%4" is therefore
        // printed as it stands and not replaced by the description.
        problems << u"%1:%2: %3: %4"_s.arg(file).arg(pr.line).arg(pr.title, pr.what);
        code = kProblems;
    }
    // Damage counts as a problem even when no single problem line was recorded for the file.
    if (r.damaged)
        code = kProblems;
    return code;
}

// Criteria from the options; false (with the message) for bad values.
bool readCriteria(const QCommandLineParser& p, const QStringList& args, MmSearch* s, QString* why)
{
    // An option that was not given yields an empty text, so no test is needed here.
    s->title = p.value(u"title"_s);
    const QStringList cats = p.values(u"category"_s);
    // Checked before the loop below, which writes by index into the fixed category slots. A fourth
    // value would land outside them.
    if (cats.size() > 3) {
        *why = u"höchstens drei --category"_s;
        return false;
    }
    for (qsizetype i = 0; i < cats.size(); ++i)
        s->categories[static_cast<size_t>(i)] = cats[i];
    if (p.isSet(u"directions"_s))
        s->directions = p.value(u"directions"_s);
    // A value typed here must be 0 or 1. Without the option the ini file decides, and without an
    // entry there "1" applies, which finds the text anywhere in the field.
    if (p.isSet(u"autojoker"_s)) {
        s->autojoker = p.value(u"autojoker"_s);
        if (s->autojoker != "0"_L1 && s->autojoker != "1"_L1) {
            *why = u"--autojoker erwartet 0 oder 1"_s;
            return false;
        }
    } else {
        const QString fromIni = iniValue(args, ini::kGeneral, "Autojoker");
        s->autojoker = fromIni.isEmpty() ? u"1"_s : fromIni;
    }
    return true;
}

int runSearchOrExport(const QString& command, const QCommandLineParser& p, const QStringList& args, QTextStream& out,
                      QTextStream& err)
{
    // Both commands share the criteria, the opening and the search. They differ in the number of
    // arguments, two for the export and one for the search, and in what happens to the hits.
    const bool exporting = command == "mm-export"_L1;
    const QStringList positional = p.positionalArguments();
    if (positional.size() != (exporting ? 2 : 1))
        return usageError(command, exporting ? u"Datenbank und Ausgabedatei erwartet"_s : u"eine Datenbank erwartet"_s,
                          err);
    MmSearch criteria;
    QString why;
    if (!readCriteria(p, args, &criteria, &why))
        return usageError(command, why, err);
    MmStore store;
    if (const int failed = openStore(store, positional[0], err))
        return failed;
    // The export needs the records alone, not their titles.
    const Result<MmTitleList> found = store.search(criteria, exporting ? MmTitles::Without : MmTitles::With);
    if (!found)
        return dbFailure(positional[0], found.failure(), err);
    // A search without hits prints nothing and still succeeds, so the output is purely one title
    // per line and can be counted or piped.
    if (!exporting) {
        for (const QString& t : found->titles)
            out << t << "\n";
        out.flush();
        return kOk;
    }
    // Returns before the export is called, so an existing output file is not replaced by an empty
    // one when nothing was found.
    if (found->size() == 0) {
        out << "Sie haben kein Rezept ausgewählt\n";
        out.flush();
        return kOk;
    }
    const Result<MmExportResult> r = exportMealMaster(store, found->ids, positional[1]);
    if (!r)
        return dbFailure(positional[0], r.failure(), err);
    // A failed Result above is reported under the collection's path. Here the call itself went
    // through but the export was not written, and the result brings its own text.
    if (!r->written) {
        err << r->error << "\n";
        return kUsage;
    }
    out << r->message << "\n";
    out.flush();
    return kOk;
}

} // namespace

bool isMealMasterCommand(const QString& command)
{
    // The match is exact and respects letter case. main() asks this before creating any
    // application object, and a name that does not match goes on to the other ways of starting.
    return kCommands.contains(command);
}

int runMealMasterCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Tested again because args[0] is used below without a further check; an empty list must stop
    // here.
    if (args.isEmpty() || !isMealMasterCommand(args[0])) {
        err << "kostmo: unbekannter Befehl " << (args.isEmpty() ? QString() : args[0]) << "\n";
        return kUsage;
    }
    const QString command = args[0];
    QCommandLineParser p;
    // Makes "-title" mean the same as "--title". By default the parser would read it as the single
    // letters t, i, t, l and e.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // A plain option, since the help text comes from usageOf(). The descriptions stay empty for
    // the same reason.
    p.addOption({u"help"_s, QString()});
    p.addOption({u"ini"_s, QString(), u"FILE"_s});
    // Only the options of the given command are registered, so "mm-search --encoding auto" is
    // refused as an unknown option and not silently ignored.
    if (command == "mm-import"_L1) {
        p.addOption({u"option"_s, QString(), u"N"_s});
        p.addOption({u"encoding"_s, QString(), u"E"_s});
    } else if (command != "mm-create"_L1) {
        p.addOption({u"title"_s, QString(), u"T"_s});
        p.addOption({u"category"_s, QString(), u"C"_s});
        p.addOption({u"directions"_s, QString(), u"D"_s});
        p.addOption({u"autojoker"_s, QString(), u"N"_s});
    }
    // The parser takes the first element as the program name.
    QStringList parserArgs = args;
    parserArgs[0] = u"kostmo "_s + command;
    // parse() reports an error by its return value, while process() would end the program itself
    // and bypass the streams and exit codes used here.
    if (!p.parse(parserArgs))
        return usageError(command, p.errorText(), err);
    // Answered before the positional arguments are counted, so "mm-import --help" works without a
    // database.
    if (p.isSet(u"help"_s)) {
        printHelp(command, out);
        return kOk;
    }
    if (command == "mm-create"_L1)
        return runCreate(p.positionalArguments(), out, err);
    if (command == "mm-import"_L1)
        return runImport(p, args, out, err);
    return runSearchOrExport(command, p, args, out, err);
}

} // namespace kostmo
