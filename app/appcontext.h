// The shared state of one run: the run state and the stores of the subsystems.
#pragma once

#include "core/runstate.h"
#include "core/userstore.h"
#include "mealmaster/mmstore.h"
#include "nutrition/foodstore.h"
#include "statistics/intakestore.h"

#include <memory>

namespace kostmo {

class AppContextTestAccess;
class RecipeStore;

class AppContext : public RunState {
public:
    AppContext(Services services, QString iniFile);
    ~AppContext();

    // The two files the stores share, in the program directory: diaet.mdb (foods, own recipes)
    // and kostat.mdb (users, intake). Opening hands the file to its stores (DbError when it
    // cannot be opened); closing drops the stores' record sets first (compaction).
    void openMainDatabase();
    void openUserDatabase();
    void closeMainDatabase();
    void closeUserDatabase();

    FoodStore& foods() const { return *m_foods; }
    UserStore& users() const { return *m_users; }
    IntakeStore& intake() const { return *m_intake; }

    // The current Meal-Master collection; it stays open while the Meal-Master window is closed.
    std::unique_ptr<MmStore> mealMaster = std::make_unique<MmStore>();

    // The own recipes, in diaet.mdb as it is open at each call.
    RecipeStore& recipes();

private:
    friend class AppContextTestAccess;

    // Declared before the stores: they go after them.
    std::unique_ptr<Database> m_mainDb;
    std::unique_ptr<Database> m_userDb;
    std::unique_ptr<FoodStore> m_foods;
    std::unique_ptr<UserStore> m_users;
    std::unique_ptr<IntakeStore> m_intake;
    std::unique_ptr<RecipeStore> m_recipes;
};

} // namespace kostmo
