/*
 * Encodes and decodes the archive's numbers and texts. The writer collects bytes in buf_. With a
 * sink, Grow and Finish hand the buffer to it and reuse it. A failure is sticky: after it, later
 * chunks are dropped but writing continues. The reader moves p_ through a fixed byte range. When a
 * fetch is given, ready_ marks how far the range is filled, and FetchUpTo advances ready_ as Take
 * needs more. Texts go through FormOf on writing and are converted back to UTF-8 on reading.
 */
#include "model/ArchiveStream.h"

#include <algorithm>
#include <cstdint>

#include "common/Text.h"

namespace kv {

namespace {

// A length below 0xFF is one byte. Otherwise 0xFF is followed by a 16-bit value: below 0xFFFE it
// is the length itself, and 0xFFFF announces a 32-bit length. Example: 300 is stored as FF 2C 01,
// and 70000 as FF FF FF followed by 4 bytes.
constexpr std::uint8_t kLongLength = 0xFF;     // a longer length follows
constexpr std::uint16_t kWideMarker = 0xFFFE;  // 16-bit characters follow
constexpr std::uint16_t kLength32 = 0xFFFF;    // a 32-bit length follows

}  // namespace

ArchiveWriter::ArchiveWriter(Sink sink, std::size_t chunkBytes) : sink_(std::move(sink)) {
    // The chunk is at least 64 bytes, so small Reserve calls fit.
    buf_.resize(std::max<std::size_t>(chunkBytes, 64));
}

void ArchiveWriter::Grow(std::size_t n) {
    if (sink_) {
        // Nothing is handed on after the first failure, but size_ is still reset so memory stays
        // bounded.
        if (size_ > 0 && !failed_ && !sink_(buf_.data(), size_)) failed_ = true;
        size_ = 0;
        // The buffer grows only when a single request is larger than it.
        if (n > buf_.size()) buf_.resize(n);
    } else {
        // Without a sink, the buffer doubles, or grows to exactly the needed size when doubling is
        // not enough.
        buf_.resize(std::max(buf_.size() * 2, size_ + n));
    }
}

namespace {

// Length prefix bytes of a text of `length` characters.
std::uint64_t LengthBytes(std::uint64_t length) {
    // Matches the byte counts PutLength writes: 1, 3 or 7.
    return length < kLongLength ? 1 : length < kWideMarker ? 3 : 7;
}

enum class TextForm { Ascii, Narrow, Wide };

// How a text is stored: 8-bit (converted to Windows-1252 unless plain ASCII) or wide.
TextForm FormOf(std::string_view text, std::string& narrow, std::u16string& wide) {
    // ASCII needs no conversion. Windows-1252 is used when every character maps into it, and
    // UTF-16 otherwise. Only the output of the chosen form is filled.
    if (IsAscii(text)) return TextForm::Ascii;
    if (Utf8ToCp1252(text, narrow)) return TextForm::Narrow;
    wide = Utf8ToUtf16(text);
    return TextForm::Wide;
}

}  // namespace

void ArchiveWriter::PutLength(std::uint64_t n) {
    if (n < kLongLength) {
        Put<std::uint8_t>(static_cast<std::uint8_t>(n));
    } else if (n < kWideMarker) {
        Put<std::uint8_t>(kLongLength);
        Put<std::uint16_t>(static_cast<std::uint16_t>(n));
    } else {
        // A text of 4 GiB or more cannot be described: the stream is marked failed.
        if (n > UINT32_MAX) failed_ = true;
        Put<std::uint8_t>(kLongLength);
        Put<std::uint16_t>(kLength32);
        // The stored value is clamped to the 32-bit maximum.
        Put<std::uint32_t>(static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX)));
    }
}

void ArchiveWriter::PutBytes(const void* data, std::uint64_t n) {
    // The count is clamped to what a 32-bit length can describe, and a zero count reserves
    // nothing.
    const auto stored = static_cast<std::size_t>(std::min<std::uint64_t>(n, UINT32_MAX));
    if (stored) std::memcpy(Reserve(stored), data, stored);
}

void ArchiveWriter::PutText(std::string_view text) {
    std::string narrow;
    std::u16string wide;
    switch (FormOf(text, narrow, wide)) {
        case TextForm::Ascii:
            PutLength(text.size());
            PutBytes(text.data(), text.size());
            break;
        case TextForm::Narrow:
            PutLength(narrow.size());
            PutBytes(narrow.data(), narrow.size());
            break;
        case TextForm::Wide:
            // The wide marker costs 3 bytes. The length that follows counts UTF-16 units, not
            // bytes.
            Put<std::uint8_t>(kLongLength);
            Put<std::uint16_t>(kWideMarker);
            PutLength(wide.size());
            // Past this many units the byte count would not fit in 32 bits.
            if (wide.size() > UINT32_MAX / 2) failed_ = true;
            PutBytes(wide.data(), std::min<std::uint64_t>(wide.size(), UINT32_MAX / 2) * 2);
            break;
    }
}

// Runs the same conversion as PutText to size a text without writing it. Example: "abc" takes 1 +
// 3 = 4 bytes.
std::uint64_t ArchiveWriter::TextBytes(std::string_view text) {
    std::string narrow;
    std::u16string wide;
    switch (FormOf(text, narrow, wide)) {
        case TextForm::Ascii:
            return LengthBytes(text.size()) + text.size();
        case TextForm::Narrow:
            return LengthBytes(narrow.size()) + narrow.size();
        case TextForm::Wide:
            return 3 + LengthBytes(wide.size()) + 2 * wide.size();
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

bool ArchiveWriter::Finish() {
    if (sink_ && size_ > 0) {
        // Returns the sticky failure. A writer without a sink can still fail on an over-long text.
        if (!failed_ && !sink_(buf_.data(), size_)) failed_ = true;
        size_ = 0;
    }
    return !failed_;
}

std::vector<std::uint8_t> ArchiveWriter::TakeBytes() {
    // Trims to the bytes written and leaves the writer empty.
    buf_.resize(size_);
    size_ = 0;
    return std::move(buf_);
}

bool ArchiveReader::GetLength(std::uint64_t& length, bool& wide, bool allowWide) {
    std::uint8_t b = 0;
    if (!Get(b)) return false;
    if (b < kLongLength) {
        length = b;
        return true;
    }
    std::uint16_t w = 0;
    if (!Get(w)) return false;
    if (w == kWideMarker) {
        // allowWide is true only at the outer call, so a second wide marker in a row is rejected.
        if (!allowWide) return Fail("a text carries a malformed length");
        wide = true;
        return GetLength(length, wide, false);
    }
    if (w < kWideMarker) {
        length = w;
        return true;
    }
    std::uint32_t d = 0;
    if (!Get(d)) return false;
    length = d;
    return true;
}

bool ArchiveReader::GetText(std::string& text) {
    std::uint64_t length = 0;
    bool wide = false;
    if (!GetLength(length, wide, true)) return false;
    // A wide length counts 16-bit units. Because the length is at most 32 bits, doubling it cannot
    // overflow.
    const std::uint64_t bytes = wide ? length * 2 : length;
    // Checked before Take so the error names the text.
    if (bytes > Remaining()) return Fail("a text is longer than the rest of the file");
    const std::uint8_t* p = Take(static_cast<std::size_t>(bytes));
    if (!p) return false;
    if (wide)
        text = Utf16ToUtf8(p, static_cast<std::size_t>(length), false);
    else if (const std::string_view raw(reinterpret_cast<const char*>(p),
                                        static_cast<std::size_t>(length));
             IsAscii(raw))
        text.assign(raw);
    else
        text = Cp1252ToUtf8(raw);
    return true;
}

bool ArchiveReader::FetchUpTo(std::size_t bytes) {
    // The fetch's answer is clamped to the size of the whole range, since `bytes` counts from its
    // beginning.
    const std::size_t ready = fetch_ ? std::min(fetch_(bytes), Consumed() + Remaining()) : 0;
    if (ready < bytes) return Fail("the file could not be read to its end");
    ready_ = begin_ + ready;
    return true;
}

bool ArchiveReader::CheckCount(std::int32_t count, std::size_t minItemBytes, const char* what) {
    if (count < 0) return Fail(std::string("negative ") + what + " " + std::to_string(count));
    // The product is taken in 64 bits. Example: a count of 1000 with 8 bytes per item needs 8000
    // bytes, so it fails when only 4000 remain.
    if (static_cast<std::uint64_t>(count) * minItemBytes > Remaining())
        return Fail(std::string(what) + " " + std::to_string(count) +
                    " is more than the rest of the file can hold");
    return true;
}

}  // namespace kv
