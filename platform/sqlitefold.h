// Case-free text comparison and the store's "like" matcher, shared by SQL and C++ callers.
#pragma once

#include <QString>
#include <QStringView>
#include <string>

struct sqlite3;

namespace kostmo::store {

// Name of the collation every text column and index uses.
inline constexpr const char* kCollation = "KFOLD";

// Compares two UTF-8 strings like QString::compare(a, b, Qt::CaseInsensitive) (sign only).
int foldCompareUtf8(const char* a, int na, const char* b, int nb);

// A compiled like pattern: '*' any run, '?' one character, everything else literal, case folded.
// One thread at a time: matching reuses the pattern's scratch text.
class LikePattern {
public:
    explicit LikePattern(QStringView pattern);

    bool matchUtf8(const char* text, size_t size) const;
    bool match(QStringView text) const;

private:
    enum class Kind { Any, Exact, Prefix, Contains, Glob };

    bool globUtf8(const char* text, size_t size) const;
    bool globFolded(const std::u32string& folded) const;
    bool asciiMayHideFold(const char* text, size_t size) const;

    Kind m_kind = Kind::Glob;
    std::u32string m_glob; // folded code points, with the two wildcard markers
    std::string m_literal; // lower-case ASCII literal of the fast kinds
    size_t m_anchor = 0;   // position in m_literal searched for first (Contains)
    bool m_literalHasKS = false;
    bool m_needsNonAscii = false;    // a literal character outside ASCII
    mutable std::u32string m_folded; // the text being matched, folded; kept to save allocations
};

// Registers the KFOLD collation and the like(pattern, value) function on a connection.
void registerTextFunctions(sqlite3* db);

} // namespace kostmo::store
