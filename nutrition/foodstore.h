// The food store: diaet.mdb with kaltab, the last food search, and the foods by identity.
#pragma once

#include "core/naehrwerte.h"
#include "platform/database.h"
#include "platform/reporttable.h"
#include "platform/result.h"
#include "platform/rowvalues.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace kostmo {

class FoodStore : public QObject {
    Q_OBJECT
public:
    explicit FoodStore(QObject* parent = nullptr);
    ~FoodStore() override;

    // diaet.mdb, opened and kept by the code that makes the stores; a different one drops the
    // record sets.
    void attach(Database* mainDb);
    // Opening in the start-up steps: the search over the whole of kaltab, the table object; both
    // need the database.
    Status openSearch();
    Status openTable();
    // Drops the record sets and the database (compaction); reopen() opens both sets again on
    // the database attached then.
    void close();
    Status reopen();

    bool isOpen() const { return m_db && m_db->isOpen(); }
    bool hasSearch() const { return bool(m_search); }
    bool hasTable() const { return bool(m_table); }

    // A new search: the rows of kaltab matching `name`, then `category` when given, sorted
    // when `sort` is given; returns field 0 of every row in order.
    Result<QStringList> search(const Criterion& name, const std::optional<SortClause>& sort = std::nullopt);
    Result<QStringList> categorySearch(const Criterion& name, const Criterion& category);
    // The last search: its size and one field of every row (none without a search).
    Result<int> searchCount() const;
    Result<QList<QVariant>> searchColumn(int pos) const;

    // Field 0 of the foods matching `name`, in stored order; the last search stays as it was.
    Result<QStringList> matchingNames(const Criterion& name);

    // The first food of that name in index order (text compared without case).
    Result<std::optional<RowValues>> findByName(const QString& name);
    // The food with that identity: a NoCurrentRecord failure when there is none.
    Result<RowValues> food(qint64 id);

    // Writes the fields into the food; emits foodChanged.
    Status change(qint64 id, const FieldValues& fields);
    // Writes the fields into a new food, or over the food `replacing` (adding a name that
    // exists); emits foodAdded.
    Result<qint64> add(const FieldValues& fields, std::optional<qint64> replacing = std::nullopt);
    // Deletes the food (a NoCurrentRecord / RecordDeleted failure when it is gone already).
    Status remove(qint64 id);
    // Inside `tx`, a transaction on diaet.mdb: writes the recipe's food copy, the food "(R)" +
    // `recipeName` (found without case, else added) with the values of one portion and the
    // category "Rezept"; its unit and usual amount are not written. Emits foodAdded once `tx`
    // has committed. After a failure the caller rolls `tx` back.
    Status writeRecipeCopy(Transaction& tx, const QString& recipeName, const Naehrwerte& perPortion);

    // Recreates the print work table nmdruck from the last search and returns its rows as
    // written (none for an empty search). Needs the database and the search.
    Result<ReportTable> writePrintTable();

Q_SIGNALS:
    // A food was changed (its name as saved) or added (a recipe's copy included).
    void foodChanged(const QString& name);
    void foodAdded(const QString& name);

private:
    Database& db();
    Table& table();
    static QStringList names(const Recordset& set);
    ReportTable printTable();

    Database* m_db = nullptr;
    std::unique_ptr<Recordset> m_search;
    std::unique_ptr<Table> m_table;
};

} // namespace kostmo
