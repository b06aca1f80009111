// The main window's user commands: switch, add, delete and list users.
#include "app/ui/mdiform1.h"

#include "app/ui/userlist.h"
#include "app/ui/usershow.h"
#include "app/users.h"
#include "core/usertables.h"
#include "platform/dbfailure.h"

namespace kostmo {

// Carries out the main window's commands for switching, adding, deleting and listing users. The
// work on the user store is done by the functions of app/users.h; the code here closes modules,
// asks for input and turns results into messages. Switching runs in two steps: the command opens a
// list, and a click there calls switchToUser(). Adding only puts the new name and the state
// AddingUser into the context and then opens the calculator, which saves the user. A failed read
// of the names comes back as an empty list after its message, so callers simply stop on an empty
// list.
QStringList MDIForm1::listedUserNames()
{
    const Result<QStringList> names = userNames(m_ctx);
    if (!names) {
        showDatabaseError(m_ctx.dialogs(), names.failure());
        return {};
    }
    return names.value();
}

void MDIForm1::switchUserCommand()
{
    closeModule(Module::Statistics);
    const QStringList names = listedUserNames();
    if (names.isEmpty())
        return;
    // An open list is reused. The signal is connected only when a new one is built, so one click
    // leads to one call of switchToUser().
    auto* list = qobject_cast<Userlist*>(m_userList.data());
    if (!list) {
        list = new Userlist(this);
        connect(list, &Userlist::userChosen, this, &MDIForm1::switchToUser);
        keepStatusEmptyWhenClosed(list);
        m_userList = list;
    }
    // Set on each call, so a reused window also shows users added or deleted since it was opened.
    list->setNames(names);
    list->show();
    list->raise();
    list->activateWindow();
}

void MDIForm1::switchToUser(const QString& name)
{
    BusyPointer busy(m_ctx.dialogs());
    closeModules({Module::Calculator, Module::FoodBrowser});
    // After a failure the list stays open for another choice, but the two modules closed above
    // stay closed.
    if (const Status switched = kostmo::switchUser(m_ctx, name); !switched) {
        showDatabaseError(m_ctx.dialogs(), switched.failure());
        return;
    }
    // The food browser was closed above: it shows the new user's figures when it opens next.
    updateTitle();
    if (m_userList)
        m_userList->close();
}

// Checks run from the store's room to the name's form to its duplicates, and the context changes
// only when all have passed. If A is current and B, then C, are added before B is saved,
// m_userBeforeAdd still holds A, because the state is already AddingUser the second time.
void MDIForm1::addUserCommand()
{
    closeModules(
        {Module::FoodBrowser, Module::Statistics, Module::Calculator, Module::RecipeBrowser, Module::MealMaster});
    // Tested before the prompt, so nobody types a name that could not be stored.
    const Result<bool> room = roomForAnotherUser(m_ctx);
    if (!room) {
        showDatabaseError(m_ctx.dialogs(), room.failure());
        return;
    }
    if (!room.value()) {
        m_ctx.dialogs().message(
            QStringLiteral("Es sind maximal 5 User möglich. Löschen Sie unter 'Benutzer löschen' einen Benutzer"),
            kProgramTitle, MsgIcon::None, MsgButtons::Ok);
        return;
    }
    // A prompt that returns no value becomes an empty name, which the check below ends without a
    // message.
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
    const Result<bool> exists = userExists(m_ctx, name);
    if (!exists) {
        showDatabaseError(m_ctx.dialogs(), exists.failure());
        return;
    }
    if (exists.value()) {
        showDbError(kUserExistsText);
        return;
    }
    // Until the calculator saves the new user, the one before stays the user to record at exit.
    if (m_ctx.userState != UserState::AddingUser)
        m_userBeforeAdd = m_ctx.currentUser;
    m_ctx.currentUser = name;
    // Set after the test above, which needs the old state to decide whether the current user is to
    // be remembered.
    m_ctx.userState = UserState::AddingUser;
    setModuleCommandsEnabled(false);
    showModule(Module::Calculator);
}

void MDIForm1::deleteUserCommand()
{
    const QString name =
        m_ctx.dialogs()
            .input(QStringLiteral("Geben Sie den Namen des zu löschenden Benutzers ein"), kProgramTitle)
            .value_or(QString());
    const Result<DeleteUserResult> result = deleteUser(m_ctx, name);
    if (!result) {
        showDatabaseError(m_ctx.dialogs(), result.failure());
        return;
    }
    switch (result.value()) {
    case DeleteUserResult::IsCurrentUser:
        m_ctx.dialogs().message(QStringLiteral("Der zur Zeit aktive User kann nicht gelöscht werden !"),
                                QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::Ok);
        break;
    case DeleteUserResult::NotFound:
        m_ctx.dialogs().message(QStringLiteral("User nicht gelöscht, bzw. nicht vorhanden"), kProgramTitle,
                                MsgIcon::None, MsgButtons::Ok);
        break;
    // A successful deletion gives no message.
    case DeleteUserResult::Deleted:
        break;
    }
}

void MDIForm1::showUsersCommand()
{
    const QStringList names = listedUserNames();
    if (names.isEmpty())
        return;
    // Reused like the switch list, but no signal is connected: this window only shows the names.
    auto* show = qobject_cast<Usershow*>(m_userShow.data());
    if (!show) {
        show = new Usershow(this);
        keepStatusEmptyWhenClosed(show);
        m_userShow = show;
    }
    show->setNames(names);
    show->show();
    show->raise();
    show->activateWindow();
}

} // namespace kostmo
