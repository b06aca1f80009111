// Search criteria and sort clauses: structured, so user text only ever becomes a bound value.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace kostmo {

// A conjunction of field comparisons. Text comparison ignores letter case (all of Unicode);
// "like" matches the whole value, "*" is any run of characters, "?" one character, every
// other character is literal.
class Criterion {
public:
    enum class Op { Like, Equals };
    struct Term {
        QString field;
        Op op;
        QVariant value;
    };

    Criterion() = default;
    static Criterion like(const QString& field, const QString& pattern);
    static Criterion equals(const QString& field, const QVariant& value);

    Criterion& andLike(const QString& field, const QString& pattern);
    Criterion& andEquals(const QString& field, const QVariant& value);
    Criterion& andAlso(const Criterion& other);

    bool isEmpty() const { return m_terms.empty(); }
    const std::vector<Term>& terms() const { return m_terms; }

    // Criteria-language text, e.g. "[Fett in g] = 3 AND [Nahrungsmittel] like '*O''Neil*'",
    // for messages and logs; never executed.
    QString toString() const;

private:
    std::vector<Term> m_terms;
};

// "[Field] asc" / "[Field] desc".
struct SortClause {
    QString field;
    bool ascending = true;

    // Parses "[Field name] asc|desc" (brackets optional, direction optional = asc).
    static std::optional<SortClause> parse(const QString& text);
    QString toString() const;
    bool operator==(const SortClause&) const = default;
};

// Glob match with the store's rules: '*' any run, '?' one character, case folded.
bool likeMatch(const QString& value, const QString& pattern);

} // namespace kostmo
