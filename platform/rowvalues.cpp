// One stored record as values by position.
#include "platform/rowvalues.h"

#include "platform/sqlitestore.h"

namespace kostmo {

namespace {

// Copies a cursor's current record into values that stay usable after the cursor moves on, and
// reads them back by position. text and number both go through value, so a position out of range
// reads as null, and null throws instead of passing for a blank or 0.
[[noreturn]] void nullValue()
{
    throw DbError(DbErrorKind::NullValue, QStringLiteral("Unzulässige Verwendung von Null"));
}

} // namespace

RowValues RowValues::current(const Cursor& cursor)
{
    const int fields = cursor.fieldCount();
    std::vector<QVariant> values(static_cast<std::size_t>(fields));
    for (int i = 0; i < fields; ++i)
        values[std::size_t(i)] = cursor.value(i);
    return RowValues(cursor.bookmark(), std::move(values));
}

QVariant RowValues::value(int pos) const
{
    return pos >= 0 && pos < size() ? m_values[std::size_t(pos)] : QVariant();
}

QString RowValues::text(int pos) const
{
    const QVariant v = value(pos);
    if (v.isNull())
        nullValue();
    return v.toString();
}

double RowValues::number(int pos) const
{
    const QVariant v = value(pos);
    if (v.isNull())
        nullValue();
    // A stored double is returned as it is; other types need a conversion, and one that fails
    // throws.
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    double d = 0;
    if (!store::numberOf(v, &d))
        throw DbError(DbErrorKind::Other, QStringLiteral("Typen unverträglich"));
    return d;
}

} // namespace kostmo
