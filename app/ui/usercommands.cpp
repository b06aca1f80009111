// The main window's user commands: switch, add, delete and list users.
#include "app/ui/mainwindow.h"

#include "app/ui/userlist.h"
#include "app/ui/usershow.h"
#include "app/users.h"
#include "app/usertables.h"

namespace kostmo {

QStringList MainWindow::listedUserNames()
{
    try {
        return userNames(m_ctx);
    } catch (const DbError& e) {
        showDbError(e.message());
        return {};
    }
}

void MainWindow::switchUserCommand()
{
    closeModule(Module::Statistics);
    const QStringList names = listedUserNames();
    if (names.isEmpty())
        return;
    auto* list = qobject_cast<UserListWindow*>(m_userList.data());
    if (!list) {
        list = new UserListWindow(this);
        connect(list, &UserListWindow::userChosen, this, &MainWindow::switchToUser);
        keepStatusEmptyWhenClosed(list);
        m_userList = list;
    }
    list->setNames(names);
    list->show();
    list->raise();
    list->activateWindow();
}

void MainWindow::switchToUser(const QString& name)
{
    BusyPointer busy(m_ctx.dialogs());
    closeModules({Module::Calculator, Module::FoodBrowser});
    try {
        kostmo::switchUser(m_ctx, name);
    } catch (const DbError& e) {
        showDbError(e.message());
        return;
    }
    // The food browser was closed above: it shows the new user's figures when it opens next.
    updateTitle();
    if (m_userList)
        m_userList->close();
}

void MainWindow::addUserCommand()
{
    closeModules(
        {Module::FoodBrowser, Module::Statistics, Module::Calculator, Module::RecipeBrowser, Module::MealMaster});
    try {
        if (!roomForAnotherUser(m_ctx)) {
            m_ctx.dialogs().message(
                QStringLiteral("Es sind maximal 5 User möglich. Löschen Sie unter 'Benutzer löschen' einen Benutzer"),
                kProgramTitle, MsgIcon::None, MsgButtons::Ok);
            return;
        }
    } catch (const DbError& e) {
        showDbError(e.message());
        return;
    }
    const QString name = m_ctx.dialogs()
                             .input(QStringLiteral("Geben Sie Ihren Namen ein !"), QStringLiteral("Neuer User"))
                             .value_or(QString());
    switch (checkNewUserName(name)) {
    case NewNameCheck::Empty:
        return;
    case NewNameCheck::TooLong:
        showDbError(QStringLiteral("Der Username darf maximal 20 Zeichen lang sein"));
        return;
    case NewNameCheck::Ok:
        break;
    }
    m_ctx.currentUser = name;
    m_ctx.userState = UserState::AddingUser;
    setModuleCommandsEnabled(false);
    showModule(Module::Calculator);
}

void MainWindow::deleteUserCommand()
{
    const QString name =
        m_ctx.dialogs()
            .input(QStringLiteral("Geben Sie den Namen des zu löschenden Benutzers ein"), kProgramTitle)
            .value_or(QString());
    DeleteUserResult result;
    try {
        result = deleteUser(m_ctx, name);
    } catch (const DbError& e) {
        showDbError(e.message());
        return;
    }
    switch (result) {
    case DeleteUserResult::IsCurrentUser:
        m_ctx.dialogs().message(QStringLiteral("Der zur Zeit aktive User kann nicht gelöscht werden !"),
                                QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::Ok);
        break;
    case DeleteUserResult::NotFound:
        m_ctx.dialogs().message(QStringLiteral("User nicht gelöscht, bzw. nicht vorhanden"), kProgramTitle,
                                MsgIcon::None, MsgButtons::Ok);
        break;
    case DeleteUserResult::Deleted:
        break;
    }
}

void MainWindow::showUsersCommand()
{
    const QStringList names = listedUserNames();
    if (names.isEmpty())
        return;
    auto* show = qobject_cast<UserShowWindow*>(m_userShow.data());
    if (!show) {
        show = new UserShowWindow(this);
        keepStatusEmptyWhenClosed(show);
        m_userShow = show;
    }
    show->setNames(names);
    show->show();
    show->raise();
    show->activateWindow();
}

} // namespace kostmo
