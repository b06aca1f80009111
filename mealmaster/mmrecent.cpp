// The Meal-Master collections opened last.
#include "mealmaster/mmrecent.h"

#include "core/settings.h"
#include "platform/profile.h"

#include <QFileInfo>

namespace kostmo {

namespace {

// A settings value holds at most 255 characters; a longer path would come back cut off.
constexpr int kMaxValue = 255;

QString key(int i)
{
    // The index counts from 0 and the key from 1: 0 gives "Zuletzt1", 4 gives "Zuletzt5".
    return QStringLiteral("Zuletzt%1").arg(i + 1);
}

QString section()
{
    return QString::fromLatin1(ini::kMealMaster);
}

} // namespace

QStringList recentCollections(const QString& iniFile)
{
    QStringList list;
    for (int i = 0; i < kRecentCollections; ++i) {
        const QString path = getProfileString(section(), key(i), QString(), iniFile);
        // A skipped key leaves no gap, since later paths move up; of equal paths the newest stays.
        if (!path.isEmpty() && !list.contains(path) && QFileInfo(path).isFile())
            list << path;
    }
    return list;
}

bool rememberRecentCollection(const QString& iniFile, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (path.isEmpty() || absolute.size() > kMaxValue || absolute.contains(QLatin1Char('\n')) ||
        absolute.contains(QLatin1Char('\r')))
        return false;
    QStringList list = recentCollections(iniFile);
    // Removing before prepending moves a known path to the front; a new one can make six entries,
    // of which the loop below writes five.
    list.removeAll(absolute);
    list.prepend(absolute);
    bool written = true;
    // Keys past the list's end get a null string instead of their old path. The call stands before
    // "&& written" so that one failure does not skip the remaining keys.
    for (int i = 0; i < kRecentCollections; ++i)
        written = writeProfileString(section(), key(i), i < list.size() ? list[i] : QString(), iniFile) && written;
    return written;
}

} // namespace kostmo
