// Builds the recipe browser together with the windows it opens.
#include "recipes/ui/recipewindows.h"

#include "app/appcontext.h"
#include "recipes/ui/loeschliste.h"
#include "recipes/ui/rezepte.h"
#include "recipes/ui/rezepte1.h"
#include "recipes/ui/rezeptnaehr.h"

#include <QPointer>

namespace kostmo {

namespace {

// A window that was closed is on its way out (deleted on close): it counts as gone.
template <typename W>
bool isOpen(const QPointer<W>& w)
{
    return w && w->isVisible();
}

void bringUp(QWidget* w, bool raise)
{
    w->show();
    if (raise) {
        w->raise();
        w->activateWindow();
    }
}

// The one editor, the open nutrient window and delete list; owned by the main window side.
struct Open {
    QPointer<Rezepte> editor;
    QPointer<Loeschliste> deleteList;
    QPointer<Rezeptnaehr> nutrients;
};

} // namespace

QWidget* createRecipeBrowser(AppContext& ctx, StatusSink status, QWidget* owner, QWidget* parent)
{
    auto open = std::make_shared<Open>();
    auto editor = [&ctx, status, owner, open]() -> Rezepte* {
        if (!isOpen(open->editor))
            open->editor = new Rezepte(ctx, status, owner);
        return open->editor;
    };
    RecipeWindows windows;
    windows.newRecipe = [editor](bool raise) {
        Rezepte* e = editor();
        bringUp(e, raise);
        e->openNew();
    };
    windows.editRecipe = [&ctx, editor, open](const std::optional<Recipe>& recipe, bool raise) {
        if (!recipe) {
            ctx.dialogs().message(QStringLiteral("Kein Rezept zum Editieren angewählt, bzw. vorhanden !"),
                                  QStringLiteral("Fehler"), MsgIcon::Stop);
            if (isOpen(open->editor))
                open->editor->close();
            return;
        }
        Rezepte* e = editor();
        e->load(*recipe);
        bringUp(e, raise);
    };
    windows.showNutrients = [status, owner, open](const Naehrwerte& values, bool raise) {
        if (isOpen(open->nutrients)) // a window left open keeps the values it opened with
            bringUp(open->nutrients, raise);
        else
            bringUp(open->nutrients = new Rezeptnaehr(values, status, owner), raise);
    };
    windows.deleteList = [&ctx, owner, open](const std::vector<RecipeHit>& hits, std::function<void()> deleted,
                                             bool raise) {
        if (!isOpen(open->deleteList))
            open->deleteList = new Loeschliste(ctx, owner);
        open->deleteList->fill(hits, std::move(deleted));
        bringUp(open->deleteList, raise);
    };
    return new Rezepte1(ctx, std::move(windows), std::move(status), parent);
}

} // namespace kostmo
