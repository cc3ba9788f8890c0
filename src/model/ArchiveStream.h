// Little-endian archive stream primitives of the project file: fixed-size numbers copied with
// memcpy, and length-prefixed texts (1, 3 or 7 bytes of length). A text is stored in 8 bits,
// Windows-1252, when every character has a place there, else in the wide form (0xFF, 0xFFFE,
// then a length prefix counting UTF-16LE units, then the units). In memory texts are UTF-8.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextEncoding.h"

namespace kv {

static_assert(std::endian::native == std::endian::little,
              "the archive layout is copied byte for byte from little-endian memory");

// Appends values to a buffer. With a sink, full buffers are handed to the sink and reused, so
// memory stays bounded; without one the buffer grows and holds the whole stream.
class ArchiveWriter {
public:
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

    explicit ArchiveWriter(Sink sink = {}, std::size_t chunkBytes = 1 << 20);

    // Room for n bytes at the end of the stream; valid until the next call.
    std::uint8_t* Reserve(std::size_t n) {
        if (size_ + n > buf_.size()) Grow(n);
        std::uint8_t* p = buf_.data() + size_;
        size_ += n;
        return p;
    }
    template <class T>
    void Put(T value) {
        std::memcpy(Reserve(sizeof value), &value, sizeof value);
    }
    void PutBool(bool value) { Put<std::uint8_t>(value ? 1 : 0); }
    void PutZeros(std::size_t n) { std::memset(Reserve(n), 0, n); }
    void PutText(std::string_view text);
    // Bytes PutText writes for the text.
    static std::uint64_t TextBytes(std::string_view text);

    // Hands the rest to the sink. False when the sink failed at any point.
    bool Finish();
    // The stream (sink-less writer only).
    std::vector<std::uint8_t> TakeBytes();

private:
    void Grow(std::size_t n);
    void PutLength(std::uint64_t length);
    void PutBytes(const void* data, std::uint64_t n);
    Sink sink_;
    std::vector<std::uint8_t> buf_;
    std::size_t size_ = 0;
    bool failed_ = false;
};

// Reads values from a byte range. Each call checks the bytes left; on failure Error() says why.
// With a fetch, the range is filled as the reading reaches it: fetch(n) makes at least the first
// n bytes ready and returns how many are (fewer when they cannot be had), so a file need not be
// read whole before decoding.
class ArchiveReader {
public:
    using Fetch = std::function<std::size_t(std::size_t bytesNeeded)>;
    ArchiveReader(const std::uint8_t* data, std::size_t size, Fetch fetch = {})
        : begin_(data),
          p_(data),
          end_(data + size),
          ready_(fetch ? data : end_),
          fetch_(std::move(fetch)) {}

    // Makes the next n bytes (or as many as are left) ready for Next(); false on a failed fetch.
    bool Ensure(std::size_t n) {
        n = std::min(n, Remaining());
        return static_cast<std::size_t>(ready_ - p_) >= n || FetchUpTo(Consumed() + n);
    }

    const std::uint8_t* Next() const { return p_; }
    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - p_); }
    std::size_t Consumed() const { return static_cast<std::size_t>(p_ - begin_); }
    const std::string& Error() const { return error_; }
    bool Fail(std::string reason) {
        if (error_.empty()) error_ = std::move(reason);
        return false;
    }

    // Pointer to the next n bytes, advanced past them; nullptr when the stream ends first.
    const std::uint8_t* Take(std::size_t n) {
        if (n > Remaining()) {
            Fail("the file ends early");
            return nullptr;
        }
        if (static_cast<std::size_t>(ready_ - p_) < n && !FetchUpTo(Consumed() + n)) return nullptr;
        const std::uint8_t* p = p_;
        p_ += n;
        return p;
    }
    template <class T>
    bool Get(T& value) {
        const std::uint8_t* p = Take(sizeof value);
        if (!p) return false;
        std::memcpy(&value, p, sizeof value);
        return true;
    }
    bool GetText(std::string& text);
    // A count that must be non-negative and whose items (at least minItemBytes each) fit in the
    // bytes left; `what` names it in the error text.
    bool CheckCount(std::int32_t count, std::size_t minItemBytes, const char* what);

private:
    bool GetLength(std::uint64_t& length, bool& wide, bool allowWide);
    bool FetchUpTo(std::size_t bytes);
    const std::uint8_t* begin_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    const std::uint8_t* ready_;  // bytes before it are filled
    Fetch fetch_;
    std::string error_;
};

// Loads a value from raw bytes and returns the position after it.
template <class T>
inline const std::uint8_t* Load(const std::uint8_t* p, T& value) {
    std::memcpy(&value, p, sizeof value);
    return p + sizeof value;
}
template <class T>
inline std::uint8_t* Store(std::uint8_t* p, T value) {
    std::memcpy(p, &value, sizeof value);
    return p + sizeof value;
}

}  // namespace kv
