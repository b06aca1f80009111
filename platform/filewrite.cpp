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
    return text.isEmpty() ? QStringLiteral("Unbekannter Fehler.") : text;
}

} // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    if (written && file.commit())
        return true;
    if (error)
        *error =
            QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), causeOf(file));
    file.cancelWriting(); // the temporary file goes, the old file stays
    return false;
}

} // namespace kostmo
