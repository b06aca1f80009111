// The export dialog Csvexport: the current user's records of a period as a CSV file.
#pragma once

#include "core/runstate.h"

#include <QDialog>

class QLineEdit;

namespace kostmo {

class IntakeStore;

class Csvexport : public QDialog {
    Q_OBJECT
public:
    explicit Csvexport(RunState& run, IntakeStore& intake, QWidget* parent = nullptr);

    // A new dialog that deletes itself when closed, shown.
    static Csvexport* open(RunState& run, IntakeStore& intake, QWidget* parent);

    // Asks for the file and writes it; the dialog closes after a written file. A date that is
    // none is refused with a notice and gets the focus.
    void exportRecords();

private:
    RunState& m_run;
    IntakeStore& m_intake;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
};

} // namespace kostmo
