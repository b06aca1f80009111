// The export dialog Csvexport: the current user's records of a period as a CSV file.
#pragma once

#include "app/appcontext.h"

#include <QDialog>

class QDateEdit;

namespace kostmo {

class Csvexport : public QDialog {
    Q_OBJECT
public:
    explicit Csvexport(AppContext& ctx, QWidget* parent = nullptr);

    // A new dialog that deletes itself when closed, shown.
    static Csvexport* open(AppContext& ctx, QWidget* parent);

    // Asks for the file and writes it; the dialog closes after a written file.
    void exportRecords();

private:
    AppContext& m_ctx;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};

} // namespace kostmo
