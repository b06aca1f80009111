// The own-recipe store: search, read, save with the food copy, delete.
#include "recipes/recipestore.h"

#include "nutrition/foodstore.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"

namespace kostmo {

namespace {

// Moves recipes between rows of the table and Recipe values, and runs the searches, saves and
// deletes on it. Public calls do their table work inside guarded(), so that a DbError thrown
// further down reaches the caller as the failure of a Result. A recipe's id is the bookmark of its
// row; searches and findByName() hand it out, and read(), storedRow(), save() and remove() take it
// back. Foods are not read from a table here but asked of m_foods.
const QString kRecipeTable = QString::fromLatin1(rezepte::kTable);
const QString kNameField = QStringLiteral("Name");
const QString kCategoryField = QStringLiteral("Kategorie");
const QString kPreparationField = QStringLiteral("Zubereitung");

// Positions of the ten per-person values in rezepte, in Nutrient order.
int recipePosition(Nutrient n)
{
    // The positions are not one unbroken run: Kcal to Calcium take 78 to 85, Kategorie sits at 86,
    // then come Magnesium 87 and Cholesterin 88. An offset counted from Kcal would therefore hit
    // the category text.
    switch (n) {
    case Nutrient::Energy:
        return rezepte::Kcal;
    case Nutrient::Fat:
        return rezepte::Fett;
    case Nutrient::Carbohydrates:
        return rezepte::Kohleh;
    case Nutrient::Protein:
        return rezepte::Proteine;
    case Nutrient::VitaminC:
        return rezepte::VitaminC;
    case Nutrient::VitaminE:
        return rezepte::VitaminE;
    case Nutrient::Potassium:
        return rezepte::Kalium;
    case Nutrient::Calcium:
        return rezepte::Calcium;
    case Nutrient::Magnesium:
        return rezepte::Magnesium;
    case Nutrient::Cholesterol:
        return rezepte::Cholesterin;
    }
    return -1;
}

// A stored number; nothing for an empty field or a text that is no number.
std::optional<double> numberValue(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<double> numberField(const Cursor& c, int pos)
{
    return numberValue(c.value(pos));
}

QString textField(const Cursor& c, int pos)
{
    const QVariant v = c.value(pos);
    return v.isNull() ? QString() : v.toString();
}

QVariant numberOrEmpty(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Empty ingredient texts are stored as null; textField() reads null and an empty text alike, so a
// free slot comes back unchanged.
QVariant textOrEmpty(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

Recipe recipeFromRow(const Cursor& c)
{
    Recipe r;
    r.id = c.bookmark();
    r.name = textField(c, rezepte::Name);
    // Slots count from 1 and the array from 0: k = 1 reads positions 1, 2, 3 into element 0, and k
    // = 25 reads 73, 74, 75, right before Personen at 76.
    for (int k = 1; k <= rezepte::kIngredientSlots; ++k) {
        RecipeIngredient& ing = r.ingredients[size_t(k - 1)];
        ing.name = textField(c, rezepte::ingredientName(k));
        ing.amount = numberField(c, rezepte::ingredientAmount(k));
        ing.unit = textField(c, rezepte::ingredientUnit(k));
    }
    r.persons = numberField(c, rezepte::Personen);
    r.preparation = textField(c, rezepte::Zubereitung);
    r.category = textField(c, rezepte::Kategorie);
    // An unreadable nutrient becomes 0, whereas amounts and persons stay empty. Saving such a
    // recipe again writes the 0 into the field.
    for (Nutrient n : kAllNutrients)
        r.perPerson[n] = numberField(c, recipePosition(n)).value_or(0);
    return r;
}

// The cursor must already be in edit() or addNew(), and nothing is stored until the caller's
// update(). The positions mirror recipeFromRow(); a field added to one belongs in the other too.
void writeRecipeFields(Cursor& c, const Recipe& r)
{
    c.setValue(rezepte::Name, r.name);
    for (int k = 1; k <= rezepte::kIngredientSlots; ++k) {
        const RecipeIngredient& ing = r.ingredients[size_t(k - 1)];
        c.setValue(rezepte::ingredientName(k), textOrEmpty(ing.name));
        c.setValue(rezepte::ingredientAmount(k), numberOrEmpty(ing.amount));
        c.setValue(rezepte::ingredientUnit(k), textOrEmpty(ing.unit));
    }
    c.setValue(rezepte::Personen, numberOrEmpty(r.persons));
    c.setValue(rezepte::Zubereitung, r.preparation);
    for (Nutrient n : kAllNutrients)
        c.setValue(recipePosition(n), r.perPerson[n]);
    c.setValue(rezepte::Kategorie, r.category);
}

} // namespace

// With "Nudel", the setting "1" gives "*Nudel*" and "0" gives "Nudel". Callers add no criterion at
// all when nothing is returned.
std::optional<QString> autojokerPattern(const QString& text, const QString& autojoker)
{
    if (autojoker == QLatin1String("1"))
        return QLatin1Char('*') + text + QLatin1Char('*');
    if (autojoker == QLatin1String("0"))
        return text;
    return std::nullopt;
}

// The food store is held by reference and must outlive this object.
RecipeStore::RecipeStore(FoodStore& foods, DatabaseSource source) : m_foods(foods), m_source(std::move(source)) {}

// Throws instead of returning a failure, so it may only be called from inside a guarded() body, as
// the methods here do.
Database& RecipeStore::db() const
{
    Database* d = m_source ? m_source() : nullptr;
    if (!d || !d->isOpen())
        throw DbError(DbErrorKind::Other, QStringLiteral("diaet.mdb ist nicht geöffnet"));
    return *d;
}

std::vector<RecipeHit> RecipeStore::run(const std::vector<std::pair<QString, QString>>& likes) const
{
    Criterion criterion;
    for (const auto& [field, pattern] : likes)
        criterion.andLike(field, pattern);
    auto set = db().openRecordset(kRecipeTable, criterion);
    const QList<QVariant> names = set->column(rezepte::Name);
    std::vector<RecipeHit> hits;
    hits.reserve(size_t(names.size()));
    qsizetype i = 0;
    // The names were fetched as one column; this second walk only collects the bookmarks. Both
    // must run in the same row order, since names[i] is paired with the i-th row.
    for (set->moveFirst(); !set->eof() && i < names.size(); set->moveNext(), ++i)
        hits.push_back({set->bookmark(), names[i].toString()});
    return hits;
}

Result<std::vector<RecipeHit>> RecipeStore::search(const RecipeCriteria& criteria, const QString& autojoker) const
{
    // The pairs are joined with And. The name "Suppe" with category "Alle", no ingredient and
    // setting "1" leaves the single pair Name, "*Suppe*".
    std::vector<std::pair<QString, QString>> likes;
    if (auto p = autojokerPattern(criteria.name, autojoker))
        likes.emplace_back(kNameField, *p);
    // Only "Alle" leaves the category out; an empty text is a criterion like any other.
    if (criteria.category != QLatin1String("Alle"))
        if (auto p = autojokerPattern(criteria.category, autojoker))
            likes.emplace_back(kCategoryField, *p);
    if (criteria.useIngredient)
        if (auto p = autojokerPattern(criteria.ingredient, autojoker))
            likes.emplace_back(kPreparationField, *p);
    return guarded([&] { return run(likes); });
}

Result<std::vector<RecipeHit>> RecipeStore::searchByNameAndCategory(const QString& name, const QString& category,
                                                                    const QString& autojoker) const
{
    return search(RecipeCriteria{name, category, false, QString()}, autojoker);
}

// Only a DbError from the move counts as a vanished row. One from db() or openTable() passes
// through to the caller's guarded().
std::unique_ptr<Table> RecipeStore::openAt(qint64 id) const
{
    auto table = db().openTable(kRecipeTable);
    try {
        table->moveToBookmark(id);
    } catch (const DbError&) {
        return nullptr; // deleted meanwhile
    }
    if (!table->hasCurrent())
        return nullptr;
    return table;
}

// A missing row is a successful result holding nothing; a failure means that the database could
// not be read.
Result<std::optional<Recipe>> RecipeStore::read(qint64 id) const
{
    return guarded([&]() -> std::optional<Recipe> {
        const std::unique_ptr<Table> table = openAt(id);
        if (!table)
            return std::nullopt;
        return recipeFromRow(*table);
    });
}

Result<std::optional<std::vector<QVariant>>> RecipeStore::storedRow(qint64 id) const
{
    return guarded([&]() -> std::optional<std::vector<QVariant>> {
        const std::unique_ptr<Table> table = openAt(id);
        if (!table)
            return std::nullopt;
        // The values go out unconverted and the index is the field position, so the order must not
        // change.
        std::vector<QVariant> row(size_t(table->fieldCount()));
        for (int i = 0; i < table->fieldCount(); ++i)
            row[size_t(i)] = table->value(i);
        return row;
    });
}

Result<std::optional<qint64>> RecipeStore::findByName(const QString& name) const
{
    return guarded([&]() -> std::optional<qint64> {
        auto table = db().openTable(kRecipeTable);
        // seek() searches the index chosen here, so this has to come first.
        table->setIndex(QString::fromLatin1(rezepte::kIndex));
        table->seek(name);
        if (table->noMatch())
            return std::nullopt;
        return table->bookmark();
    });
}

// The row has to be in edit() or addNew() before its fields are set, and update() must precede the
// copy and the commit. A DbError from moving to replaceId is not caught here as it is in openAt(),
// so it fails the whole save.
Result<qint64> RecipeStore::save(const Recipe& recipe, std::optional<qint64> replaceId, bool foodCopy)
{
    return guarded([&] {
        Database& d = db();
        Transaction tx(d);
        auto table = d.openTable(kRecipeTable);
        if (replaceId) {
            table->moveToBookmark(*replaceId);
            table->edit();
        } else {
            table->addNew();
        }
        writeRecipeFields(*table, recipe);
        table->update();
        const qint64 id = table->bookmark();
        // A failed copy leaves the transaction uncommitted: the recipe is not written either.
        if (foodCopy)
            orThrow(m_foods.writeRecipeCopy(tx, recipe.name, recipe.perPerson));
        tx.commit();
        return id;
    });
}

// Ids whose row is gone are skipped and not counted: two ids with one already deleted return 1. An
// error while deleting a row leaves the loop before the commit, so none of the deletions is kept.
Result<int> RecipeStore::remove(const std::vector<qint64>& ids)
{
    return guarded([&] {
        Database& d = db();
        int removed = 0;
        Transaction tx(d);
        auto table = d.openTable(kRecipeTable);
        for (qint64 id : ids) {
            try {
                table->moveToBookmark(id);
            } catch (const DbError&) {
                continue; // gone already
            }
            if (!table->hasCurrent())
                continue;
            table->remove();
            ++removed;
        }
        tx.commit();
        return removed;
    });
}

// ---------------------------------------------------------------------------------------------
// Foods, from the food store.

Result<QStringList> RecipeStore::searchFoods(const QString& text, const QString& autojoker) const
{
    // Stays unrestricted when the setting is neither "0" nor "1".
    Criterion criterion;
    if (auto p = autojokerPattern(text, autojoker))
        criterion = Criterion::like(QString::fromLatin1(kaltab::kNameField), *p);
    return m_foods.matchingNames(criterion);
}

// There are three outcomes: a failure, a success holding nothing for an unknown name, and the
// food. An unreadable usual amount stays empty, while unreadable nutrients count as 0.
Result<std::optional<RecipeFood>> RecipeStore::food(const QString& name) const
{
    const Result<std::optional<RowValues>> found = m_foods.findByName(name);
    if (!found)
        return found.failure();
    const std::optional<RowValues>& row = *found;
    if (!row)
        return std::optional<RecipeFood>();
    RecipeFood f;
    f.name = row->value(kaltab::Nahrungsmittel).toString();
    f.unit = row->value(kaltab::Einheit).toString();
    f.usual = numberValue(row->value(kaltab::Menge));
    for (Nutrient n : kAllNutrients)
        f.per100[n] = numberValue(row->value(kaltabPosition(n))).value_or(0);
    return std::optional<RecipeFood>(std::move(f));
}

// The lookup type has no way to report an error, hence the separate `failed`. The function keeps
// `this` and a reference to `failed`, so both must outlive it. The caller has to test `failed`
// after the calculation, because sums made after a failure lack the remaining foods.
FoodValuesLookup RecipeStore::valuesLookup(std::optional<Failure>& failed) const
{
    return [this, &failed](const QString& name) -> std::optional<Naehrwerte> {
        if (failed)
            return std::nullopt;
        const Result<std::optional<RecipeFood>> f = food(name);
        if (!f) {
            failed = f.failure();
            return std::nullopt;
        }
        return *f ? std::optional<Naehrwerte>((*f)->per100) : std::nullopt;
    };
}

} // namespace kostmo
