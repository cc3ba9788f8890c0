#include "import/FileText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

namespace {

// Anonymous pages, in huge pages where the kernel has them: a 250 MB log then takes a few
// hundred page faults instead of some sixty thousand. Null when there is not room.
char* MapPages(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    AdviseHugePages(p, bytes);
    return static_cast<char*>(p);
}

// Reads `size` bytes into `buffer`, fewer when the file ends first; -1 on a read error.
std::ptrdiff_t ReadUpTo(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(done);
}

}  // namespace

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
        char* buffer = MapPages(size);
        if (buffer == nullptr) {  // larger than memory: reported as unreadable
            close(fd);
            return false;
        }
        bytes.data_ = buffer;
        bytes.capacity_ = size;
        // A file shortened meanwhile ends early.
        const std::ptrdiff_t done = ReadUpTo(fd, buffer, size);
        ok = done >= 0;
        bytes.size_ = ok ? static_cast<std::size_t>(done) : 0;
    }
    close(fd);
    if (!ok) bytes.Reset();
    return ok;
}

namespace {

constexpr std::size_t kMinWindowBytes = 64;  // a window always holds a byte-order mark whole

}  // namespace

LineWindowReader::LineWindowReader(std::size_t windowBytes)
    : capacity_(std::max(windowBytes, kMinWindowBytes)) {}

LineWindowReader::~LineWindowReader() {
    if (buffer_ != nullptr) munmap(buffer_, capacity_);
    if (fd_ >= 0) close(fd_);
}

bool LineWindowReader::Open(const std::string& path) {
    std::string reason;
    fd_ = OpenRegularFileForReading(path, reason);
    if (fd_ < 0) return false;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return false;
    fileSize_ = static_cast<std::size_t>(st.st_size);
    // A small file takes a buffer of its own size.
    capacity_ = std::min(capacity_, std::max(fileSize_, kMinWindowBytes));
    buffer_ = MapPages(capacity_);
    return buffer_ != nullptr && Fill();
}

// Reads until the buffer is full or the file (as long as it was at opening) is read.
bool LineWindowReader::Fill() {
    const std::size_t wanted = std::min(capacity_ - end_, fileSize_ - read_);
    const std::ptrdiff_t n = ReadUpTo(fd_, buffer_ + end_, wanted);
    if (n < 0) {
        failed_ = true;
        return false;
    }
    const auto got = static_cast<std::size_t>(n);
    end_ += got;
    read_ += got;
    if (got < wanted) fileSize_ = read_;  // a file shortened meanwhile ends early
    return true;
}

// Twice the room, for a line longer than the window.
bool LineWindowReader::Widen() {
    char* wider = MapPages(capacity_ * 2);
    if (wider == nullptr) {  // larger than memory: reported as unreadable
        failed_ = true;
        return false;
    }
    std::memcpy(wider, buffer_, end_);
    munmap(buffer_, capacity_);
    buffer_ = wider;
    capacity_ *= 2;
    return true;
}

// Just past the last line end of the unread bytes, or 0 when they hold none for sure. A lone
// carriage return ends a line too, but one at the very end of the bytes may be the first half
// of a carriage return and line feed.
std::size_t LineWindowReader::WindowEnd() const {
    const std::string_view bytes(buffer_ + begin_, end_ - begin_);
    if (const std::size_t feed = bytes.rfind('\n'); feed != std::string_view::npos)
        return begin_ + feed + 1;
    const std::size_t cr =
        bytes.size() < 2 ? std::string_view::npos : bytes.rfind('\r', bytes.size() - 2);
    return cr == std::string_view::npos ? 0 : begin_ + cr + 1;
}

bool LineWindowReader::Next(std::string_view& window) {
    if (failed_ || buffer_ == nullptr) return false;
    for (;;) {
        const bool atEnd = read_ >= fileSize_;
        if (begin_ == end_ && atEnd) return false;
        const std::size_t stop = atEnd ? end_ : WindowEnd();
        if (stop > begin_) {
            window = std::string_view(buffer_ + begin_, stop - begin_);
            begin_ = stop;
            return true;
        }
        // The rest of a line goes to the front, and the window fills up behind it.
        if (begin_ > 0) {
            std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (end_ == capacity_ && !Widen()) return false;
        if (!Fill()) return false;
    }
}

namespace {

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    return kv::Utf16ToUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() / 2,
                           bigEndian);
}

enum class Utf16Form { None, LittleMarked, BigMarked, Little, Big };

Utf16Form Utf16FormOf(std::string_view bytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return Utf16Form::LittleMarked;
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return Utf16Form::BigMarked;
    // Without a mark, text whose first two characters each have a zero byte is UTF-16: no 8-bit
    // log or base file starts with a zero byte.
    if (bytes.size() >= 4 && at(0) != 0 && at(1) == 0 && at(2) != 0 && at(3) == 0)
        return Utf16Form::Little;
    if (bytes.size() >= 4 && at(0) == 0 && at(1) != 0 && at(2) == 0 && at(3) != 0)
        return Utf16Form::Big;
    return Utf16Form::None;
}

}  // namespace

std::size_t Utf8MarkBytes(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

bool IsUtf16Text(std::string_view bytes) {
    return Utf8MarkBytes(bytes) == 0 && Utf16FormOf(bytes) != Utf16Form::None;
}

std::string_view TextOfBytes(std::string_view bytes, std::string& converted) {
    if (const std::size_t mark = Utf8MarkBytes(bytes); mark > 0) return bytes.substr(mark);
    const Utf16Form form = Utf16FormOf(bytes);
    if (form == Utf16Form::None) return bytes;
    const bool marked = form == Utf16Form::LittleMarked || form == Utf16Form::BigMarked;
    const bool big = form == Utf16Form::BigMarked || form == Utf16Form::Big;
    converted = Utf16ToUtf8(bytes.substr(marked ? 2 : 0), big);
    return converted;
}

std::string DroppedRows::Describe(const std::string& path, const std::string& what) const {
    if (Count == 0) return {};
    return path + ": dropped " + std::to_string(Count) + (Count == 1 ? " row " : " rows ") + what +
           "; the first is line " + std::to_string(FirstLine) + ".";
}

}  // namespace kv
