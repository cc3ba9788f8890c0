// One GIS file being written through GDAL (used inside src/export only). GDAL writes the staging
// file of the safe-write path (StagedFile); Commit puts it in place with that path's checks, and
// the destructor removes whatever is left of an unfinished file. While the object lives, GDAL's
// messages on this thread are collected instead of printed, so that a failure can be reported
// with the destination's name.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/SafeFile.h"

class GDALDataset;
class GDALDriver;

namespace kv {

class GdalOutput {
public:
    explicit GdalOutput(std::string path);
    ~GdalOutput();
    GdalOutput(const GdalOutput&) = delete;
    GdalOutput& operator=(const GdalOutput&) = delete;

    const std::string& Path() const { return path_; }
    // Why the destination is refused (what every write refuses), or empty; checked when the
    // object is made. A refused destination has no TempPath(), so GDAL creates nothing and
    // OpenError() gives this text.
    const std::string& Begin() const { return refused_; }
    const std::string& TempPath() const { return staged_.StagingPath(); }

    // The registered driver, or nullptr with DriverMissing() as the error.
    static GDALDriver* Driver(const char* name);
    std::string DriverMissing(const char* name) const;

    // True once GDAL has reported a failure since the object was made.
    bool Failed() const;
    // The refusal, or "Cannot open file:<path> (<reason>)" when nothing could be created there.
    std::string OpenError() const;
    // "Cannot write file:<path> (<GDAL's reason>)".
    std::string WriteError() const;

    // Puts the finished staging file in place of the destination. Error text.
    std::string Commit();

private:
    struct Capture;
    std::string path_;
    StagedFile staged_;
    std::string refused_;
    std::unique_ptr<Capture> capture_;
};

// An open GDAL dataset, closed (and so flushed) when the pointer lets go of it.
struct DatasetCloser {
    void operator()(GDALDataset* ds) const;
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// GDAL's drivers, registered once for the whole program.
void EnsureGdalRegistered();

// Runs a progress callback; false when it asks to stop. No callback never stops.
inline bool Continue(const std::function<bool(double)>& progress, double fraction) {
    return !progress || progress(fraction);
}

}  // namespace kv
