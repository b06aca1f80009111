// Builds the recipe browser together with the windows it opens.
#include "recipes/ui/recipewindows.h"

#include "core/runstate.h"
#include "recipes/ui/loeschliste.h"
#include "recipes/ui/rezepte.h"
#include "recipes/ui/rezepte1.h"
#include "recipes/ui/rezeptnaehr.h"

namespace kostmo {

namespace {

void bringUp(QWidget* w, bool raise)
{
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
    for (W* w : owner->findChildren<W*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace

QWidget* createRecipeBrowser(RunState& run, RecipeStore& recipes, StatusSink status, QWidget* owner, QWidget* parent)
{
    auto editor = [&run, &recipes, status, owner]() -> Rezepte* {
        if (Rezepte* e = openWindow<Rezepte>(owner, "Rezepte"))
            return e;
        return new Rezepte(run, recipes, status, owner);
    };
    RecipeWindows windows;
    windows.newRecipe = [editor](bool raise) {
        Rezepte* e = editor();
        bringUp(e, raise);
        e->openNew();
    };
    windows.editRecipe = [&run, editor, owner](const std::optional<Recipe>& recipe, bool raise) {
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
        Loeschliste* list = openWindow<Loeschliste>(owner, "löschliste");
        if (!list)
            list = new Loeschliste(run, recipes, owner);
        list->fill(hits, std::move(deleted));
        bringUp(list, raise);
    };
    return new Rezepte1(run, recipes, std::move(windows), std::move(status), parent);
}

} // namespace kostmo
