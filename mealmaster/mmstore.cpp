// MmStore: unfinished, every operation throws until it is implemented.
#include "mealmaster/mmstore.h"

#include "platform/database.h"

#include <stdexcept>

namespace kostmo {

namespace {
[[noreturn]] void unfinished()
{
    throw std::logic_error("MmStore: not implemented yet");
}
} // namespace

struct MmStore::Impl {};

MmStore::MmStore(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}
MmStore::~MmStore() = default;
MmStatus MmStore::create(const QString&) { unfinished(); }
MmStatus MmStore::open(const QString&) { unfinished(); }
bool MmStore::close() { unfinished(); }
bool MmStore::isOpen() const { return false; }
QString MmStore::path() const { return {}; }
Database& MmStore::database() const { unfinished(); }
MmTitleList MmStore::search(const MmSearch&) const { unfinished(); }
int MmStore::count() const { unfinished(); }
std::optional<MmRecord> MmStore::record(qint64) const { unfinished(); }
std::optional<qint64> MmStore::findTitle(const QString&) const { unfinished(); }
MmWriteResult MmStore::insert(const MmRecord&) { unfinished(); }
MmWriteResult MmStore::update(qint64, const MmRecord&) { unfinished(); }
bool MmStore::remove(qint64) { unfinished(); }
int MmStore::removeMany(const std::vector<qint64>&) { unfinished(); }
MmCopyResult MmStore::copyTo(const std::vector<qint64>&, const QString&, const QString&) { unfinished(); }
void MmStore::transaction(const std::function<void()>&) { unfinished(); }

} // namespace kostmo
