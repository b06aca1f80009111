// The main window MDIForm1: multiple-document frame, toolbar, menus, status panel, routing.
#pragma once

#include "app/appcontext.h"
#include "app/ui/modulehooks.h"

#include <QMainWindow>
#include <map>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace kostmo {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppContext& context() const { return m_ctx; }
    QMdiArea* mdiArea() const { return m_mdi; }

    // Status panel Panel3D1.
    void setStatusText(const QString& text);
    QString statusText() const;

    // "Kostmo v2.0 [user]" from the shared state's current user.
    void updateTitle();

    // The open module window, or nullptr.
    QWidget* module(Module m) const;
    // Shows the module window (creating it when needed) as a child of the frame; nullptr when
    // the module is not available.
    QWidget* showModule(Module m);
    void closeModule(Module m);

    FoodBrowserHooks* foodBrowser() const;
    StatisticsHooks* statistics() const;

    // Enables or disables the module commands together.
    void setModuleCommandsEnabled(bool enabled);

private:
    AppContext& m_ctx;
    QMdiArea* m_mdi = nullptr;
    QLabel* m_status = nullptr;
    std::map<Module, QMdiSubWindow*> m_modules;
};

// Creates the window of a module as a child widget of `main`; nullptr for modules not built yet.
QWidget* createModuleWindow(Module m, MainWindow& main);

} // namespace kostmo
