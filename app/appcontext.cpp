// The shared state of one run.
#include "app/appcontext.h"

#include "recipes/recipestore.h"

namespace kostmo {

AppContext::AppContext(Services services, QString iniFile)
    : RunState(services, std::move(iniFile)), m_foods(std::make_unique<FoodStore>()),
      m_users(std::make_unique<UserStore>()), m_intake(std::make_unique<IntakeStore>())
{
    // Removing a user removes the user's intake records with it.
    m_users->addUserRecordOwner([this](const QString& name) { m_intake->removeUserRecords(name); });
}

AppContext::~AppContext()
{
    // Record sets before their databases.
    mealMaster.reset();
    m_foods->close();
    m_intake->close();
    m_users->close();
}

RecipeStore& AppContext::recipes()
{
    if (!m_recipes)
        m_recipes = std::make_unique<RecipeStore>(*m_foods, [this] { return m_foods ? m_foods->database() : nullptr; });
    return *m_recipes;
}

} // namespace kostmo
