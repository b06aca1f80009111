// The intake chart window Verlauf: the current user's daily totals of one nutrient over a period.
#pragma once

#include "core/runstate.h"
#include "statistics/intakechart.h"

#include <QDialog>

class QChartView;
class QComboBox;

namespace kostmo {

class IntakeStore;

class Verlauf : public QDialog {
    Q_OBJECT
public:
    explicit Verlauf(RunState& run, IntakeStore& intake, QWidget* parent = nullptr);

    // A new window that deletes itself when closed, shown and filled.
    static Verlauf* open(RunState& run, IntakeStore& intake, QWidget* parent);

    // Reads the chosen nutrient's totals for the chosen period and draws them.
    void fill();
    // What is drawn.
    const IntakeChart& shown() const { return m_chart; }

private:
    void draw();
    void savePng();

    RunState& m_run;
    IntakeStore& m_intake;
    QComboBox* m_nutrient = nullptr;
    QComboBox* m_period = nullptr;
    QChartView* m_view = nullptr;
    IntakeChart m_chart;
};

} // namespace kostmo
