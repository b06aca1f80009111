// Meal-Master import: unfinished, throws until it is implemented.
#include "mealmaster/mmimport.h"

#include <stdexcept>

namespace kostmo {

MmImportResult importMealMaster(MmStore&, const QByteArray&, const MmImportOptions&)
{
    throw std::logic_error("importMealMaster: not implemented yet");
}
MmImportResult importMealMasterFile(MmStore&, const QString&, const MmImportOptions&)
{
    throw std::logic_error("importMealMasterFile: not implemented yet");
}
QString mmImportMessage(int, bool)
{
    throw std::logic_error("mmImportMessage: not implemented yet");
}

} // namespace kostmo
