// The own-recipe store over rezepte in diaet.mdb; the food copies go through the food store.
#pragma once

#include "core/naehrwerte.h"
#include "platform/result.h"
#include "recipes/perperson.h"
#include "recipes/rezepte.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kostmo {

class Database;
class Table;
class FoodStore;

struct RecipeIngredient {
    QString name;                 // food name, empty for a free slot
    std::optional<double> amount; // grams (ml for litre foods); nothing when empty or unreadable
    QString unit;                 // unit text as shown in the editor ("2,0 Stück")

    bool operator==(const RecipeIngredient&) const = default;
};

// One row of rezepte as values. Number fields that cannot be read are empty.
struct Recipe {
    qint64 id = 0; // record identity; 0 for a recipe not stored yet
    QString name;
    std::array<RecipeIngredient, rezepte::kIngredientSlots> ingredients;
    std::optional<double> persons;
    QString preparation;
    QString category;
    Naehrwerte perPerson;

    bool operator==(const Recipe&) const = default;
};

struct RecipeHit {
    qint64 id = 0;
    QString name;
};

// The browser's criteria. The category "Alle" does not restrict the result.
struct RecipeCriteria {
    QString name;
    QString category;
    bool useIngredient = false; // the check box Check3D1
    QString ingredient;         // matched against the preparation text
};

// The browser's recipe query: made by the first search or delete list, it lives for the run;
// its current row is the recipe displayed last.
struct RecipeQuery {
    bool made = false;
    std::optional<qint64> current;
};

// A food of kaltab as the recipe windows use it.
struct RecipeFood {
    QString name;
    QString unit;                // position 11
    std::optional<double> usual; // position 13; nothing when empty
    Naehrwerte per100;           // empty values count 0
    bool litre() const { return unit == QLatin1String("Liter"); }
};

// A pattern criterion built from user text under the Autojoker setting: "1" contains the text,
// "0" the text is the whole pattern, any other value no restriction (nothing).
std::optional<QString> autojokerPattern(const QString& text, const QString& autojoker);

// Owns the rows of rezepte; the foods, the recipes' food copies among them, it reads and writes
// through the food store. Holds no record set between calls, so compaction may close diaet.mdb
// at any time; every call opens what it needs on the database the source returns at that moment
// (a missing database is a failure): the diaet.mdb the food store is attached to.
class RecipeStore {
public:
    using DatabaseSource = std::function<Database*()>;
    RecipeStore(FoodStore& foods, DatabaseSource source);

    // Recipes matching the criteria (name, then category, then ingredient), in stored order.
    Result<std::vector<RecipeHit>> search(const RecipeCriteria& criteria, const QString& autojoker) const;
    // Name and category criteria only (the delete list).
    Result<std::vector<RecipeHit>> searchByNameAndCategory(const QString& name, const QString& category,
                                                           const QString& autojoker) const;
    // The recipe with that identity; nothing when it no longer exists.
    Result<std::optional<Recipe>> read(qint64 id) const;
    // Every field of that recipe by position, as stored (for printing it).
    Result<std::optional<std::vector<QVariant>>> storedRow(qint64 id) const;
    // The first recipe whose name equals `name`, case ignored.
    Result<std::optional<qint64>> findByName(const QString& name) const;

    // Writes the recipe: over the row `replaceId` when given, else as a new row; with
    // `foodCopy` the food store also writes its food copy (FoodStore::writeRecipeCopy()). All in
    // one transaction: after a failure nothing is written. Returns the recipe's identity.
    Result<qint64> save(const Recipe& recipe, std::optional<qint64> replaceId, bool foodCopy);

    // Deletes the recipes (their food copies stay), in one transaction; returns how many.
    Result<int> remove(const std::vector<qint64>& ids);

    // The foods the editor offers, from the food store.
    Result<QStringList> searchFoods(const QString& text, const QString& autojoker) const;
    Result<std::optional<RecipeFood>> food(const QString& name) const;
    // food()'s values per 100 g as perPersonValues() looks them up. The first failure lands in
    // `failed`; from then on the lookup finds nothing.
    FoodValuesLookup valuesLookup(std::optional<Failure>& failed) const;

    RecipeQuery& query() { return m_query; }

private:
    Database& db() const;
    // rezepte on the row with that identity; nothing when the row is gone.
    std::unique_ptr<Table> openAt(qint64 id) const;
    std::vector<RecipeHit> run(const std::vector<std::pair<QString, QString>>& likes) const;

    FoodStore& m_foods;
    DatabaseSource m_source;
    RecipeQuery m_query;
};

} // namespace kostmo
