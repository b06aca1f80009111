// The one place where module windows are created for the main window.
#include "app/ui/mainwindow.h"
#include "app/ui/settingsdialog.h"
#include "nutrition/ui/foodbrowser.h"
#include "nutrition/ui/hinzudat1.h"
#include "nutrition/ui/naehrstoffrechner.h"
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
        return new Naehrstoffrechner(main.context(), &main, &main);
    case Module::RecipeBrowser:
    case Module::MealMaster:
        return nullptr;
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

SettingsDialog* showSettingsDialog(MainWindow& main)
{
    SettingsDialog* dialog = nullptr;
    // A closed dialog may still wait for its deletion.
    for (SettingsDialog* open : main.findChildren<SettingsDialog*>(QString(), Qt::FindDirectChildrenOnly))
        if (open->isVisible())
            dialog = open;
    if (!dialog)
        dialog = new SettingsDialog(main.context(), &main, &main);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace kostmo
