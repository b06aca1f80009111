// The one place where module windows, and the windows they open, are created for the main window.
#include "app/ui/mdiform1.h"
#include "app/ui/settingss.h"
#include "mealmaster/ui/mm.h"
#include "mealmaster/ui/mmhinzudat.h"
#include "mealmaster/ui/mmneu.h"
#include "nutrition/ui/hinzudat1.h"
#include "nutrition/ui/naehrstoffrechner.h"
#include "nutrition/ui/nahrungsmittel.h"
#include "recipes/ui/loeschliste.h"
#include "recipes/ui/rezepte.h"
#include "recipes/ui/rezepte1.h"
#include "recipes/ui/rezeptnaehr.h"
#include "statistics/ui/statistik.h"

#include <QPointer>

namespace kostmo {

namespace {

// The entry form and the record editor: one of each, top-level windows owned by the main window.
void openMmneu(MDIForm1& main, Mm* mm)
{
    // An entry form that is already open is only brought forward, so it keeps its contents and the
    // callbacks it got when it was made.
    if (auto* open = main.findChild<Mmneu*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* form = new Mmneu(main.context(), *main.context().mealMaster, &main);
    // The form belongs to the main window, not to the Meal-Master window, so it can outlive `mm`.
    // The QPointer turns null then, and the callback does nothing instead of reaching a deleted
    // window.
    form->runSearch = [p = QPointer<Mm>(mm)] {
        if (p)
            p->search();
    };
    form->clearStatus = [&main] { main.setStatusText(QString()); };
    form->showCentred();
}

void openMmhinzudat(MDIForm1& main, Mm* mm, qint64 id)
{
    Mmhinzudat* editor = main.findChild<Mmhinzudat*>();
    // The callbacks are set only on a new editor; one that is found goes straight to openRecord
    // with those it already has.
    if (!editor) {
        editor = new Mmhinzudat(main.context(), *main.context().mealMaster, &main);
        editor->runSearch = [p = QPointer<Mm>(mm)] {
            if (p)
                p->search();
        };
        editor->clearTitle = [p = QPointer<Mm>(mm)] {
            if (p)
                p->clearTitleBox();
        };
        editor->clearStatus = [&main] { main.setStatusText(QString()); };
    }
    // A record that cannot be opened closes the editor, whether it was just made or was already
    // showing another record.
    if (!editor->openRecord(id))
        editor->close();
}

void bringUp(QWidget* w, bool raise)
{
    // With `raise` false the window is shown without an explicit request for the front or the
    // keyboard focus.
    w->show();
    if (raise) {
        w->raise();
        w->activateWindow();
    }
}

// The open window of that kind among the owner's windows, so the editor stays one across
// browsers. A closed one is on its way out (deleted on close) and counts as gone.
template <typename W>
W* openWindow(QWidget* owner, const char* name)
{
    // The search covers only direct children, so the windows looked for must have `owner` itself
    // as their parent. Both the type W and the object name have to match, umlauts included.
    for (W* w : owner->findChildren<W*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}

// The recipe browser rezepte1 as a child of `parent`, its windows owned by `owner`.
QWidget* createRecipeBrowser(RunState& run, RecipeStore& recipes, StatusSink status, QWidget* owner, QWidget* parent)
{
    // This lambda is copied into window callbacks that run long after this function has returned.
    // `run` and `recipes` are held by reference and must outlive the browser, while `status` is
    // copied.
    auto editor = [&run, &recipes, status, owner]() -> Rezepte* {
        if (Rezepte* e = openWindow<Rezepte>(owner, "Rezepte"))
            return e;
        return new Rezepte(run, recipes, status, owner);
    };
    RecipeWindows windows;
    windows.newRecipe = [editor](bool raise) {
        // The editor is shown first and then told to start a new recipe; editRecipe below goes the
        // other way and loads before showing.
        Rezepte* e = editor();
        bringUp(e, raise);
        e->openNew();
    };
    windows.editRecipe = [&run, editor, owner](const std::optional<Recipe>& recipe, bool raise) {
        // Without a recipe no editor is created: the message appears, and an editor still open
        // from earlier is closed.
        if (!recipe) {
            run.dialogs().message(QStringLiteral("Kein Rezept zum Editieren angewählt, bzw. vorhanden !"),
                                  QStringLiteral("Fehler"), MsgIcon::Stop);
            if (Rezepte* e = openWindow<Rezepte>(owner, "Rezepte"))
                e->close();
            return;
        }
        Rezepte* e = editor();
        e->load(*recipe);
        bringUp(e, raise);
    };
    windows.showNutrients = [status, owner](const Naehrwerte& values, bool raise) {
        if (Rezeptnaehr* w = openWindow<Rezeptnaehr>(owner, "rezeptnähr")) // keeps the values it opened with
            bringUp(w, raise);
        else
            bringUp(new Rezeptnaehr(values, status, owner), raise);
    };
    windows.deleteList = [&run, &recipes, owner](const std::vector<RecipeHit>& hits, std::function<void()> deleted,
                                                 bool raise) {
        // An open list is reused but filled again, so each call passes on its own hits and its own
        // `deleted` callback.
        Loeschliste* list = openWindow<Loeschliste>(owner, "löschliste");
        if (!list)
            list = new Loeschliste(run, recipes, owner);
        list->fill(hits, std::move(deleted));
        bringUp(list, raise);
    };
    // `status` can be moved here because the lambdas above already hold their own copies.
    return new Rezepte1(run, recipes, std::move(windows), std::move(status), parent);
}

} // namespace

QWidget* createModuleWindow(Module m, MDIForm1& main)
{
    // There is no default case, so a compiler that checks enum switches can report a Module value
    // added without a window here.
    switch (m) {
    case Module::Statistics:
        return new Statistik(main.context(), main.context().intake(), &main);
    case Module::FoodBrowser:
        return new Nahrungsmittel(main.context(), main.context().foods(), main.context().users(),
                                  main.context().intake(), main);
    case Module::FoodEditor:
        return new Hinzudat1(main.context(), main.context().foods(), &main);
    case Module::Calculator:
        return new Naehrstoffrechner(main.context(), main.context().users(), &main, &main);
    case Module::MealMaster: {
        // `mealMaster` is dereferenced unchecked, so the context must have it set before this
        // module is requested.
        auto* mm = new Mm(main.context(), main.context().users(), *main.context().mealMaster, &main);
        mm->setStatusSink([&main](const QString& text) { main.setStatusText(text); });
        // The handlers are given to `mm` itself and capture it as a plain pointer; the windows
        // they open get a QPointer.
        mm->setNewRecipeHandler([&main, mm] { openMmneu(main, mm); });
        mm->setEditRecipeHandler([&main, mm](qint64 id) { openMmhinzudat(main, mm, id); });
        return mm;
    }
    case Module::RecipeBrowser:
        // The main window is passed as both owner and parent, so the editor, nutrient and delete
        // windows are its children and stay when the browser closes.
        return createRecipeBrowser(
            main.context(), main.context().recipes(), [&main](const QString& text) { main.setStatusText(text); }, &main,
            &main);
    }
    return nullptr;
}

bool importMealMasterFiles(QWidget* mealMaster, const QStringList& files)
{
    auto* mm = qobject_cast<Mm*>(mealMaster);
    if (!mm)
        return false;
    mm->importFiles(files);
    return true;
}

void startFoodEditor(QWidget* editor, bool change, std::optional<qint64> id)
{
    auto* e = qobject_cast<Hinzudat1*>(editor);
    if (!e)
        return;
    // `id` matters only for a change; when adding, it is ignored.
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
    // If several dialogs are visible, the last one in the child list is taken.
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
