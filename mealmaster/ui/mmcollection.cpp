// What the Meal-Master windows share.
#include "mealmaster/ui/mmcollection.h"

namespace kostmo {

QString rememberedCollection(UserStore& users, const QString& lastOpened)
{
    if (!users.hasCurrentUserTable())
        return lastOpened;
    return users.lastCollection().valueOr(lastOpened);
}

Status rememberCollection(UserStore& users, QString& lastOpened, const QString& path)
{
    lastOpened = path;
    if (!users.hasCurrentUserTable())
        return {};
    // Without a user record there is nobody to remember it for; `lastOpened` still has it.
    return users.writeLastCollection(path);
}

std::optional<ImportFile> askImportFile(Dialogs& dialogs)
{
    FileRequest request;
    request.title = QStringLiteral("Datei öffnen ");
    // Meal-Master files also go by .mmf, written in either case.
    request.filter = QStringLiteral("Meal Master Dateien (*.txt)|*.txt|Meal Master Dateien (*.mmf *.MMF)|*.mmf;*.MMF|"
                                    "Alle Dateien (*)|*");
    request.filterIndex = 1;
    request.mustExist = true;
    request.choiceLabel = QStringLiteral("Zeichensatz:");
    request.choices = {QStringLiteral("automatisch erkennen"), QStringLiteral("UTF-8"),
                       QStringLiteral("Windows (CP1252)"), QStringLiteral("DOS (CP850)")};
    const std::optional<FileChoice> chosen = dialogs.openFileWithChoice(request);
    if (!chosen || chosen->path.isEmpty())
        return std::nullopt;
    static const MmEncoding encodings[] = {MmEncoding::Auto, MmEncoding::Utf8, MmEncoding::Cp1252, MmEncoding::Cp850};
    const int i = chosen->choice >= 0 && chosen->choice < 4 ? chosen->choice : 0;
    return ImportFile{chosen->path, encodings[i]};
}

} // namespace kostmo
