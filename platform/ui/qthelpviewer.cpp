// The help viewer: a help window showing the HTML help file.
#include "platform/ui/qthelpviewer.h"

#include "platform/ui/centre.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kostmo {

namespace {

// The help window: the text and a close button; Esc closes it too.
class HelpWindow : public QWidget {
public:
    HelpWindow()
    {
        setObjectName(QStringLiteral("Hilfe"));
        setWindowTitle(QStringLiteral("Kostmo Hilfe"));
        // Closing destroys the window and its browser, which sets the viewer's QPointers to null;
        // the next showHelp then builds a new window.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        browser = new QTextBrowser(this);
        browser->setObjectName(QStringLiteral("Hilfetext"));
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("Schliessen"));
        connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
        layout->addWidget(buttons);
        resize(640, 560);
    }

    QTextBrowser* browser = nullptr;

protected:
    // A plain QWidget does not close on Esc as a QDialog does. Esc with a modifier goes to the
    // base class like other keys.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

} // namespace

// The window has no parent to delete it. If it was closed and destroyed before, the pointer is
// null and the delete does nothing.
QtHelpViewer::~QtHelpViewer()
{
    delete m_window.data();
}

// The file is checked first, so a failed call leaves an open help window as it was.
bool QtHelpViewer::showHelp(const QString& file, const QString& anchor)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return false;

    // An open window is reused and keeps its place; only a new one is centred.
    if (!m_window) {
        // A window of its own without a parent: the viewer owns it and deletes it.
        auto* window = new HelpWindow;
        m_window = window;
        m_browser = window->browser;
        centreOnScreen(window);
    }
    // The resource type is given so that the file is read as HTML whatever its suffix.
    m_browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Must follow setSource, because the anchor is looked up in the loaded document.
    if (!anchor.isEmpty())
        m_browser->scrollToAnchor(anchor);
    return true;
}

} // namespace kostmo
