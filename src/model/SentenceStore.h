// The GGA and RMC sentences of many readings, end to end in one character buffer: a reading
// keeps only where its pair begins, so a survey of millions of readings is one block of text
// instead of two small heap blocks per reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv {

struct SentencePair {
    std::string_view Gga;
    std::string_view Rmc;
};

// A pair is stored as the project file stores two texts: each a length prefix (one byte below
// 255; else 0xFF and a 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit length) and
// then its UTF-8 characters. Place 0 stands for two empty sentences and holds no bytes.
class SentenceStore {
public:
    SentenceStore() = default;
    SentenceStore(const SentenceStore& other);
    SentenceStore& operator=(const SentenceStore& other);
    SentenceStore(SentenceStore&& other) noexcept;
    SentenceStore& operator=(SentenceStore&& other) noexcept;
    ~SentenceStore();

    // Appends a pair; returns its place (0 when both are empty).
    std::uint64_t Add(std::string_view gga, std::string_view rmc);
    // Appends a pair already in the stored form (two prefixed texts); returns its place.
    std::uint64_t AddEncoded(const void* bytes, std::size_t size);
    // Moves the text of another store onto the end of this one; a place p of the other store is
    // then the place p + the returned shift here.
    std::uint64_t Append(SentenceStore&& other);
    // The same, copying the other store's text and leaving it as it was.
    std::uint64_t AppendCopy(const SentenceStore& other);
    // The pair at a place Add or AddEncoded returned.
    SentencePair Get(std::uint64_t place) const;
    // The stored form of the pair at a place (empty for place 0).
    std::string_view Encoded(std::uint64_t place) const;

    // Room for this many more bytes without moving the text.
    void Reserve(std::size_t moreBytes);
    // Gives back capacity beyond the text.
    void ShrinkToFit();
    void Clear();
    // Forgets the text but keeps its room, for a store that is filled again and again.
    void Rewind() { size_ = 0; }
    std::size_t Bytes() const { return size_; }
    std::size_t Capacity() const { return capacity_; }

private:
    void Grow(std::size_t moreBytes);
    char* AppendRaw(std::size_t n);
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Bytes of the length prefix of a text of `length` characters.
inline std::size_t SentencePrefixBytes(std::uint64_t length) {
    return length < 0xFF ? 1 : length < 0xFFFE ? 3 : 7;
}

}  // namespace kv
