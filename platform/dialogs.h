// The dialog layer: every blocking interaction with the user goes through this interface.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kostmo {

enum class MsgIcon { None, Information, Exclamation, Stop, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct FileRequest {
    QString title;
    // Filter in the "Description (*.ext)|*.ext|..." form.
    QString filter;
    int filterIndex = 1;
    QString initialDir;
    QString fileName;
    bool mustExist = false;
    // Save dialogs: the dialog asks before an existing file is chosen (off when the caller asks).
    bool confirmOverwrite = true;
    // An extra drop-down list in the dialog (e.g. the character set of a text file); none when empty.
    QString choiceLabel;
    QStringList choices;
};

// A file chosen in a dialog with a choice list, and the index of the chosen entry.
struct FileChoice {
    QString path;
    int choice = 0;
};

// Printer chosen in the printer setup dialog; both empty means the system's default printer.
struct PrinterChoice {
    QString printerName;
    QString pdfFile;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MsgResult message(const QString& text, const QString& title, MsgIcon icon = MsgIcon::None,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // The entered text, or nothing when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText = QString()) = 0;
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    // A file open dialog that also offers request.choices; without a list of its own this is
    // openFile() with the first entry chosen.
    virtual std::optional<FileChoice> openFileWithChoice(const FileRequest& request)
    {
        const std::optional<QString> path = openFile(request);
        if (!path)
            return std::nullopt;
        return FileChoice{*path, 0};
    }
    // Lets the user choose the printer (or a PDF file); false when cancelled.
    virtual bool printerSetup(PrinterChoice& choice) = 0;
    // Busy mouse pointer on/off; calls nest.
    virtual void setBusy(bool busy) = 0;
};

// Shows the busy pointer for its lifetime.
class BusyPointer {
public:
    explicit BusyPointer(Dialogs& dialogs) : m_dialogs(dialogs) { m_dialogs.setBusy(true); }
    ~BusyPointer() { m_dialogs.setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Dialogs& m_dialogs;
};

// Title of plain notices.
inline const QString kProgramTitle = QStringLiteral("Kostmo");

} // namespace kostmo
