// The one place where module windows are created for the main window.
#include "app/ui/mainwindow.h"
#include "nutrition/ui/foodbrowser.h"
#include "nutrition/ui/hinzudat1.h"

namespace kostmo {

QWidget* createModuleWindow(Module m, MainWindow& main)
{
    (void)main;
    switch (m) {
    case Module::FoodBrowser:
        return new FoodBrowser(main);
    case Module::FoodEditor:
        return new FoodEditor(main);
    case Module::Calculator:
    case Module::Statistics:
    case Module::RecipeBrowser:
    case Module::MealMaster:
        return nullptr;
    }
    return nullptr;
}

} // namespace kostmo

namespace kostmo {

QWidget* createSettingsWindow(MainWindow& main)
{
    (void)main;
    return nullptr;
}

} // namespace kostmo
