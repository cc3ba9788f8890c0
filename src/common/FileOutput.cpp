// The output of a safe write. Small files go through the page cache in MiB writes, each sent on
// to the disk at once. A large file (a project of millions of readings) switches, once it is
// past its first 64 MiB, to direct writes of 8 MiB from two aligned buffers: one is written by a
// helper thread while the other fills, and the data never passes through freshly allocated
// cache pages, which is what bounds a buffered write of gigabytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <system_error>

#include "common/SafeFile.h"

namespace kv {

namespace {

constexpr std::size_t kBufferBytes = 1 << 20;   // one write call per MiB
constexpr std::size_t kDirectChunk = 8u << 20;  // one direct write

// Writes all of [p, p + size) at `offset`; 0 or the errno of the failure. A file system that
// refuses direct writes of this shape gets the same bytes through the page cache.
int WriteAt(int fd, const char* p, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, offset);
        if (n == 0) return EIO;  // a disk that takes nothing would be asked for ever
        if (n < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error == EINVAL && LeaveDirectIo(fd)) continue;
            return error;
        }
        p += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

bool SetDirectIo(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
}

bool LeaveDirectIo(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_DIRECT) != 0 && SetDirectIo(fd, false);
}

struct AtomicFileOutput::Direct {
    char* Buffers[2] = {nullptr, nullptr};
    int Filling = 0;
    std::size_t Filled = 0;
    std::future<int> InFlight;

    Direct() {
        for (char*& b : Buffers)
            b = static_cast<char*>(std::aligned_alloc(kDirectIoAlign, kDirectChunk));
    }
    ~Direct() {
        if (InFlight.valid()) InFlight.wait();
        for (char* b : Buffers) std::free(b);
    }
    bool Ready() const { return Buffers[0] && Buffers[1]; }
};

AtomicFileOutput::AtomicFileOutput(int fd) : fd_(fd) {
    buffer_.reserve(kBufferBytes);
}

AtomicFileOutput::~AtomicFileOutput() {
    delete direct_;
}

bool AtomicFileOutput::Write(const void* data, std::size_t size) {
    if (error_ != 0) return false;
    const char* p = static_cast<const char*>(data);
    if (direct_) {
        while (size > 0) {
            if (direct_->Filled == kDirectChunk && !HandOver()) return false;
            const std::size_t n = std::min(size, kDirectChunk - direct_->Filled);
            std::memcpy(direct_->Buffers[direct_->Filling] + direct_->Filled, p, n);
            direct_->Filled += n;
            p += n;
            size -= n;
        }
        return true;
    }
    // Large pieces (the project writer hands over whole MiB chunks) skip the copy.
    if (buffer_.empty() && size >= kBufferBytes) return WriteOut(p, size);
    while (size > 0) {
        if (buffer_.size() == kBufferBytes && !Flush()) return false;
        if (direct_) return Write(p, size);
        const std::size_t n = std::min(size, kBufferBytes - buffer_.size());
        buffer_.insert(buffer_.end(), p, p + n);
        p += n;
        size -= n;
    }
    return true;
}

bool AtomicFileOutput::Flush() {
    const bool ok = WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool AtomicFileOutput::WriteOut(const char* p, std::size_t size) {
    std::size_t left = size;
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Start writing to disk at once, so the final flush has little left to do.
    ::sync_file_range(fd_, written_, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
    written_ += static_cast<long long>(size);
    TryDirect();
    return true;
}

void AtomicFileOutput::TryDirect() {
    if (directTried_ || written_ < kDirectIoFrom || written_ % kDirectIoAlign != 0) return;
    directTried_ = true;
    auto* direct = new Direct;
    if (!direct->Ready() || !SetDirectIo(fd_, true)) {
        delete direct;  // a file system without direct writes keeps the page cache
        return;
    }
    direct_ = direct;
}

// Waits for the chunk in flight; false (with its error kept) when it failed.
bool AtomicFileOutput::Settle() {
    if (!direct_->InFlight.valid()) return true;
    const int error = direct_->InFlight.get();
    if (error != 0 && error_ == 0) error_ = error;
    return error_ == 0;
}

// Sends the full buffer to the disk on the helper thread and fills the other meanwhile.
bool AtomicFileOutput::HandOver() {
    if (!Settle()) return false;
    const char* chunk = direct_->Buffers[direct_->Filling];
    const off_t offset = static_cast<off_t>(written_);
    const int fd = fd_;
    try {
        direct_->InFlight = std::async(std::launch::async,
                                       [=] { return WriteAt(fd, chunk, kDirectChunk, offset); });
    } catch (const std::system_error&) {
        // No thread to be had: the chunk is written here.
        if (const int error = WriteAt(fd, chunk, kDirectChunk, offset)) error_ = error;
    }
    written_ += static_cast<long long>(kDirectChunk);
    direct_->Filling ^= 1;
    direct_->Filled = 0;
    return error_ == 0;
}

void AtomicFileOutput::Stop() {
    if (direct_ && direct_->InFlight.valid()) direct_->InFlight.wait();
}

bool AtomicFileOutput::Finish() {
    if (!direct_) return Flush();
    if (!Settle()) return false;
    // The last part, shorter than a block-aligned chunk, goes through the page cache.
    if (direct_->Filled > 0) {
        if (!SetDirectIo(fd_, false)) {
            error_ = errno;
            return false;
        }
        if (const int error = WriteAt(fd_, direct_->Buffers[direct_->Filling], direct_->Filled,
                                      static_cast<off_t>(written_))) {
            error_ = error;
            return false;
        }
        written_ += static_cast<long long>(direct_->Filled);
        direct_->Filled = 0;
    }
    return true;
}

}  // namespace kv
