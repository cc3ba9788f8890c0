// Project files on disk: a safe replace on writing and a whole-file read followed by in-memory
// decoding.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <future>
#include <system_error>
#include <vector>

#include "common/SafeFile.h"
#include "model/ProjectFile.h"

namespace kv {

namespace {

constexpr std::size_t kReadAheadBytes = 8u << 20;

// The end of a direct read: a whole number of blocks, so the next read starts on a block too. The
// buffer has room for the last block; a read there stops at the end of the file.
std::size_t AlignedEnd(std::size_t to) {
    return (to + kDirectIoAlign - 1) / kDirectIoAlign * kDirectIoAlign;
}

// Whether most of the file's pages are in the system's cache.
bool MostlyCached(int fd, std::size_t size) {
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return true;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident((size + page - 1) / page);
    std::size_t cached = 0;
    if (::mincore(map, size, resident.data()) == 0)
        for (const unsigned char r : resident) cached += r & 1;
    else
        cached = resident.size();
    ::munmap(map, size);
    return cached * 2 >= resident.size();
}

struct ReadResult {
    std::size_t Done = 0;  // the bytes read before the first failure, counted from the start
    int Error = 0;
};

// Reads file bytes [from, to) into data + from; stops at the end of the file (never past `size`
// counted in Done). A direct read the file system refuses is made again through the cache.
ReadResult ReadFully(int fd, std::uint8_t* data, std::size_t from, std::size_t to,
                     std::size_t size) {
    std::size_t at = from;
    while (at < to) {
        const ssize_t n = ::pread(fd, data + at, to - at, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EINVAL && LeaveDirectIo(fd)) {
            to = std::min(to, size);
            continue;
        }
        if (n < 0) return {std::min(at, size), errno};
        if (n == 0) break;
        at += static_cast<std::size_t>(n);
        if (at >= size) break;
    }
    return {std::min(at, size), 0};
}

std::string SystemError(int error) {
    return std::strerror(error);
}

// Memory for the whole file, in huge pages where the system offers them: a file of hundreds of
// megabytes is then mapped with a few hundred page faults instead of tens of thousands. Only a
// few megabytes of it are ever backed at once: the pages the decoding has passed are moved ahead
// to where the next read lands, so the file is read through the same memory again and again
// instead of through gigabytes of freshly zeroed pages.
class FileBuffer {
public:
    explicit FileBuffer(std::size_t size) : size_(size ? size : 1) {
        mapped_ = size_ + kGrain;  // room to start on a huge-page boundary
        void* p =
            ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        base_ = static_cast<std::uint8_t*>(p);
        const auto at = reinterpret_cast<std::uintptr_t>(base_);
        data_ = base_ + ((kGrain - at % kGrain) % kGrain);
#ifdef MADV_HUGEPAGE
        ::madvise(data_, size_, MADV_HUGEPAGE);
#endif
    }
    ~FileBuffer() {
        if (base_) ::munmap(base_, mapped_);
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    std::uint8_t* Data() const {
        return data_;
    }

    // The whole pages before `offset` are never read again: a few are kept for the reads ahead,
    // the others handed back to the system.
    void ReleaseBefore(std::size_t offset) {
        const std::size_t end = offset / kGrain * kGrain;
        if (!data_) return;
        for (; released_ < end; released_ += kGrain) {
            if (spare_.size() < kMaxSpare)
                spare_.push_back(released_);
            else
                ::madvise(data_ + released_, kGrain, MADV_DONTNEED);
        }
    }

    // Before bytes [from, to) are read: the whole pages in it that were never touched take
    // spare pages' places instead of new ones.
    void PrepareFor(std::size_t from, std::size_t to) {
        if (!data_) return;
        std::size_t chunk = std::max(touched_, (from + kGrain - 1) / kGrain * kGrain);
        for (; chunk + kGrain <= std::min(to, size_) && !spare_.empty(); chunk += kGrain) {
            const std::size_t spare = spare_.back();
            spare_.pop_back();
            // The spare's place stays mapped (empty), so nothing else can be put there before
            // the buffer is unmapped as a whole.
            if (::mremap(data_ + spare, kGrain, kGrain,
                         MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP,
                         data_ + chunk) == MAP_FAILED) {
                ::madvise(data_ + spare, kGrain, MADV_DONTNEED);
                break;  // the chunk simply takes new pages
            }
        }
        touched_ = std::max(touched_, (to + kGrain - 1) / kGrain * kGrain);
    }

private:
    static constexpr std::size_t kGrain = 2u << 20;  // one huge page
    static constexpr std::size_t kMaxSpare = 8;
    std::size_t size_;
    std::size_t mapped_ = 0;
    std::uint8_t* base_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::size_t released_ = 0;
    std::size_t touched_ = 0;  // chunks before it have been read into
    std::vector<std::size_t> spare_;
};

}  // namespace

std::string WriteProjectFile(const std::string& path, const CMagSurvey& survey,
                             const ProjectDocSettings& settings, const ProgressFn& progress,
                             FileIdentity* writtenFile) {
    const std::string failure = "Cannot save \"" + path + "\": ";
    SafeWriteOptions project;
    project.ProjectSave = true;
    project.Written = writtenFile;
    bool cancelled = false;
    std::uint64_t done = 0;
    const double total = progress ? static_cast<double>(ProjectByteCount(survey, settings)) : 1.0;
    return WriteFileAtomically(
        path,
        [&](AtomicFileOutput& out) {
            const bool written =
                WriteProjectStream(survey, settings, [&](const std::uint8_t* d, std::size_t n) {
                    if (!out.Write(d, n)) return false;
                    done += n;
                    cancelled = !Report(progress, static_cast<double>(done) / total);
                    return !cancelled;
                });
            if (cancelled) return std::string(kSaveCancelled);
            // A failed write is reported by the output itself; otherwise the stream refused a text.
            return written || !out.Ok() ? std::string() : failure + "a text is too long to store";
        },
        project);
}

std::string ReadProjectFile(const std::string& path, ProjectContents& out,
                            const ProgressFn& progress) {
    const std::string failure = "Cannot open \"" + path + "\": ";
    std::string reason;
    const int fd = OpenRegularFileForReading(path, reason);
    if (fd < 0) return failure + reason;
    struct stat info {};
    ::fstat(fd, &info);
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    FileBuffer bytes(size);
    if (!bytes.Data()) {
        ::close(fd);
        return failure + "not enough memory to read the file";
    }
    // A large file that is not in the system's cache is read straight from the disk into the
    // buffer: filling the cache with gigabytes the program copies once costs more than the disk.
    const bool direct = size >= static_cast<std::size_t>(kDirectIoFrom) &&
                        !MostlyCached(fd, size) && SetDirectIo(fd, true);
    // Read ahead of the decoding in steps, never the whole file at once: the step after the one
    // being decoded is read on another thread.
    std::size_t done = 0;
    int readError = 0;
    bool shrank = false;
    const auto readStep = [&bytes, fd, size, direct](std::size_t from, std::size_t to) {
        return ReadFully(fd, bytes.Data(), from, direct ? AlignedEnd(to) : to, size);
    };
    std::future<ReadResult> ahead;
    std::size_t aheadTo = 0;
    const auto settle = [&](const ReadResult& r, std::size_t to) {
        done = r.Done;
        if (r.Error) readError = r.Error;
        if (r.Done < to && !r.Error) shrank = true;
    };
    const auto fetch = [&](std::size_t needed) {
        if (ahead.valid()) settle(ahead.get(), aheadTo);
        if (readError || shrank) return done;
        if (done < std::min(size, needed)) {
            const std::size_t to = std::min(size, std::max(needed, done + kReadAheadBytes));
            bytes.PrepareFor(done, to);
            settle(readStep(done, to), to);
            if (readError || shrank) return done;
        }
        if (done < size) {
            aheadTo = std::min(size, done + kReadAheadBytes);
            bytes.PrepareFor(done, aheadTo);
            const std::size_t from = done;
            try {
                ahead = std::async(std::launch::async, readStep, from, aheadTo);
            } catch (const std::system_error&) {
                settle(readStep(from, aheadTo), aheadTo);  // no thread to be had
            }
        }
        return done;
    };
    const std::string error = DecodeProject(
        bytes.Data(), size, out, progress,
        [&](std::size_t decoded) { bytes.ReleaseBefore(decoded); }, fetch);
    if (ahead.valid()) ahead.wait();  // a decoding that stopped early leaves a read in flight
    ::close(fd);
    if (readError || shrank)
        return failure +
               (readError ? SystemError(readError) : std::string("the file shrank while reading"));
    if (error == kDecodeCancelled) return "Opening \"" + path + "\" was cancelled.";
    if (!error.empty())
        return "\"" + path + "\" is not a readable Kelvorate project: " + error + ".";
    return {};
}

}  // namespace kv
