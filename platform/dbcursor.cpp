// The cursor's shared pieces: failures, field lookup, criteria compiled to SQL, reading fields.
#include "platform/dbcursor.h"

namespace kostmo {

namespace store {

[[noreturn]] void noCurrentRecord()
{
    fail(DbErrorKind::NoCurrentRecord, QStringLiteral("Kein aktueller Datensatz."));
}

[[noreturn]] void recordDeleted()
{
    fail(DbErrorKind::RecordDeleted, QStringLiteral("Der Datensatz ist gelöscht."));
}

bool isText(const FieldDef& f)
{
    // Text and memo fields take string values in comparisons; other field types are compared as
    // numbers.
    return f.type == FieldType::Text || f.type == FieldType::Memo;
}

int fieldPosition(const TableInfo& info, const QString& name)
{
    // Turns the -1 of an unknown name into an error, so callers can index with the result
    // unchecked.
    const int pos = info.def.position(name);
    if (pos < 0)
        fail(DbErrorKind::Other, QStringLiteral("Das Feld %1 gibt es nicht in %2").arg(name, info.def.name));
    return pos;
}

// Joins the terms with AND and keeps values in parameter order, so values[i] belongs to ?(first +
// i). With `first` 2, a like term on x and an equals term on y give "x LIKE ?2 AND y = ?3". No
// terms give empty text.
CompiledCriterion compileCriterion(const TableInfo& info, const Criterion& c, int first)
{
    CompiledCriterion out;
    int n = first;
    for (const Criterion::Term& t : c.terms()) {
        const int pos = fieldPosition(info, t.field);
        const FieldDef& f = info.def.fields[static_cast<size_t>(pos)];
        if (!out.where.empty())
            out.where += " AND ";
        std::string param = "?";
        param += std::to_string(n++);
        if (t.op == Criterion::Op::Like) {
            out.where += info.fields[static_cast<size_t>(pos)] + " LIKE " + param;
            // The pattern is passed on unchanged, so '*' and '?' must get their meaning from the
            // LIKE of the connection. Number fields are matched by pattern as well, without
            // conversion.
            out.values.push_back(t.value.isNull() ? QVariant() : QVariant(t.value.toString()));
            continue;
        }
        out.where += info.fields[static_cast<size_t>(pos)] + " = " + param;
        // A null stays null, and in SQL "= NULL" is never true, so such a term matches no record,
        // not even one with an empty field.
        if (t.value.isNull()) {
            out.values.push_back(QVariant());
        } else if (isText(f)) {
            out.values.push_back(t.value.toString());
        } else {
            double d = 0;
            // A value that is no number for a number field is an error, not a term without
            // matches.
            if (!store::numberOf(t.value, &d))
                fail(DbErrorKind::Other,
                     QStringLiteral("Datentypen im Kriterienausdruck unverträglich: %1").arg(c.toString()));
            out.values.push_back(d);
        }
    }
    return out;
}

} // namespace store

using store::fail;

QString Cursor::text(int pos) const
{
    const QVariant v = value(pos);
    if (v.isNull())
        fail(DbErrorKind::NullValue, QStringLiteral("Unzulässige Verwendung von Null"));
    return v.toString();
}

double Cursor::number(int pos) const
{
    const QVariant v = value(pos);
    // Doubles are read directly, without a conversion, which spares work in loops over number
    // fields.
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    // Null is tested before the conversion so that an empty field reports NullValue and not a type
    // mismatch.
    if (v.isNull())
        fail(DbErrorKind::NullValue, QStringLiteral("Unzulässige Verwendung von Null"));
    double d = 0;
    if (!store::numberOf(v, &d))
        fail(DbErrorKind::Other, QStringLiteral("Typen unverträglich"));
    return d;
}

} // namespace kostmo
