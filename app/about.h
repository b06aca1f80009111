// Texts about the program and its data, shown in the about window and the help.
#pragma once

namespace kostmo {

// Source note of the shipped food table (UTF-8); it must be shown wherever the data is named.
inline constexpr const char* kSeedSourceNote =
    "Quelle: Schweizer Nährwertdatenbank V 7.1, Bundesamt für Lebensmittelsicherheit und "
    "Veterinärwesen BLV, www.naehrwertdaten.ch. Auszug; Getränkewerte mit der angegebenen Dichte "
    "auf 100 ml umgerechnet, Kategorien zugeordnet.";

// Terms of use of the food data, short form for the about window (UTF-8).
inline constexpr const char* kSeedTermsNote =
    "Die Daten dürfen unter Angabe der Quelle frei verwendet werden, auch kommerziell. "
    "Das BLV übernimmt keine Gewähr für ihre Richtigkeit. Einheiten und übliche Mengen wurden "
    "ergänzt, fehlende Werte als 0 eingetragen und lange Namen gekürzt.";

} // namespace kostmo
