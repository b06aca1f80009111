// Writing a whole file in one step: the new content replaces the old file only when all of it
// reached the disk.
#pragma once

#include <QByteArray>
#include <QString>

namespace kostmo {

// Writes `bytes` to `path` through a temporary file beside it. Every write and the final flush
// are checked before the temporary file replaces `path` (QSaveFile::commit() alone reports
// success when its last flush fails, and small writes stay in its buffer until then). On failure
// the old file stays as it was, nothing is left behind, and `error` gets
// "PATH kann nicht geschrieben werden: CAUSE".
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace kostmo
