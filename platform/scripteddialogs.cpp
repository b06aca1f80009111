// Dialog layer for tests: answers from a queue and records everything shown.
#include "platform/scripteddialogs.h"

#include <algorithm>

namespace kostmo {

namespace {

// Plays the user in tests: a dialog call records what it would show, takes the first queued answer
// of its own kind and returns that. The answer methods append to one shared queue, so a test fills
// it before the dialog opens, and order matters only among answers of the same kind. A missing or
// unsuitable answer is reported through fail, and the dialog then returns a neutral result such as
// "cancelled", so the calling code can continue. Busy calls use no answers; they are only counted
// and checked for balance.
QString kindName(ScriptedDialogs::Kind kind)
{
    switch (kind) {
    case ScriptedDialogs::Kind::Message:
        return QStringLiteral("message box");
    case ScriptedDialogs::Kind::Input:
        return QStringLiteral("input box");
    case ScriptedDialogs::Kind::OpenFile:
        return QStringLiteral("file open dialog");
    case ScriptedDialogs::Kind::SaveFile:
        return QStringLiteral("file save dialog");
    case ScriptedDialogs::Kind::PrinterSetup:
        return QStringLiteral("printer setup");
    }
    return QString();
}

QString resultName(MsgResult r)
{
    switch (r) {
    case MsgResult::Ok:
        return QStringLiteral("Ok");
    case MsgResult::Cancel:
        return QStringLiteral("Cancel");
    case MsgResult::Yes:
        return QStringLiteral("Yes");
    case MsgResult::No:
        return QStringLiteral("No");
    }
    return QString();
}

// Whether the box has a button for this result; Cancel, for instance, does not fit a YesNo box.
bool fits(MsgResult r, MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return r == MsgResult::Ok;
    case MsgButtons::OkCancel:
        return r == MsgResult::Ok || r == MsgResult::Cancel;
    case MsgButtons::YesNo:
        return r == MsgResult::Yes || r == MsgResult::No;
    case MsgButtons::YesNoCancel:
        return r == MsgResult::Yes || r == MsgResult::No || r == MsgResult::Cancel;
    }
    return false;
}

// What a box answers when nobody chose: the button that changes nothing.
MsgResult safeResult(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::YesNo:
        return MsgResult::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
        return MsgResult::Cancel;
    }
    return MsgResult::Cancel;
}

} // namespace

// The result is not checked here because the buttons are known only once the box appears;
// message() does that.
void ScriptedDialogs::answerMessage(MsgResult result)
{
    Answer a;
    a.kind = Kind::Message;
    a.result = result;
    m_answers.push_back(a);
}

// An empty optional means the user cancels. The caller gets the same value when no answer is
// queued, but only that case counts as a failure.
void ScriptedDialogs::answerInput(std::optional<QString> text)
{
    Answer a;
    a.kind = Kind::Input;
    a.text = std::move(text);
    m_answers.push_back(a);
}

// Leaves the choice at 0, so the answer also serves openFileWithChoice and picks the first entry.
void ScriptedDialogs::answerOpenFile(std::optional<QString> path)
{
    Answer a;
    a.kind = Kind::OpenFile;
    a.text = std::move(path);
    m_answers.push_back(a);
}

// The index is checked only when the dialog appears, since the request holds the list of entries.
void ScriptedDialogs::answerOpenFile(const QString& path, int choice)
{
    Answer a;
    a.kind = Kind::OpenFile;
    a.text = path;
    a.choice = choice;
    m_answers.push_back(a);
}

void ScriptedDialogs::answerSaveFile(std::optional<QString> path)
{
    Answer a;
    a.kind = Kind::SaveFile;
    a.text = std::move(path);
    m_answers.push_back(a);
}

// The printer choice has an effect only when accepted is true.
void ScriptedDialogs::answerPrinterSetup(bool accepted, PrinterChoice choice)
{
    Answer a;
    a.kind = Kind::PrinterSetup;
    a.accepted = accepted;
    a.printer = std::move(choice);
    m_answers.push_back(a);
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.kind == Kind::Message)
            out << s.text;
    return out;
}

// Null when no message box was shown. The pointer refers into the record list, so it must not be
// kept past the next dialog or clearShown.
const ScriptedDialogs::Shown* ScriptedDialogs::lastMessage() const
{
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it)
        if (it->kind == Kind::Message)
            return &*it;
    return nullptr;
}

int ScriptedDialogs::pendingAnswers() const
{
    return int(m_answers.size());
}

// GCC 12 reports the copy of the optional text below as maybe uninitialized; it is not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take(Kind kind, const QString& what)
{
    // Searches by kind instead of taking the front: with an input answer queued before a message
    // answer, a message box takes the second and leaves the first waiting.
    const auto it =
        std::find_if(m_answers.begin(), m_answers.end(), [kind](const Answer& a) { return a.kind == kind; });
    if (it == m_answers.end()) {
        fail(QStringLiteral("unexpected %1: %2").arg(kindName(kind), what));
        return std::nullopt;
    }
    // Copied out before the erase, which destroys the element and invalidates the iterator.
    std::optional<Answer> answer = *it;
    m_answers.erase(it);
    return answer;
}
#pragma GCC diagnostic pop

// Stored before the handler runs, so failures() already contains the entry when the handler looks.
void ScriptedDialogs::fail(const QString& why)
{
    m_failures << why;
    if (m_onFailure)
        m_onFailure(why);
}

MsgResult ScriptedDialogs::message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    // Recorded before an answer is sought, so a box nobody expected still shows up in messages().
    Shown s{Kind::Message, text, title, icon, buttons, {}};
    m_shown.push_back(s);
    const QString what = QStringLiteral("\"%1\" (title \"%2\")").arg(text, title);

    // Only the first queued message answer is looked at. With Yes queued ahead of Ok, this box
    // returns Ok and removes neither.
    if (buttons == MsgButtons::Ok && m_autoOk) {
        // A queued OK is taken by this box; an answer meant for a later question is left alone.
        const auto next =
            std::find_if(m_answers.begin(), m_answers.end(), [](const Answer& a) { return a.kind == Kind::Message; });
        if (next != m_answers.end() && next->result == MsgResult::Ok)
            m_answers.erase(next);
        return MsgResult::Ok;
    }

    const auto answer = take(Kind::Message, what);
    if (!answer)
        return safeResult(buttons);
    // take has already removed the answer, so one that does not fit is used up and the next box
    // gets the one after it.
    if (!fits(answer->result, buttons)) {
        fail(QStringLiteral("answer %1 does not fit the buttons of message box %2")
                 .arg(resultName(answer->result), what));
        return safeResult(buttons);
    }
    return answer->result;
}

// The default text is ignored: a test has to queue the text it wants, even when that equals the
// default.
std::optional<QString> ScriptedDialogs::input(const QString& prompt, const QString& title, const QString&)
{
    m_shown.push_back(Shown{Kind::Input, prompt, title, MsgIcon::None, MsgButtons::OkCancel, {}});
    const auto answer = take(Kind::Input, QStringLiteral("\"%1\" (title \"%2\")").arg(prompt, title));
    return answer ? answer->text : std::nullopt;
}

std::optional<QString> ScriptedDialogs::openFile(const FileRequest& request)
{
    m_shown.push_back(Shown{Kind::OpenFile, QString(), request.title, MsgIcon::None, MsgButtons::OkCancel, request});
    const auto answer = take(Kind::OpenFile, QStringLiteral("\"%1\"").arg(request.title));
    return answer ? answer->text : std::nullopt;
}

// Shares its queue kind with openFile, so calls to the two use up the same answers in order.
std::optional<FileChoice> ScriptedDialogs::openFileWithChoice(const FileRequest& request)
{
    m_shown.push_back(Shown{Kind::OpenFile, QString(), request.title, MsgIcon::None, MsgButtons::OkCancel, request});
    const auto answer = take(Kind::OpenFile, QStringLiteral("\"%1\"").arg(request.title));
    if (!answer || !answer->text)
        return std::nullopt;
    // Without a list the limit is still 1, so the default choice 0 passes; with three entries 0 to
    // 2 are valid.
    if (answer->choice < 0 || answer->choice >= std::max<int>(1, int(request.choices.size()))) {
        fail(QStringLiteral("choice %1 is not offered by file dialog \"%2\"").arg(answer->choice).arg(request.title));
        return std::nullopt;
    }
    return FileChoice{*answer->text, answer->choice};
}

std::optional<QString> ScriptedDialogs::saveFile(const FileRequest& request)
{
    m_shown.push_back(Shown{Kind::SaveFile, QString(), request.title, MsgIcon::None, MsgButtons::OkCancel, request});
    const auto answer = take(Kind::SaveFile, QStringLiteral("\"%1\"").arg(request.title));
    return answer ? answer->text : std::nullopt;
}

// The caller's choice is overwritten only when the setup is accepted and keeps its old value
// otherwise.
bool ScriptedDialogs::printerSetup(PrinterChoice& choice)
{
    m_shown.push_back(Shown{Kind::PrinterSetup, QString(), QString(), MsgIcon::None, MsgButtons::OkCancel, {}});
    const auto answer = take(Kind::PrinterSetup, QStringLiteral("printer setup"));
    if (!answer || !answer->accepted)
        return false;
    choice = answer->printer;
    return true;
}

// Calls may nest. Two sets and one release leave a depth of 1 and a count of 2, as the count never
// goes down.
void ScriptedDialogs::setBusy(bool busy)
{
    if (busy) {
        ++m_busy;
        ++m_busyCount;
        return;
    }
    // A surplus release is reported and the depth stays at 0 instead of going negative.
    if (m_busy == 0) {
        fail(QStringLiteral("busy pointer released more often than set"));
        return;
    }
    --m_busy;
}

} // namespace kostmo
