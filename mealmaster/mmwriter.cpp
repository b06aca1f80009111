// Meal-Master writer: unfinished, throws until it is implemented.
#include "mealmaster/mmwriter.h"

#include <stdexcept>

namespace kostmo {

QString mmRecipeText(const MmRecord&)
{
    throw std::logic_error("mmRecipeText: not implemented yet");
}
QByteArray mmEncodeFile(const QString&)
{
    throw std::logic_error("mmEncodeFile: not implemented yet");
}
MmExportResult exportMealMaster(MmStore&, const std::vector<qint64>&, const QString&)
{
    throw std::logic_error("exportMealMaster: not implemented yet");
}
QString mmExportMessage(int)
{
    throw std::logic_error("mmExportMessage: not implemented yet");
}

} // namespace kostmo
