// The group deletion dialog Gruppenlösch: deletes every intake record of a month and year.
#pragma once

#include "app/appcontext.h"

#include <QPointer>
#include <QWidget>

class QComboBox;

namespace kostmo {

class Statistik;

class Gruppenloesch : public QWidget {
    Q_OBJECT
public:
    // A top-level window over `window`, which it fills again after a deletion.
    Gruppenloesch(AppContext& ctx, Statistik* window);

    // Shows the dialog centred on the screen (not modal).
    void open();
    // "Ausgewählte löschen".
    void deleteGroup();

private:
    AppContext& m_ctx;
    QPointer<Statistik> m_window;
    QComboBox* m_month = nullptr;
    QComboBox* m_year = nullptr;
};

} // namespace kostmo
