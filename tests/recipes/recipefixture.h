// Shared pieces of the recipe tests: foods, stored rows by position, raw writes.
#pragma once

#include "nutrition/kaltab.h"
#include "recipes/recipestore.h"
#include "tests/testlib/testenv.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString lives.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kostmo::test {

inline FoodRow food(const char* name, double kcal, const char* unit = "Stück", double usual = 100,
                    const char* category = "Obst")
{
    FoodRow f;
    f.name = QString::fromUtf8(name);
    for (Nutrient n : kAllNutrients)
        f.per100[n] = kcal / 10.0 * (index(n) + 1); // distinct values per nutrient
    // This comes after the loop, which has also filled the energy with kcal / 10 × (index + 1).
    // With 40 kcal, the nutrient at index 1 gets 8, while energy gets the full 40.
    f.per100[Nutrient::Energy] = kcal;
    f.unit = QString::fromUtf8(unit);
    f.usual = usual;
    f.category = QString::fromUtf8(category);
    return f;
}

using Row = QList<QVariant>;

// Opens the file on its own, so the result shows what was really stored. Values keep the field
// order, which lets a test address a column by its position.
inline QList<Row> storedRows(const QString& dbFile, const char* table)
{
    QList<Row> rows;
    auto db = Database::open(dbFile);
    auto set = db->openRecordset(QString::fromLatin1(table));
    for (set->moveFirst(); !set->eof(); set->moveNext()) {
        Row r;
        for (int i = 0; i < set->fieldCount(); ++i)
            r << set->value(i);
        rows << r;
    }
    return rows;
}

// Runs SQL on a database file directly, as another program would write it.
inline void rawSql(const QString& dbFile, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile.toUtf8().constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    // EXPECT instead of ASSERT lets the function go on to free the error text and close the file.
    // sqlite3_free accepts the null that a successful run leaves.
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Ingredients fill the slots from the first one without gaps, so the list must not be longer than
// the recipe has slots.
inline Recipe makeRecipe(const QString& name, std::initializer_list<RecipeIngredient> ingredients, double persons = 2,
                         const QString& category = QStringLiteral("Suppen"),
                         const QString& preparation = QStringLiteral("Kochen."))
{
    Recipe r;
    r.name = name;
    size_t k = 0;
    for (const RecipeIngredient& i : ingredients)
        r.ingredients[k++] = i;
    r.persons = persons;
    r.category = category;
    r.preparation = preparation;
    return r;
}

} // namespace kostmo::test
