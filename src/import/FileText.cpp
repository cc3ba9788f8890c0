#include "import/FileText.h"

#include <boost/filesystem.hpp>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// Unmaps or frees whatever FileBytes holds.
struct Release {
    void operator()(const char* p, std::size_t size, bool mapped) const {
        if (mapped)
            munmap(const_cast<char*>(p), size);
        else
            delete[] p;
    }
};

}  // namespace

FileBytes::~FileBytes() { Reset(); }

void FileBytes::Reset() {
    if (data_ != nullptr) Release{}(data_, size_, mapped_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

FileBytes::FileBytes(FileBytes&& o) noexcept : data_(o.data_), size_(o.size_), mapped_(o.mapped_) {
    o.data_ = nullptr;
    o.size_ = 0;
    o.mapped_ = false;
}

FileBytes& FileBytes::operator=(FileBytes&& o) noexcept {
    if (this != &o) {
        Reset();
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(mapped_, o.mapped_);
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
    const auto size = static_cast<std::size_t>(st.st_size);
    bool ok = true;
    if (size > 0) {
        // Mapping the file with its pages populated in one go avoids copying it and one page
        // fault per 4 kB; a read into a plain buffer is the fallback.
        void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p != MAP_FAILED) {
            bytes.data_ = static_cast<char*>(p);
            bytes.size_ = size;
            bytes.mapped_ = true;
        } else {
            char* buffer = new char[size];  // not value-initialised
            std::size_t done = 0;
            while (done < size) {
                const ssize_t n = read(fd, buffer + done, size - done);
                if (n <= 0) {
                    ok = n == 0;
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            bytes.data_ = buffer;
            bytes.size_ = done;
        }
    }
    close(fd);
    if (!ok) bytes.Reset();
    return ok;
}

}  // namespace kv
