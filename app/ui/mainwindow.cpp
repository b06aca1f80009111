// The main window MDIForm1: frame, status panel and the module windows.
#include "app/ui/mainwindow.h"

#include "app/startup.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace kostmo {

// Frame window that keeps at most one registered window per module in an MDI area. showModule
// looks the module up in m_modules and brings its window to the front, or creates, wraps and
// registers it. closeModule removes it again, and a window that the user closes drops its own
// entry through its destroyed signal. The hook accessors cast the open module's widget to an
// interface and give nullptr when it is closed or lacks that interface.
MainWindow::MainWindow(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdi);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Panel3D1"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    statusBar()->addWidget(m_status, 1);

    // 9720 x 7320 twips at 96 dpi.
    resize(648, 488);
    updateTitle();
}

MainWindow::~MainWindow() = default;

void MainWindow::setStatusText(const QString& text)
{
    m_status->setText(text);
}

QString MainWindow::statusText() const
{
    return m_status->text();
}

void MainWindow::updateTitle()
{
    setWindowTitle(mainWindowTitle(m_ctx.currentUser));
}

QWidget* MainWindow::module(Module m) const
{
    auto it = m_modules.find(m);
    if (it == m_modules.end() || !it->second)
        return nullptr;
    return it->second->widget();
}

QWidget* MainWindow::showModule(Module m)
{
    if (QWidget* w = module(m)) {
        QMdiSubWindow* sub = m_modules[m];
        sub->show();
        sub->raise();
        m_mdi->setActiveSubWindow(sub);
        w->update();
        return w;
    }
    QWidget* w = createModuleWindow(m, *this);
    if (!w)
        return nullptr;
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    m_modules[m] = sub;
    // Here sub serves only as an address to compare: an entry that by now belongs to a newer
    // window of the same module stays.
    connect(sub, &QObject::destroyed, this, [this, m, sub] {
        auto it = m_modules.find(m);
        if (it != m_modules.end() && it->second == sub)
            m_modules.erase(it);
    });
    sub->show();
    return w;
}

void MainWindow::closeModule(Module m)
{
    auto it = m_modules.find(m);
    if (it == m_modules.end())
        return;
    QMdiSubWindow* sub = it->second;
    // The entry goes first, so that module() no longer finds the window while it closes and the
    // destroyed handler has nothing left to erase.
    m_modules.erase(it);
    if (sub) {
        // close() gives the window its close event; the delete after it removes the window at
        // once, whatever the answer to that event was.
        sub->close();
        delete sub;
    }
}

FoodBrowserHooks* MainWindow::foodBrowser() const
{
    return dynamic_cast<FoodBrowserHooks*>(module(Module::FoodBrowser));
}

StatisticsHooks* MainWindow::statistics() const
{
    return dynamic_cast<StatisticsHooks*>(module(Module::Statistics));
}

void MainWindow::setModuleCommandsEnabled(bool) {}

} // namespace kostmo
