// The help window.
#include "platform/ui/qthelpviewer.h"
#include "tests/testlib/widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <functional>
#include <gtest/gtest.h>

namespace kostmo {
namespace {

// Takes a help viewer through a missing file, a first display, a jump inside the open window,
// closing and reopening. Both tests write a small HTML file to a temporary folder and judge the
// outcome by the widgets the viewer hands out. After a close they deliver the pending deferred
// deletions and then expect the viewer to report no window.
TEST(QtHelpViewer, ShowsTheFileAtTheAnchorInOneWindow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kostmo.hlp"));
    {
        // The inner block ends the life of the QFile, which flushes and closes it before the
        // viewer reads the path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray html = "<html><body><a name=\"index\"></a><h1>Kostmo Hilfe</h1>";
        // So many paragraphs make the text much taller than the window, so the scroll position
        // shows which anchor was reached.
        for (int i = 0; i < 300; ++i)
            html += "<p>Absatz " + QByteArray::number(i) + "</p>";
        html += "<a name=\"ende\"></a><h2>Ende \xC3\xA4</h2></body></html>";
        f.write(html);
    }

    QtHelpViewer viewer;
    // A failed call must not leave an empty window behind.
    EXPECT_FALSE(viewer.showHelp(dir.filePath(QStringLiteral("fehlt.hlp")), QStringLiteral("index")));
    EXPECT_EQ(viewer.window(), nullptr);

    ASSERT_TRUE(viewer.showHelp(file, QStringLiteral("index")));
    QWidget* window = viewer.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("Hilfe"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kostmo Hilfe"));
    EXPECT_TRUE(window->isVisible());
    QTextBrowser* text = viewer.browser();
    ASSERT_TRUE(text && text->window() == window);
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Ende ä")));
    const QScrollBar* bar = text->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_LT(bar->value(), bar->maximum() / 10);

    ASSERT_TRUE(viewer.showHelp(file, QStringLiteral("ende")));
    EXPECT_EQ(viewer.window(), window);
    // The second anchor stands at the very end: with a maximum of 5000 the bar must be beyond
    // 4500.
    EXPECT_GT(bar->value(), bar->maximum() * 9 / 10);

    // Closed by the user: the next call opens a new window.
    window->close();
    // No event loop runs here, so the deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer.window(), nullptr);
    ASSERT_TRUE(viewer.showHelp(file, QStringLiteral("index")));
    EXPECT_NE(viewer.window(), nullptr);
}

// The window closes with its button and with Esc, also while the text has the focus.
TEST(QtHelpViewer, ClosesWithItsButtonAndEsc)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kostmo.hlp"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><a name=\"index\"></a><p>Hilfe</p></body></html>");
    }
    QtHelpViewer viewer;
    // The lambdas ask the viewer for its window when they run, because each round opens a new one.
    const std::function<void()> ways[] = {
        [&] {
            auto* close = viewer.window()->findChild<QPushButton*>(QStringLiteral("Schliessen"));
            // This leaves only the lambda; the loop goes on and checks the window itself.
            ASSERT_TRUE(close);
            EXPECT_EQ(close->text(), QStringLiteral("Schließen"));
            test::click(close);
        },
        [&] {
            test::focus(viewer.browser());
            test::pressKey(viewer.window(), Qt::Key_Escape);
        },
        [&] {
            test::focus(viewer.window());
            test::pressKey(viewer.window(), Qt::Key_Escape);
        },
    };
    for (const auto& closeIt : ways) {
        ASSERT_TRUE(viewer.showHelp(file, QStringLiteral("index")));
        ASSERT_TRUE(viewer.window() && viewer.window()->isVisible());
        closeIt();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(viewer.window(), nullptr);
    }
}

} // namespace
} // namespace kostmo
