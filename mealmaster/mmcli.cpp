// Meal-Master commands: unfinished.
#include "mealmaster/mmcli.h"

namespace kostmo {

bool isMealMasterCommand(const QString& command)
{
    return command.startsWith(QLatin1String("mm-"));
}

int runMealMasterCommand(const QStringList&, QTextStream&, QTextStream& err)
{
    err << "kostmo: not implemented yet\n";
    return 2;
}

} // namespace kostmo
