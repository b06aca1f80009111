// Daily totals of one nutrient over a period, for the intake chart "Verlauf".
#pragma once

#include "core/naehrwerte.h"
#include "platform/database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace kostmo {

// The periods the chart offers, in days.
inline constexpr std::array<int, 4> kChartPeriods = {7, 30, 90, 365};

struct ChartRequest {
    Nutrient nutrient = Nutrient::Energy;
    int days = 30;        // the period ends with `last`
    QDate last;           // usually today
    double reference = 0; // the user's reference value, stored unit
    DisplayUnits units;
};

struct ChartDay {
    QDate date;
    std::optional<double> total; // display unit; nothing on a day without records
    Mark mark = Mark::Green;     // of the total against the reference
};

struct IntakeChart {
    QString caption;            // the nutrient's caption in the display unit ("kJ", "BE", "Fett in g", ...)
    double reference = 0;       // display unit
    std::vector<ChartDay> days; // oldest first, one per day of the period
};

// The chart for records given as (date "dd-mm-yy", value of the nutrient in its stored unit);
// records dated outside the period are left out.
IntakeChart intakeChart(const std::vector<std::pair<QString, double>>& records, const ChartRequest& request);

// The chart for `user`'s records in statistiktabelle of `userDb`.
IntakeChart intakeChart(Database& userDb, const QString& user, const ChartRequest& request);

// A label of the chart's time axis and where it stands.
struct ChartAxisLabel {
    QString text;
    QDateTime at;
    bool operator==(const ChartAxisLabel&) const = default;
};
// The time axis labels of the days `first` to `last`. Up to 90 days: "dd.MM." at noon of every
// day, third day or fourteenth day counted back from `last`, so that the last label is `last`.
// Longer: the German short month name ("Jan", "Mär") at the start of every month after `first`.
std::vector<ChartAxisLabel> chartAxisLabels(QDate first, QDate last);

// "dd-mm-yy" as a date (yy 30..99 as 19yy, else 20yy); invalid for any other text.
QDate intakeDate(const QString& text);
// The date as the intake table writes it, "dd-mm-yy".
QString intakeDateText(QDate date);

} // namespace kostmo
