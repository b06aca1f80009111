// Intake records: appending, today's and a day's totals, runs of dates, deleting entries and months.
#pragma once

#include "app/appcontext.h"
#include "nutrition/naehrwerte.h"

#include <QStringList>

namespace kostmo {

struct IntakeEntry {
    QString text;      // entry text
    Naehrwerte values; // stored units
    QString unit;
    QString amount; // as typed
    QString user;
    QString date; // "dd-mm-yy"
};

// Appends one record to statistiktabelle (through ctx.intakeSet) and updates it.
void appendIntake(AppContext& ctx, const IntakeEntry& entry);

// Sum of the current user's records dated ctx.today.
Naehrwerte todaysTotals(AppContext& ctx);

// Ten values of one intake record at its statistiktabelle positions (empty fields count 0).
Naehrwerte intakeValues(const Cursor& record);

} // namespace kostmo
