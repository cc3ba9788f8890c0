#include "export/GdalOutput.h"

#include <cpl_error.h>
#include <gdal_priv.h>

#include <boost/filesystem.hpp>
#include <mutex>

namespace kv {

namespace {

// Side files SQLite and GDAL may leave beside a database or raster being written.
constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm", ".aux.xml"};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Hidden, unique and in the destination's folder, so that the final rename never crosses file
// systems; the destination's extension is kept because some drivers check it.
std::string TemporaryPathFor(const std::string& path) {
    const boost::filesystem::path p(path);
    const std::string name = "." + p.filename().string() + ".part-" +
                             boost::filesystem::unique_path("%%%%%%%%").string() +
                             p.extension().string();
    return (p.parent_path() / name).string();
}

}  // namespace

struct GdalOutput::Capture {
    std::string FirstFailure;
    bool Failed = false;
    CPLErrorHandlerPusher Pusher;

    Capture() : Pusher(&Capture::Handle, this) {}

    static void CPL_STDCALL Handle(CPLErr level, CPLErrorNum, const char* message) {
        auto* self = static_cast<Capture*>(CPLGetErrorHandlerUserData());
        if (level < CE_Failure || !self) return;  // warnings and debug output are not failures
        if (!self->Failed) self->FirstFailure = message ? message : "";
        self->Failed = true;
    }
};

void DatasetCloser::operator()(GDALDataset* ds) const {
    GDALClose(ds);
}

void EnsureGdalRegistered() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

GdalOutput::GdalOutput(std::string path)
    : path_(std::move(path)),
      temp_(TemporaryPathFor(path_)),
      capture_(std::make_unique<Capture>()) {
    EnsureGdalRegistered();
}

GdalOutput::~GdalOutput() {
    boost::system::error_code ec;
    if (!committed_) boost::filesystem::remove(temp_, ec);
    for (const char* suffix : kSideSuffixes) boost::filesystem::remove(temp_ + suffix, ec);
}

GDALDriver* GdalOutput::Driver(const char* name) {
    EnsureGdalRegistered();
    return GetGDALDriverManager()->GetDriverByName(name);
}

std::string GdalOutput::DriverMissing(const char* name) const {
    return "Cannot write file:" + path_ + " (GDAL has no " + name + " driver)";
}

bool GdalOutput::Failed() const {
    return capture_->Failed;
}

std::string GdalOutput::OpenError() const {
    const std::string reason = ReplaceAll(capture_->FirstFailure, temp_, path_);
    return "Cannot open file:" + path_ + (reason.empty() ? "" : " (" + reason + ")");
}

std::string GdalOutput::WriteError() const {
    std::string reason = ReplaceAll(capture_->FirstFailure, temp_, path_);
    if (reason.empty()) reason = "GDAL reported no reason";
    return "Cannot write file:" + path_ + " (" + reason + ")";
}

std::string GdalOutput::Commit() {
    if (Failed()) return WriteError();
    boost::system::error_code ec;
    boost::filesystem::rename(temp_, path_, ec);
    if (ec) return "Cannot open file:" + path_ + " (" + ec.message() + ")";
    committed_ = true;
    return {};
}

}  // namespace kv
