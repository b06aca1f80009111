// The marked-list window mmlösch: marks recipes of the search result to delete or export them.
#pragma once

#include "core/runstate.h"
#include "mealmaster/mmstore.h"

#include <QWidget>

class QListView;
class QStringListModel;

namespace kostmo {

class Mmloesch : public QWidget {
    Q_OBJECT
public:
    Mmloesch(RunState& run, MmStore& store, QWidget* parent = nullptr);

    // The list gets `titles` (those of the title box), in order; `result` is the search result
    // the marked titles are exported from.
    void fill(const QStringList& titles, const MmTitleList& result);
    // Shows the window centred on the screen (not modal).
    void open();

    // "Markierte löschen", "Markierte exportieren".
    void deleteMarked();
    void exportMarked();

Q_SIGNALS:
    // Around a change of the collection; `deleted` when recipes were deleted.
    void workStarted();
    void workFinished(bool deleted);

private:
    std::vector<int> markedRows() const;

    RunState& m_run;
    MmStore& m_store;
    QStringList m_titles;
    MmTitleList m_result;
    QListView* m_list = nullptr;
    QStringListModel* m_model = nullptr;
};

} // namespace kostmo
