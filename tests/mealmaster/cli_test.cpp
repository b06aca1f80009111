// The headless mm-* commands: output lines, problems on stderr, exit codes.
#include "mealmaster/mmcli.h"
#include "mealmaster/mmstore.h"
#include "mmtestutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kostmo;
using namespace Qt::StringLiterals;

namespace {

struct Outcome {
    int code;
    QString out;
    QString err;
};

class MmCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No ko20.ini of the machine's user may decide the defaults.
        qputenv("KOSTMO_INI", dir.filePath(u"ko20.ini"_s).toLocal8Bit());
        db = dir.filePath(u"mm.mdb"_s);
    }
    void TearDown() override { qunsetenv("KOSTMO_INI"); }

    Outcome run(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = runMealMasterCommand(args, o, e);
        return {code, out, err};
    }

    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }

    QTemporaryDir dir;
    QString db;
};

QByteArray recipe(const QString& title, const QString& categories, const QString& directions)
{
    return (u"MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n      Title: "_s + title + u"\r\n Categories: "_s +
            categories + u"\r\n      Yield: 2\r\n      1 c  Milk\r\n"_s + directions + u"\r\nMMMMM\r\n"_s)
        .toUtf8();
}

} // namespace

TEST_F(MmCliTest, CreateImportSearchExport)
{
    EXPECT_EQ(run({u"mm-create"_s, db}).code, 0);
    const Outcome again = run({u"mm-create"_s, db});
    EXPECT_EQ(again.code, 2);
    EXPECT_EQ(again.err, db + u": Diese Datenbank kann nicht neu angelegt werden, sie existiert bereits!\n"_s);

    const QString a = write(u"a.txt"_s, recipe(u"Zwiebelsuppe"_s, u"Suppen"_s, u"Zwiebeln schmoren."_s) +
                                             recipe(u"Apfelkuchen"_s, u"Kuchen"_s, u"Äpfel schälen."_s));
    const QString b = write(u"b.txt"_s, recipe(u"Zwiebelsuppe"_s, u"Suppen"_s, u"Noch einmal."_s) +
                                             "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n      Title: Rest\r\n");
    Outcome imp = run({u"mm-import"_s, db, a, b});
    EXPECT_EQ(imp.code, 1); // b is damaged
    EXPECT_EQ(imp.out, u" 2 Rezepte wurden importiert !\n 2 Rezepte wurden importiert !"_s + QString(59, u' ') +
                           u"Einige Rezepte konnten nicht korrekt importiert werden, da das Archiv fehlerhaft war!\n"_s);
    EXPECT_EQ(imp.err, b + u":9: Rest: Das Rezept endet ohne Schlusszeile mit dem Dateiende; gespeichert wie gelesen\n"_s);

    // Default option 3 kept the first Zwiebelsuppe; option 2 adds a copy.
    EXPECT_EQ(run({u"mm-search"_s, db}).out, u"Apfelkuchen\nRest\nZwiebelsuppe\n"_s);
    EXPECT_EQ(run({u"mm-import"_s, u"--option"_s, u"2"_s, db, a}).code, 0);
    EXPECT_EQ(run({u"mm-search"_s, u"--title"_s, u"zwiebel"_s, db}).out, u"(D)Zwiebelsuppe\nZwiebelsuppe\n"_s);
    EXPECT_EQ(run({u"mm-search"_s, u"--directions"_s, u"ÄPFEL"_s, db}).out, u"(D)Apfelkuchen\nApfelkuchen\n"_s);
    EXPECT_EQ(run({u"mm-search"_s, u"--category"_s, u"Supp"_s, u"--autojoker"_s, u"0"_s, db}).out, u""_s);
    EXPECT_EQ(run({u"mm-search"_s, u"--title"_s, u"*'%_[*"_s, db}).out, u""_s);

    const QString out = dir.filePath(u"mmexp.txt"_s);
    const Outcome ex = run({u"mm-export"_s, u"--category"_s, u"Kuchen"_s, db, out});
    EXPECT_EQ(ex.code, 0);
    EXPECT_EQ(ex.out, u"Es wurden  2  Rezepte exportiert\n"_s);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("----- Meal-Master (tm) Rezept exportiert mit Kostmo\r\n\r\n      Title: (D)Apfelkuchen"));
    EXPECT_EQ(run({u"mm-export"_s, u"--title"_s, u"nichts"_s, db, out}).out, u"Sie haben kein Rezept ausgewählt\n"_s);

    // Importoptionen of ko20.ini is the default.
    write(u"ko20.ini"_s, "[Meal-Master]\r\nImportoptionen=1\r\n");
    EXPECT_EQ(run({u"mm-import"_s, db, b}).code, 1);
    EXPECT_EQ(run({u"mm-search"_s, u"--title"_s, u"zwiebelsuppe"_s, db}).out, u"(D)Zwiebelsuppe\nZwiebelsuppe\n"_s);
}

TEST_F(MmCliTest, UsageAndFailures)
{
    ASSERT_EQ(run({u"mm-create"_s, db}).code, 0);
    const QString notDb = write(u"x.mdb"_s, "hello");
    struct Case {
        QStringList args;
        int code;
        QString errStart;
    };
    for (const Case& c : {
             Case{{u"mm-import"_s, db}, 2, u"kostmo mm-import: "_s},
             Case{{u"mm-import"_s, u"--option"_s, u"4"_s, db, db}, 2, u"kostmo mm-import: --option"_s},
             Case{{u"mm-import"_s, u"--encoding"_s, u"latin9"_s, db, db}, 2, u"kostmo mm-import: --encoding"_s},
             Case{{u"mm-import"_s, db, dir.filePath(u"missing.txt"_s)}, 2, dir.filePath(u"missing.txt"_s)},
             Case{{u"mm-import"_s, notDb, db}, 2,
                  notDb + u": Dies ist keine Access Datenbank. Meal-Master Rezepte werden nur im Access Format gespeichert"_s},
             Case{{u"mm-search"_s, u"--autojoker"_s, u"2"_s, db}, 2, u"kostmo mm-search: --autojoker"_s},
             Case{{u"mm-search"_s, u"--bogus"_s, db}, 2, u"kostmo mm-search: "_s},
             Case{{u"mm-search"_s, u"--category"_s, u"a"_s, u"--category"_s, u"b"_s, u"--category"_s, u"c"_s,
                   u"--category"_s, u"d"_s, db},
                  2, u"kostmo mm-search: höchstens drei"_s},
             Case{{u"mm-export"_s, db}, 2, u"kostmo mm-export: "_s},
             Case{{u"mm-create"_s}, 2, u"kostmo mm-create: "_s},
         }) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.startsWith(c.errStart)) << r.err.toStdString();
    }
    for (const QString& cmd : {u"mm-create"_s, u"mm-import"_s, u"mm-export"_s, u"mm-search"_s}) {
        const Outcome r = run({cmd, u"--help"_s});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.out.startsWith(u"Aufruf: kostmo "_s + cmd)) << r.out.toStdString();
    }
    EXPECT_TRUE(isMealMasterCommand(u"mm-import"_s));
    EXPECT_FALSE(isMealMasterCommand(u"mm-foo"_s));
}

// A collection of an older version gets its search index the first time a command opens it.
TEST_F(MmCliTest, AnOlderCollectionGetsItsIndex)
{
    ASSERT_EQ(run({u"mm-create"_s, db}).code, 0);
    const QString a = write(u"a.txt"_s, recipe(u"Zwiebelsuppe"_s, u"Suppen"_s, u"Zwiebeln schmoren."_s) +
                                             recipe(u"Apfelkuchen"_s, u"Kuchen"_s, u"Äpfel schälen."_s));
    ASSERT_EQ(run({u"mm-import"_s, db, a}).code, 0);
    ASSERT_TRUE(dropSearchIndex(db));
    EXPECT_EQ(run({u"mm-search"_s, u"--directions"_s, u"äpfel"_s, db}).out, u"Apfelkuchen\n"_s);
    MmStore store;
    ASSERT_TRUE(store.open(db).ok());
    EXPECT_TRUE(store.searchIndexReady());
}
