// The help viewer: a help window showing the HTML help file.
#include "platform/ui/qthelpviewer.h"

#include "platform/ui/centre.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace kostmo {

QtHelpViewer::~QtHelpViewer()
{
    delete m_window.data();
}

bool QtHelpViewer::showHelp(const QString& file, const QString& anchor)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return false;

    if (!m_window) {
        m_window = new QTextBrowser;
        m_window->setObjectName(QStringLiteral("Hilfe"));
        m_window->setWindowTitle(QStringLiteral("Kostmo Hilfe"));
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setOpenExternalLinks(true);
        m_window->resize(640, 560);
        centreOnScreen(m_window);
    }
    m_window->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (!anchor.isEmpty())
        m_window->scrollToAnchor(anchor);
    return true;
}

} // namespace kostmo
