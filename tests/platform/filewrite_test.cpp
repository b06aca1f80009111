// Writing whole files: the new content or the old file, never a part, also on a full disk.
#include "platform/filewrite.h"
#include "tests/testlib/fulldisk.h"
#include "tests/testlib/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kostmo {
namespace {

TEST(WriteWholeFile, ReplacesAFileWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("export.csv"));
    QString error;
    ASSERT_TRUE(writeWholeFile(file, "alt", &error)) << error.toStdString();
    ASSERT_TRUE(writeWholeFile(file, "neu;1", &error)) << error.toStdString();
    EXPECT_EQ(test::fileBytes(file), QByteArray("neu;1"));

    const QString missing = dir.filePath(QStringLiteral("fehlt/export.csv"));
    EXPECT_FALSE(writeWholeFile(missing, "x", &error));
    EXPECT_EQ(error, QDir::toNativeSeparators(missing) +
                         QStringLiteral(" kann nicht geschrieben werden: Das Verzeichnis existiert nicht."));
}

TEST(WriteWholeFile, FullDiskKeepsTheOldFile)
{
    test::FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    const QString file = disk.path(QStringLiteral("ko20.ini"));
    test::writeFile(file, "[Allgemeines]\nAutojoker=1\n");
    disk.fill();

    // Small enough to stay in the write buffer until the last flush, and larger than that buffer.
    for (const qsizetype size : {qsizetype(40), qsizetype(200000)}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(writeWholeFile(file, QByteArray(size, 'x'), &error));
        EXPECT_EQ(error, file + QStringLiteral(" kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz "
                                               "mehr frei."));
        EXPECT_EQ(test::fileBytes(file), QByteArray("[Allgemeines]\nAutojoker=1\n"));
        EXPECT_EQ(test::filesIn(disk.path(QString())), QStringList{QStringLiteral("ko20.ini")});
    }

    disk.unfill();
    QString error;
    EXPECT_TRUE(writeWholeFile(file, "neu", &error)) << error.toStdString();
    EXPECT_EQ(test::fileBytes(file), QByteArray("neu"));
}

} // namespace
} // namespace kostmo
