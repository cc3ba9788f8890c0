// Project files on disk: a safe replace on writing (temporary file in the same folder, flushed,
// renamed over the target) and a whole-file read followed by in-memory decoding.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "model/ProjectFile.h"

namespace kv {

namespace {

constexpr mode_t kNewFileMode = 0644;

std::string SystemError(int error) { return std::strerror(error); }

// Writes all bytes, retrying short writes and interruptions.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file a save replaces: a symbolic link is followed, so the link itself survives.
std::filesystem::path SaveTarget(const std::string& path) {
    std::error_code ec;
    std::filesystem::path target(path);
    if (std::filesystem::is_symlink(target, ec)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec) return resolved;
    }
    return target;
}

// Memory for the whole file, in huge pages where the system offers them: a file of hundreds of
// megabytes is then mapped with a few hundred page faults instead of tens of thousands.
class FileBuffer {
public:
    explicit FileBuffer(std::size_t size) : size_(size ? size : 1) {
        void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        data_ = static_cast<std::uint8_t*>(p);
#ifdef MADV_HUGEPAGE
        ::madvise(p, size_, MADV_HUGEPAGE);
#endif
    }
    ~FileBuffer() {
        if (data_) ::munmap(data_, size_);
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    std::uint8_t* Data() const { return data_; }

    // Hands the whole pages before `offset` back to the system; they are never read again.
    void ReleaseBefore(std::size_t offset) {
        const std::size_t end = offset / kReleaseGrain * kReleaseGrain;
        if (!data_ || end <= released_) return;
        ::madvise(data_ + released_, end - released_, MADV_DONTNEED);
        released_ = end;
    }

private:
    static constexpr std::size_t kReleaseGrain = 2u << 20;  // one huge page
    std::size_t size_;
    std::uint8_t* data_ = nullptr;
    std::size_t released_ = 0;
};

void SyncFolder(const std::filesystem::path& folder) {
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace

std::string WriteProjectFile(const std::string& path, const CMagSurvey& survey,
                             const ProjectDocSettings& settings, const ProgressFn& progress) {
    const std::string failure = "Cannot save \"" + path + "\": ";
    const std::filesystem::path target = SaveTarget(path);
    std::string tempLeaf = target.filename().string();
    tempLeaf.insert(tempLeaf.begin(), '.');
    tempLeaf.append(".XXXXXX");
    std::string tempName = (target.parent_path() / tempLeaf).string();
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) return failure + "cannot create a file in its folder (" + SystemError(errno) + ")";

    struct stat existing{};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : kNewFileMode;
    ::fchmod(fd, mode);

    int error = 0;
    bool cancelled = false;
    off_t offset = 0;
    const double total = progress ? static_cast<double>(ProjectByteCount(survey, settings)) : 1.0;
    const bool written = WriteProjectStream(survey, settings, [&](const std::uint8_t* d, std::size_t n) {
        if (cancelled || !WriteAll(fd, d, n, error)) return false;
        // Start writing each chunk to disk at once, so the final flush has little left to do.
        ::sync_file_range(fd, offset, static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
        offset += static_cast<off_t>(n);
        cancelled = !Report(progress, static_cast<double>(offset) / total);
        return !cancelled;
    });
    if (written && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (!written || error != 0) {
        ::unlink(tempName.c_str());
        if (cancelled) return kSaveCancelled;
        return failure + (error ? SystemError(error) : std::string("a text is too long to store"));
    }
    if (::rename(tempName.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(tempName.c_str());
        return failure + SystemError(error);
    }
    SyncFolder(target.parent_path());
    return {};
}

std::string ReadProjectFile(const std::string& path, ProjectContents& out,
                            const ProgressFn& progress) {
    const std::string failure = "Cannot open \"" + path + "\": ";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure + SystemError(errno);
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure + "not a regular file";
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    FileBuffer bytes(size);
    if (!bytes.Data()) {
        ::close(fd);
        return failure + "not enough memory to read the file";
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes.Data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : 0;
            ::close(fd);
            return failure + (error ? SystemError(error) : std::string("the file shrank while reading"));
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    const std::string error = DecodeProject(bytes.Data(), size, out, progress,
                                            [&](std::size_t decoded) { bytes.ReleaseBefore(decoded); });
    if (error == kDecodeCancelled) return "Opening \"" + path + "\" was cancelled.";
    if (!error.empty()) return "\"" + path + "\" is not a readable Kelvorate project: " + error + ".";
    return {};
}

}  // namespace kv
