// A Meal-Master collection: one store file holding mmrezepte, opened, searched and changed by record id.
#pragma once

#include "mealmaster/mmrecord.h"
#include "mealmaster/mmsearch.h"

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
        InUse,         // "Kein Datenbankzugriff, Datei wird zur Zeit benötigt"
        InvalidName,   // create: no valid file name; nothing created, no message
        Missing,       // open: the file does not exist
        NotMealMaster, // open: a store file without mmrezepte: "Dies ist keine Meal-Master Datenbank"
        NotAccess,     // open: no store file at all (legacy Access files included):
                       // "Dies ist keine Access Datenbank. Meal-Master Rezepte werden nur im Access Format gespeichert"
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
    // Throws DbError (FileInUse) while a transaction of this store runs.
    bool close();
    bool isOpen() const;
    QString path() const;
    // The open database (for the report engine); throws DbError when none is open.
    Database& database() const;

    // Whether the collection's search index answers searches (collections made by older versions
    // have none until it is built).
    bool searchIndexReady() const;
    // Builds the search index (again): `progress` gets the records done and their number; false
    // from it stops, and nothing changes. False when stopped. Searches scan the table until it is
    // built. Throws DbError (FileInUse) while a transaction of this store runs.
    bool buildSearchIndex(const std::function<bool(qint64 done, qint64 total)>& progress = {});

    // Search in the window's order. Throws DbError (Other) when no collection is open.
    MmTitleList search(const MmSearch& criteria) const;
    // Number of records.
    int count() const;
    // One record; nothing when the id does not exist.
    std::optional<MmRecord> record(qint64 id) const;
    // The first record in index order whose title equals `title` (case ignored).
    std::optional<qint64> findTitle(const QString& title) const;

    // Adds a record. Fields that do not fit stay empty and are listed.
    MmWriteResult insert(const MmRecord& record);
    // Overwrites all 54 fields of a record; fields that do not fit keep their former value.
    // id 0 in the result when the record does not exist.
    MmWriteResult update(qint64 id, const MmRecord& record);
    // Deletes a record; false when it does not exist.
    bool remove(qint64 id);
    // Deletes records in one transaction; returns how many existed.
    int removeMany(const std::vector<qint64>& ids);

    // Copies records into the collection at `targetPath` in one transaction by the import option:
    // "1" overwrite the first record of the same title, else add; "2" always add; "3" add only
    // when the title is not there; any other value copies nothing. All 54 fields are copied.
    MmCopyResult copyTo(const std::vector<qint64>& ids, const QString& targetPath, const QString& option);

    // Runs `work` in one transaction (commit on return, rollback on exception); change signals
    // of the records written inside are sent once, at the end. With `wait`, the outermost commit
    // runs as commitWaiting() does: `wait` is called every few milliseconds meanwhile and must
    // not use this store.
    void transaction(const std::function<void()>& work, const std::function<void()>& wait = {});

Q_SIGNALS:
    // Records were added, changed or removed (sent once per operation or transaction).
    void changed();
    // A collection was opened or closed.
    void opened(const QString& path);
    void closed();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kostmo
