// Search criteria and sort clauses.
#include "platform/criteria.h"

#include "platform/sqlitefold.h"
#include "platform/sqlitestore.h"

#include <QLocale>

namespace kostmo {

namespace {

// Builds search criteria and sort clauses and turns them into text. A Criterion collects terms in
// call order, and its toString() joins them with AND, passing each value through literal(), which
// doubles single quotes: O'Neil becomes 'O''Neil'. SortClause reads and writes a field with a
// direction, while likeMatch() tests a single value against a pattern directly.
QString literal(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("Null");
    // QString::number ignores the user's locale, so 1.5 keeps its point even where a decimal comma
    // is usual.
    if (store::isNumericVariant(v))
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    QString s = v.toString();
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

Criterion Criterion::like(const QString& field, const QString& pattern)
{
    Criterion c;
    c.andLike(field, pattern);
    return c;
}

Criterion Criterion::equals(const QString& field, const QVariant& value)
{
    Criterion c;
    c.andEquals(field, value);
    return c;
}

Criterion& Criterion::andLike(const QString& field, const QString& pattern)
{
    m_terms.push_back({field, Op::Like, pattern});
    return *this;
}

Criterion& Criterion::andEquals(const QString& field, const QVariant& value)
{
    m_terms.push_back({field, Op::Equals, value});
    return *this;
}

Criterion& Criterion::andAlso(const Criterion& other)
{
    m_terms.insert(m_terms.end(), other.m_terms.begin(), other.m_terms.end());
    return *this;
}

QString Criterion::toString() const
{
    // Without terms the result is an empty string, not a condition that matches everything.
    QStringList parts;
    for (const Term& t : m_terms) {
        parts << QLatin1Char('[') + t.field + QLatin1Char(']') +
                     (t.op == Op::Like ? QStringLiteral(" like ") : QStringLiteral(" = ")) + literal(t.value);
    }
    return parts.join(QStringLiteral(" AND "));
}

std::optional<SortClause> SortClause::parse(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    SortClause clause;
    QString rest;
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        clause.field = s.mid(1, close - 1).trimmed();
        rest = s.mid(close + 1).trimmed();
    } else {
        // Without brackets, only a last word asc or desc counts as direction: "Fett desc" sorts
        // Fett descending, "Fett gesamt" is one field name. A lone "desc" has no blank before it
        // and so is itself the field.
        const qsizetype blank = s.lastIndexOf(QLatin1Char(' '));
        const QString last = blank < 0 ? QString() : s.mid(blank + 1);
        if (last.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0 ||
            last.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0) {
            clause.field = s.left(blank).trimmed();
            rest = last;
        } else {
            clause.field = s;
        }
    }
    if (clause.field.isEmpty())
        return std::nullopt;
    // No direction means ascending. Other text can only be left over after a closing bracket, as
    // in "[Fett] x", and rejects the whole clause.
    if (rest.isEmpty() || rest.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0)
        clause.ascending = true;
    else if (rest.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
        clause.ascending = false;
    else
        return std::nullopt;
    return clause;
}

QString SortClause::toString() const
{
    return QLatin1Char('[') + field + (ascending ? QStringLiteral("] asc") : QStringLiteral("] desc"));
}

bool likeMatch(const QString& value, const QString& pattern)
{
    return store::LikePattern(pattern).match(value);
}

} // namespace kostmo
