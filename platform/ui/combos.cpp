// Editable drop-down lists.
#include "platform/ui/combos.h"

#include <QComboBox>
#include <QCompleter>

namespace kostmo {

void keepTypedCase(QComboBox* box)
{
    // The box matches typed text against its items with the completer's case rule.
    if (QCompleter* c = box->completer())
        c->setCaseSensitivity(Qt::CaseSensitive);
}

} // namespace kostmo
