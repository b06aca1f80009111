// The one place where module windows are created for the main window.
#include "app/ui/mainwindow.h"
#include "app/ui/settingsdialog.h"
#include "mealmaster/ui/mm.h"
#include "nutrition/ui/foodbrowser.h"
#include "nutrition/ui/hinzudat1.h"
#include "nutrition/ui/naehrstoffrechner.h"
#include "recipes/ui/recipewindows.h"
#include "statistics/ui/statistik.h"

namespace kostmo {

QWidget* createModuleWindow(Module m, MainWindow& main)
{
    switch (m) {
    case Module::Statistics:
        return new Statistik(main.context(), &main);
    case Module::FoodBrowser:
        return new FoodBrowser(main.context(), main);
    case Module::FoodEditor:
        return new FoodEditor(main.context());
    case Module::Calculator:
        return new Naehrstoffrechner(main.context(), main);
    case Module::MealMaster: {
        auto* mm = new Mm(main.context(), *main.context().mealMaster, &main);
        mm->setStatusSink([&main](const QString& text) { main.setStatusText(text); });
        return mm;
    }
    case Module::RecipeBrowser:
        return createRecipeBrowser(
            main.context(), [&main](const QString& text) { main.setStatusText(text); }, &main, &main);
    }
    return nullptr;
}

void startFoodEditor(QWidget* editor, bool change, std::optional<qint64> id)
{
    auto* e = qobject_cast<FoodEditor*>(editor);
    if (!e)
        return;
    if (change)
        e->openChange(id);
    else
        e->openAdd();
}


QWidget* createSettingsWindow(MainWindow& main)
{
    return new SettingsDialog(main.context(), &main, &main);
}

} // namespace kostmo
