// The one place where module windows are created for the main window.
#include "app/ui/mdiform1.h"
#include "app/ui/settingss.h"
#include "nutrition/ui/nahrungsmittel.h"
#include "mealmaster/ui/mm.h"
#include "nutrition/ui/hinzudat1.h"
#include "nutrition/ui/naehrstoffrechner.h"
#include "recipes/ui/recipewindows.h"
#include "statistics/ui/statistik.h"

namespace kostmo {

QWidget* createModuleWindow(Module m, MDIForm1& main)
{
    switch (m) {
    case Module::Statistics:
        return new Statistik(main.context(), &main);
    case Module::FoodBrowser:
        return new Nahrungsmittel(main.context(), main);
    case Module::FoodEditor:
        return new Hinzudat1(main.context());
    case Module::Calculator:
        return new Naehrstoffrechner(main.context(), &main, &main);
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
    auto* e = qobject_cast<Hinzudat1*>(editor);
    if (!e)
        return;
    if (change)
        e->openChange(id);
    else
        e->openAdd();
}


QWidget* createSettingsWindow(MDIForm1& main)
{
    return new Settingss(main.context(), &main, &main);
}

Settingss* showSettingsDialog(MDIForm1& main)
{
    Settingss* dialog = nullptr;
    // A closed dialog may still wait for its deletion.
    for (Settingss* open : main.findChildren<Settingss*>(QString(), Qt::FindDirectChildrenOnly))
        if (open->isVisible())
            dialog = open;
    if (!dialog)
        dialog = new Settingss(main.context(), &main, &main);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace kostmo
