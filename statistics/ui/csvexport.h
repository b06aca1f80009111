// The export dialog Csvexport: the current user's records of a period as a CSV file.
#pragma once

#include "core/runstate.h"

#include <QDialog>

class QDateEdit;

namespace kostmo {

class IntakeStore;

class Csvexport : public QDialog {
    Q_OBJECT
public:
    explicit Csvexport(RunState& run, IntakeStore& intake, QWidget* parent = nullptr);

    // A new dialog that deletes itself when closed, shown.
    static Csvexport* open(RunState& run, IntakeStore& intake, QWidget* parent);

    // Asks for the file and writes it; the dialog closes after a written file.
    void exportRecords();

private:
    RunState& m_run;
    IntakeStore& m_intake;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};

} // namespace kostmo
