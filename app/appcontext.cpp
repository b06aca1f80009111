// The shared state of one run.
#include "app/appcontext.h"

#include <QDir>

namespace kostmo {

AppContext::AppContext(Services services, QString iniFile) : m_services(services), m_iniFile(std::move(iniFile))
{
    refreshToday();
}

AppContext::~AppContext()
{
    // Record sets before their databases.
    mealMaster.reset();
    mealMasterResult.reset();
    mealMasterTable.reset();
    mealMasterDb.reset();
    foodSet.reset();
    foodTable.reset();
    intakeSet.reset();
    kobenutzer.reset();
    userdaten.reset();
    mainDb.reset();
    userDb.reset();
}

QString AppContext::dataPath(const QString& fileName) const
{
    if (programDir.isEmpty())
        return fileName;
    return QDir(programDir).filePath(fileName);
}

void AppContext::refreshToday()
{
    today = formatToday(clock().today());
}

} // namespace kostmo
