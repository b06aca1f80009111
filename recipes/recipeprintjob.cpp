// The print job of one own recipe.
#include "recipes/recipeprintjob.h"

namespace kostmo {

PrintJob recipePrintJob(const Recipe& recipe, const QString& layout, const QString& dataFile)
{
    PrintJob job;
    job.dataFile = dataFile;
    job.layoutFile = layout;
    job.selection = ReportSelection{QStringLiteral("Name"), recipe.name};
    return job;
}

} // namespace kostmo
