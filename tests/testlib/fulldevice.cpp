// The file layer of FullDevice: every call goes to the default layer, writes fail while full.
#include "tests/testlib/fulldevice.h"

#include <sqlite3.h>

#include <atomic>

namespace kostmo::test {

namespace {

// Puts a shim layer between SQLite and its default file layer, so that a test can make writes fail
// at a chosen moment. The constructor registers the shim as the new default; opening a database
// then reaches shimOpen, which places a small header before the base layer's file object. Later
// calls arrive through g_io, unwrap that header and go on to the base. All state is shared by the
// whole process, so only one FullDevice may live at a time.
std::atomic<bool> g_full{false};
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_io;

// Our header, followed in the same allocation by the default layer's file.
struct ShimFile {
    // Must stay the first member: SQLite holds a pointer to this part, and real() casts it back to
    // the whole ShimFile.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

const sqlite3_io_methods* io(sqlite3_file* f)
{
    return real(f)->pMethods;
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    // One ShimFile further on is the first byte behind the header, where szOsFile has reserved
    // room for the base file.
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    const int rc = g_base->xOpen(g_base, name, s->real, flags, outFlags);
    // SQLite calls xClose even after a failed open when pMethods is set, so the shim offers its
    // table only if the base file has one to forward to.
    s->base.pMethods = s->real->pMethods ? &g_io : nullptr;
    return rc;
}

void initIo()
{
    g_io = sqlite3_io_methods{};
    // Version 3 announces the xShm methods and xFetch/xUnfetch, so the base file must provide them
    // as well.
    g_io.iVersion = 3;
    g_io.xClose = [](sqlite3_file* f) { return io(f)->xClose(real(f)); };
    g_io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return io(f)->xRead(real(f), b, n, o); };
    g_io.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        // The check comes before the forward, so a refused write leaves the file unchanged.
        return g_full ? SQLITE_FULL : io(f)->xWrite(real(f), b, n, o);
    };
    g_io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return io(f)->xTruncate(real(f), size); };
    g_io.xSync = [](sqlite3_file* f, int flags) { return io(f)->xSync(real(f), flags); };
    g_io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return io(f)->xFileSize(real(f), size); };
    g_io.xLock = [](sqlite3_file* f, int level) { return io(f)->xLock(real(f), level); };
    g_io.xUnlock = [](sqlite3_file* f, int level) { return io(f)->xUnlock(real(f), level); };
    g_io.xCheckReservedLock = [](sqlite3_file* f, int* out) { return io(f)->xCheckReservedLock(real(f), out); };
    g_io.xFileControl = [](sqlite3_file* f, int op, void* arg) { return io(f)->xFileControl(real(f), op, arg); };
    g_io.xSectorSize = [](sqlite3_file* f) { return io(f)->xSectorSize(real(f)); };
    g_io.xDeviceCharacteristics = [](sqlite3_file* f) { return io(f)->xDeviceCharacteristics(real(f)); };
    g_io.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return io(f)->xShmMap(real(f), page, size, extend, out);
    };
    g_io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return io(f)->xShmLock(real(f), offset, n, flags);
    };
    g_io.xShmBarrier = [](sqlite3_file* f) { io(f)->xShmBarrier(real(f)); };
    g_io.xShmUnmap = [](sqlite3_file* f, int deleteFlag) { return io(f)->xShmUnmap(real(f), deleteFlag); };
    g_io.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return io(f)->xFetch(real(f), o, n, out); };
    g_io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return io(f)->xUnfetch(real(f), o, p); };
}

} // namespace

FullDevice::FullDevice()
{
    g_full = false;
    g_base = sqlite3_vfs_find(nullptr);
    initIo();
    // The copy keeps the base layer's remaining methods and its pAppData, which those methods may
    // rely on.
    g_vfs = *g_base;
    g_vfs.pNext = nullptr;
    g_vfs.zName = "kostmo-fulldevice";
    // SQLite allocates this many bytes per open file: a 16-byte header over a base of 120 gives
    // 136.
    g_vfs.szOsFile = int(sizeof(ShimFile)) + g_base->szOsFile;
    g_vfs.xOpen = shimOpen;
    sqlite3_vfs_register(&g_vfs, 1);
}

FullDevice::~FullDevice()
{
    g_full = false;
    sqlite3_vfs_unregister(&g_vfs);
}

void FullDevice::setFull(bool full)
{
    g_full = full;
}

} // namespace kostmo::test
