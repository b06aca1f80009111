// The delete list "Auswahlliste 'Löschen'": mark recipes and delete them without a question.
#pragma once

#include "recipes/recipestore.h"

#include <QWidget>
#include <functional>

class QListWidget;

namespace kostmo {

class RunState;

class Loeschliste : public QWidget {
    Q_OBJECT
public:
    Loeschliste(RunState& run, RecipeStore& recipes, QWidget* parent = nullptr);

    // Lists the found recipes; `deleted` runs after "Markierte löschen".
    void fill(const std::vector<RecipeHit>& hits, std::function<void()> deleted);
    void deleteMarked();

private:
    RunState& m_run;
    RecipeStore& m_recipes;
    QListWidget* m_list = nullptr;
    std::function<void()> m_deleted;
};

} // namespace kostmo
