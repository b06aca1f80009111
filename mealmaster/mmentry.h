// Typing a Meal-Master recipe: the ingredient line layout, the list of entered lines, the
// category joining and the checks before a save.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace kostmo::mmentry {

inline constexpr int kMaxLines = 50;
inline constexpr int kMaxName = 28;
inline constexpr int kMaxAmount = 7;
inline constexpr int kMaxUnit = 2;
inline constexpr int kCategoryBoxes = 5;

// One ingredient line in the 39-character column layout: amount right-aligned in 7, blank, unit
// left-aligned in 2, blank, name padded to 28. A name beginning with "(" is a heading and
// stays as typed.
QString ingredientLine(const QString& amount, const QString& unit, const QString& name);

enum class AddResult { Added, NameTooLong, AmountTooLong, UnitInvalid, Full };

// The lines entered so far (slot n becomes Zutat n+1).
class IngredientLines {
public:
    // Checks and lays out one line and keeps it in the next slot.
    AddResult add(const QString& amount, const QString& unit, const QString& name);
    void clear() { m_lines.clear(); }
    int count() const { return int(m_lines.size()); }
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// Appends ", " to every box whose right neighbour is also filled (the boxes show it; a box that
// already ends with it keeps it as it is), then returns the five texts joined without separator.
QString joinCategories(std::array<QString, kCategoryBoxes>& boxes);

// The first failing check before a save, as its message; nothing when all pass.
std::optional<QString> saveCheck(const QString& title, const QString& directions, const QString& servings,
                                 const QString& category1);

// The servings as a number: the whole text (blanks around it allowed, "." or "," as decimal
// sign); nothing when it is not a number, or NaN, infinity or too large (typedAmount).
std::optional<double> servingsValue(const QString& text);

// Directions as an edit box shows them (line feeds only) and as they are stored: line breaks as
// CR LF, wrapped at 77 columns.
QString directionsForDisplay(const QString& stored);
QString directionsForStore(const QString& shown);

// The line-break view of directions: "¶" directly after every line feed.
QString withBreakMarks(const QString& shown);

// The notice naming the fields (mmrezepte positions) whose value did not fit and was not written.
QString notWrittenMessage(const std::vector<int>& positions);

} // namespace kostmo::mmentry
