// Writing a whole file in one step.
#include "platform/filewrite.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>

namespace kostmo {

namespace {

// The system's text for the common causes, in German whatever the system's language.
QString causeOf(const QFileDevice& file)
{
    // QFileDevice does not hand out the errno value, so its text is compared with the system's
    // wording for each known code. Both texts follow the same system language, so the match works
    // in any of them.
    const QString text = file.errorString();
    struct Known {
        int code;
        const char* cause;
    };
    static const Known known[] = {
        {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei."},
        {EDQUOT, "Der zugeteilte Speicherplatz ist aufgebraucht."},
        {EROFS, "Der Datenträger ist schreibgeschützt."},
        {EACCES, "Zugriff verweigert."},
        {ENOENT, "Das Verzeichnis existiert nicht."},
        {EIO, "Ein- oder Ausgabefehler des Datenträgers."},
    };
    for (const Known& k : known) {
        if (text == qt_error_string(k.code))
            return QString::fromUtf8(k.cause);
    }
    // A cause outside the table keeps the wording it came with.
    return text.isEmpty() ? QStringLiteral("Unbekannter Fehler.") : text;
}

} // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    if (written && file.commit())
        return true;
    // The message is built before cancelWriting(), which puts its own error text over the cause.
    if (error)
        *error =
            QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), causeOf(file));
    file.cancelWriting(); // the temporary file goes, the old file stays
    return false;
}

struct WholeFileWriter::Impl {
    QSaveFile file;
    QString path;
    bool failed = false;
    QString cause; // taken when it fails, before the file is dropped
    // Keeps the first cause: commit() calls this again after a failed write, when the file may
    // report something else.
    void fail()
    {
        if (!failed)
            cause = causeOf(file);
        failed = true;
    }
    explicit Impl(const QString& p) : file(p), path(p) {}
};

WholeFileWriter::WholeFileWriter(const QString& path) : d(std::make_unique<Impl>(path)) {}

WholeFileWriter::~WholeFileWriter()
{
    // After a successful commit the file is closed and this does nothing.
    cancel();
}

bool WholeFileWriter::open()
{
    if (!d->file.open(QIODevice::WriteOnly))
        d->fail();
    return !d->failed;
}

bool WholeFileWriter::write(const QByteArray& bytes)
{
    // A short write counts as a failure. The failure sticks, so later pieces are skipped and
    // commit() returns false too.
    if (!d->failed && d->file.write(bytes) != bytes.size())
        d->fail();
    return !d->failed;
}

bool WholeFileWriter::commit()
{
    if (!d->failed && d->file.flush() && d->file.commit())
        return true;
    d->fail();
    cancel();
    return false;
}

void WholeFileWriter::cancel()
{
    if (d->file.isOpen())
        d->file.cancelWriting();
}

QString WholeFileWriter::error() const
{
    // Once failed, the stored cause is used, since cancel() may have changed the file's own error
    // text.
    return QStringLiteral("%1 kann nicht geschrieben werden: %2")
        .arg(QDir::toNativeSeparators(d->path), d->failed ? d->cause : causeOf(d->file));
}

} // namespace kostmo
