// The program's icon: the windows show the picture that the installed menu entry names.
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "tests/testlib/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kostmo;

namespace {

// A pixmap keeps its pixels premultiplied: the file is compared the same way.
QImage pixels(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The Icon= line of the installed menu entry.
QString desktopIconName(const QString& desktopFile)
{
    QFile f(desktopFile);
    // A file that cannot be opened gives the same empty name as an entry without an Icon= line, so
    // the caller's check for an empty name covers both.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // The first match wins. The prefix is five characters long, so "Icon=abc " gives "abc"
        // after mid(5) and trimming.
        if (line.startsWith(QLatin1String("Icon=")))
            return line.mid(5).trimmed();
    }
    return {};
}

} // namespace

TEST(ProgramIcon, WindowsShowTheIconOfTheInstalledMenuEntry)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // With both streams merged, the readAll() in the exit code check also shows what the install
    // step wrote to its error stream.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(KOSTMO_CMAKE), {QStringLiteral("--install"), QStringLiteral(KOSTMO_BUILD_DIR),
                                                 QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString share = prefix.filePath(QStringLiteral("share"));
    const QString name = desktopIconName(share + QStringLiteral("/applications/de.kostmo.Kostmo.desktop"));
    ASSERT_FALSE(name.isEmpty());
    const QDir hicolor(share + QStringLiteral("/icons/hicolor"));
    // The pattern picks directories named by size, such as 48x48; a name without an x is passed
    // over.
    const QStringList sizes = hicolor.entryList({QStringLiteral("*x*")}, QDir::Dirs);
    // Without this minimum an empty listing would let the loop below pass without comparing a
    // single picture.
    ASSERT_GE(sizes.size(), 4) << sizes.join(u' ').toStdString();

    test::TestEnv env;
    env.install();
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    auto app = env.startProgram();
    ASSERT_TRUE(app && app->mainWindow());
    const QIcon window = app->mainWindow()->windowIcon();
    const QIcon dialogs = QApplication::windowIcon(); // windows without an icon of their own
    for (const QString& size : sizes) {
        SCOPED_TRACE(size.toStdString());
        const QImage installed(hicolor.filePath(size + QStringLiteral("/apps/") + name + QStringLiteral(".png")));
        ASSERT_FALSE(installed.isNull());
        // The icon is asked for at the installed picture's own size. QIcon scales pictures down
        // but not up, so a size missing from the icon comes back resampled or smaller and the
        // comparison fails.
        EXPECT_EQ(pixels(window.pixmap(installed.size()).toImage()), pixels(installed));
        EXPECT_EQ(pixels(dialogs.pixmap(installed.size()).toImage()), pixels(installed));
    }
}
