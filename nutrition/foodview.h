// What the food browser shows of one food, and the texts of its eat action; no widgets.
#pragma once

#include "core/naehrwerte.h"
#include "platform/rowvalues.h"
#include "statistics/intakestore.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

namespace kostmo {

// One text per nutrient, indexed by Nutrient (canonical order).
using NutrientTexts = std::array<QString, kNutrientCount>;

// A row of kaltab as the browser shows it.
struct ShownFood {
    QString name;
    QString unit;        // position 11, empty when the field is empty
    QString category;    // position 4
    QString usualText;   // position 13 formatted "###0.0###", empty when the field is empty
    bool litre = false;  // unit "Liter": quantities in litres, values per 100 ml
    bool recipe = false; // category "Rezept": values of one portion
    // Values per 100 g (per 100 ml, per portion for a recipe entry) in display units.
    std::array<double, kNutrientCount> working{};

    // Reads the current record of a kaltab cursor; empty number fields count 0.
    static ShownFood fromRow(const RowValues& row, const DisplayUnits& units, const QLocale& locale = QLocale());

    // "l" for a food measured in litres, "g" otherwise.
    QString unitMark() const;
};

// The browser's quantity text as a number: written in the locale; the text "0.0" that the spin
// button leaves counts as 0 (a number with "." as decimal sign is read as well).
std::optional<double> quantityValue(const QString& text, const QLocale& locale = QLocale());

// Column "Gewähltes" for a quantity: quantity (× 1000 for litres) × working value ÷ 100,
// "###0.0"; nothing when the quantity is not a number.
std::optional<NutrientTexts> chosenTexts(const ShownFood& food, const QString& quantityText,
                                         const QLocale& locale = QLocale());
// The working values themselves, "###0.0" (a recipe entry's portion).
NutrientTexts portionTexts(const ShownFood& food, const QLocale& locale = QLocale());

// One step of the spin button: quantity ± usual quantity, "0.0#"; a result of 0 or less gives
// "0.0". Nothing for a recipe entry (name "(R)...") or when either text is not a number.
std::optional<QString> spinStep(const QString& name, const QString& quantityText, const QString& usualText, bool up,
                                const QLocale& locale = QLocale());

// Entry text of an intake record: a recipe entry's name itself, else name, two blanks, the
// amount and " g"; the amount is the quantity text, for a unit "Liter" the quantity × 1000 in
// number print form (" 250"). Nothing when a litre quantity is not a number.
std::optional<QString> intakeEntryText(const QString& name, const QString& quantityText, const QString& unitLabel,
                                       const QLocale& locale = QLocale());

// True when the quantity text can stand in an intake record: a number, or anything for a
// recipe entry (whose record text is its name alone).
bool eatableQuantity(const QString& name, const QString& quantityText, const QLocale& locale = QLocale());

// Shown texts back in stored units; nothing when one of them is not a number.
std::optional<Naehrwerte> storedFromShown(const NutrientTexts& shown, const DisplayUnits& units,
                                          const QLocale& locale = QLocale());

// What the browser shows of the current user's reference values and today's totals.
NutrientTexts referenceTexts(const Naehrwerte& reference, const DisplayUnits& units, const QLocale& locale = QLocale());
NutrientTexts totalTexts(const Naehrwerte& totals, const DisplayUnits& units, const QLocale& locale = QLocale());

// The shown food of the browser as it is eaten.
struct EatInput {
    QString name;         // the selected list entry
    QString quantityText; // Text6
    QString unitLabel;    // Label2
    NutrientTexts shown;  // column "Gewähltes"
};

// The intake record of an eat action; nothing when a shown value or a litre quantity is not a number.
std::optional<IntakeEntry> buildIntakeEntry(const EatInput& input, const DisplayUnits& units, const QString& user,
                                            const QString& today, const QLocale& locale = QLocale());

} // namespace kostmo
