// Table layouts.
#include "platform/tabledef.h"

namespace kostmo {

// Compares names in stored order, ignoring case, so the first of two equal names wins.
int TableDef::position(const QString& fieldName) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (fields[static_cast<size_t>(i)].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace kostmo
