// Whole files, for tests.
#include "tests/testlib/testfiles.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kostmo::test {

// Writes and reads files as raw bytes, without newline translation, since neither open asks for
// text mode.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An empty file gives empty bytes, so the marker keeps the two cases apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace kostmo::test
