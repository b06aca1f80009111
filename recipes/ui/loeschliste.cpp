// The delete list "Auswahlliste 'Löschen'".
#include "recipes/ui/loeschliste.h"

#include "core/runstate.h"
#include "platform/dbfailure.h"
#include "platform/ui/centre.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

// Shows found recipes in a list with multiple selection and deletes the marked ones in one store
// call. fill() has to run before the list is of use: it replaces the entries, keeps each recipe's
// id in the item's user data and stores the callback. deleteMarked() collects those ids; on
// failure it reports the error and leaves the window open, on success it closes the window and
// then runs the callback. Closing also destroys the window, so it serves for one deletion.
Loeschliste::Loeschliste(RunState& run, RecipeStore& recipes, QWidget* parent)
    : QWidget(parent, Qt::Window), m_run(run), m_recipes(recipes)
{
    setObjectName(QStringLiteral("löschliste"));
    setWindowTitle(QStringLiteral("Auswahlliste 'Löschen'"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* remove = new QPushButton(QStringLiteral("Markierte löschen"), this);
    remove->setObjectName(QStringLiteral("Command1"));
    auto* back = new QPushButton(QStringLiteral("Zurück"), this);
    back->setObjectName(QStringLiteral("Command2"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(back);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_list, 1);
    outer->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, &Loeschliste::deleteMarked);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    resize(360, 420);
    centreOnScreen(this);
}

void Loeschliste::fill(const std::vector<RecipeHit>& hits, std::function<void()> deleted)
{
    m_deleted = std::move(deleted);
    m_list->clear();
    for (const RecipeHit& h : hits) {
        // Passing the list as parent also appends the item, and the list then owns it.
        auto* item = new QListWidgetItem(h.name, m_list);
        item->setData(Qt::UserRole, h.id);
    }
}

void Loeschliste::deleteMarked()
{
    std::vector<qint64> ids;
    // With nothing marked the ids stay empty; the store then deletes nothing, yet the window
    // closes and the callback runs.
    for (const QListWidgetItem* item : m_list->selectedItems())
        ids.push_back(item->data(Qt::UserRole).toLongLong());
    {
        BusyPointer busy(m_run.dialogs());
        if (const Result<int> removed = m_recipes.remove(ids); !removed) {
            showDatabaseError(m_run.dialogs(), removed.failure());
            return;
        }
        // The deletion caused by closing is deferred to the event loop, so m_deleted can still be
        // used below.
        close();
        if (m_deleted)
            m_deleted();
    }
}

} // namespace kostmo
