// The delete list "Auswahlliste 'Löschen'": mark recipes and delete them without a question.
#pragma once

#include "recipes/recipestore.h"

#include <QWidget>
#include <functional>

class QListWidget;

namespace kostmo {

class AppContext;

class Loeschliste : public QWidget {
    Q_OBJECT
public:
    Loeschliste(AppContext& ctx, QWidget* parent = nullptr);

    // Lists the found recipes; `deleted` runs after "Markierte löschen".
    void fill(const std::vector<RecipeHit>& hits, std::function<void()> deleted);
    void deleteMarked();

private:
    AppContext& m_ctx;
    QListWidget* m_list = nullptr;
    std::function<void()> m_deleted;
};

} // namespace kostmo
