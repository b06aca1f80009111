// The shared state of one run.
#include "app/appcontext.h"

#include "recipes/recipestore.h"

#include <QDir>

namespace kostmo {

AppContext::AppContext(Services services, QString iniFile)
    : m_foods(std::make_unique<FoodStore>()), m_users(std::make_unique<UserStore>()),
      m_intake(std::make_unique<IntakeStore>()), m_services(services), m_iniFile(std::move(iniFile))
{
    refreshToday();
}

AppContext::~AppContext()
{
    // Record sets before their databases.
    mealMaster.reset();
    m_foods->close();
    m_intake->close();
    m_users->close();
}

QString AppContext::dataPath(const QString& fileName) const
{
    if (programDir.isEmpty())
        return fileName;
    return QDir(programDir).filePath(fileName);
}

RecipeStore& AppContext::recipes()
{
    if (!m_recipes)
        m_recipes = std::make_unique<RecipeStore>([this] { return m_foods ? m_foods->database() : nullptr; });
    return *m_recipes;
}

void AppContext::refreshToday()
{
    today = formatToday(clock().today());
}

} // namespace kostmo
