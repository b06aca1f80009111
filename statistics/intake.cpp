// Intake records: appending and today's totals.
#include "statistics/intake.h"

#include "statistics/statistiktabelle.h"

namespace kostmo {

namespace {

// A value that does not fit its field is not written.
void put(Cursor& c, int pos, const QVariant& value)
{
    try {
        c.setValue(pos, value);
    } catch (const DbError& e) {
        if (e.kind() != DbErrorKind::ValueDoesNotFit)
            throw;
    }
}

Database& userDatabase(AppContext& ctx)
{
    if (!ctx.userDb)
        throw DbError(DbErrorKind::Other, QStringLiteral("kostat.mdb ist nicht geöffnet"));
    return *ctx.userDb;
}

} // namespace

void appendIntake(AppContext& ctx, const IntakeEntry& entry)
{
    if (!ctx.intakeSet)
        ctx.intakeSet = userDatabase(ctx).openRecordset(QString::fromLatin1(statistiktabelle::kTable));
    Recordset& set = *ctx.intakeSet;
    set.addNew();
    try {
        put(set, statistiktabelle::Nahrungsmittel, entry.text);
        for (Nutrient n : kAllNutrients)
            put(set, statistikPosition(n), entry.values[n]);
        put(set, statistiktabelle::Einheit, entry.unit);
        put(set, statistiktabelle::Menge, entry.amount);
        put(set, statistiktabelle::User, entry.user);
        put(set, statistiktabelle::Datum, entry.date);
        set.update();
    } catch (...) {
        set.cancelUpdate();
        throw;
    }
}

Naehrwerte todaysTotals(AppContext& ctx)
{
    const Criterion today = Criterion::equals(QString::fromLatin1(statistiktabelle::kDateField), ctx.today)
                                .andEquals(QString::fromLatin1(statistiktabelle::kUserField), ctx.currentUser);
    auto fresh = userDatabase(ctx).openRecordset(QString::fromLatin1(statistiktabelle::kTable), today);
    ctx.intakeSet = std::move(fresh);
    Recordset& set = *ctx.intakeSet;
    Naehrwerte totals;
    for (set.moveFirst(); !set.eof(); set.moveNext())
        totals += intakeValues(set);
    return totals;
}

Naehrwerte intakeValues(const Cursor& record)
{
    Naehrwerte values;
    for (Nutrient n : kAllNutrients)
        values[n] = record.value(statistikPosition(n)).toDouble();
    return values;
}

} // namespace kostmo
