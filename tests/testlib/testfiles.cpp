// Whole files, for tests.
#include "tests/testlib/testfiles.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kostmo::test {

// Writes, reads and damages whole files for tests. The ASSERT macros record a failure and leave
// only the helper, so the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void overwritePageHolding(const QString& path, const QByteArray& marker)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    const QByteArray bytes = f.readAll();
    ASSERT_GE(bytes.size(), 100) << path.toStdString();
    // The page size is stored high byte first: 0x10 0x00 gives 4096. The value 1 means 65536,
    // which does not fit in two bytes.
    int pageSize = (static_cast<uchar>(bytes[16]) << 8) | static_cast<uchar>(bytes[17]);
    if (pageSize == 1)
        pageSize = 65536;
    const qsizetype at = bytes.indexOf(marker);
    // Also catches a missing marker, where indexOf gives -1.
    ASSERT_GE(at, pageSize) << "marker not found after the first page";
    // Integer division rounds down to the page start: offset 9000 with 4096-byte pages seeks to
    // 8192.
    ASSERT_TRUE(f.seek(at / pageSize * pageSize));
    ASSERT_EQ(f.write(QByteArray(pageSize, '\x5a')), pageSize);
}

} // namespace kostmo::test
