#include "import/FileText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/HugePages.h"
#include "common/SafeFile.h"
#include "common/TextEncoding.h"
#include "model/ArchiveStream.h"

namespace kv {

FileBytes::~FileBytes() {
    Reset();
}

void FileBytes::Reset() {
    if (data_ != nullptr) munmap(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

FileBytes::FileBytes(FileBytes&& o) noexcept
    : data_(o.data_), size_(o.size_), capacity_(o.capacity_) {
    o.data_ = nullptr;
    o.size_ = 0;
    o.capacity_ = 0;
}

FileBytes& FileBytes::operator=(FileBytes&& o) noexcept {
    if (this != &o) {
        Reset();
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
    }
    return *this;
}

bool ReadWholeFile(const std::string& path, FileBytes& bytes) {
    bytes.Reset();
    // Directories, pipes and devices have no text to read (a pipe would wait for a writer for
    // ever, and /dev/zero would never end).
    std::string reason;
    const int fd = OpenRegularFileForReading(path, reason);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    // Read, not mapped: a mapped file that another program shortens while it is parsed would
    // fault the reader.
    const auto size = static_cast<std::size_t>(st.st_size);
    bool ok = true;
    if (size > 0) {
        // Anonymous pages, in huge pages where the kernel has them: a 250 MB log then takes a few
        // hundred page faults instead of some sixty thousand.
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {  // larger than memory: reported as unreadable
            close(fd);
            return false;
        }
        AdviseHugePages(p, size);
        char* buffer = static_cast<char*>(p);
        bytes.data_ = buffer;
        bytes.capacity_ = size;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = read(fd, buffer + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;  // a file shortened meanwhile ends early
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        bytes.size_ = done;
    }
    close(fd);
    if (!ok) bytes.Reset();
    return ok;
}

namespace {

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    return kv::Utf16ToUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() / 2,
                           bigEndian);
}

}  // namespace

std::string_view TextOfBytes(std::string_view bytes, std::string& converted) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return bytes.substr(3);
    if (bytes.size() >= 2 &&
        ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
        converted = Utf16ToUtf8(bytes.substr(2), at(0) == 0xFE);
        return converted;
    }
    // Without a mark, text whose first two characters each have a zero byte is UTF-16: no 8-bit
    // log or base file starts with a zero byte.
    if (bytes.size() >= 4 && at(0) != 0 && at(1) == 0 && at(2) != 0 && at(3) == 0) {
        converted = Utf16ToUtf8(bytes, false);
        return converted;
    }
    if (bytes.size() >= 4 && at(0) == 0 && at(1) != 0 && at(2) == 0 && at(3) != 0) {
        converted = Utf16ToUtf8(bytes, true);
        return converted;
    }
    return bytes;
}

std::string DroppedRows::Describe(const std::string& path, const std::string& what) const {
    if (Count == 0) return {};
    return path + ": dropped " + std::to_string(Count) + (Count == 1 ? " row " : " rows ") + what +
           "; the first is line " + std::to_string(FirstLine) + ".";
}

}  // namespace kv
