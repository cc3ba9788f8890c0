/*
 * Writes one GIS file through GDAL into the staging file of a StagedFile and moves it onto the
 * destination only when GDAL reported nothing. The constructor registers the drivers, asks the
 * staged file to begin (keeping any refusal text) and creates a Capture, whose handler collects
 * GDAL failures on this thread for the object's whole life. The error texts replace the staging
 * path in GDAL's message with the destination path.
 */
#include "export/GdalOutput.h"

#include <cpl_error.h>
#include <gdal_priv.h>

#include <mutex>

namespace kv {

namespace {

// The search resumes after the inserted text, so a `to` that contains `from` cannot loop. An empty
// `from` returns the text unchanged, because it would otherwise match at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

struct GdalOutput::Capture {
    std::string FirstFailure;
    bool Failed = false;
    CPLErrorHandlerPusher Pusher;

    // The handler receives `this` as user data and gets it back through
    // CPLGetErrorHandlerUserData. The Capture sits behind a unique_ptr, so its address stays fixed
    // while the handler is pushed.
    Capture() : Pusher(&Capture::Handle, this) {}

    static void CPL_STDCALL Handle(CPLErr level, CPLErrorNum, const char* message) {
        auto* self = static_cast<Capture*>(CPLGetErrorHandlerUserData());
        if (level < CE_Failure || !self) return;  // warnings and debug output are not failures
        // Only the first failure's text is kept for the error message; later failures only keep
        // Failed set.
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
    : path_(std::move(path)), capture_(std::make_unique<Capture>()) {
    EnsureGdalRegistered();
    refused_ = staged_.Begin(path_);
}

GdalOutput::~GdalOutput() = default;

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
    if (!refused_.empty()) return refused_;
    // GDAL names the staging file in its messages, so the text shows the destination instead.
    const std::string reason = ReplaceAll(capture_->FirstFailure, TempPath(), path_);
    return "Cannot open file:" + path_ + (reason.empty() ? "" : " (" + reason + ")");
}

std::string GdalOutput::WriteError() const {
    std::string reason = ReplaceAll(capture_->FirstFailure, TempPath(), path_);
    if (reason.empty()) reason = "GDAL reported no reason";
    return "Cannot write file:" + path_ + " (" + reason + ")";
}

std::string GdalOutput::Commit() {
    // A failure GDAL reported at any point blocks the move, even when every call returned success.
    if (Failed()) return WriteError();
    return staged_.Commit();
}

}  // namespace kv
