// How the recipe browser reaches the windows it opens, without knowing them; and the one call
// that builds the browser with them.
#pragma once

#include "core/naehrwerte.h"
#include "recipes/recipestore.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kostmo {

class RunState;

// `raise`: buttons bring the window to the front, menu entries only show it.
struct RecipeWindows {
    // The editor, created in its start state when needed, opened for a new recipe.
    std::function<void(bool raise)> newRecipe;
    // The editor loaded with the recipe; nothing: the "no recipe" message, and the editor closes.
    std::function<void(const std::optional<Recipe>& recipe, bool raise)> editRecipe;
    // The nutrient window with these values.
    std::function<void(const Naehrwerte& values, bool raise)> showNutrients;
    // The delete list over the found recipes; `deleted` runs after "Markierte löschen".
    std::function<void(const std::vector<RecipeHit>& hits, std::function<void()> deleted, bool raise)> deleteList;
};

using StatusSink = std::function<void(const QString& text)>;

// The recipe browser rezepte1 as a child of `parent`, its windows owned by `owner`.
QWidget* createRecipeBrowser(RunState& run, RecipeStore& recipes, StatusSink status, QWidget* owner,
                             QWidget* parent = nullptr);

} // namespace kostmo
