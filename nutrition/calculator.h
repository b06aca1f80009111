// The nutrient requirement calculator: age brackets, activity supplements, results and saving.
#pragma once

#include "core/naehrwerte.h"
#include "core/runstate.h"
#include "core/userstore.h"
#include "platform/result.h"

#include <QString>
#include <array>
#include <optional>

namespace kostmo::calculator {

enum class Sex { Female, Male };
enum class Activity { None, Leicht, Mittel, Schwer, Schwerst };

// "Leichtarbeiter", "Mittelschwerarbeiter", "Schwerarbeiter", "Schwerstarbeiter"; empty for None.
QString activityText(Activity a);
// The option whose stored text equals `text`; None for any other text.
Activity activityFromText(const QString& text);
// kcal added to the base energy: 0, 600, 1200, 1600; 0 for None.
int activitySupplement(Activity a);

// "weiblich" | "maennlich"
QString sexText(Sex s);

// One age bracket: lower < age <= upper. Paired values are female, male.
struct Bracket {
    double lower;
    double upper; // infinity for the last bracket
    std::array<int, 2> energy;
    std::array<int, 2> protein;
    std::array<int, 2> magnesium;
    double fatShare;
    int vitaminC;
    int vitaminE;
    int potassium;
    int calcium;
};
inline constexpr int kCholesterol = 300;

// Index (0-based) of the bracket of `age`; nothing for an age of 0 or less.
std::optional<int> bracketOf(double age);
const Bracket& bracket(int index);
int bracketCount();

inline const QString kNoData = QStringLiteral("k.A.");

// The result texts of one computation, in canonical order. Outside every bracket only the
// carbohydrate text is set ("k.A."); the other results keep what they showed.
struct Result {
    bool inBracket = false;
    std::array<QString, kNutrientCount> texts;

    // Writes the result over the texts shown so far.
    void applyTo(std::array<QString, kNutrientCount>& shown) const;
};

// The age is the number at the start of `ageText`.
Result compute(Sex sex, const QString& ageText, Activity activity, const DisplayUnits& units);

// The shown texts (display units, German decimal sign) as stored values; nothing when the
// energy text is empty, not a number or 0. Other texts that are no number count as 0.
std::optional<Naehrwerte> storedValues(const std::array<QString, kNutrientCount>& shown, const DisplayUnits& units);

struct PersonalData {
    QString activity; // stored activity text, empty when none chosen
    QString age;      // the age text as typed
    QString sex;      // "weiblich" | "maennlich"
};

// Saves the current user's record by user state: first start and adding a user add a userdaten
// record and make the user the one in kobenutzer; normal edits the user's record. Then the user
// state is Normal and run.reference holds `values`; after a failure both stay as they were.
Status saveReference(RunState& run, UserStore& users, const Naehrwerte& values, const PersonalData& person);

// A user's userdaten record.
struct UserRecord {
    Naehrwerte values;
    PersonalData person;
};
// Nothing when the user has no record.
kostmo::Result<std::optional<UserRecord>> readUserRecord(UserStore& users, const QString& user);

// Writes the ten values into the current user's record (manual reference values) and sets
// run.reference. NoCurrentRecord when the user has no record.
Status saveManualReference(RunState& run, UserStore& users, const Naehrwerte& values);

} // namespace kostmo::calculator
