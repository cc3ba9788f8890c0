#include "import/FileText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

FileBytes::~FileBytes() { Reset(); }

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
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Directories and devices have no text to read (and /dev/zero would never end).
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    // Read, not mapped: a mapped file that another program shortens while it is parsed would
    // fault the reader.
    const auto size = static_cast<std::size_t>(st.st_size);
    bool ok = true;
    if (size > 0) {
        // Anonymous pages populated in one call: far cheaper than one fault per 4 kB page.
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) {  // larger than memory: reported as unreadable
            close(fd);
            return false;
        }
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

}  // namespace kv
