// Case-free text comparison and the store's "like" matcher, shared by SQL and C++ callers.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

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

    // For "*literal*" with an ASCII literal: where the literal begins in `text` (all such
    // places, in order), with the size of the literal. False for other patterns, and when `text`
    // holds a character outside ASCII that folds into the literal: then match text by text.
    bool findAll(const char* text, size_t size, std::vector<uint32_t>& starts, size_t* literalSize) const;

    // True for "*" (any text; a null field still matches nothing).
    bool matchesAnyText() const { return m_kind == Kind::Any; }
    // The runs of word characters (see FoldedWords) of the pattern's literal parts, folded, as
    // UTF-8. A text that matches holds each run inside one of its words. `containsOnly` tells
    // whether the pattern is just "*", one run, "*": then a text matches exactly when one of its
    // words contains the run.
    std::vector<std::string> wordRuns(bool* containsOnly) const;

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

// The words of a text as the search index keeps them: the text folded as like() folds it, cut
// at every ASCII character that is no letter or digit (all other characters belong to words).
// A pattern's literal run of word characters occurs in a text exactly when it occurs inside one
// of the text's words.
class FoldedWords {
public:
    struct Word {
        uint32_t offset; // in text()
        uint32_t size;
        uint64_t hash;
    };

    // Replaces the words with those of `text` (UTF-8).
    void split(const char* text, size_t size);
    const std::string& text() const { return m_text; }
    const std::vector<Word>& words() const { return m_words; }
    static uint64_t hash(const char* word, size_t size);

private:
    std::string m_text; // the folded words, back to back
    std::vector<Word> m_words;
};

// Registers the KFOLD collation and the like(pattern, value) function on a connection.
void registerTextFunctions(sqlite3* db);

} // namespace kostmo::store
