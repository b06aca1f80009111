// The user store: kostat.mdb with kobenutzer (the current user) and userdaten (one record a user).
#pragma once

#include "platform/database.h"
#include "platform/result.h"
#include "platform/rowvalues.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kostmo {

class UserStore : public QObject {
    Q_OBJECT
public:
    explicit UserStore(QObject* parent = nullptr);
    ~UserStore() override;

    // kostat.mdb, opened and kept by the code that makes the stores; a different one drops the
    // table objects.
    void attach(Database* userDb);
    // Opening in the start-up steps: kobenutzer and userdaten; close() (dropping the tables and
    // the database) and reopen() serve the compaction. Every operation below returns its value or
    // the failure; none throws.
    Status openCurrentUserTable();
    Status openUserTable();
    void close();
    Status reopen();

    bool isOpen() const { return m_db && m_db->isOpen(); }
    bool hasCurrentUserTable() const { return bool(m_current); }
    bool hasUserTable() const { return bool(m_users); }

    // The first kobenutzer record; nothing when the table is empty.
    Result<std::optional<RowValues>> currentUserRecord();
    // Writes `name` into field 0 of the first kobenutzer record, adding one when there is none.
    Status writeCurrentUser(const QString& name);

    // Field 1 of the first kobenutzer record, the Meal-Master collection opened last; an empty
    // text when there is no record. writeLastCollection() does nothing without a record.
    Result<QString> lastCollection();
    Status writeLastCollection(const QString& path);

    // Field 0 of every userdaten record, in stored order, and their number.
    Result<QStringList> names();
    Result<int> count();
    // The user's record through userindex (letter case ignored); nothing when there is none.
    Result<std::optional<RowValues>> findUser(const QString& name);

    // Reference values computed by the calculator, or typed in by hand.
    enum class Source { Calculated, Manual };
    // In one transaction: writes the fields into the user record `id`, or into a new one when
    // `id` is none; with `currentUser` also writes that name into kobenutzer. A text that does
    // not fit its field is not written. Emits userSaved.
    Status saveUser(std::optional<qint64> id, const FieldValues& fields, Source source,
                    const std::optional<QString>& currentUser = std::nullopt);
    // The store owning records in kostat.mdb that belong to a user: removeUser() has it delete
    // the records of the user's name through `removeRecordsOf`, inside its transaction; a failure
    // it returns rolls the removal back.
    void addUserRecordOwner(std::function<Status(const QString& name)> removeRecordsOf);
    // In one transaction: deletes the user record `id` and, through each owner added with
    // addUserRecordOwner(), the records of `name`.
    Status removeUser(qint64 id, const QString& name);

Q_SIGNALS:
    // A user record was written (its name as stored).
    void userSaved(const QString& name, kostmo::UserStore::Source source);

private:
    Database& db();
    Table& current();
    Table& users();
    // The bodies of saveUser() and removeUser(); they throw DbError.
    void save(std::optional<qint64> id, const FieldValues& fields, Source source,
              const std::optional<QString>& currentUser);
    void remove(qint64 id, const QString& name);

    Database* m_db = nullptr;
    std::unique_ptr<Table> m_current; // kobenutzer
    std::unique_ptr<Table> m_users;   // userdaten
    std::vector<std::function<Status(const QString&)>> m_userRecordOwners;
};

} // namespace kostmo
