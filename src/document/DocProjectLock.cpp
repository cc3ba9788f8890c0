// Open and Save under the project lock shared with the command-line tool: a command that read
// the project before a save here finishes first, and this save then sees its change on disk
// instead of silently replacing it.
#include <chrono>
#include <optional>

#include "document/KelvorateDoc.h"

namespace kv {

namespace {

// As long as the command-line tool waits for the desktop program; the progress dialog's Cancel
// ends the wait sooner.
constexpr auto kProjectLockWait = std::chrono::seconds(120);

std::string LockProject(const std::string& path, const ProgressFn& progress, FileLock& lock) {
    return FileLock::Acquire(
        path, kProjectLockWait, std::chrono::milliseconds(0), {},
        [&] { return Report(progress, 0.0); }, lock);
}

}  // namespace

std::vector<std::string> CKelvorateDoc::ProjectFiles() const {
    if (PathName.empty()) return {};
    return {PathName, ProjectExtrasPath(PathName)};
}

std::string CKelvorateDoc::OpenLocked(const std::string& path, const ProgressFn& progress) {
    FileLock lock;
    if (std::string error = LockProject(path, progress, lock); !error.empty()) return error;
    return Open(path, progress);
}

CKelvorateDoc::SaveOutcome CKelvorateDoc::SaveLocked(
    const std::string& path, const ProgressFn& progress,
    const std::optional<FileIdentity>& replaceable) {
    SaveOutcome outcome;
    FileLock lock;
    outcome.Error = LockProject(path, progress, lock);
    if (!outcome.Error.empty()) return outcome;
    // Only the file this document came from can have changed under it; Save As onto another
    // file replaces that file as the user chose in the file dialog.
    const FileIdentity onDisk = IdentifyFile(path);
    const bool ownFile = !PathName.empty() && (path == PathName || SameFile(path, PathName));
    if (ownFile && onDisk != diskIdentity_ && onDisk != replaceable) {
        outcome.ChangedOnDisk = true;
        outcome.Found = onDisk;
        return outcome;
    }
    outcome.Error = Save(path, progress);
    return outcome;
}

}  // namespace kv
