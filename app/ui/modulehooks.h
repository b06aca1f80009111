// What the main window and other windows ask of the module windows that are open.
#pragma once

#include "nutrition/naehrwerte.h"

#include <QString>

namespace kostmo {

enum class Module { FoodBrowser, FoodEditor, Calculator, Statistics, RecipeBrowser, MealMaster };

// Implemented by the food browser.
class FoodBrowserHooks {
public:
    virtual ~FoodBrowserHooks() = default;
    // Writes a text into one cell of the column "Sollwerte".
    virtual void setReferenceCell(Nutrient n, const QString& text) = 0;
    // Refills the column "Sollwerte" from the current user's userdaten record (display units).
    virtual void refreshReferenceColumn() = 0;
    // Computes and shows today's totals in the column "Summe" and marks them.
    virtual void showTodayTotals() = 0;
    // Marks the shown totals again against the shared state's reference values.
    virtual void markTodayTotals() = 0;
};

// Implemented by the statistics window.
class StatisticsHooks {
public:
    virtual ~StatisticsHooks() = default;
    virtual void fill() = 0;
};

} // namespace kostmo
