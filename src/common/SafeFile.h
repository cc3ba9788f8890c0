// Files that survive their writers: every project save and export is written to an unnamed file
// in the target's folder (or, for a library that writes by name, to one hidden name derived from
// the target's), flushed to disk and only then put in place, so a failed or killed write leaves
// the previous file as it was and at most one hidden file, which the next write takes away. Every
// write refuses the same targets: a project open in this program (also through a link), and
// anything that is not a regular file (a folder, a pipe, a device). Also: opening input files
// without ever blocking on a pipe, telling whether two paths are one file, noticing a file
// changed by another program, and an advisory lock that keeps two processes from losing each
// other's changes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct SafeWriteOptions;

// What a content writer writes into. Buffered; after the first failed write every further write
// is refused, and the failure is reported by WriteFileAtomically.
class AtomicFileOutput {
public:
    ~AtomicFileOutput();
    AtomicFileOutput(const AtomicFileOutput&) = delete;
    AtomicFileOutput& operator=(const AtomicFileOutput&) = delete;

    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    bool Ok() const { return error_ == 0; }

private:
    friend std::string WriteFileAtomically(const std::string&,
                                           const std::function<std::string(AtomicFileOutput&)>&,
                                           const SafeWriteOptions&);
    struct Direct;
    explicit AtomicFileOutput(int fd);
    bool Flush();
    // Everything written so far on its way to the disk; false after a failure.
    bool Finish();
    // Waits for a write in flight, after a failure, before the file is closed.
    void Stop();
    bool WriteOut(const char* data, std::size_t size);
    void TryDirect();
    bool HandOver();
    bool Settle();

    int fd_;
    int error_ = 0;  // errno of the first failure
    long long written_ = 0;
    std::vector<char> buffer_;
    Direct* direct_ = nullptr;  // past its first 64 MiB: writes around the page cache
    bool directTried_ = false;
};

// What tells one state of a file on disk from another: its inode, size and modification time.
struct FileIdentity {
    bool Exists = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    long long Size = 0;
    long long ModifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentifyFile(const std::string& path);

struct SafeWriteOptions {
    // The project's own save may replace an open project; every other write refuses to.
    bool ProjectSave = false;
    // When set, receives the identity of the file put in place.
    FileIdentity* Written = nullptr;
};

// Writes the file at `path` with `writer`, which returns an error text of its own (empty when it
// wrote everything). The new content replaces the old file only once it is complete and flushed;
// on any failure the old file stays as it was and no temporary file remains. A symbolic link as
// `path` is followed (also a dangling one), so the link itself survives. The targets that
// CheckWriteTarget refuses are refused.
// Error texts: "Cannot open file:" + path + " (reason)" when no file can be created in its folder,
// "Cannot write file:" + path + " (reason)" when writing, flushing or putting it in place fails,
// or the writer's own text. Empty on success.
using FileContentWriter = std::function<std::string(AtomicFileOutput& out)>;
std::string WriteFileAtomically(const std::string& path, const FileContentWriter& writer,
                                const SafeWriteOptions& options = {});

// Why a write to `path` is refused, or empty: "Cannot write file:" + path + " (it is the open
// project file)" for a project open in this program (through links too), " (not a regular
// file)" for a folder, pipe or device. A command checks every file it will write before the first.
std::string CheckWriteTarget(const std::string& path);

// Keeps a document's project files (the project and its sidecar) from being replaced by any write
// but its own save, for as long as the object lives. `currentFiles` is asked at each write, so
// the document may change its path.
class OpenProjectGuard {
public:
    explicit OpenProjectGuard(std::function<std::vector<std::string>()> currentFiles);
    ~OpenProjectGuard();
    OpenProjectGuard(const OpenProjectGuard&) = delete;
    // A document given another's contents keeps guarding its own path.
    OpenProjectGuard& operator=(const OpenProjectGuard&) { return *this; }

private:
    std::function<std::vector<std::string>()> currentFiles_;
};

// A file written by a library that wants a file name (GDAL). The library writes StagingPath(): a
// hidden name in the target's folder derived from the target's own (its extension kept, as some
// drivers check it), so that writers killed one after another leave at most one such file per
// target, which the next write to the target removes. Commit puts the finished file in place with
// the checks and flushing of WriteFileAtomically; otherwise the destructor removes it.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Checks the target (CheckWriteTarget) and claims the staging name. Error text.
    std::string Begin(const std::string& path);
    const std::string& StagingPath() const { return staging_; }
    // Error text, with the target's name.
    std::string Commit();

private:
    void RemoveStaging();
    std::string path_;
    std::string staging_;
    int claim_ = -1;  // holds a lock on the staging name while this writer uses it
    bool committed_ = false;
};

// Side files SQLite and GDAL may leave beside a file being written by name.
inline constexpr const char* kStagingSideSuffixes[] = {"-journal", "-wal", "-shm", ".aux.xml"};

// `path` with its symbolic links followed to the file a write would replace (which need not
// exist); the path itself when it is no link.
std::string FollowLinks(const std::string& path);

// Opens an existing regular file for reading without blocking (a pipe given as input would
// otherwise wait for a writer for ever). The descriptor, or -1 with `reason` set.
int OpenRegularFileForReading(const std::string& path, std::string& reason);

// Transfers past the page cache, for files of many megabytes: a file this large is written (and,
// when not in the cache already, read) straight to and from the disk, in whole blocks.
inline constexpr long long kDirectIoFrom = 64ll << 20;  // smaller files stay in the page cache
inline constexpr std::size_t kDirectIoAlign = 4096;     // the disk's block, for offsets and memory
bool SetDirectIo(int fd, bool on);
// Turns direct transfers on `fd` back into cached ones; false when they already were, so that a
// refusal is then taken as the file system's answer, not the direct transfer's.
bool LeaveDirectIo(int fd);

// True when both paths exist and name the same file (through links too).
bool SameFile(const std::string& a, const std::string& b);

// An exclusive advisory lock on a project for as long as the object lives. It is taken on the
// file itself (and checked to still be the file at the path, since a save puts a new file in
// place), or on its folder while the file does not exist yet.
inline constexpr const char* kLockWaitCancelled = "Waiting for the project was cancelled.";

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    void Release();

    // Waits up to `timeout` for the lock; `waiting` is called once when the lock is still taken
    // after `notifyAfter`. Error text (naming the file) when the lock could not be had.
    static std::string Acquire(const std::string& path, std::chrono::milliseconds timeout,
                               std::chrono::milliseconds notifyAfter,
                               const std::function<void()>& waiting, FileLock& lock);
    // As Acquire, and `keepWaiting` is asked between attempts (a progress dialog's Cancel):
    // false ends the wait with kLockWaitCancelled.
    static std::string Acquire(const std::string& path, std::chrono::milliseconds timeout,
                               std::chrono::milliseconds notifyAfter,
                               const std::function<void()>& waiting,
                               const std::function<bool()>& keepWaiting, FileLock& lock);

private:
    int fd_ = -1;
};

}  // namespace kv
