// Synthetic program data and timing helpers shared by the benchmarks.
#pragma once

#include "app/install.h"
#include "core/naehrwerte.h"
#include "core/usertables.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "statistics/intakestore.h"
#include "statistics/statistiktabelle.h"

#include <QDate>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace kostmo::bench {

// Fills databases with made-up foods, users and intake records and times a piece of work on them.
// installEmpty() sets up the directory and clears the food table that addFoods() then fills.
// addUsers() and addIntake() write to the user database and both take their names from this list,
// so each intake record belongs to a user that addUsers() creates. The three fillers each commit
// once, after their last row. timed() measures single calls and leaves the reduction to median().
inline const QStringList kUsers = {QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Clara"),
                                   QStringLiteral("Dieter"), QStringLiteral("Eva")};

// Installs a program directory with an empty food table; false (and a message) on failure.
inline bool installEmpty(const QString& dir, const QString& ini)
{
    QString error;
    if (!installProgram(dir, ini, &error)) {
        std::fprintf(stderr, "install failed: %s\n", qPrintable(error));
        return false;
    }
    // The handle is local to this function, so a caller opens diaet.mdb itself before passing it
    // to addFoods().
    auto main = Database::open(dir + QStringLiteral("/diaet.mdb"));
    main->openRecordset(QString::fromLatin1(kaltab::kTable))->removeAll();
    return true;
}

// `count` foods named "<word> <form> <n>"; every tenth one measured in litres.
inline void addFoods(Database& main, int count, unsigned seed)
{
    static const char* words[] = {"Apfel",  "Birne", "Brot",  "Käse",   "Milch",  "Reis",    "Nudeln",
                                  "Huhn",   "Rind",  "Lachs", "Tomate", "Gurke",  "Joghurt", "Quark",
                                  "Kuchen", "Saft",  "Wurst", "Ei",     "Bohnen", "Linsen"};
    static const char* forms[] = {"roh",    "gekocht",     "gebraten", "getrocknet",
                                  "frisch", "tiefgekühlt", "Vollkorn", "fettarm"};
    Transaction tx(main);
    auto foods = main.openTable(QString::fromLatin1(kaltab::kTable));
    // The seed fixes the random sequence, so repeated runs of one build with the same seed and
    // count work on the same rows.
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        foods->addNew();
        // Words and forms give only 160 combinations; the running number at the end keeps the
        // names distinct.
        foods->setValue(kaltab::Nahrungsmittel,
                        QStringLiteral("%1 %2 %3")
                            .arg(QString::fromUtf8(words[rng() % 20]), QString::fromUtf8(forms[rng() % 8]))
                            .arg(i));
        // Values run from 0.0 to 499.9 in steps of 0.1: a draw of 1234 is stored as 123.4.
        for (Nutrient n : kAllNutrients)
            foods->setValue(kaltabPosition(n), double(rng() % 5000) / 10.0);
        foods->setValue(kaltab::Kategorie, QStringLiteral("Obst"));
        // Unit and amount use the same test, so rows 0, 10, 20 and so on get 0.25 Liter and the
        // others 150 Stück.
        foods->setValue(kaltab::Einheit, i % 10 ? QStringLiteral("Stück") : QStringLiteral("Liter"));
        foods->setValue(kaltab::Menge, i % 10 ? 150.0 : 0.25);
        foods->update();
    }
    tx.commit();
}

// The five users with their reference values; the first is the current user.
inline void addUsers(Database& users)
{
    Transaction tx(users);
    auto ud = users.openTable(QString::fromLatin1(userdaten::kTable));
    for (const QString& n : kUsers) {
        ud->addNew();
        ud->setValue(userdaten::Name, n);
        for (Nutrient nu : kAllNutrients)
            ud->setValue(userdatenPosition(nu), 100.0);
        ud->setValue(userdaten::Taetigkeit, QStringLiteral("Leichtarbeiter"));
        ud->setValue(userdaten::Alter, QStringLiteral("30"));
        ud->setValue(userdaten::Geschlecht, QStringLiteral("weiblich"));
        ud->update();
    }
    // One row is enough here, because UserStore reads only the first kobenutzer record.
    auto kb = users.openTable(QString::fromLatin1(kobenutzer::kTable));
    kb->addNew();
    kb->setValue(kobenutzer::Name, kUsers[0]);
    kb->update();
    tx.commit();
}

// `count` intake records, 50 a day from the day after `firstDay`, the users taking turns.
inline void addIntake(Database& users, int count, QDate firstDay)
{
    Transaction tx(users);
    auto intake = users.openTable(QString::fromLatin1(statistiktabelle::kTable));
    QDate day = firstDay;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0)
            day = day.addDays(1);
        intake->addNew();
        intake->setValue(statistiktabelle::Nahrungsmittel, QStringLiteral("Speise %1  150 g").arg(i % 300));
        for (Nutrient n : kAllNutrients)
            intake->setValue(statistikPosition(n), 12.5);
        intake->setValue(statistiktabelle::Einheit, QStringLiteral("Stück"));
        intake->setValue(statistiktabelle::Menge, QStringLiteral("150"));
        intake->setValue(statistiktabelle::User, kUsers[i % 5]);
        intake->setValue(statistiktabelle::Datum, day.toString(QStringLiteral("dd-MM-yy")));
        intake->update();
    }
    tx.commit();
    // The file as the program keeps it: its indexes there before the records came.
    IntakeStore().attach(&users);
}

// The closing figure lines: "BUDGET <name> <value> <unit> <budget>", printed in the order given.
class Budgets {
public:
    void add(const char* name, double value, const char* unit, double budget)
    {
        m_lines.push_back(QStringLiteral("BUDGET %1 %2 %3 %4")
                              .arg(QLatin1String(name), QString::number(value, 'f', value < 10 ? 2 : 1),
                                   QLatin1String(unit), QString::number(budget)));
    }
    ~Budgets()
    {
        std::fflush(stdout);
        for (const QString& line : m_lines)
            std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

private:
    std::vector<QString> m_lines;
};

// Sorts its own copy, so the caller's vector keeps its order. Needs at least one value. With an
// even number it returns the upper of the two middle values: {1, 2, 3, 4} gives index 2, which is
// 3.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median milliseconds of `runs` calls of `work`.
inline double timed(int runs, const std::function<void()>& work)
{
    // `runs` must be at least 1, since median() reads an element of this vector.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        // Dividing nanoseconds by 1e6 as a double keeps fractions of a millisecond: 250000 ns
        // become 0.25.
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace kostmo::bench
