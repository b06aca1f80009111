// Choosing a file to write.
#include "platform/savefile.h"

#include <QFileInfo>

namespace kostmo {

// Asks for a file name through the dialog layer, completes it with a suffix if it has none, and
// asks about overwriting only for a name it changed itself.
std::optional<QString> chooseSaveFile(Dialogs& dialogs, const FileRequest& request, const QString& suffix)
{
    std::optional<QString> file = dialogs.saveFile(request);
    if (!file || file->isEmpty())
        return std::nullopt;
    if (!QFileInfo(*file).suffix().isEmpty())
        return file;
    *file += suffix;
    // With ".csv", "list" becomes "list.csv", a name the dialog has not asked about.
    if (QFileInfo::exists(*file) &&
        dialogs.message(QStringLiteral("Die Datei %1 ist schon vorhanden. Soll sie ersetzt werden?").arg(*file),
                        kProgramTitle, MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
        return std::nullopt;
    return file;
}

} // namespace kostmo
