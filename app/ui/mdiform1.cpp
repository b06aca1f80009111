// The main window MDIForm1: toolbar, menus, status panel, routing, users, compaction, exit.
#include "app/ui/mdiform1.h"

#include "app/backup.h"
#include "app/compaction.h"
#include "app/startup.h"
#include "app/ui/about.h"
#include "app/ui/programicon.h"
#include "app/users.h"
#include "core/usertables.h"
#include "platform/dbfailure.h"
#include "platform/ui/centre.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace kostmo {

namespace {

// Name of the dynamic property that holds a tool button's hint. addToolButton sets it and
// eventFilter recognises the buttons by it.
const char* const kHintProperty = "kostmoHint";

// Builds a captioned column for the toolbar and hands its still empty button row back through
// `row`; the caller adds the buttons. The returned group is a child of `parent`.
QWidget* toolGroup(QWidget* parent, const QString& caption, const char* labelName, QHBoxLayout** row)
{
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(2);
    auto* label = new QLabel(caption, group);
    label->setObjectName(QString::fromLatin1(labelName));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    column->addWidget(label);
    *row = new QHBoxLayout;
    (*row)->setSpacing(2);
    // Once the row belongs to the column, widgets added to it become children of `group`, even if
    // they were created with another parent.
    column->addLayout(*row);
    return group;
}

} // namespace

// An empty factory makes showModule fall back to createModuleWindow for each module.
MDIForm1::MDIForm1(AppContext& ctx, QWidget* parent) : MDIForm1(ctx, ModuleFactory(), parent) {}

// The order of the steps matters: the MDI area and the status label must exist before a module is
// shown, and the toolbar and menus fill m_moduleCommands, which setModuleCommandsEnabled walks
// through. A first start therefore comes last, with the commands locked and just the calculator
// open.
MDIForm1::MDIForm1(AppContext& ctx, ModuleFactory factory, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_moduleFactory(std::move(factory))
{
    setObjectName(QStringLiteral("MDIForm1"));
    // Closing must only hide the frame, because KostmoApp holds it and deletes it in its own
    // destructor.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(programIcon());

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Panel3D1"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    statusBar()->addWidget(m_status, 1);
    statusBar()->setSizeGripEnabled(false);

    buildToolbar();
    buildMenus();

    // 9720 x 7320 twips (648 x 488 at 96 dpi) was meant for 8-point dialog fonts; today's fonts
    // need one and a half times that to show the module windows whole, within the screen.
    QSize size(972, 732);
    if (QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size());
    // The size has been cut to the free screen area in each direction separately: with 1366 x 700
    // available, 972 x 732 becomes 972 x 700.
    resize(size);
    centreOnScreen(this);
    updateTitle();

    if (m_ctx.userState == UserState::FirstStart) {
        setModuleCommandsEnabled(false);
        showModule(Module::Calculator);
    }
}

MDIForm1::~MDIForm1()
{
    // Children die after this body; their destroyed() signals must not reach this window any more.
    const auto children = findChildren<QObject*>();
    // The handler connected in showModule changes m_modules, a member that is already destroyed
    // when the base class deletes the children. The search covers children at all depths, since
    // the module windows sit below the MDI area and not directly below this window.
    for (QObject* child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
}

// ---- building ------------------------------------------------------------------------------

QAbstractButton* MDIForm1::addToolButton(QWidget* parent, const char* name, const char* icon, const QString& hint,
                                         void (MDIForm1::*command)())
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(icon)));
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(42, 42);
    button->setToolTip(hint);
    // A click leaves the keyboard focus where it was, for example in a field of the open module.
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty(kHintProperty, hint);
    // Property and filter belong together: the filter sends the button's events to eventFilter,
    // which shows a hint only for objects that carry the property.
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, command);
    return button;
}

void MDIForm1::buildToolbar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // With this action hidden, the context menu of the main window has no entry for switching the
    // toolbar off.
    bar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, bar);

    auto* picture = new QFrame(bar);
    picture->setObjectName(QStringLiteral("Picture1"));
    // Without tracking, Qt reports mouse moves only while a button is pressed, and eventFilter
    // could not clear the status text when the pointer merely passes over the bar.
    picture->setMouseTracking(true);
    picture->installEventFilter(this);
    auto* row = new QHBoxLayout(picture);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(8);

    QHBoxLayout* main = nullptr;
    row->addWidget(toolGroup(picture, QStringLiteral("Hauptmodule"), "Label1", &main));
    main->addWidget(addToolButton(picture, "Command3D2", "food.png", QStringLiteral("Aufruf Nahrungsmitteldatenbank"),
                                  &MDIForm1::toolbarFood));
    main->addWidget(addToolButton(picture, "Command3D1", "recipes.png", QStringLiteral("Aufruf Rezeptmodul"),
                                  &MDIForm1::toolbarRecipes));
    main->addWidget(addToolButton(picture, "Command3D5", "mealmaster.png", QStringLiteral("Aufruf Meal-Master Modul"),
                                  &MDIForm1::toolbarMealMaster));

    QHBoxLayout* utilities = nullptr;
    row->addWidget(toolGroup(picture, QStringLiteral("Utilities"), "Label2", &utilities));
    utilities->addWidget(addToolButton(picture, "Command3D4", "calculator.png", QStringLiteral("Lädt Nährstoffrechner"),
                                       &MDIForm1::toolbarCalculator));
    utilities->addWidget(addToolButton(picture, "Command3D3", "statistics.png",
                                       QStringLiteral("Zeigt Statistik des ausgewählten Users"),
                                       &MDIForm1::toolbarStatistics));
    utilities->addWidget(
        addToolButton(picture, "Settings", "settings.png", QStringLiteral("Programm Setup"), &MDIForm1::openSettings));
    utilities->addWidget(addToolButton(picture, "command3d7", "compact.png", QStringLiteral("Datenbankpflege"),
                                       &MDIForm1::compactDatabaseCommand));

    // The stretch takes up the spare width and so keeps help and exit at the right edge.
    row->addStretch(1);
    auto* end = new QHBoxLayout;
    end->setSpacing(2);
    end->addWidget(addToolButton(picture, "Command3D6", "help.png", QStringLiteral("Hilfe"), &MDIForm1::openHelp));
    end->addWidget(
        addToolButton(picture, "Ende", "exit.png", QStringLiteral("Und tschueß..."), &MDIForm1::exitCommand));
    row->addLayout(end);
    row->setAlignment(end, Qt::AlignBottom);

    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->addWidget(picture);

    // The buttons are looked up by the object names given above, so a renamed button must be
    // renamed here too; otherwise findChild returns nullptr and the button is silently left out of
    // the locking. The search has to be recursive, as the buttons now belong to the group widgets.
    // Help and exit are not listed and stay usable during a first start.
    for (const char* name :
         {"Command3D1", "Command3D2", "Command3D3", "Command3D4", "Command3D5", "Settings", "command3d7"})
        m_moduleCommands.push_back(picture->findChild<QToolButton*>(QString::fromLatin1(name)));
}

// Creates a menu entry with its object name and handler. An empty key sequence means no shortcut.
// The entry does not join m_moduleCommands by itself; the caller adds it if it is to be locked
// with the others.
QAction* MDIForm1::addCommand(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                              void (MDIForm1::*command)())
{
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, command);
    return action;
}

void MDIForm1::buildMenus()
{
    QMenuBar* bar = menuBar();

    // Makes an entry of the menu bar that runs its command directly, without a submenu, and
    // registers it for locking in the same step.
    auto topCommand = [&](const char* name, const QString& caption, void (MDIForm1::*command)()) {
        QAction* action = bar->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, command);
        m_moduleCommands.push_back(action);
    };
    topCommand("nmdb", QStringLiteral("&Nahrungsmittel"), &MDIForm1::menuFood);
    topCommand("rez", QStringLiteral("&Rezepte"), &MDIForm1::menuRecipes);
    topCommand("mmaster", QStringLiteral("&MM"), &MDIForm1::menuMealMaster);

    QMenu* ut = bar->addMenu(QStringLiteral("U&tilities"));
    ut->setObjectName(QStringLiteral("ut"));
    // The title of the menu is registered as well as its entries, so locking greys out the whole
    // menu and it cannot be opened.
    m_moduleCommands.push_back(ut->menuAction());
    m_moduleCommands.push_back(addCommand(ut, "rech", QStringLiteral("Rechner"), QKeySequence(Qt::CTRL | Qt::Key_R),
                                          &MDIForm1::menuCalculator));
    m_moduleCommands.push_back(addCommand(ut, "stat", QStringLiteral("Statistik"), QKeySequence(Qt::CTRL | Qt::Key_S),
                                          &MDIForm1::menuStatistics));
    m_moduleCommands.push_back(addCommand(ut, "sete", QStringLiteral("Settings"), QKeySequence(Qt::CTRL | Qt::Key_G),
                                          &MDIForm1::openSettings));
    m_moduleCommands.push_back(addCommand(ut, "dbpfleg", QStringLiteral("Datenbankpflege"),
                                          QKeySequence(Qt::CTRL | Qt::Key_D), &MDIForm1::compactDatabaseCommand));
    ut->addSeparator();
    m_moduleCommands.push_back(
        addCommand(ut, "sichern", QStringLiteral("Daten sichern …"), QKeySequence(), &MDIForm1::backupCommand));
    m_moduleCommands.push_back(addCommand(ut, "wiederherstellen", QStringLiteral("Daten wiederherstellen …"),
                                          QKeySequence(), &MDIForm1::restoreCommand));

    QMenu* ola = bar->addMenu(QStringLiteral("&User"));
    ola->setObjectName(QStringLiteral("ola"));
    m_moduleCommands.push_back(ola->menuAction());
    m_moduleCommands.push_back(addCommand(ola, "changeuser", QStringLiteral("User &wechseln"),
                                          QKeySequence(Qt::CTRL | Qt::Key_W), &MDIForm1::switchUserCommand));
    m_moduleCommands.push_back(addCommand(ola, "newuser", QStringLiteral("User &hinzufügen"),
                                          QKeySequence(Qt::CTRL | Qt::Key_H), &MDIForm1::addUserCommand));
    m_moduleCommands.push_back(addCommand(ola, "deluser", QStringLiteral("User &löschen"),
                                          QKeySequence(Qt::CTRL | Qt::Key_L), &MDIForm1::deleteUserCommand));
    m_moduleCommands.push_back(addCommand(ola, "schowuser", QStringLiteral("User &anzeigen"),
                                          QKeySequence(Qt::CTRL | Qt::Key_A), &MDIForm1::showUsersCommand));

    QMenu* infas = bar->addMenu(QStringLiteral("&Info"));
    infas->setObjectName(QStringLiteral("infas"));
    m_moduleCommands.push_back(addCommand(infas, "inf", QStringLiteral("Über Kostmo"), {}, &MDIForm1::openAbout));
    // Not added to m_moduleCommands, unlike the entry above it, so F1 works while the other
    // commands are locked.
    addCommand(infas, "kostmohilfe1", QStringLiteral("Hilfe Index "), QKeySequence(Qt::Key_F1), &MDIForm1::openHelp);
}

// ---- frame ---------------------------------------------------------------------------------

void MDIForm1::setStatusText(const QString& text)
{
    m_status->setText(text);
}

QString MDIForm1::statusText() const
{
    return m_status->text();
}

void MDIForm1::updateTitle()
{
    // Takes the user's name at the moment of the call; after a change of m_ctx.currentUser the
    // title stays as it was until this runs again.
    setWindowTitle(mainWindowTitle(m_ctx.currentUser));
}

// Keeps the status panel in step with the pointer: entering a tool button shows its hint, leaving
// it or moving over the bar itself clears the panel. The event is never swallowed here but passed
// on to the base class, so the buttons go on working as usual.
bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    const QVariant hint = watched->property(kHintProperty);
    if (hint.isValid()) {
        // The cast relies on addToolButton, which sets the property on QToolButton objects.
        auto* button = static_cast<QWidget*>(watched);
        // A locked button shows no hint, but leaving clears the panel in either state, so a button
        // that is locked under the pointer leaves no text behind.
        if (event->type() == QEvent::Enter && button->isEnabled())
            setStatusText(hint.toString());
        else if (event->type() == QEvent::Leave)
            setStatusText(QString());
    } else if (watched->objectName() == QLatin1String("Picture1") && event->type() == QEvent::MouseMove) {
        setStatusText(QString());
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIForm1::keepStatusEmptyWhenClosed(QObject* window)
{
    // Reacts to the destruction of the window, not to hiding it. About sets WA_DeleteOnClose, so
    // closing it is enough. With `this` as context the connection ends together with the frame.
    connect(window, &QObject::destroyed, this, [this] { setStatusText(QString()); });
}

// Returns the module's own widget, not the subwindow around it; callers that need the frame take
// it from m_modules.
QWidget* MDIForm1::module(Module m) const
{
    auto it = m_modules.find(m);
    if (it == m_modules.end() || !it->second)
        return nullptr;
    return it->second->widget();
}

QWidget* MDIForm1::showModule(Module m)
{
    // A module has at most one registered window. One that is already there is brought to the
    // front with its contents as they are; nothing is loaded again here.
    if (QWidget* w = module(m)) {
        QMdiSubWindow* sub = m_modules[m];
        sub->show();
        sub->raise();
        m_mdi->setActiveSubWindow(sub);
        w->update();
        return w;
    }
    // The factory passed to the constructor is asked first. If there is none, or it returns
    // nullptr for this module, the standard window is created.
    QWidget* w = m_moduleFactory ? m_moduleFactory(m, *this) : nullptr;
    if (!w)
        w = createModuleWindow(m, *this);
    if (!w)
        return nullptr;
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    // Closing the subwindow destroys it together with the module widget, and the handler connected
    // below then removes the entry from m_modules.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    m_modules[m] = sub;
    // The pointer is compared because closeModule deletes with a delay: by the time the old window
    // dies, a new one of the same module may be registered, as after openFoodEditor, and its entry
    // must stay. `sub` serves only for this comparison and is not dereferenced, since the object
    // is already being destroyed.
    connect(sub, &QObject::destroyed, this, [this, m, sub] {
        auto it = m_modules.find(m);
        if (it != m_modules.end() && it->second == sub)
            m_modules.erase(it);
        setStatusText(QString());
    });
    // New module windows open at the top left, each one a step below the ones already open.
    const int step = 24 * int(m_mdi->subWindowList().size() - 1);
    // The list already contains the new window, hence the minus one: the first window opens at 0,
    // 0 and the third at 48, 48. A window hidden by closeModule still counts until its delayed
    // deletion.
    sub->move(step, step);
    sub->show();
    return w;
}

// Takes the module out of m_modules at once, so module() returns nullptr and showModule creates a
// new window even before the old one is gone. A module that is not open is ignored.
void MDIForm1::closeModule(Module m)
{
    auto it = m_modules.find(m);
    if (it == m_modules.end())
        return;
    QMdiSubWindow* sub = it->second;
    m_modules.erase(it);
    if (sub) {
        // Deleted later: the call may come from a handler of that very window. Until then it
        // follows no store.
        if (QWidget* w = sub->widget()) {
            // Cuts the connections that have the module widget itself as receiver, so a change in
            // a store during the wait does not refresh a window that is on its way out.
            // Connections made with a child widget as receiver are not covered.
            for (QObject* store : {static_cast<QObject*>(&m_ctx.foods()), static_cast<QObject*>(&m_ctx.users()),
                                   static_cast<QObject*>(&m_ctx.intake())})
                QObject::disconnect(store, nullptr, w, nullptr);
        }
        // Hiding sends no close event, so code in a module's closeEvent does not run on this path.
        sub->hide();
        sub->deleteLater();
    }
}

void MDIForm1::openFoodEditor(bool change, std::optional<qint64> id)
{
    // The editor is never reused: an open one is dropped first, so showModule has to build a new
    // window for the given food or mode.
    closeModule(Module::FoodEditor);
    startFoodEditor(showModule(Module::FoodEditor), change, id);
}

void MDIForm1::closeModules(std::initializer_list<Module> modules)
{
    for (Module m : modules)
        closeModule(m);
}

StatisticsHooks* MDIForm1::statistics() const
{
    // The result is nullptr both when the statistics window is not open and when its widget does
    // not implement the interface, so callers have to test it.
    return qobject_cast<StatisticsHooks*>(module(Module::Statistics));
}

void MDIForm1::setModuleCommandsEnabled(bool enabled)
{
    // Remembered because openMealMasterFiles must know whether it may open a module or has to keep
    // its files waiting.
    m_commandsEnabled = enabled;
    // The list mixes menu actions and tool buttons, which share no setEnabled in their common base
    // QObject; hence the two casts.
    for (QObject* command : m_moduleCommands) {
        if (auto* action = qobject_cast<QAction*>(command))
            action->setEnabled(enabled);
        else if (auto* widget = qobject_cast<QWidget*>(command))
            widget->setEnabled(enabled);
    }
    // Files that came during the first start.
    if (enabled && !m_waitingFiles.isEmpty())
        QTimer::singleShot(0, this, [this] { openMealMasterFiles({}); });
}

// Entry point for files from the command line, from a later start and from the delayed call in
// setModuleCommandsEnabled. New files join the waiting ones first, so a call with an empty list
// simply works off what is still waiting.
void MDIForm1::openMealMasterFiles(const QStringList& files)
{
    m_waitingFiles += files;
    if (m_waitingFiles.isEmpty())
        return;
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // The window has come to the front by now even if the files cannot be read yet. They stay in
    // m_waitingFiles, and setModuleCommandsEnabled(true) calls this method again for them.
    if (!m_commandsEnabled || m_ended)
        return;
    QWidget* mm = showModule(Module::MealMaster);
    // The list is emptied before the import begins, so a further call arriving while it runs does
    // not import the same files twice.
    importMealMasterFiles(mm, std::exchange(m_waitingFiles, {}));
}

void MDIForm1::fillStatistics()
{
    // Also fills a window that was already open, so the figures are renewed each time the command
    // is used.
    showModule(Module::Statistics);
    if (StatisticsHooks* s = statistics())
        s->fill();
}

// ---- routing -------------------------------------------------------------------------------

void MDIForm1::toolbarFood()
{
    BusyPointer busy(m_ctx.dialogs());
    showModule(Module::FoodBrowser);
}

void MDIForm1::menuFood()
{
    BusyPointer busy(m_ctx.dialogs());
    showModule(Module::FoodBrowser);
}

void MDIForm1::toolbarRecipes()
{
    showModule(Module::RecipeBrowser);
}

void MDIForm1::menuRecipes()
{
    BusyPointer busy(m_ctx.dialogs());
    showModule(Module::RecipeBrowser);
}

void MDIForm1::toolbarMealMaster()
{
    showModule(Module::MealMaster);
}

void MDIForm1::menuMealMaster()
{
    BusyPointer busy(m_ctx.dialogs());
    showModule(Module::MealMaster);
}

void MDIForm1::toolbarCalculator()
{
    // The toolbar closes four modules before it shows the calculator. The menu command below opens
    // the calculator first and closes only the food browser and the statistics, so recipes and
    // Meal-Master stay open there.
    closeModules({Module::FoodBrowser, Module::Statistics, Module::RecipeBrowser, Module::MealMaster});
    showModule(Module::Calculator);
}

void MDIForm1::menuCalculator()
{
    {
        // The inner block ends the life of `busy` before the other windows are closed.
        BusyPointer busy(m_ctx.dialogs());
        showModule(Module::Calculator);
    }
    closeModules({Module::FoodBrowser, Module::Statistics});
}

void MDIForm1::toolbarStatistics()
{
    // The statistics are filled while the calculator is still open; it is closed only afterwards.
    // menuStatistics leaves the calculator open altogether.
    fillStatistics();
    closeModules({Module::Calculator, Module::FoodBrowser});
}

void MDIForm1::menuStatistics()
{
    closeModule(Module::FoodBrowser);
    fillStatistics();
}

void MDIForm1::openSettings()
{
    // An open food editor is not in this list and stays.
    closeModules(
        {Module::FoodBrowser, Module::Statistics, Module::Calculator, Module::RecipeBrowser, Module::MealMaster});
    // The settings window is no MDI child and has no entry in m_modules. An existing one is only
    // brought to the front; a new one comes from the factory or, failing that, from
    // createSettingsWindow.
    if (!m_settings) {
        QWidget* w = m_settingsFactory ? m_settingsFactory(*this) : nullptr;
        if (!w)
            w = createSettingsWindow(*this);
        if (!w)
            return;
        m_settings = w;
        keepStatusEmptyWhenClosed(w);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void MDIForm1::openHelp()
{
    m_ctx.help().showHelp(m_ctx.dataPath(QStringLiteral("kostmo.hlp")), QStringLiteral("index"));
}

void MDIForm1::openAbout()
{
    // While the window is open, a second call creates no other one but raises the first.
    if (!m_about) {
        m_about = new About(this);
        keepStatusEmptyWhenClosed(m_about);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void MDIForm1::showDbError(const QString& text)
{
    showDatabaseError(m_ctx.dialogs(), text);
}

// ---- exit and compaction -------------------------------------------------------------------

void MDIForm1::recordCurrentUser()
{
    // On a first start there is no user yet whose name could be kept for the next start.
    if (m_ctx.userState == UserState::FirstStart)
        return;
    // A user being added exists only once the calculator has saved it.
    const Status written = m_ctx.userState == UserState::AddingUser ? m_ctx.users().writeCurrentUser(m_userBeforeAdd)
                                                                    : writeCurrentUser(m_ctx);
    // A failure is shown but not passed on, so it does not stop exitCommand or closeEvent from
    // ending the program.
    if (!written)
        showDatabaseError(m_ctx.dialogs(), written.failure());
}

void MDIForm1::exitCommand()
{
    // The user must be recorded before endProgram sets m_ended, because closeEvent does no
    // recording after that.
    recordCurrentUser();
    endProgram();
}

void MDIForm1::endProgram()
{
    if (m_ended)
        return;
    // Set before the signal goes out, so a receiver that calls endProgram again or closes the
    // window does not start the ending a second time.
    m_ended = true;
    Q_EMIT programEnded();
    // A handler takes the place of the normal ending: with one set, this method neither closes
    // windows nor quits the application.
    if (m_endHandler) {
        m_endHandler();
        return;
    }
    // Put off until control is back in the event loop, so the command that called this can return
    // first. The close events that follow find m_ended set and record nothing more. The context is
    // qApp and not this window, so the call survives the window's deletion.
    QTimer::singleShot(0, qApp, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
}

void MDIForm1::closeEvent(QCloseEvent* event)
{
    // Closing the frame leaves the program like the exit command.
    if (!m_ended) {
        // Reached only when the frame is closed directly, for example with its title bar button.
        // After endProgram these steps have been dealt with and the event just goes on to the base
        // class.
        recordCurrentUser();
        m_ended = true;
        Q_EMIT programEnded();
        if (m_endHandler)
            m_endHandler();
    }
    QMainWindow::closeEvent(event);
}

void MDIForm1::compactDatabaseCommand()
{
    FileRequest request;
    request.title = QStringLiteral("Datenbank komprimieren");
    request.filter = QStringLiteral("MM Datenbanken (*.mdb)|*.mdb");
    request.filterIndex = 1;
    QString dir = m_ctx.programDir;
    // Cuts separators off the end but keeps at least one character: "/data/kostmo//" becomes
    // "/data/kostmo", while "/" stays as it is.
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    request.initialDir = dir;
    request.mustExist = true;
    const std::optional<QString> chosen = m_ctx.dialogs().openFile(request);
    if (!chosen || chosen->isEmpty())
        return;

    CompactionOutcome outcome;
    {
        BusyPointer busy(m_ctx.dialogs());
        // Runs in a block of its own so that `busy` is gone before one of the messages below
        // opens.
        outcome = compactChosenDatabase(m_ctx, *chosen);
    }
    if (outcome.result != CompactionResult::Done) {
        showDbError(compactionMessage(outcome));
        return;
    }
    m_ctx.dialogs().message(kCompactionDone, kProgramTitle, MsgIcon::None, MsgButtons::Ok);
    // Success ends the program without recordCurrentUser, unlike exitCommand. Since m_ended is
    // then set, closing the frame does not write the user either.
    endProgram();
}

// ---- backup and restore --------------------------------------------------------------------

BackupSources MDIForm1::backupSources()
{
    QString collection;
    // An open collection takes precedence and its path is used without a test; the remembered one
    // is asked for only when none is open.
    if (m_ctx.mealMaster->isOpen()) {
        collection = m_ctx.mealMaster->path();
    } else {
        // Quiet: without a remembered collection the backup holds the program's own files.
        collection = m_ctx.users().lastCollection().valueOr(QString());
        // An empty path fails this test too, so what remains is either an existing file or an
        // empty string for "no collection".
        if (!QFileInfo::exists(collection))
            collection.clear();
    }
    return {m_ctx.programDir, m_ctx.iniFile(), collection};
}

void MDIForm1::backupCommand()
{
    FileRequest request;
    request.title = QStringLiteral("Daten sichern");
    request.filter = QStringLiteral("Kostmo-Sicherungen (*.zip)|*.zip");
    QString dir = m_ctx.programDir;
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    request.initialDir = dir;
    // The ISO date makes the names sort by day: on 5 March 2024 the proposal is
    // kostmo-sicherung-2024-03-05.zip. A second backup on the same day gets the same proposal.
    request.fileName = QStringLiteral("kostmo-sicherung-%1.zip").arg(m_ctx.clock().today().toString(Qt::ISODate));
    const std::optional<QString> chosen = m_ctx.dialogs().saveFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    BackupOutcome outcome;
    {
        BusyPointer busy(m_ctx.dialogs());
        // The date comes from the program's clock, as in the proposed name, but the time of day
        // comes from the system.
        outcome = writeBackup(backupSources(), *chosen, QDateTime(m_ctx.clock().today(), QTime::currentTime()));
    }
    if (!outcome.ok()) {
        showDbError(outcome.message);
        return;
    }
    m_ctx.dialogs().message(QStringLiteral("Die Daten wurden in %1 gesichert.").arg(QDir::toNativeSeparators(*chosen)),
                            kProgramTitle, MsgIcon::None, MsgButtons::Ok);
}

void MDIForm1::restoreCommand()
{
    FileRequest request;
    request.title = QStringLiteral("Daten wiederherstellen");
    request.filter = QStringLiteral("Kostmo-Sicherungen (*.zip)|*.zip");
    request.mustExist = true;
    const std::optional<QString> chosen = m_ctx.dialogs().openFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    // Anything but an explicit Yes leaves here, before a file has been touched.
    if (m_ctx.dialogs().message(QStringLiteral("Alle Daten werden durch die Sicherung ersetzt; die jetzigen Dateien "
                                               "bleiben als .vorher daneben. Wiederherstellen?"),
                                kProgramTitle, MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
        return;
    BackupOutcome outcome;
    {
        BusyPointer busy(m_ctx.dialogs());
        // The paths are those in force now, not ones remembered from the time of the backup;
        // backupSources() serves both directions.
        outcome = restoreBackup(backupSources(), *chosen);
    }
    if (!outcome.ok()) {
        showDbError(outcome.message);
        return;
    }
    m_ctx.dialogs().message(QStringLiteral("Die Daten wurden wiederhergestellt. Starten Sie das Programm neu !"),
                            kProgramTitle, MsgIcon::None, MsgButtons::Ok);
    // As after compaction, the program ends without recording the current user, so this window
    // writes no user name over the restored data.
    endProgram();
}

} // namespace kostmo
