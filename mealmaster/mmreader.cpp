// MmReader: unfinished, reading throws until it is implemented.
#include "mealmaster/mmreader.h"

#include <stdexcept>

namespace kostmo {

namespace {
[[noreturn]] void unfinished()
{
    throw std::logic_error("MmReader: not implemented yet");
}
} // namespace

bool parseMmEncoding(const QString&, MmEncoding*) { unfinished(); }
QString mmEncodingName(MmEncoding) { unfinished(); }
MmEncoding detectMmEncoding(const QByteArray&) { unfinished(); }

struct MmReader::Impl {};
MmReader::MmReader(QByteArray, MmEncoding) : d(std::make_unique<Impl>()) {}
MmReader::~MmReader() = default;
MmEncoding MmReader::encoding() const { unfinished(); }
bool MmReader::next(MmRecipe*) { unfinished(); }
bool MmReader::nextTitle(QString*, int*) { unfinished(); }
qint64 MmReader::bytesDone() const { unfinished(); }
qint64 MmReader::bytesTotal() const { unfinished(); }
bool MmReader::damaged() const { unfinished(); }
const std::vector<MmProblem>& MmReader::problems() const { unfinished(); }
std::vector<MmRecipe> MmReader::readAll(const QByteArray&, MmEncoding) { unfinished(); }
QStringList MmReader::titles(const QByteArray&, MmEncoding) { unfinished(); }

} // namespace kostmo
