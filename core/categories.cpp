// The recipe categories, in the order the lists show them; umlauts written as two letters.
#include "core/categories.h"

namespace kostmo {

// Builds the category list on the first call and returns a reference to that same list from then
// on. The initializer of a function-local static runs once, even when several threads make the
// first call together.
const QStringList& recipeCategories()
{
    static const QStringList list = [] {
        QStringList l;
        // The names are plain ASCII, so fromLatin1() converts them unchanged. An umlaut typed into
        // this UTF-8 source would turn into two wrong characters.
        for (const char* c :
             {"Auflauf",     "Beilagen",    "Brot",        "China",       "Desserts",   "Diabetiker",  "Eier",
              "Einfach",     "Eintopf",     "Eis",         "Exotisch",    "Fisch",      "Fleisch",     "Fleischlos",
              "Fondue",      "Fruechte",    "Gebaeck",     "Gefluegel",   "Gemuese",    "Getraenke",   "Gourmet",
              "Hauptspeise", "Innereien",   "Kaese",       "Kalorienarm", "Kalt",       "Kartoffeln",  "Kuchen",
              "Marmelade",   "Mehlspeisen", "Menues",      "Mikrowelle",  "Pizza",      "Plaetzchen",  "Reste",
              "Salate",      "Saucen",      "Schmankerln", "Suesspeisen", "Suesswaren", "Suesswasser", "Suppen",
              "Teigwaren",   "Vollwert",    "Vorspeisen",  "Weichtiere",  "Wild",       "Zutaten"})
            l << QString::fromLatin1(c);
        return l;
    }();
    return list;
}

} // namespace kostmo
