// The run state the windows share.
#include "core/runstate.h"

#include <QDir>

namespace kostmo {

// Holds references to the caller's services, which must outlive this object, and sets today once
// at construction; a later change of date needs another refreshToday().
RunState::RunState(Services services, QString iniFile) : m_services(services), m_iniFile(std::move(iniFile))
{
    refreshToday();
}

QString RunState::dataPath(const QString& fileName) const
{
    if (programDir.isEmpty())
        return fileName;
    // filePath() returns an absolute `fileName` unchanged.
    return QDir(programDir).filePath(fileName);
}

void RunState::refreshToday()
{
    today = formatToday(clock().today());
}

} // namespace kostmo
