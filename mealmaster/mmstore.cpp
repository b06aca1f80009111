// MmStore: a Meal-Master collection on one store file, through the database layer.
#include "mealmaster/mmstore.h"

#include "platform/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>

namespace kostmo {

using namespace Qt::StringLiterals;

namespace {

// Keeps one collection file open and maps records to the rows of its table by position, with the
// table's bookmark as record id. Lookups and writes share a single table cursor, so a method
// positions it first and then reads or writes; search() opens recordsets of its own and leaves
// that cursor alone. open() ends the former collection before it looks at the new file. Writes
// report through Impl::changed(), which emits at once or, inside transaction(), leaves one signal
// for after the commit. A process-wide list of open files lets create() tell a file in use from
// one that merely exists.
const QString kNotMealMaster = u"Dies ist keine Meal-Master Datenbank"_s;
const QString kNotAccess =
    u"Dies ist keine Access Datenbank. Meal-Master Rezepte werden nur im Access Format gespeichert"_s;
const QString kExists = u"Diese Datenbank kann nicht neu angelegt werden, sie existiert bereits!"_s;
const QString kInUse = u"Kein Datenbankzugriff, Datei wird zur Zeit benötigt"_s;
const QString kTargetNotMealMaster = u"Diese Datenbank ist nicht für Meal Master Rezepte ausgelegt! Wählen Sie eine "
                                     u"andere Datenbank aus, oder legen Sie zuerst eine neue an !"_s;

// canonicalFilePath() is empty for a file that does not exist, hence the fallback to the absolute
// path. For existing files, two spellings or a symbolic link give the same string, which the
// comparisons in create() and copyTo() rely on.
QString canonical(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

// A field value as stored: empty texts are empty fields.
QVariant stored(const MmRecord& r, int pos)
{
    const QVariant v = r.field(pos);
    // A null string counts as empty too, so both become an invalid QVariant. A number such as 0 is
    // no string and passes through unchanged.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return {};
    return v;
}

// The search index of mmrezepte: title and categories kept as a compact copy, the directions by
// their words, answering in title order.
const QStringList& indexedFields()
{
    static const QStringList fields = {QString::fromLatin1(mmrezepte::kTitleField),
                                       QString::fromLatin1(mmrezepte::kCategoriesField),
                                       QString::fromLatin1(mmrezepte::kDirectionsField)};
    return fields;
}

// Every collection open in this process, so that creating over one is refused as in use.
// Process-wide on purpose: the file may be held by any store of the process, not only by this one.
QStringList& openFiles()
{
    // Two stores on the same file add two entries, and release() takes out one, so the file stays
    // listed until the last of them has closed.
    static QStringList files;
    return files;
}

} // namespace

struct MmStore::Impl {
    MmStore* self = nullptr;
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> table; // mmrezepte on its index Titel: lookups, adds, edits, deletes
    QString path;
    QString canonicalPath;
    TableDef def;
    int txDepth = 0;
    bool dirty = false;
    bool committing = false; // a commit runs on a worker thread: nothing may use the database

    void require() const
    {
        if (!db)
            throw DbError(DbErrorKind::Other, u"Es ist keine Meal-Master Datenbank geöffnet"_s);
        if (committing)
            throw DbError(DbErrorKind::FileInUse, kInUse);
    }

    // Also clears up after an open() that failed halfway, so each member may still be unset here.
    // The table goes before the database it was opened from.
    void release()
    {
        table.reset();
        if (db) {
            // Runs from the destructor as well, where an escaping exception would end the program;
            // the members below must be reset in either case.
            try {
                db->close();
            } catch (const DbError&) {
            }
        }
        db.reset();
        if (!canonicalPath.isEmpty())
            openFiles().removeOne(canonicalPath);
        canonicalPath.clear();
        path.clear();
    }

    // Positions the table on a record; false when it does not exist. A damaged or locked file
    // is a failure, not a missing record.
    bool moveTo(qint64 id) const
    {
        try {
            table->moveToBookmark(id);
        } catch (const DbError& e) {
            if (e.kind() == DbErrorKind::Damaged || e.kind() == DbErrorKind::FileInUse)
                throw;
            return false;
        }
        return table->hasCurrent();
    }

    // Expects the table to stand on a record, which moveTo() has to confirm first. Position pos
    // means the same field in the record and in the table.
    MmRecord current() const
    {
        MmRecord r;
        for (int pos = 0; pos < mmrezepte::kFieldCount; ++pos)
            r.setField(pos, table->value(pos));
        return r;
    }

    // Writes the fields into the edit buffer; those that do not fit are listed and left as they were.
    // A new record's buffer starts empty: its empty fields need no writing.
    void fillBuffer(const MmRecord& r, MmWriteResult& result, bool fresh = false)
    {
        for (int pos = 0; pos < mmrezepte::kFieldCount; ++pos) {
            try {
                QVariant value = stored(r, pos);
                if (fresh && !value.isValid())
                    continue;
                table->setValue(pos, value);
            } catch (const DbError& e) {
                if (e.kind() != DbErrorKind::ValueDoesNotFit)
                    throw;
                result.skippedFields.push_back(pos);
            }
        }
    }

    void changed()
    {
        if (txDepth > 0)
            dirty = true;
        else
            Q_EMIT self->changed();
    }
};

MmStore::MmStore(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->self = this;
}

// Releases the file without emitting closed().
MmStore::~MmStore()
{
    d->release();
}

MmStatus MmStore::create(const QString& path)
{
    const QFileInfo fi(path);
    if (path.trimmed().isEmpty() || fi.fileName().isEmpty() || fi.isDir())
        return {MmStatus::InvalidName, QString()};
    if (fi.exists()) {
        if (openFiles().contains(canonical(path)))
            return {MmStatus::InUse, kInUse};
        return {MmStatus::Exists, kExists};
    }
    try {
        // Records of 1 to 2 KB and the index's blocks read in bulk: 16 KB pages.
        auto db = Database::create(path, QLatin1String(kGeneralSortOrder), 16384);
        db->createTable(mmrezepte::definition());
        db->buildSearchIndex(QString::fromLatin1(mmrezepte::kTable), indexedFields(),
                             QString::fromLatin1(mmrezepte::kTitleField));
        db->close();
    } catch (const DbError& e) {
        QFile::remove(path);
        return {MmStatus::Failed, e.message()};
    }
    return {};
}

MmStatus MmStore::open(const QString& path)
{
    // Not while a transaction of this store runs (an import reporting progress, say).
    if (d->txDepth > 0 || d->committing)
        return {MmStatus::InUse, kInUse};
    const bool wasOpen = isOpen();
    d->release();
    if (wasOpen)
        Q_EMIT closed();
    switch (databaseFileKind(path)) {
    case DatabaseFileKind::Missing:
        return {MmStatus::Missing, u"Die Datei %1 wurde nicht gefunden."_s.arg(path)};
    case DatabaseFileKind::AccessJet:
    case DatabaseFileKind::Other:
        return {MmStatus::NotAccess, kNotAccess};
    case DatabaseFileKind::Store:
        break;
    }
    try {
        d->db = Database::open(path);
        const QString name = QString::fromLatin1(mmrezepte::kTable);
        if (!d->db->hasTable(name) || d->db->tableDefinition(name).fieldCount() < mmrezepte::kFieldCount) {
            d->release();
            return {MmStatus::NotMealMaster, kNotMealMaster};
        }
        d->def = d->db->tableDefinition(name);
        d->table = d->db->openTable(name);
        d->table->setIndex(QString::fromLatin1(mmrezepte::kIndex));
        d->path = path;
        d->canonicalPath = canonical(path);
        openFiles().append(d->canonicalPath);
    } catch (const DbError& e) {
        d->release();
        if (e.kind() == DbErrorKind::FileInUse)
            return {MmStatus::InUse, e.message()};
        if (e.kind() == DbErrorKind::Damaged)
            return {MmStatus::Damaged, e.message()};
        if (e.kind() == DbErrorKind::NoSuchTable)
            return {MmStatus::NotMealMaster, kNotMealMaster};
        return {MmStatus::Failed, e.message()};
    }
    Q_EMIT opened(path);
    return {};
}

bool MmStore::closeOrThrow()
{
    if (!isOpen())
        return false;
    if (d->txDepth > 0 || d->committing)
        throw DbError(DbErrorKind::FileInUse, kInUse);
    d->release();
    Q_EMIT closed();
    return true;
}

bool MmStore::isOpen() const
{
    return d->db != nullptr;
}

QString MmStore::path() const
{
    return d->path;
}

namespace {

// Where the collections that passed the page check are noted, one line each:
// path, then what the file looked like.
QString checkedListPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(u"kostmo/geprueft.txt"_s);
}

QString fileStamp(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return u"%1 %2 %3.%4 %5.%6"_s.arg(qint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(qint64(st.st_ctim.tv_sec))
        .arg(qint64(st.st_ctim.tv_nsec));
}

QStringList checkedLines()
{
    QFile f(checkedListPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void noteChecked(const QString& path)
{
    const QString stamp = fileStamp(path);
    if (stamp.isEmpty())
        return;
    QStringList lines;
    for (const QString& line : checkedLines())
        if (line.section(u'\t', 0, 0) != path)
            lines << line;
    lines << path + u'\t' + stamp;
    // A handful of collections is what people keep; the oldest notes go first.
    while (lines.size() > 50)
        lines.removeFirst();
    QDir().mkpath(QFileInfo(checkedListPath()).absolutePath());
    QSaveFile f(checkedListPath());
    const QByteArray data = lines.join(u'\n').toUtf8() + '\n';
    // Only a cache: a note that cannot be written means the next command checks again.
    if (f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush())
        f.commit();
}

} // namespace

MmStatus MmStore::checkPages() const
{
    if (!d->db)
        return {MmStatus::Failed, u"Es ist keine Meal-Master Datenbank geöffnet"_s};
    const QString stamp = fileStamp(d->canonicalPath);
    if (!stamp.isEmpty() && checkedLines().contains(d->canonicalPath + u'\t' + stamp))
        return {};
    try {
        d->db->checkIntegrity();
    } catch (const DbError& e) {
        return {e.kind() == DbErrorKind::Damaged ? MmStatus::Damaged : MmStatus::Failed, e.message()};
    }
    noteChecked(d->canonicalPath);
    return {};
}

void MmStore::markChecked() const
{
    if (d->db)
        noteChecked(d->canonicalPath);
}

bool MmStore::searchIndexReady() const
{
    if (!d->db)
        return false;
    return d->db->searchIndexState(d->def.name) == SearchIndexState::Ready;
}

bool MmStore::buildSearchIndexOrThrow(const std::function<bool(qint64 done, qint64 total)>& progress)
{
    d->require();
    if (d->txDepth > 0)
        throw DbError(DbErrorKind::FileInUse, kInUse);
    return d->db->buildSearchIndex(d->def.name, indexedFields(), QString::fromLatin1(mmrezepte::kTitleField), progress);
}

MmTitleList MmStore::searchOrThrow(const MmSearch& criteria, MmTitles titles) const
{
    const bool withTitles = titles == MmTitles::With;
    d->require();
    const QString titleField = QString::fromLatin1(mmrezepte::kTitleField);
    if (searchIndexReady()) {
        // The records and titles in the window's order straight from the index; else one set in
        // that order, its members from the index where it can.
        std::optional<Database::IndexedTexts> found =
            d->db->searchIndexed(d->def.name, criteria.criterion(), titleField, withTitles);
        if (found)
            return {std::move(found->ids), std::move(found->texts)};
        auto set = d->db->openRecordset(d->def.name, criteria.criterion(), SortClause{titleField, true});
        MmTitleList out;
        out.ids = set->bookmarks();
        if (!withTitles)
            return out;
        const QList<QVariant> column = set->column(mmrezepte::Titel);
        out.titles.reserve(column.size());
        for (const QVariant& t : column)
            out.titles.push_back(t.toString());
        return out;
    }
    // The title condition runs on the title-sorted set; the other fields are matched in one
    // pass over the table in stored order, cheaper than sorting their matches by title.
    const Criterion all = criteria.criterion();
    Criterion titleOnly;
    Criterion others;
    for (const Criterion::Term& t : all.terms()) {
        if (titleOnly.isEmpty() && d->def.position(t.field) == mmrezepte::Titel)
            titleOnly.andLike(t.field, t.value.toString());
        else
            others.andLike(t.field, t.value.toString());
    }
    // Members of the other conditions by record id (ids are positive rowids).
    std::vector<bool> member;
    if (!others.isEmpty()) {
        const std::vector<qint64> ids = d->db->openRecordset(d->def.name, others)->bookmarks();
        if (ids.empty())
            return {};
        for (qint64 id : ids) {
            if (id < 0)
                continue;
            if (static_cast<size_t>(id) >= member.size())
                member.resize(static_cast<size_t>(id) + 1 + member.size() / 2, false);
            member[static_cast<size_t>(id)] = true;
        }
    }
    const auto isMember = [&](qint64 id) {
        return id >= 0 && static_cast<size_t>(id) < member.size() && member[static_cast<size_t>(id)];
    };
    // The window's order: the title in the store's collation, equal titles in stored order.
    auto set =
        d->db->openRecordset(d->def.name, titleOnly, SortClause{QString::fromLatin1(mmrezepte::kTitleField), true});
    const std::vector<qint64> ids = set->bookmarks();
    const QList<QVariant> column = withTitles ? set->column(mmrezepte::Titel) : QList<QVariant>();
    MmTitleList out;
    if (others.isEmpty()) {
        out.ids = ids;
        out.titles.reserve(column.size());
        for (const QVariant& t : column)
            out.titles.push_back(t.toString());
        return out;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!isMember(ids[i]))
            continue;
        out.ids.push_back(ids[i]);
        if (withTitles)
            out.titles.push_back(column.value(static_cast<qsizetype>(i)).toString());
    }
    return out;
}

int MmStore::countOrThrow() const
{
    d->require();
    return d->table->recordCount();
}

std::optional<MmRecord> MmStore::recordOrThrow(qint64 id) const
{
    d->require();
    if (!d->moveTo(id))
        return std::nullopt;
    return d->current();
}

void MmStore::recordsOrThrow(const std::vector<qint64>& ids, const std::function<bool(qint64, MmRecord&&)>& take) const
{
    d->require();
    d->db->readRecords(QString::fromLatin1(mmrezepte::kTable), ids,
                       [&](qint64 id, const std::vector<QVariant>* fields) {
                           if (!fields)
                               return true;
                           MmRecord r;
                           for (int pos = 0; pos < mmrezepte::kFieldCount; ++pos)
                               r.setField(pos, (*fields)[static_cast<size_t>(pos)]);
                           return take(id, std::move(r));
                       });
}

std::optional<qint64> MmStore::findTitleOrThrow(const QString& title) const
{
    d->require();
    if (title.isEmpty())
        return std::nullopt;
    d->table->seek(title);
    if (d->table->noMatch())
        return std::nullopt;
    return d->table->bookmark();
}

MmWriteResult MmStore::insertOrThrow(const MmRecord& record)
{
    d->require();
    MmWriteResult result;
    d->table->addNew();
    try {
        d->fillBuffer(record, result, true);
        d->table->update();
    } catch (...) {
        d->table->cancelUpdate();
        throw;
    }
    result.id = d->table->bookmark();
    d->changed();
    return result;
}

MmWriteResult MmStore::updateOrThrow(qint64 id, const MmRecord& record)
{
    d->require();
    if (!d->moveTo(id))
        return {};
    MmWriteResult result;
    d->table->edit();
    try {
        d->fillBuffer(record, result);
        d->table->update();
    } catch (...) {
        d->table->cancelUpdate();
        throw;
    }
    result.id = id;
    d->changed();
    return result;
}

bool MmStore::removeOrThrow(qint64 id)
{
    d->require();
    if (!d->moveTo(id))
        return false;
    d->table->remove();
    d->changed();
    return true;
}

int MmStore::removeManyOrThrow(const std::vector<qint64>& ids)
{
    d->require();
    int n = 0;
    transactionOrThrow([&] {
        for (qint64 id : ids)
            n += removeOrThrow(id) ? 1 : 0;
    });
    return n;
}

MmCopyResult MmStore::copyToOrThrow(const std::vector<qint64>& ids, const QString& targetPath, const QString& option)
{
    d->require();
    MmCopyResult result;
    const bool same = canonical(targetPath) == canonical(d->path);
    MmStore other;
    MmStore* target = this;
    if (!same) {
        const MmStatus st = other.open(targetPath);
        if (!st.ok()) {
            result.status = st;
            if (st.code == MmStatus::NotMealMaster)
                result.status.message = kTargetNotMealMaster;
            return result;
        }
        target = &other;
    }
    const bool overwrite = option == "1"_L1;
    const bool always = option == "2"_L1;
    const bool ignore = option == "3"_L1;
    if (!overwrite && !always && !ignore)
        return result;
    target->transactionOrThrow([&] {
        for (qint64 id : ids) {
            const std::optional<MmRecord> r = recordOrThrow(id);
            if (!r)
                continue;
            if (always) {
                target->insertOrThrow(*r);
                ++result.copied;
                continue;
            }
            const std::optional<qint64> found = target->findTitleOrThrow(r->title);
            if (found && overwrite) {
                target->updateOrThrow(*found, *r);
                ++result.copied;
            } else if (!found) {
                target->insertOrThrow(*r);
                ++result.copied;
            }
        }
    });
    return result;
}

bool MmStore::inTransaction() const
{
    return d->txDepth > 0;
}

void MmStore::transactionOrThrow(const std::function<void()>& work, const std::function<void()>& wait)
{
    d->require();
    Transaction tx(*d->db);
    ++d->txDepth;
    try {
        work();
    } catch (...) {
        --d->txDepth;
        if (d->txDepth == 0)
            d->dirty = false;
        throw;
    }
    --d->txDepth;
    if (wait && d->txDepth == 0) {
        // Whatever `wait` lets run (a window closing, say) finds the collection in use.
        d->committing = true;
        try {
            tx.commit(wait);
        } catch (...) {
            d->committing = false;
            throw;
        }
        d->committing = false;
    } else
        tx.commit();
    if (d->txDepth == 0 && d->dirty) {
        d->dirty = false;
        Q_EMIT changed();
    }
}

} // namespace kostmo
