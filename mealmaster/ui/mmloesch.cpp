// The marked-list window mmlösch.
#include "mealmaster/ui/mmloesch.h"

#include "mealmaster/mmwriter.h"
#include "mealmaster/ui/mmcollection.h"
#include "platform/dberror.h"
#include "platform/dbfailure.h"
#include "platform/ui/centre.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

namespace kostmo {

// Shows recipe titles and deletes or exports the selected ones. fill() keeps the titles together
// with the search result, and markedRows() turns the selection into rows of `m_titles` for both
// actions. Deleting looks each title up in the store within one transaction, while exporting takes
// the ids from the kept search result. workStarted() and workFinished() enclose the work of both.
Mmloesch::Mmloesch(RunState& run, MmStore& store, QWidget* parent) : QWidget(parent), m_run(run), m_store(store)
{
    setObjectName(QStringLiteral("mmlösch"));
    setWindowTitle(QStringLiteral("Markierungsliste Meal Master"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_model = new QStringListModel(m_list);
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The string list model allows editing by default. A title changed in the view would no longer
    // agree with `m_titles`, from which the actions read.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setMinimumSize(420, 320);

    auto* hint =
        new QLabel(QStringLiteral("Markieren Sie die zu bearbeitenden Rezepte. Mehrfachauswahl mit <STRG>"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setWordWrap(true);
    auto* remove = new QPushButton(QStringLiteral("Markierte löschen"), this);
    remove->setObjectName(QStringLiteral("Command1"));
    auto* exportButton = new QPushButton(QStringLiteral("Markierte exportieren"), this);
    exportButton->setObjectName(QStringLiteral("Command2"));
    auto* back = new QPushButton(QStringLiteral("Zurück"), this);
    back->setObjectName(QStringLiteral("Command3"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(remove, &QPushButton::clicked, this, &Mmloesch::deleteMarked);
    connect(exportButton, &QPushButton::clicked, this, &Mmloesch::exportMarked);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

// The model and `m_titles` must hold the same strings in the same order, since a row of the view
// is used as an index into `m_titles`. `result` may be ordered differently, because it is searched
// by title.
void Mmloesch::fill(const QStringList& titles, const MmTitleList& result)
{
    m_titles = titles;
    m_result = result;
    m_model->setStringList(m_titles);
}

void Mmloesch::open()
{
    adjustSize();
    centreOnScreen(this);
    show();
    raise();
    activateWindow();
}

std::vector<int> Mmloesch::markedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_list->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    // The selection comes in no fixed order, so the rows are sorted to follow the list, which also
    // lets std::unique find repeats.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void Mmloesch::deleteMarked()
{
    BusyPointer busy(m_run.dialogs());
    if (!m_store.isOpen()) {
        showDatabaseError(m_run.dialogs(), QStringLiteral("Sie haben noch keine Meal-Master Datenbank ausgewählt"));
        return;
    }
    const std::vector<int> rows = markedRows();
    Q_EMIT workStarted();
    bool deleted = false;
    // One record per marked entry, looked up by its title: equal titles go first in index order.
    // A failure rolls every deletion back.
    const Status removed = m_store.transaction([&] {
        for (int row : rows) {
            const std::optional<qint64> id = orThrow(m_store.findTitle(m_titles.at(row)));
            if (id && orThrow(m_store.remove(*id)))
                deleted = true;
        }
    });
    if (!removed) {
        Q_EMIT workFinished(false);
        showDatabaseError(m_run.dialogs(), removed.failure());
        return;
    }
    Q_EMIT workFinished(deleted);
    close();
}

void Mmloesch::exportMarked()
{
    if (m_titles.isEmpty()) {
        close();
        return;
    }
    BusyPointer busy(m_run.dialogs());
    FileRequest request;
    request.title = QStringLiteral("Exportdatei erstellen");
    request.filter = QStringLiteral("Meal Master Dateien (*.txt)|mmexp.txt");
    request.filterIndex = 1;
    request.fileName = QStringLiteral("mmexp.txt");
    const std::optional<QString> path = m_run.dialogs().saveFile(request);
    if (!path || path->isEmpty())
        return;
    if (!m_store.isOpen()) {
        showDatabaseError(m_run.dialogs(), QStringLiteral("Sie haben noch keine Meal-Master Datenbank ausgewählt"));
        return;
    }
    // Each marked entry stands for the first recipe of the search result with that title.
    std::vector<qint64> ids;
    for (int row : markedRows()) {
        const QString& title = m_titles.at(row);
        for (int i = 0; i < m_result.size(); ++i) {
            if (QString::compare(m_result.titles.at(i), title, Qt::CaseInsensitive) == 0) {
                ids.push_back(m_result.ids[size_t(i)]);
                break;
            }
        }
    }
    Q_EMIT workStarted();
    const Result<MmExportResult> result = exportMealMaster(m_store, ids, *path);
    Q_EMIT workFinished(false);
    if (!result) {
        showDatabaseError(m_run.dialogs(), result.failure());
        return;
    }
    if (!result->written) {
        showDatabaseError(m_run.dialogs(), result->error);
        return;
    }
    m_run.dialogs().message(result->message, kProgramTitle);
    close();
}

} // namespace kostmo
