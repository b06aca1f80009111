// What the main window and other windows ask of the module windows that are open.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace kostmo {

enum class Module { FoodBrowser, FoodEditor, Calculator, Statistics, RecipeBrowser, MealMaster };

// What module windows ask of the frame that holds them (the main window).
class ModuleHost {
public:
    virtual ~ModuleHost() = default;
    // Status panel Panel3D1.
    virtual void setStatusText(const QString& text) = 0;
    // "Kostmo v2.0 [user]" from the shared state's current user.
    virtual void updateTitle() = 0;
    virtual void setModuleCommandsEnabled(bool enabled) = 0;
    virtual void closeModule(Module m) = 0;
    // Opens the food editor anew: to add a food, or to change the food `id` (none when no food
    // is shown).
    virtual void openFoodEditor(bool change, std::optional<qint64> id) = 0;
};

// Implemented by the statistics window; the frame finds it with qobject_cast.
class StatisticsHooks {
public:
    virtual ~StatisticsHooks() = default;
    virtual void fill() = 0;
};

} // namespace kostmo

Q_DECLARE_INTERFACE(kostmo::StatisticsHooks, "kostmo.StatisticsHooks")
