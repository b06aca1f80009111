// The main window MDIForm1: multiple-document frame, toolbar, menus, status panel, routing.
#pragma once

#include "app/appcontext.h"
#include "app/backup.h"
#include "core/modulehooks.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace kostmo {

class MDIForm1 : public QMainWindow, public ModuleHost {
    Q_OBJECT
public:
    // Replaces createModuleWindow (tests plug in stand-in windows); returning nullptr falls back
    // to createModuleWindow.
    using ModuleFactory = std::function<QWidget*(Module, MDIForm1&)>;

    explicit MDIForm1(AppContext& ctx, QWidget* parent = nullptr);
    // With a module factory that is already used while loading (the calculator at a first start).
    MDIForm1(AppContext& ctx, ModuleFactory factory, QWidget* parent = nullptr);
    ~MDIForm1() override;

    AppContext& context() const { return m_ctx; }
    QMdiArea* mdiArea() const { return m_mdi; }

    // ModuleHost
    void setStatusText(const QString& text) override;
    void updateTitle() override;
    void setModuleCommandsEnabled(bool enabled) override;
    void closeModule(Module m) override;
    void openFoodEditor(bool change, std::optional<qint64> id) override;

    QString statusText() const;

    // The open module window, or nullptr.
    QWidget* module(Module m) const;
    // Shows the module window (creating it when needed) as a child of the frame; nullptr when
    // the module is not available.
    QWidget* showModule(Module m);

    StatisticsHooks* statistics() const;

    bool moduleCommandsEnabled() const { return m_commandsEnabled; }

    // Shows the statistics window and fills it.
    void fillStatistics();

    // Comes to the front and imports the files in the Meal-Master window (a file handed over by
    // the desktop or by a later start). During a first start they wait until the module
    // commands are enabled.
    void openMealMasterFiles(const QStringList& files);

    // Ends the program: after the exit command or a compaction. Runs the end handler when one is
    // set, otherwise closes every window and quits the event loop.
    void endProgram();
    bool programHasEnded() const { return m_ended; }
    void setEndProgramHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

    // As the constructor's factory; likewise for createSettingsWindow.
    void setModuleFactory(ModuleFactory factory) { m_moduleFactory = std::move(factory); }
    using WindowFactory = std::function<QWidget*(MDIForm1&)>;
    void setSettingsFactory(WindowFactory factory) { m_settingsFactory = std::move(factory); }

Q_SIGNALS:
    void programEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void buildMenus();
    QAbstractButton* addToolButton(QWidget* parent, const char* name, const char* icon, const QString& hint,
                                   void (MDIForm1::*command)());
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                        void (MDIForm1::*command)());
    void closeModules(std::initializer_list<Module> modules);
    void keepStatusEmptyWhenClosed(QObject* window);

    // Toolbar and menu commands.
    void toolbarFood();
    void menuFood();
    void toolbarRecipes();
    void menuRecipes();
    void toolbarMealMaster();
    void menuMealMaster();
    void toolbarCalculator();
    void menuCalculator();
    void toolbarStatistics();
    void menuStatistics();
    void openSettings();
    void compactDatabaseCommand();
    void backupCommand();
    void restoreCommand();
    BackupSources backupSources();
    void openHelp();
    void openAbout();
    void exitCommand();

    // User commands.
    void switchUserCommand();
    void switchToUser(const QString& name);
    void addUserCommand();
    void deleteUserCommand();
    void showUsersCommand();

    void recordCurrentUser();
    void showDbError(const QString& text);
    // Every user's name in stored order; a database failure is shown and gives none.
    QStringList listedUserNames();

    AppContext& m_ctx;
    QMdiArea* m_mdi = nullptr;
    QLabel* m_status = nullptr;
    std::map<Module, QMdiSubWindow*> m_modules;

    std::vector<QObject*> m_moduleCommands;
    bool m_commandsEnabled = true;
    bool m_ended = false;
    std::function<void()> m_endHandler;
    ModuleFactory m_moduleFactory;
    WindowFactory m_settingsFactory;

    QPointer<QWidget> m_settings;
    QPointer<QWidget> m_userList;
    QPointer<QWidget> m_userShow;
    QString m_userBeforeAdd;
    QPointer<QWidget> m_about;
    QStringList m_waitingFiles;
};

// Creates the window of a module as a child widget of `main`; nullptr for modules not built yet.
QWidget* createModuleWindow(Module m, MDIForm1& main);
// Imports the files in a Meal-Master window made by createModuleWindow; false for another window.
bool importMealMasterFiles(QWidget* mealMaster, const QStringList& files);
// Fills a food editor made by createModuleWindow for adding or for changing the food `id`.
void startFoodEditor(QWidget* editor, bool change, std::optional<qint64> id);
// Creates the settings dialog (a top-level window); nullptr until it is built.
QWidget* createSettingsWindow(MDIForm1& main);
// Shows the open settings dialog of `main`, or a new one, in front.
class Settingss;
Settingss* showSettingsDialog(MDIForm1& main);

} // namespace kostmo
