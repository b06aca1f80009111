// Dialog layer for tests: answers from a queue and records everything shown.
#pragma once

#include "platform/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace kostmo {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, PrinterSetup };

    struct Shown {
        Kind kind;
        QString text; // message text or input prompt
        QString title;
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::Ok;
        FileRequest file; // for file dialogs
    };

    // Queue the answer for the next dialog of that kind, in order.
    void answerMessage(MsgResult result);
    void answerInput(std::optional<QString> text);
    void answerOpenFile(std::optional<QString> path);
    // For openFileWithChoice: the file and the index of the entry chosen in its list.
    void answerOpenFile(const QString& path, int choice);
    void answerSaveFile(std::optional<QString> path);
    void answerPrinterSetup(bool accepted, PrinterChoice choice = {});

    // Off (the default): every message box, OK-only ones included, needs a queued answer, and
    // one nobody expected is a failure. On: OK-only boxes are answered with OK by themselves.
    void setAutoConfirmOk(bool on) { m_autoOk = on; }

    const std::vector<Shown>& shown() const { return m_shown; }
    // Texts of the message boxes shown so far, in order.
    QStringList messages() const;
    const Shown* lastMessage() const;
    void clearShown() { m_shown.clear(); }
    // Answers still queued (a test usually expects none left).
    int pendingAnswers() const;
    // Failures: dialogs nobody expected, answers of the wrong kind.
    const QStringList& failures() const { return m_failures; }
    // Called on every failure as well (tests plug in ADD_FAILURE).
    void setFailureHandler(std::function<void(const QString&)> handler) { m_onFailure = std::move(handler); }

    int busyDepth() const { return m_busy; }
    int busyCount() const { return m_busyCount; }

    MsgResult message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<FileChoice> openFileWithChoice(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    bool printerSetup(PrinterChoice& choice) override;
    void setBusy(bool busy) override;

private:
    struct Answer {
        Kind kind;
        MsgResult result = MsgResult::Ok;
        std::optional<QString> text;
        bool accepted = false;
        PrinterChoice printer;
        int choice = 0;
    };
    std::optional<Answer> take(Kind kind, const QString& what);
    void fail(const QString& why);

    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
    QStringList m_failures;
    std::function<void(const QString&)> m_onFailure;
    bool m_autoOk = false;
    int m_busy = 0;
    int m_busyCount = 0;
};

} // namespace kostmo
