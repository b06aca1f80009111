// The group deletion dialog Gruppenlösch: deletes every intake record of a month and year.
#pragma once

#include "core/runstate.h"

#include <QWidget>

class QComboBox;

namespace kostmo {

class IntakeStore;

class Gruppenloesch : public QWidget {
    Q_OBJECT
public:
    // A top-level window over `parent` (the statistics window).
    Gruppenloesch(RunState& run, IntakeStore& intake, QWidget* parent);

    // Shows the dialog centred on the screen (not modal).
    void open();
    // "Ausgewählte löschen".
    void deleteGroup();

Q_SIGNALS:
    // After a deletion, whatever it removed, once the dialog has closed; `refresh` when
    // Autorefresh asks the window to be filled again.
    void finished(bool refresh);

private:
    RunState& m_run;
    IntakeStore& m_intake;
    QComboBox* m_month = nullptr;
    QComboBox* m_year = nullptr;
};

} // namespace kostmo
