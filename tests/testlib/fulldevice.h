// A device that fills up on demand: an SQLite file layer over the default one whose writes
// fail with SQLITE_FULL while the device is full.
#pragma once

namespace kostmo::test {

class FullDevice {
public:
    // Databases opened while the object lives go through the layer.
    FullDevice();
    ~FullDevice();
    FullDevice(const FullDevice&) = delete;
    FullDevice& operator=(const FullDevice&) = delete;

    void setFull(bool full);
};

} // namespace kostmo::test
