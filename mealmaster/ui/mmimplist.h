// The selection list mmimplist: the titles of a Meal-Master file, to import the marked ones.
#pragma once

#include "core/runstate.h"
#include "mealmaster/mmreader.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/ui/mmcollection.h"

#include <QByteArray>
#include <QWidget>

class QListWidget;

namespace kostmo {

class Mmimplist : public QWidget {
    Q_OBJECT
public:
    Mmimplist(RunState& run, MmStore& store, QWidget* parent = nullptr);

    // Asks for the file, lists its titles and shows the window centred on the screen; false
    // when the dialog was cancelled (the window is not shown then).
    bool load();
    // Lists the titles of `file` (a file given without the dialog) and shows the window.
    void loadFile(const ImportFile& file);
    // "Markierte importieren".
    void importMarked();
    QString fileName() const { return m_path; }

Q_SIGNALS:
    // Around the import into the collection.
    void importStarted();
    void importFinished();

private:
    RunState& m_run;
    MmStore& m_store;
    QListWidget* m_list = nullptr;
    QString m_path;
    QByteArray m_data; // the file as listed, so the marks stand for the same recipes
    MmEncoding m_encoding = MmEncoding::Auto;
};

} // namespace kostmo
