// What the Meal-Master windows share: the remembered collection, the import file dialog, messages.
#pragma once

#include "core/userstore.h"
#include "mealmaster/mmreader.h"
#include "platform/dialogs.h"

#include <QString>
#include <optional>

namespace kostmo {

// The collection opened last (kobenutzer, first record, position 1); empty when none.
// `lastOpened` stands in when the users' database has none to tell.
QString rememberedCollection(UserStore& users, const QString& lastOpened);
// Remembers `path` as the collection opened last, in kobenutzer and in `lastOpened`.
Status rememberCollection(UserStore& users, QString& lastOpened, const QString& path);

// The file dialog of both imports, with its choice of character set.
struct ImportFile {
    QString path;
    MmEncoding encoding = MmEncoding::Auto;
};
std::optional<ImportFile> askImportFile(Dialogs& dialogs);

inline const QString kNoCollectionOpenForImport = QStringLiteral("Sie müssen zuerst eine Datenbank öffnen");

} // namespace kostmo
