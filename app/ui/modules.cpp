// The one place where module windows are created for the main window.
#include "app/ui/mainwindow.h"
#include "app/ui/settingsdialog.h"
#include "mealmaster/ui/mm.h"
#include "mealmaster/ui/mmhinzudat.h"
#include "mealmaster/ui/mmneu.h"
#include "nutrition/ui/foodbrowser.h"
#include "nutrition/ui/hinzudat1.h"
#include "nutrition/ui/naehrstoffrechner.h"
#include "recipes/ui/recipewindows.h"
#include "statistics/ui/statistik.h"

#include <QPointer>

namespace kostmo {

namespace {

// The entry form and the record editor: one of each, top-level windows owned by the main window.
void openMmneu(MainWindow& main, Mm* mm)
{
    if (auto* open = main.findChild<Mmneu*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* form = new Mmneu(main.context(), *main.context().mealMaster, &main);
    form->runSearch = [p = QPointer<Mm>(mm)] {
        if (p)
            p->search();
    };
    form->clearStatus = [&main] { main.setStatusText(QString()); };
    form->showCentred();
}

void openMmhinzudat(MainWindow& main, Mm* mm, qint64 id)
{
    Mmhinzudat* editor = main.findChild<Mmhinzudat*>();
    if (!editor) {
        editor = new Mmhinzudat(main.context(), *main.context().mealMaster, &main);
        editor->runSearch = [p = QPointer<Mm>(mm)] {
            if (p)
                p->search();
        };
        editor->clearStatus = [&main] { main.setStatusText(QString()); };
    }
    if (!editor->openRecord(id))
        editor->close();
}

} // namespace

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
        mm->setNewRecipeHandler([&main, mm] { openMmneu(main, mm); });
        mm->setEditRecipeHandler([&main, mm](qint64 id) { openMmhinzudat(main, mm, id); });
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
