// Safe replacement of files on Linux. The new content goes into an unnamed file (O_TMPFILE) in
// the target's folder, which the system removes by itself if the writer dies; only a complete,
// flushed file is given a name. A folder whose file system has no unnamed files gets a short
// hidden name instead, removed on every failure.
#include "common/SafeFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace kv {

namespace {

constexpr int kMaxLinkHops = 40;       // as the system's own limit on link chains
constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask
constexpr auto kLockPoll = std::chrono::milliseconds(50);

std::string Reason(int error) {
    return std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const boost::filesystem::path parent = boost::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

FileIdentity IdentityOf(const struct stat& info) {
    FileIdentity id;
    id.Exists = true;
    id.Device = info.st_dev;
    id.Inode = info.st_ino;
    id.Size = info.st_size;
    id.ModifiedNs =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return id;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A short name beside the target: its length never depends on the target's, so a file whose
// name is near the system's limit can still be saved.
std::string TemporaryName(const std::string& folder) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char text[32];
    std::snprintf(text, sizeof text, ".kv%012llx.tmp",
                  static_cast<unsigned long long>(random() & 0xffffffffffffULL));
    return folder + "/" + text;
}

// ".kv" and a hash of the target's file name, so a derived name's length never depends on the
// target's.
std::string DerivedStem(const std::string& target) {
    const std::string leaf = target.substr(target.find_last_of('/') + 1);
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const unsigned char c : leaf) hash = (hash ^ c) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, ".kv%012llx",
                  static_cast<unsigned long long>(hash & 0xffffffffffffULL));
    return text;
}

// The one short name beside `target` that its replacement passes through.
std::string TemporaryNameFor(const std::string& target) {
    return FolderOf(target) + "/" + DerivedStem(target) + ".tmp";
}

// Gives the unnamed file `fd` the name `name`; false with errno set when it cannot.
bool LinkUnnamed(int fd, const std::string& name) {
    // AT_EMPTY_PATH needs a privilege; the /proc path works for everyone where /proc is mounted.
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

struct Scratch {
    int Fd = -1;
    std::string Name;  // empty for an unnamed file
};

Scratch CreateScratch(const std::string& folder, mode_t mode) {
    Scratch s;
    s.Fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (s.Fd >= 0) return s;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return s;
    for (int attempt = 0; attempt < 100 && s.Fd < 0; ++attempt) {
        s.Name = TemporaryName(folder);
        s.Fd = ::open(s.Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (s.Fd < 0 && errno != EEXIST) break;
    }
    if (s.Fd < 0) s.Name.clear();
    return s;
}

// Puts the complete scratch file at `target`; errno set on failure.
bool PutInPlace(Scratch& s, const std::string& target, bool targetExists) {
    if (!s.Name.empty()) return ::rename(s.Name.c_str(), target.c_str()) == 0;
    // A new file takes its name in one step; an existing one is replaced by a rename, the only
    // atomic replacement, which needs a name for the moment between link and rename.
    if (!targetExists) {
        if (LinkUnnamed(s.Fd, target)) return true;
        if (errno != EEXIST) return false;
    }
    // The name is the target's own, so a save killed between link and rename leaves at most one
    // such file per target, and the next save of the target takes it away.
    const std::string name = TemporaryNameFor(target);
    ::unlink(name.c_str());
    if (!LinkUnnamed(s.Fd, name)) return false;
    if (::rename(name.c_str(), target.c_str()) == 0) return true;
    const int error = errno;
    ::unlink(name.c_str());
    errno = error;
    return false;
}

// The documents' project paths that writes other than their own save must not replace.
struct GuardList {
    std::mutex Mutex;
    std::vector<const std::function<std::vector<std::string>()>*> Files;
};

GuardList& Guards() {
    static GuardList list;
    return list;
}

// Why `target` (links followed) may not be written, or empty.
std::string RefusalReason(const std::string& target, bool projectSave) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return "not a regular file";
    if (projectSave) return {};
    GuardList& guards = Guards();
    const std::lock_guard<std::mutex> hold(guards.Mutex);
    for (const auto* files : guards.Files)
        for (const std::string& project : (*files)())
            if (!project.empty() && SameFile(target, project)) return "it is the open project file";
    return {};
}

bool ProcessAlive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Staging files of `target` (and their side files) whose writers are gone: "<stem>-<pid>.part...".
void RemoveAbandonedStaging(const std::string& target) {
    const std::string prefix = DerivedStem(target) + "-";
    boost::system::error_code ec;
    for (const auto& entry : boost::filesystem::directory_iterator(FolderOf(target), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t dot = name.find(".part", prefix.size());
        if (dot == std::string::npos) continue;
        long pid = 0;
        const auto [end, error] =
            std::from_chars(name.data() + prefix.size(), name.data() + dot, pid);
        if (error != std::errc() || end != name.data() + dot) continue;
        if (pid != static_cast<long>(::getpid()) && ProcessAlive(pid)) continue;
        boost::system::error_code ignored;
        boost::filesystem::remove(entry.path(), ignored);
    }
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
    return "Cannot write file:" + path + " (" + reason + ")";
}

}  // namespace

std::string FollowLinks(const std::string& path) {
    boost::filesystem::path current(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        boost::system::error_code ec;
        if (!boost::filesystem::is_symlink(boost::filesystem::symlink_status(current, ec))) break;
        const boost::filesystem::path target = boost::filesystem::read_symlink(current, ec);
        if (ec) break;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();
}

std::string CheckWriteTarget(const std::string& path) {
    const std::string reason = RefusalReason(FollowLinks(path), false);
    return reason.empty() ? std::string() : CannotWrite(path, reason);
}

OpenProjectGuard::OpenProjectGuard(std::function<std::vector<std::string>()> currentFiles)
    : currentFiles_(std::move(currentFiles)) {
    GuardList& guards = Guards();
    const std::lock_guard<std::mutex> hold(guards.Mutex);
    guards.Files.push_back(&currentFiles_);
}

OpenProjectGuard::~OpenProjectGuard() {
    GuardList& guards = Guards();
    const std::lock_guard<std::mutex> hold(guards.Mutex);
    guards.Files.erase(std::remove(guards.Files.begin(), guards.Files.end(), &currentFiles_),
                       guards.Files.end());
}

std::string WriteFileAtomically(const std::string& path, const FileContentWriter& writer,
                                const SafeWriteOptions& options) {
    const std::string writeError = "Cannot write file:" + path + " (";
    const std::string target = FollowLinks(path);
    if (std::string refused = RefusalReason(target, options.ProjectSave); !refused.empty())
        return CannotWrite(path, refused);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : kNewFileMode;

    Scratch scratch = CreateScratch(FolderOf(target), mode);
    if (scratch.Fd < 0) return "Cannot open file:" + path + " (" + Reason(errno) + ")";
    if (exists) ::fchmod(scratch.Fd, mode);  // keep the replaced file's permissions

    AtomicFileOutput out(scratch.Fd);
    std::string error = writer(out);
    if (error.empty() && out.Ok())
        out.Finish();
    else
        out.Stop();
    if (error.empty() && out.Ok() && ::fsync(scratch.Fd) != 0) out.error_ = errno;
    if (error.empty() && !out.Ok()) error = writeError + Reason(out.error_) + ")";
    // The unnamed file is reached through its descriptor, so it is put in place before closing.
    if (error.empty() && !PutInPlace(scratch, target, exists))
        error = writeError + Reason(errno) + ")";
    struct stat written {};
    if (error.empty() && options.Written && ::fstat(scratch.Fd, &written) == 0)
        *options.Written = IdentityOf(written);
    if (::close(scratch.Fd) != 0 && error.empty()) error = writeError + Reason(errno) + ")";
    if (!error.empty()) {
        if (!scratch.Name.empty()) ::unlink(scratch.Name.c_str());
        return error;
    }
    SyncFolder(FolderOf(target));
    return {};
}

int OpenRegularFileForReading(const std::string& path, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = Reason(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = "not a regular file";
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

FileIdentity IdentifyFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return IdentityOf(info);
}

FileLock::~FileLock() {
    Release();
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void FileLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
    fd_ = -1;
}

StagedFile::~StagedFile() {
    RemoveStaging();
}

void StagedFile::RemoveStaging() {
    if (staging_.empty()) return;
    if (!committed_) ::unlink(staging_.c_str());
    for (const char* suffix : kStagingSideSuffixes) ::unlink((staging_ + suffix).c_str());
}

std::string StagedFile::Begin(const std::string& path) {
    RemoveStaging();
    path_ = path;
    staging_.clear();
    committed_ = false;
    if (std::string refused = CheckWriteTarget(path); !refused.empty()) return refused;
    const std::string target = FollowLinks(path);
    // A writer killed earlier left its file under its own process number; any such file whose
    // writer is gone is taken away now, so killed writers never pile up.
    RemoveAbandonedStaging(target);
    staging_ = FolderOf(target) + "/" + DerivedStem(target) + "-" + std::to_string(::getpid()) +
               ".part" + boost::filesystem::path(target).extension().string();
    return {};
}

std::string StagedFile::Commit() {
    if (staging_.empty()) return CannotWrite(path_, "nothing was written");
    const std::string target = FollowLinks(path_);
    // The target is checked again: it may have become something else while the file was written.
    if (std::string refused = RefusalReason(target, false); !refused.empty())
        return CannotWrite(path_, refused);
    const int fd = ::open(staging_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CannotWrite(path_, Reason(errno));
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
    const bool flushed = ::fsync(fd) == 0;
    const int flushError = errno;
    ::close(fd);
    if (!flushed) return CannotWrite(path_, Reason(flushError));
    if (::rename(staging_.c_str(), target.c_str()) != 0) return CannotWrite(path_, Reason(errno));
    committed_ = true;
    SyncFolder(FolderOf(target));
    return {};
}

std::string FileLock::Acquire(const std::string& path, std::chrono::milliseconds timeout,
                              std::chrono::milliseconds notifyAfter,
                              const std::function<void()>& waiting, FileLock& lock) {
    return Acquire(path, timeout, notifyAfter, waiting, {}, lock);
}

std::string FileLock::Acquire(const std::string& path, std::chrono::milliseconds timeout,
                              std::chrono::milliseconds notifyAfter,
                              const std::function<void()>& waiting,
                              const std::function<bool()>& keepWaiting, FileLock& lock) {
    lock.Release();
    const std::string target = FollowLinks(path);
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
        struct stat before {};
        const bool exists = ::stat(target.c_str(), &before) == 0;
        const std::string locked = exists ? target : FolderOf(target);
        const int fd = ::open(locked.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (exists && errno == ENOENT) continue;  // replaced or removed meanwhile
            return "cannot lock " + path + ": " + Reason(errno);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us may have put a new file in place (or created it): our lock
            // counts only if the path still names what we locked.
            struct stat held {
            }, now{};
            const bool nowExists = ::stat(target.c_str(), &now) == 0;
            ::fstat(fd, &held);
            const bool valid =
                exists ? nowExists && now.st_dev == held.st_dev && now.st_ino == held.st_ino
                       : !nowExists;
            if (valid) {
                lock.fd_ = fd;
                return {};
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR)
            return "cannot lock " + path + ": " + Reason(error);
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= timeout) {
            std::ostringstream seconds;
            seconds << static_cast<double>(timeout.count()) / 1000.0;
            return path + " is still in use by another process after " + seconds.str() +
                   " s; nothing was changed";
        }
        if (!told && waited >= notifyAfter) {
            told = true;
            if (waiting) waiting();
        }
        if (keepWaiting && !keepWaiting()) return kLockWaitCancelled;
        std::this_thread::sleep_for(kLockPoll);
    }
}

}  // namespace kv
