// libFuzzer target for the Meal-Master reader: any bytes, every character set, no crash.
#include "mealmaster/mmreader.h"

#include <cstdint>
#include <cstdlib>

using namespace kostmo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the character set, the rest is the file.
    const MmEncoding encodings[] = {MmEncoding::Auto, MmEncoding::Utf8, MmEncoding::Cp1252, MmEncoding::Cp850};
    const MmEncoding encoding = encodings[data[0] % 4];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    MmReader reader(bytes, encoding);
    MmRecipe r;
    qsizetype recipes = 0;
    qint64 lastDone = 0;
    while (reader.next(&r)) {
        ++recipes;
        if (r.record.title.size() > 60 || r.record.categories.size() > 60 || r.record.ingredientCount() > 50)
            std::abort();
        if (reader.bytesDone() < lastDone || reader.bytesDone() > reader.bytesTotal())
            std::abort();
        lastDone = reader.bytesDone();
    }
    // The selection list and the import see the same recipes.
    if (MmReader::titles(bytes, encoding).size() != recipes)
        std::abort();
    return 0;
}
