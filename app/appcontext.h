// The shared state of one run: current user, today, settings, reference values, open databases.
#pragma once

#include "app/settings.h"
#include "app/userstore.h"
#include "mealmaster/mmstore.h"
#include "nutrition/foodstore.h"
#include "nutrition/naehrwerte.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "statistics/intakestore.h"

#include <QString>
#include <memory>

namespace kostmo {

class RecipeStore;

enum class UserState { FirstStart = 0, Normal = 1, AddingUser = 2 };

struct Services {
    Dialogs& dialogs;
    HelpViewer& help;
    ReportEngine& reports;
    Clock& clock;
};

class AppContext {
public:
    AppContext(Services services, QString iniFile);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Dialogs& dialogs() const { return m_services.dialogs; }
    HelpViewer& help() const { return m_services.help; }
    ReportEngine& reports() const { return m_services.reports; }
    Clock& clock() const { return m_services.clock; }
    const QString& iniFile() const { return m_iniFile; }

    // Program directory + file name (relative to the current directory when Pfad is empty).
    QString dataPath(const QString& fileName) const;
    // Sets today from the clock ("dd-mm-yy").
    void refreshToday();

    QString currentUser;
    QString today;
    QString programDir;
    Settings settings;
    Naehrwerte reference; // the current user's daily reference values, stored units
    UserState userState = UserState::FirstStart;

    bool foodListSorted = false;
    QString foodSortClause = QStringLiteral("[Nahrungsmittel] asc");

    QString lastMealMaster;
    bool mealMasterResultOpen = false;

    PrinterChoice printer;

    // The stores of the subsystems.
    FoodStore& foods() const { return *m_foods; }
    UserStore& users() const { return *m_users; }
    IntakeStore& intake() const { return *m_intake; }

    // Meal-Master collections opened in this run (compaction refuses them).
    QStringList mealMasterOpened;
    // The current Meal-Master collection; it stays open while the Meal-Master window is closed.
    std::unique_ptr<MmStore> mealMaster = std::make_unique<MmStore>();

    // The own recipes, in the food store's diaet.mdb as it is open at each call.
    RecipeStore& recipes();

private:
    std::unique_ptr<FoodStore> m_foods;
    std::unique_ptr<UserStore> m_users;
    std::unique_ptr<IntakeStore> m_intake;
    Services m_services;
    QString m_iniFile;
    std::unique_ptr<RecipeStore> m_recipes;
};

} // namespace kostmo
