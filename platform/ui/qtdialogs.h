// The dialog layer on Qt's message boxes and common dialogs.
#pragma once

#include "platform/dialogs.h"

namespace kostmo {

class QtDialogs : public Dialogs {
public:
    MsgResult message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<FileChoice> openFileWithChoice(const FileRequest& request) override;
    bool printerSetup(PrinterChoice& choice) override;
    void setBusy(bool busy) override;

private:
    int m_busy = 0;
};

// "Desc (*.a)|*.a|Other (*.b)|*.b" -> Qt's "Desc (*.a);;Other (*.b)" filter list.
QStringList qtFilters(const QString& filter);

} // namespace kostmo
