// Intake records: appending, today's totals, runs of dates, entries and the two deletions.
#include "statistics/intakestore.h"
#include "statistics/statistics.h"
#include "statistics/statistiktabelle.h"
#include "tests/testlib/contexttestaccess.h"
#include "tests/testlib/dbtestaccess.h"
#include "tests/testlib/testenv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kostmo;
using namespace Qt::StringLiterals;
using kostmo::test::TestEnv;

namespace {

// Ten values in canonical order: energy, fat, carbohydrates, protein, vitamin C, vitamin E,
// potassium, calcium, magnesium, cholesterol.
Naehrwerte values(std::array<double, kNutrientCount> v)
{
    Naehrwerte n;
    n.values = v;
    return n;
}

// A multiple of one base record, so sums can be predicted: scaled(1) plus scaled(2) equals
// scaled(3). For f = 1 the energy is 100 and the cholesterol 15.
Naehrwerte scaled(double f)
{
    return values({100 * f, 10 * f, 20 * f, 5 * f, 3 * f, 1 * f, 200 * f, 50 * f, 30 * f, 15 * f});
}

// Starts a context with two users, Anna being the current one, and works on its intake records.
// Bert exists so that the tests can show which operations keep to one user and which do not. Dates
// are passed as day-month-year text with two digits each, the form in which they are stored.
class Intake : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.install();
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.addUser(QStringLiteral("Bert"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
        ctx = env.startContext();
        // Every test goes through both stores, so a failed opening is reported here and not as a
        // puzzling result later.
        ASSERT_TRUE(ctx->users().isOpen() && ctx->intake().isOpen());
        ASSERT_EQ(ctx->currentUser, QStringLiteral("Anna"));
    }

    // For records that must be accepted: a refusal fails the test and prints its cause. Tests that
    // expect a refusal call append() and examine the status.
    void eat(const char* text, const char* user, const char* date, const Naehrwerte& v = scaled(1))
    {
        const Status added = append(text, user, date, v);
        EXPECT_TRUE(added.ok()) << qPrintable(added.failure().cause);
    }

    // Unit and amount are fixed, because the tests using this helper tell records apart by text,
    // user, date and values only.
    Status append(const char* text, const char* user, const char* date, const Naehrwerte& v)
    {
        return ctx->intake().append(IntakeEntry{QString::fromUtf8(text), v, QStringLiteral("Stück"),
                                                QStringLiteral("100"), QString::fromUtf8(user),
                                                QString::fromUtf8(date)});
    }

    // Every stored record as "text|user|date", in stored order.
    QStringList stored()
    {
        // Reads the table through the context's own connection and past the intake store, so the
        // store's filters by user or date cannot hide a record.
        auto all =
            AppContextTestAccess::userDatabase(*ctx).openRecordset(QString::fromLatin1(statistiktabelle::kTable));
        QStringList rows;
        for (all->moveFirst(); !all->eof(); all->moveNext())
            rows << all->value(statistiktabelle::Nahrungsmittel).toString() + QLatin1Char('|') +
                        all->value(statistiktabelle::User).toString() + QLatin1Char('|') +
                        all->value(statistiktabelle::Datum).toString();
        return rows;
    }

    TestEnv env;
    std::unique_ptr<AppContext> ctx;
};

} // namespace

TEST_F(Intake, AppendWritesEveryPositionAndLeavesPositionThreeEmpty)
{
    // The ten figures all differ, so a value written to a wrong position is noticed.
    const Naehrwerte v = values({52, 0.4, 14, 0.3, 12, 0.5, 119, 6, 5, 1.5});
    ASSERT_TRUE(ctx->intake()
                    .append(IntakeEntry{QStringLiteral("Apfel  150 g"), v, QStringLiteral("Stück"),
                                        QStringLiteral("1,5"), QStringLiteral("Anna"), QStringLiteral("22-12-26")})
                    .ok());
    // An amount longer than its field is left out; the record is still written.
    ASSERT_TRUE(
        ctx->intake()
            .append(IntakeEntry{QStringLiteral("Saft  200 g"), v, QStringLiteral("Liter"),
                                QString(60, QLatin1Char('9')), QStringLiteral("Anna"), QStringLiteral("22-12-26")})
            .ok());

    // A separate connection reads the file, so the check sees what was really written and not
    // something held by the store.
    auto db = Database::open(env.path(QStringLiteral("kostat.mdb")));
    auto t = db->openTable(QString::fromLatin1(statistiktabelle::kTable));
    ASSERT_EQ(t->recordCount(), 2);
    t->moveFirst();
    EXPECT_EQ(t->value(0).toString(), QStringLiteral("Apfel  150 g"));
    // Indexed by field position. The zeros only fill the places of the text fields and of the
    // unused position 3; the loop leaves them out. Cholesterol stands apart at 15, behind the text
    // fields.
    const double expected[16] = {0, 52, 0.4, 0, 14, 0.3, 12, 0.5, 119, 6, 5, 0, 0, 0, 0, 1.5};
    for (int pos : {1, 2, 4, 5, 6, 7, 8, 9, 10, 15})
        EXPECT_DOUBLE_EQ(t->value(pos).toDouble(), expected[pos]) << "position " << pos;
    EXPECT_TRUE(t->value(statistiktabelle::Unused).isNull());
    EXPECT_EQ(t->value(11).toString(), QStringLiteral("Stück"));
    EXPECT_EQ(t->value(12).toString(), QStringLiteral("1,5"));
    EXPECT_EQ(t->value(13).toString(), QStringLiteral("Anna"));
    EXPECT_EQ(t->value(14).toString(), QStringLiteral("22-12-26"));
    // intakeValues reads the record the table is positioned on, so this has to come before
    // moveNext().
    EXPECT_EQ(intakeValues(*t), v);

    t->moveNext();
    EXPECT_EQ(t->value(0).toString(), QStringLiteral("Saft  200 g"));
    // The 60 nines are dropped whole and not cut to fit, leaving the amount null while the date is
    // stored as usual.
    EXPECT_TRUE(t->value(statistiktabelle::Menge).isNull());
    EXPECT_EQ(t->value(statistiktabelle::Datum).toString(), QStringLiteral("22-12-26"));
}

TEST_F(Intake, AnEntryTextLongerThanItsFieldStoresNothing)
{
    // 256 characters are too many for the text field. Here the whole record is refused, unlike an
    // amount that does not fit, which is merely left out. The temporary byte array lives until the
    // call has ended, so the pointer stays valid.
    const Status added = append(QString(256, QLatin1Char('x')).toUtf8().constData(), "Anna", "22-12-26", scaled(1));
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.failure().kind, DbErrorKind::ValueDoesNotFit);
    EXPECT_TRUE(stored().isEmpty());
    // The set stays usable for the next record.
    eat("Apfel  100 g", "Anna", "22-12-26");
    EXPECT_EQ(stored(), QStringList{QStringLiteral("Apfel  100 g|Anna|22-12-26")});
}

TEST_F(Intake, TodaysTotalsSumOnlyTodayOfTheCurrentUser)
{
    // Without any record the totals are ten zeros and not a failure.
    EXPECT_EQ(ctx->intake().totals(ctx->currentUser, ctx->today).value(), Naehrwerte{});

    eat("Apfel", "Anna", "22-12-26", scaled(1));
    eat("Brot", "Anna", "21-12-26", scaled(10));  // yesterday
    eat("Käse", "Bert", "22-12-26", scaled(100)); // other user
    eat("Birne", "anna", "22-12-26", scaled(2));  // user names compare without case
    // A record with empty nutrient fields counts 0 there.
    {
        // Written directly to the table, since the store's append() takes a complete set of
        // values. The nutrient fields not set here stay empty and must neither spoil the sum nor
        // make it fail.
        auto t = AppContextTestAccess::userDatabase(*ctx).openTable(QString::fromLatin1(statistiktabelle::kTable));
        t->addNew();
        t->setValue(statistiktabelle::Nahrungsmittel, QStringLiteral("Tee"));
        t->setValue(statistiktabelle::Kcal, 4.0);
        t->setValue(statistiktabelle::User, QStringLiteral("Anna"));
        t->setValue(statistiktabelle::Datum, QStringLiteral("22-12-26"));
        t->update();
    }
    // Anna's scaled(1) and scaled(2) make 3 times the base record, and the tea adds 4 to the
    // energy only: 304. Counting yesterday's or Bert's record would add 1000 or 10000.
    Naehrwerte expected = scaled(3);
    expected[Nutrient::Energy] += 4;
    const Naehrwerte got = ctx->intake().totals(ctx->currentUser, ctx->today).value();
    for (Nutrient n : kAllNutrients)
        EXPECT_DOUBLE_EQ(got[n], expected[n]) << "nutrient " << index(n);
}

TEST_F(Intake, AFileWithoutTheUserAndDateIndexGetsItOnOpen)
{
    // Taken now because the context that supplies the path is released further down.
    const QString file = ctx->dataPath(QStringLiteral("kostat.mdb"));
    // Asks SQLite itself for the indexes, because the table definition checked at the end does not
    // list all of them. The names are sorted, so the lists can be compared directly.
    const auto indexNames = [](Database& db) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(DatabaseTestAccess::handle(db),
                           "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'statistiktabelle' "
                           "ORDER BY name",
                           -1, &st, nullptr);
        QStringList names;
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return names;
    };
    const QStringList withIndex{QStringLiteral("statistiktabelle:datumindex"),
                                QStringLiteral("statistiktabelle:userdatum"),
                                QStringLiteral("statistiktabelle:userindex")};
    EXPECT_EQ(indexNames(AppContextTestAccess::userDatabase(*ctx)), withIndex);
    // The context must let go of the file before the index is dropped through another connection.
    // Starting a new context afterwards runs the opening again, which is the step that has to
    // restore the index.
    ctx.reset();
    {
        // As an older version left the file.
        auto db = Database::open(file);
        sqlite3_exec(DatabaseTestAccess::handle(*db), "DROP INDEX \"statistiktabelle:userdatum\"", nullptr, nullptr,
                     nullptr);
        // Confirms that the drop worked; its return code is not looked at, and without this check
        // the test could pass with the index still in place.
        ASSERT_EQ(indexNames(*db).size(), 2);
    }
    ctx = env.startContext();
    ASSERT_TRUE(ctx->intake().isOpen());
    // SQLite reports three indexes again, while the table definition below must go on showing two.
    // The added index on user and date thus stays out of the described layout.
    EXPECT_EQ(indexNames(AppContextTestAccess::userDatabase(*ctx)), withIndex);
    // The layout stays as older versions read it.
    EXPECT_EQ(AppContextTestAccess::userDatabase(*ctx)
                  .tableDefinition(QString::fromLatin1(statistiktabelle::kTable))
                  .indexes.size(),
              2u);
}

TEST_F(Intake, DateRunsFollowStoredOrderOfTheCurrentUser)
{
    // A user without records gets an empty list, not a failure.
    EXPECT_TRUE(dateRuns(ctx->intake(), ctx->currentUser).value().isEmpty());

    eat("a", "Anna", "01-03-26");
    eat("b", "Anna", "01-03-26");
    eat("c", "Bert", "02-03-26"); // another user's record does not split a run
    eat("d", "Anna", "01-03-26");
    eat("e", "Anna", "02-03-26");
    eat("f", "Anna", "01-03-26"); // the same date again after another one: listed again
    eat("g", "Bert", "05-03-26");
    // Anna's records read in stored order are a, b, d on the 1st, e on the 2nd and f on the 1st
    // again. A date is listed when it differs from that of her previous record, which gives three
    // runs for two dates.
    EXPECT_EQ(dateRuns(ctx->intake(), ctx->currentUser).value(),
              (QStringList{QStringLiteral("01-03-26"), QStringLiteral("02-03-26"), QStringLiteral("01-03-26")}));

    // The totals of a day go by date and not by run, so f counts along with a, b and d. Four
    // records make 4 x 100 = 400 energy and 4 x 15 = 60 cholesterol.
    const DayTotals day = dayTotals(ctx->intake(), ctx->currentUser, QStringLiteral("01-03-26")).value();
    EXPECT_EQ(day.entries,
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("f")}));
    EXPECT_DOUBLE_EQ(day.totals[Nutrient::Energy], 400);
    EXPECT_DOUBLE_EQ(day.totals[Nutrient::Cholesterol], 60);
    // Only Bert has a record on this date, so Anna's day is empty.
    EXPECT_TRUE(dayTotals(ctx->intake(), ctx->currentUser, QStringLiteral("05-03-26")).value().entries.isEmpty());
}

TEST_F(Intake, StatisticsViewIsTheRunsAndTheLastDay)
{
    EXPECT_TRUE(statisticsView(ctx->intake(), ctx->currentUser).value().dates.isEmpty());

    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> records; // user, date
        int lastDayEntries;
    };
    // The last record of each case has to be Anna's: the loop takes the last date from it without
    // looking at the user. In the second case the date also occurs before another one, and both of
    // its records count towards the last day.
    const Case cases[] = {
        {"last run only, other users between",
         {{"Anna", "01-03-26"},
          {"Anna", "02-03-26"},
          {"Bert", "02-03-26"},
          {"Anna", "02-03-26"},
          {"Bert", "03-03-26"},
          {"Anna", "02-03-26"}},
         3},
        {"last date also earlier", {{"Anna", "02-03-26"}, {"Anna", "01-03-26"}, {"Anna", "02-03-26"}}, 2},
        {"single record", {{"Anna", "05-03-26"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one context, so the records of the case before have to go first.
        AppContextTestAccess::userDatabase(*ctx)
            .openRecordset(QString::fromLatin1(statistiktabelle::kTable))
            ->removeAll();
        int i = 0;
        for (const auto& [user, date] : c.records) {
            const QByteArray text = "e" + QByteArray::number(i);
            // The values grow with the position, so a total that includes a wrong record differs.
            // In the first case Anna's last day has positions 1, 3 and 5, that is 2 + 4 + 6 = 12
            // times the base record or 1200 energy.
            eat(text.constData(), user, date, scaled(1 + i));
            ++i;
        }
        const QString lastDate = QString::fromUtf8(c.records.back().second);
        const StatisticsView view = statisticsView(ctx->intake(), ctx->currentUser).value();
        // The view must agree with the two separate functions, dateRuns for the dates and
        // dayTotals for the last day.
        EXPECT_EQ(view.dates, dateRuns(ctx->intake(), ctx->currentUser).value());
        const DayTotals day = dayTotals(ctx->intake(), ctx->currentUser, lastDate).value();
        EXPECT_EQ(view.lastDay.entries.size(), c.lastDayEntries);
        EXPECT_EQ(view.lastDay.entries, day.entries);
        for (Nutrient n : kAllNutrients)
            EXPECT_DOUBLE_EQ(view.lastDay.totals[n], day.totals[n]) << "nutrient " << index(n);
    }
}

TEST_F(Intake, IdenticalEntriesChooseAndDeleteTheFirstOfTheCurrentUser)
{
    eat("Apfel  100 g", "Bert", "03-03-26", scaled(7)); // earlier, but another user's
    eat("Apfel  100 g", "Anna", "02-03-26", scaled(5)); // other day
    eat("Apfel  100 g", "Anna", "03-03-26", scaled(1));
    eat("Brot  50 g", "Anna", "03-03-26", scaled(3));
    eat("Apfel  100 g", "Anna", "03-03-26", scaled(2));

    const QString day = QStringLiteral("03-03-26");
    const QString apple = QStringLiteral("Apfel  100 g");
    // Three records share this text and user or this text and date; the first that fits user, date
    // and text together is the one with scaled(1). The different factors show which record was
    // chosen.
    EXPECT_EQ(entryValues(ctx->intake(), ctx->currentUser, day, apple).value(), scaled(1));
    // A text that is not there gives a successful result holding an empty optional.
    EXPECT_FALSE(entryValues(ctx->intake(), ctx->currentUser, day, QStringLiteral("Birne")).value().has_value());

    // Deleting picks the same record as entryValues, so what was looked up is what disappears. One
    // call removes one record; the identical one with scaled(2) remains and is the next to be
    // found.
    EXPECT_TRUE(deleteEntry(ctx->intake(), ctx->currentUser, day, apple).value());
    EXPECT_EQ(stored(),
              (QStringList{QStringLiteral("Apfel  100 g|Bert|03-03-26"), QStringLiteral("Apfel  100 g|Anna|02-03-26"),
                           QStringLiteral("Brot  50 g|Anna|03-03-26"), QStringLiteral("Apfel  100 g|Anna|03-03-26")}));
    EXPECT_EQ(entryValues(ctx->intake(), ctx->currentUser, day, apple).value(), scaled(2));
    EXPECT_TRUE(deleteEntry(ctx->intake(), ctx->currentUser, day, apple).value());
    // With both matching records gone, false reports that nothing was deleted, and the call still
    // succeeds.
    EXPECT_FALSE(deleteEntry(ctx->intake(), ctx->currentUser, day, apple).value());
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(Intake, DeleteMonthRemovesThatMonthOfEveryUser)
{
    struct Case {
        const char* month;
        const char* year;
        QStringList removed;
    };
    // The year may be typed with four digits or two: "1995" and "95" both reach the dates ending
    // in 95, and "2001" those ending in 01. The month must be spelled exactly as the program's
    // name for it. Anything unsuitable removes nothing and counts 0 instead of failing.
    const Case cases[] = {
        {"Januar", "1995", {u"a|Anna|15-01-95"_s, u"b|Bert|31-01-95"_s}},
        {"Januar", "2001", {u"e|Bert|15-01-01"_s}},
        {"Januar", "95", {u"a|Anna|15-01-95"_s, u"b|Bert|31-01-95"_s}},
        {"März", "1995", {u"c|Anna|15-03-95"_s}},
        {"Dezember", "2026", {u"f|Anna|24-12-26"_s}},
        {"januar", "1995", {}}, // not one of the names
        {"Jänner", "1995", {}},
        {"Januar", "19?5", {}}, // typed wildcards are no wildcards
        {"Januar", "*", {}},
        {"Januar", "", {}},
    };
    // Each case starts from the same six records, since the deletion of the case before has
    // changed the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + " " + c.year);
        AppContextTestAccess::userDatabase(*ctx)
            .openRecordset(QString::fromLatin1(statistiktabelle::kTable))
            ->removeAll();
        eat("a", "Anna", "15-01-95");
        eat("b", "Bert", "31-01-95");
        eat("c", "Anna", "15-03-95");
        eat("d", "Anna", "15-01-96");
        eat("e", "Bert", "15-01-01");
        eat("f", "Anna", "24-12-26");
        const QStringList before = stored();

        // No user is passed: the month goes for Anna and Bert alike, as the first case shows with
        // one record of each.
        const int n = deleteMonth(ctx->intake(), QString::fromUtf8(c.month), QString::fromUtf8(c.year)).value();
        EXPECT_EQ(n, c.removed.size());
        // The expectation is the list from before without the removed records, which also checks
        // that the others keep their order. The six texts differ, so removeOne takes out exactly
        // the one meant.
        QStringList expected = before;
        for (const QString& r : c.removed)
            expected.removeOne(r);
        EXPECT_EQ(stored(), expected);
    }
}

TEST_F(Intake, StoredYearsOfAllUsers)
{
    // The stored order is 95, 26, 26, 24, yet the years must come back ascending, with 2026 once
    // and with the century filled in. The records of both users contribute.
    eat("a", "Anna", "15-01-95");
    eat("b", "Bert", "02-03-26");
    eat("c", "Anna", "05-05-26");
    eat("d", "Bert", "05-05-24");
    EXPECT_EQ(storedYears(ctx->intake()).value(),
              (QStringList{QStringLiteral("1995"), QStringLiteral("2024"), QStringLiteral("2026")}));
}
