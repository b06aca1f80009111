// Failures of the database layer, by the kinds the handlers tell apart.
#pragma once

#include <QString>
#include <stdexcept>

namespace kostmo {

enum class DbErrorKind {
    NoCurrentRecord, // 3021: read/edit/delete without a current record
    NullValue,       // 94: an empty value read where a value is needed
    Damaged,         // 3049: damaged file or not a database where a database was expected
    ValueDoesNotFit, // 3163: text longer than its field, number outside a 16-bit field, not a number
    NoSuchTable,     // 3265: table (or index) that does not exist
    RecordDeleted,   // 3167: the current record was deleted
    FileInUse,       // 3356: open in this run (compaction), or another program holds its lock
    OtherVersion,    // 3343: an Access/Jet file of a version this engine cannot read
    NotADatabase,    // 3044: the file is no database at all (compaction, open)
    FileNotFound,    // 3024: opening a database file that does not exist
    ReadOnly,        // 3051: a write to a database that cannot be written
    Other,
};

class DbError : public std::runtime_error {
public:
    DbError(DbErrorKind kind, const QString& message);

    DbErrorKind kind() const { return m_kind; }
    // The engine's error number for this kind (3021, 94, 3049, ...).
    int code() const;
    QString message() const { return QString::fromUtf8(what()); }
    // How many errors of kind Damaged this process has raised.
    static int damageCount();

private:
    DbErrorKind m_kind;
};

int dbErrorCode(DbErrorKind kind);

// What the user is told about a database file: "Die Datei diaet.mdb in /pfad ist beschädigt."
QString databaseFileMessage(const QString& path, const QString& cause);
inline const QString kFileDamaged = QStringLiteral("ist beschädigt");
inline const QString kFileInUseElsewhere = QStringLiteral("wird gerade von einem anderen Programm verwendet");

} // namespace kostmo
