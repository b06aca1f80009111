// The shared state of one run.
#include "app/appcontext.h"

#include "recipes/recipestore.h"

namespace kostmo {

// Ties the stores to the two databases they work on and keeps the order in which both come and go.
// Opening a database first closes the one open before, then attaches its stores; closing goes the
// other way, stores before the file. Removing a user reaches the intake records through a callback
// set up here.
AppContext::AppContext(Services services, QString iniFile)
    : RunState(services, std::move(iniFile)), m_foods(std::make_unique<FoodStore>()),
      m_users(std::make_unique<UserStore>()), m_intake(std::make_unique<IntakeStore>())
{
    // Removing a user removes the user's intake records with it.
    m_users->addUserRecordOwner([this](const QString& name) -> Status {
        const Result<int> removed = m_intake->removeUserRecords(name);
        return removed ? Status() : removed.failure();
    });
}

AppContext::~AppContext()
{
    // Record sets before their databases.
    mealMaster.reset();
    closeMainDatabase();
    closeUserDatabase();
}

void AppContext::openMainDatabase()
{
    closeMainDatabase();
    m_mainDb = Database::open(dataPath(QStringLiteral("diaet.mdb")));
    m_foods->attach(m_mainDb.get());
}

void AppContext::openUserDatabase()
{
    closeUserDatabase();
    m_userDb = Database::open(dataPath(QStringLiteral("kostat.mdb")));
    m_users->attach(m_userDb.get());
    m_intake->attach(m_userDb.get());
}

void AppContext::closeMainDatabase()
{
    m_foods->close();
    if (m_mainDb)
        m_mainDb->close();
    m_mainDb.reset();
}

void AppContext::closeUserDatabase()
{
    m_intake->close();
    m_users->close();
    if (m_userDb)
        m_userDb->close();
    m_userDb.reset();
}

RecipeStore& AppContext::recipes()
{
    if (!m_recipes)
        m_recipes = std::make_unique<RecipeStore>(*m_foods, [this] { return m_mainDb.get(); });
    return *m_recipes;
}

} // namespace kostmo
