// The program's icon.
#include "app/ui/programicon.h"

namespace kostmo {

QIcon programIcon()
{
    QIcon icon;
    // `arg` replaces both %1 marks, so 16 gives :/icons/app/16x16/kostmo.png.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app/%1x%1/kostmo.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace kostmo
