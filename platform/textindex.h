// The search index of a table: answers record sets selected by "like" patterns on its text fields
// (and sorted by one of them) without reading the table, with exactly the members a scan would
// give. Short text fields are kept as a compact copy that is matched directly; long texts by their
// words. Kept in step by this layer's own writes; other programs' writes are logged by triggers
// and taken in before the index is used again.
#pragma once

#include "platform/criteria.h"
#include "platform/tabledef.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kostmo::store {

class Connection;
struct TableInfo;

// A field value as stored: UTF-8 text (held by the caller), or null.
struct StoredText {
    QByteArrayView bytes;
    bool null = true;
};

// Members of a record set found through the index, in set order, with the text of the index's
// order field (for the record set's captured column).
struct IndexedMembers {
    std::vector<qint64> ids;                       // in set order
    std::string arena;                             // order texts, back to back, in stored order
    std::vector<std::pair<quint32, qint32>> texts; // offset and size in arena (-1: null), stored order
    std::vector<quint32> order;                    // member k of the set has texts[order[k]]
};

class TextIndex {
public:
    enum class State { Ready, Outdated };

    // The index of `table` as the file holds it.
    TextIndex(Connection& conn, const QString& table);
    ~TextIndex();
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;

    // Name of the index's first table; its presence tells that a table has an index.
    static QString metaName(const QString& table);
    // Whether a schema object belongs to some table's index.
    static bool isIndexObject(const QString& name);

    // Creates or recreates the index of a table over `fields` (text fields are copied, long texts
    // split into words) and fills it, inside the current transaction. `progress` is called with
    // records done and the total; false from it stops (throws Stopped, nothing is kept).
    struct Stopped {};
    static void build(Connection& conn, const TableInfo& info, const QStringList& fields, const QString& orderField,
                      const std::function<bool(qint64, qint64)>& progress);

    const QString& table() const;
    State state();

    // Writes of the table through this layer: beforeWrite() in the transaction, before the
    // statement; the others after it, with the values as stored (by field position).
    void beforeWrite();
    void added(qint64 rowid, const std::vector<StoredText>& values);
    void edited(qint64 rowid, const std::vector<StoredText>& before, const std::vector<StoredText>& after);
    void removed(qint64 rowid);

    // Transactions: before a savepoint, before the outermost commit, after any rollback.
    void beforeSavepoint();
    void beforeCommit();
    void rolledBack();

    // The members of a record set with `criterion` (rows up to `maxRowid`), sorted by `sort` or in
    // stored order; nothing when the index cannot answer it.
    std::optional<IndexedMembers> search(const TableInfo& info, const Criterion& criterion,
                                         const std::optional<SortClause>& sort, qint64 maxRowid);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kostmo::store
