// Writing a whole file in one step: the new content replaces the old file only when all of it
// reached the disk.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace kostmo {

// Writes `bytes` to `path` through a temporary file beside it. Every write and the final flush
// are checked before the temporary file replaces `path` (QSaveFile::commit() alone reports
// success when its last flush fails, and small writes stay in its buffer until then). On failure
// the old file stays as it was, nothing is left behind, and `error` gets
// "PATH kann nicht geschrieben werden: CAUSE".
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for a file written piece by piece: each write and the final flush are checked;
// commit() replaces the old file only when all of it reached the disk, else nothing is left.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString& path);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    bool open();
    bool write(const QByteArray& bytes);
    bool commit();
    // Drops what was written; the old file stays.
    void cancel();
    // "PATH kann nicht geschrieben werden: CAUSE" after a failure.
    QString error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kostmo
