// The nutrient requirement calculator.
#include "nutrition/calculator.h"

#include "core/usertables.h"
#include "platform/numbers.h"

#include <limits>

namespace kostmo::calculator {

namespace {

// Turns sex, age text and activity into recommended daily values and keeps a user's reference
// values in userdaten. compute() picks an age bracket and yields display texts, applyTo() lays
// them over the texts shown, and storedValues() parses such texts back into stored units for
// saving. saveReference() updates or adds a record depending on run.userState, while
// saveManualReference() only updates an existing one. Both leave run.reference at its old values
// when the save fails.
constexpr double kOpenEnd = std::numeric_limits<double>::infinity();

// Daily recommendations by age; paired values female / male.
const std::array<Bracket, 10> kBrackets = {{
    // lower, upper, energy, protein, magnesium, fat share, vit C, vit E, potassium, calcium
    {0, 3, {1300, 1300}, {16, 16}, {80, 80}, 0.3, 55, 6, 1000, 600},
    {3, 6, {1800, 1800}, {21, 21}, {120, 120}, 0.3, 60, 8, 1400, 800},
    {6, 9, {2000, 2000}, {27, 27}, {170, 170}, 0.3, 65, 9, 1600, 800},
    {9, 12, {2150, 2250}, {39, 38}, {250, 230}, 0.3, 70, 10, 1700, 900},
    {12, 14, {2300, 2500}, {51, 50}, {310, 310}, 0.3, 75, 12, 1900, 1000},
    {14, 18, {2400, 3000}, {47, 60}, {350, 400}, 0.3, 75, 12, 2000, 1200},
    {18, 24, {2200, 2600}, {48, 60}, {300, 350}, 0.25, 75, 12, 2000, 1000},
    {24, 50, {2000, 2400}, {48, 59}, {300, 350}, 0.25, 75, 12, 2000, 900},
    {50, 64, {1800, 2200}, {48, 58}, {300, 350}, 0.25, 75, 12, 2000, 800},
    {64, kOpenEnd, {1700, 1900}, {47, 55}, {300, 350}, 0.25, 75, 12, 2000, 800},
}};

// Ties an enum value to its stored text and its kcal supplement, so the lookups in both directions
// read the same row.
struct ActivityRow {
    Activity activity;
    const char* text;
    int supplement;
};

// Activity::None has no row here; the lookups fall through their loops for it and return an empty
// text or a supplement of 0.
const std::array<ActivityRow, 4> kActivities = {{
    {Activity::Leicht, "Leichtarbeiter", 0},
    {Activity::Mittel, "Mittelschwerarbeiter", 600},
    {Activity::Schwer, "Schwerarbeiter", 1200},
    {Activity::Schwerst, "Schwerstarbeiter", 1600},
}};

// Shared by both save paths: saveUserRecord() adds name and personal data around these fields,
// saveManualReference() writes them alone.
FieldValues valueFields(const Naehrwerte& values)
{
    FieldValues out;
    for (Nutrient n : kAllNutrients)
        out.emplace_back(userdatenPosition(n), values[n]);
    return out;
}

FieldValues userFields(const QString& user, const Naehrwerte& values, const PersonalData& person)
{
    FieldValues out{{userdaten::Name, user}};
    for (auto& f : valueFields(values))
        out.push_back(std::move(f));
    // A null QString becomes an empty one, so an activity that was not chosen is written as empty
    // text.
    auto text = [](const QString& t) { return t.isNull() ? QStringLiteral("") : t; };
    out.emplace_back(userdaten::Taetigkeit, text(person.activity));
    out.emplace_back(userdaten::Alter, text(person.age));
    out.emplace_back(userdaten::Geschlecht, text(person.sex));
    return out;
}

Failure noRecordOf(const QString& user)
{
    return {DbErrorKind::NoCurrentRecord, QStringLiteral("Kein Datensatz für %1 in userdaten").arg(user)};
}

// In the Normal state the user's record must exist, and its id is passed on so that this record is
// overwritten. In the other states no id is passed, which adds a record, and the user name goes
// along as the last argument.
Status saveUserRecord(RunState& run, UserStore& users, const Naehrwerte& values, const PersonalData& person)
{
    if (run.userState == UserState::Normal) {
        const kostmo::Result<std::optional<RowValues>> rec = users.findUser(run.currentUser);
        if (!rec)
            return rec.failure();
        // The lookup itself worked but found no row; this is kept apart from the database failure
        // above.
        if (!*rec)
            return noRecordOf(run.currentUser);
        return users.saveUser((*rec)->id(), userFields(run.currentUser, values, person), UserStore::Source::Calculated);
    }
    // Also at a first start: a name left over in kobenutzer without its userdaten record is
    // replaced, so the next start finds the new user.
    return users.saveUser(std::nullopt, userFields(run.currentUser, values, person), UserStore::Source::Calculated,
                          run.currentUser);
}

} // namespace

QString activityText(Activity a)
{
    for (const ActivityRow& row : kActivities)
        if (row.activity == a)
            return QString::fromLatin1(row.text);
    return QString();
}

Activity activityFromText(const QString& text)
{
    for (const ActivityRow& row : kActivities)
        if (text == QLatin1String(row.text))
            return row.activity;
    return Activity::None;
}

int activitySupplement(Activity a)
{
    for (const ActivityRow& row : kActivities)
        if (row.activity == a)
            return row.supplement;
    return 0;
}

QString sexText(Sex s)
{
    return s == Sex::Female ? QStringLiteral("weiblich") : QStringLiteral("maennlich");
}

std::optional<int> bracketOf(double age)
{
    // The rows adjoin without overlap, so at most one matches: 18 belongs to the row 14 to 18,
    // 18.5 to the row 18 to 24. The infinite upper bound of the last row takes in every higher
    // age.
    for (int i = 0; i < bracketCount(); ++i)
        if (kBrackets[i].lower < age && age <= kBrackets[i].upper)
            return i;
    return std::nullopt;
}

const Bracket& bracket(int index)
{
    // The index is checked: at() throws std::out_of_range for one outside the table.
    return kBrackets.at(index);
}

int bracketCount()
{
    return static_cast<int>(kBrackets.size());
}

void Result::applyTo(std::array<QString, kNutrientCount>& shown) const
{
    if (inBracket) {
        shown = texts;
        return;
    }
    // Copying the whole array here would blank the other results, because compute() leaves their
    // texts null when no bracket was found.
    shown[index(Nutrient::Carbohydrates)] = texts[index(Nutrient::Carbohydrates)];
}

Result compute(Sex sex, const QString& ageText, Activity activity, const DisplayUnits& units)
{
    Result r;
    // Set before the bracket lookup so that the early return already carries it; with a bracket it
    // is overwritten below.
    r.texts[index(Nutrient::Carbohydrates)] = kNoData;
    const int supplement = activitySupplement(activity);
    const std::optional<int> found = bracketOf(leadingNumber(ageText));
    if (!found)
        return r;
    r.inBracket = true;

    const Bracket& b = kBrackets[*found];
    // Index into the paired bracket values, which are stored female first.
    const int s = sex == Sex::Female ? 0 : 1;
    // The supplement raises energy and, through it, carbohydrates and fat; the other results
    // ignore activity. A woman of 30 with Mittel gets 2000 + 600 = 2600 kcal, so carbohydrates are
    // 2600 * 0.55 * 100 / 410, about 348.8, or about 29.1 in bread units, and fat is 2600 * 0.25 *
    // 100 / 930, about 69.9. Both start from kcal even when energy is shown in kilojoules.
    const double energy = b.energy[s] + supplement;
    const QString whole = QStringLiteral("###");

    auto set = [&r](Nutrient n, const QString& text) { r.texts[index(n)] = text; };
    set(Nutrient::Energy, formatPlain(units.kilojoule ? energy * kKilojoulePerKcal : energy));
    set(Nutrient::Carbohydrates, formatNumber(energy * 0.55 * 100 / (units.breadUnits ? 4920.0 : 410.0), whole));
    set(Nutrient::Fat, formatNumber(energy * b.fatShare * 100 / 930, whole));
    set(Nutrient::Protein, QString::number(b.protein[s]));
    set(Nutrient::VitaminC, QString::number(b.vitaminC));
    set(Nutrient::VitaminE, QString::number(b.vitaminE));
    set(Nutrient::Potassium, QString::number(b.potassium));
    set(Nutrient::Calcium, QString::number(b.calcium));
    set(Nutrient::Magnesium, QString::number(b.magnesium[s]));
    set(Nutrient::Cholesterol, QString::number(kCholesterol));
    return r;
}

std::optional<Naehrwerte> storedValues(const std::array<QString, kNutrientCount>& shown, const DisplayUnits& units)
{
    const std::optional<double> energy = parseLocaleNumber(shown[index(Nutrient::Energy)]);
    if (!energy || *energy == 0)
        return std::nullopt;
    Naehrwerte values;
    // A text such as "k.A." counts as 0 here and does not reject the set; only the energy text can
    // do that.
    for (Nutrient n : kAllNutrients)
        values[n] = toStored(n, parseLocaleNumber(shown[index(n)]).value_or(0), units);
    return values;
}

Status saveReference(RunState& run, UserStore& users, const Naehrwerte& values, const PersonalData& person)
{
    // Set before the save: the store's listeners mark against the new values.
    const Naehrwerte before = run.reference;
    run.reference = values;
    const Status saved = saveUserRecord(run, users, values, person);
    if (!saved) {
        // The new values were put in place before the save, so a failure has to bring the old ones
        // back.
        run.reference = before;
        return saved;
    }
    // From now on the record exists, so the next save updates it and does not add another.
    run.userState = UserState::Normal;
    return {};
}

kostmo::Result<std::optional<UserRecord>> readUserRecord(UserStore& users, const QString& user)
{
    const kostmo::Result<std::optional<RowValues>> row = users.findUser(user);
    if (!row)
        return row.failure();
    // An empty optional inside a successful result means that the user has no record; a failed
    // lookup has already returned above.
    if (!*row)
        return std::optional<UserRecord>();
    UserRecord rec;
    for (Nutrient n : kAllNutrients)
        rec.values[n] = (*row)->value(userdatenPosition(n)).toDouble();
    rec.person.activity = (*row)->value(userdaten::Taetigkeit).toString();
    rec.person.age = (*row)->value(userdaten::Alter).toString();
    rec.person.sex = (*row)->value(userdaten::Geschlecht).toString();
    return std::optional<UserRecord>(std::move(rec));
}

Status saveManualReference(RunState& run, UserStore& users, const Naehrwerte& values)
{
    const kostmo::Result<std::optional<RowValues>> rec = users.findUser(run.currentUser);
    if (!rec)
        return rec.failure();
    if (!*rec)
        return noRecordOf(run.currentUser);
    // Only the nutrient fields are passed, so name, activity, age and sex are not part of this
    // write.
    const Status saved = users.saveUser((*rec)->id(), valueFields(values), UserStore::Source::Manual);
    if (saved)
        run.reference = values;
    return saved;
}

} // namespace kostmo::calculator
