// The statistics window Statistik: dates, day totals, entries and entry values of the current user.
#pragma once

#include "core/modulehooks.h"
#include "core/runstate.h"
#include "statistics/statistics.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace kostmo {

class Gruppenloesch;
namespace Ui {
class Statistik;
}

class Statistik : public QWidget, public StatisticsHooks {
    Q_OBJECT
    Q_INTERFACES(kostmo::StatisticsHooks)
public:
    explicit Statistik(RunState& run, IntakeStore& intake, QWidget* parent = nullptr);
    ~Statistik() override;

    // Shows the window, lists the current user's dates and selects the last one.
    void fill() override;
    // fill(), then selects the first entry of List2.
    void fillAndSelectFirstEntry();

    // The group deletion dialog while it is open.
    Gruppenloesch* groupDialog() const;

    // SSPanel1 elements: captions 0..8 and 19, day totals 9..18, entry values 29 down to 20.
    static int captionElement(Nutrient n);
    static int totalElement(Nutrient n);
    static int entryElement(Nutrient n);

private:
    void showCaptions();
    void setTitle();
    void showDay();
    void showDayTotals(const DayTotals& day);
    void showEntry();
    void deleteSelectedEntry();
    void openGroupDialog();
    void closeWindow();
    void resetValue(QLabel* panel);
    void showValue(QLabel* panel, Nutrient n, double stored);
    QString selectedDate() const;

    RunState& m_run;
    IntakeStore& m_intake;
    std::unique_ptr<Ui::Statistik> ui;
    QListWidget* m_dates = nullptr;
    QListWidget* m_entries = nullptr;
    std::array<QLabel*, 30> m_panels{};
    QPointer<Gruppenloesch> m_group;
};

} // namespace kostmo
