// A Meal-Master collection: one store file holding mmrezepte, opened, searched and changed by record id.
#pragma once

#include "mealmaster/mmrecord.h"
#include "mealmaster/mmsearch.h"
#include "platform/result.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kostmo {

class Database;

// Result of creating or opening a collection; `message` is the German text the user sees
// (empty for Ok and for the quiet cases).
struct MmStatus {
    enum Code {
        Ok,
        Exists,        // create: "Diese Datenbank kann nicht neu angelegt werden, sie existiert bereits!"
        InUse,         // "Kein Datenbankzugriff, Datei wird zur Zeit benötigt", or from open the
                       // layer's "... wird gerade von einem anderen Programm verwendet."
        InvalidName,   // create: no valid file name; nothing created, no message
        Missing,       // open: the file does not exist
        NotMealMaster, // open: a store file without mmrezepte: "Dies ist keine Meal-Master Datenbank"
        NotAccess,     // open: no store file at all (legacy Access files included):
                       // "Dies ist keine Access Datenbank. Meal-Master Rezepte werden nur im Access Format gespeichert"
        Damaged,       // open: a damaged store file ("Die Datei mm.mdb in /pfad ist beschädigt.")
        Failed,        // anything else; message carries the cause (shown as "Datenbankfehler")
    };
    Code code = Ok;
    QString message;
    bool ok() const { return code == Ok; }
};

// The titles of a search result, in the window's order (title in the store's collation, then
// stored order); ids[i] belongs to titles[i]. A null title lists as an empty string.
struct MmTitleList {
    std::vector<qint64> ids;
    QStringList titles;
    int size() const { return static_cast<int>(ids.size()); }
};

// Whether a search gives the titles as well or the ids alone.
enum class MmTitles { With, Without };

// Outcome of writing a record: its id (0 when nothing was written) and the positions of fields
// whose value did not fit and were therefore left as they were.
struct MmWriteResult {
    qint64 id = 0;
    std::vector<int> skippedFields;
};

// Outcome of copying records into another collection.
struct MmCopyResult {
    MmStatus status; // NotMealMaster carries "Diese Datenbank ist nicht für Meal Master Rezepte ausgelegt! ..."
    int copied = 0;  // records added or overwritten
};

class MmStore : public QObject {
    Q_OBJECT
public:
    explicit MmStore(QObject* parent = nullptr);
    ~MmStore() override;

    // Creates a new collection file with an empty mmrezepte and its index Titel. The new file is
    // not opened.
    static MmStatus create(const QString& path);

    // Opens a collection, replacing the current one (which is closed first, also on failure).
    // InUse while a transaction of this store runs.
    MmStatus open(const QString& path);
    // Closes the current collection; false when none was open ("Es ist keine Datenbank geöffnet").
    // FileInUse while a transaction of this store runs.
    Result<bool> close()
    {
        return guarded([&] { return closeOrThrow(); });
    }
    bool isOpen() const;
    // True inside transaction().
    bool inTransaction() const;
    QString path() const;
    // Reads every page of the open collection; Damaged names the file. A file checked before and
    // not changed since (size, times, inode) is not read again; markChecked() records the file
    // as it is now, after this program changed it.
    MmStatus checkPages() const;
    void markChecked() const;

    // Every operation below fails with Other when no collection is open, and with FileInUse
    // while a commit of this store is written.

    // Search in the window's order. With MmTitles::Without only the ids come back (an export of a
    // large collection needs no list of a million titles).
    Result<MmTitleList> search(const MmSearch& criteria, MmTitles titles = MmTitles::With) const
    {
        return guarded([&] { return searchOrThrow(criteria, titles); });
    }

    // Whether the collection's search index answers searches (collections made by older versions
    // have none until it is built). False when none is open.
    bool searchIndexReady() const;
    // Builds the search index (again): `progress` gets the records done and their number; false
    // from it stops, and nothing changes: false then. Searches scan the table until it is built.
    // FileInUse while a transaction of this store runs.
    Result<bool> buildSearchIndex(const std::function<bool(qint64 done, qint64 total)>& progress = {})
    {
        return guarded([&] { return buildSearchIndexOrThrow(progress); });
    }
    // Number of records.
    Result<int> count() const
    {
        return guarded([&] { return countOrThrow(); });
    }
    // One record; nothing when the id does not exist.
    Result<std::optional<MmRecord>> record(qint64 id) const
    {
        return guarded([&] { return recordOrThrow(id); });
    }
    // The records `ids` in that order, each handed to `take` (ids without a record are left out);
    // false from `take` stops. Inside a transaction that has changed nothing yet, they are read
    // side by side.
    Status records(const std::vector<qint64>& ids, const std::function<bool(qint64 id, MmRecord&& record)>& take) const
    {
        return guarded([&] { recordsOrThrow(ids, take); });
    }
    // The first record in index order whose title equals `title` (case ignored).
    Result<std::optional<qint64>> findTitle(const QString& title) const
    {
        return guarded([&] { return findTitleOrThrow(title); });
    }

    // Adds a record. Fields that do not fit stay empty and are listed.
    Result<MmWriteResult> insert(const MmRecord& record)
    {
        return guarded([&] { return insertOrThrow(record); });
    }
    // Overwrites all 54 fields of a record; fields that do not fit keep their former value.
    // id 0 in the result when the record does not exist.
    Result<MmWriteResult> update(qint64 id, const MmRecord& record)
    {
        return guarded([&] { return updateOrThrow(id, record); });
    }
    // Deletes a record; false when it does not exist.
    Result<bool> remove(qint64 id)
    {
        return guarded([&] { return removeOrThrow(id); });
    }
    // Deletes records in one transaction; returns how many existed.
    Result<int> removeMany(const std::vector<qint64>& ids)
    {
        return guarded([&] { return removeManyOrThrow(ids); });
    }

    // Copies records into the collection at `targetPath` in one transaction by the import option:
    // "1" overwrite the first record of the same title, else add; "2" always add; "3" add only
    // when the title is not there; any other value copies nothing. All 54 fields are copied.
    // A database failure on the way is Failed with its cause; nothing is copied then.
    MmCopyResult copyTo(const std::vector<qint64>& ids, const QString& targetPath, const QString& option)
    {
        const Result<MmCopyResult> copied = guarded([&] { return copyToOrThrow(ids, targetPath, option); });
        if (!copied)
            return {{MmStatus::Failed, copied.failure().cause}, 0};
        return *copied;
    }

    // Runs `work` in one transaction (commit on return, rollback on exception); change signals
    // of the records written inside are sent once, at the end. With `wait`, the outermost commit
    // runs as commitWaiting() does: `wait` is called every few milliseconds meanwhile and must
    // not use this store. A DbError `work` throws (e.g. through orThrow()) rolls back and comes
    // back as the failure; any other exception rolls back and passes on.
    Status transaction(const std::function<void()>& work, const std::function<void()>& wait = {})
    {
        return guarded([&] { transactionOrThrow(work, wait); });
    }

Q_SIGNALS:
    // Records were added, changed or removed (sent once per operation or transaction).
    void changed();
    // A collection was opened or closed.
    void opened(const QString& path);
    void closed();

private:
    // The bodies of the operations above; they throw DbError.
    bool closeOrThrow();
    MmTitleList searchOrThrow(const MmSearch& criteria, MmTitles titles) const;
    bool buildSearchIndexOrThrow(const std::function<bool(qint64 done, qint64 total)>& progress);
    int countOrThrow() const;
    std::optional<MmRecord> recordOrThrow(qint64 id) const;
    void recordsOrThrow(const std::vector<qint64>& ids, const std::function<bool(qint64, MmRecord&&)>& take) const;
    std::optional<qint64> findTitleOrThrow(const QString& title) const;
    MmWriteResult insertOrThrow(const MmRecord& record);
    MmWriteResult updateOrThrow(qint64 id, const MmRecord& record);
    bool removeOrThrow(qint64 id);
    int removeManyOrThrow(const std::vector<qint64>& ids);
    MmCopyResult copyToOrThrow(const std::vector<qint64>& ids, const QString& targetPath, const QString& option);
    void transactionOrThrow(const std::function<void()>& work, const std::function<void()>& wait = {});

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kostmo
