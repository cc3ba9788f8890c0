/*
 * Holds GGA and RMC sentence pairs in one malloc'd byte block, each pair written as two
 * length-prefixed texts. A record refers to a pair by its byte offset, its place, and place 0
 * means no sentences. Growth goes through realloc with huge-page advice, and a copy allocates
 * exactly the used size. Encoded and AddEncoded move a pair's raw bytes between stores without
 * parsing the texts.
 */
#include "model/SentenceStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "common/HugePages.h"
#include "model/ArchiveStream.h"

namespace kv {

namespace {

constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::uint16_t kLength32 = 0xFFFF;
constexpr std::size_t kFirstCapacity = 4096;

// Writes the length prefix in three forms. Below 0xFF it is one byte. Below 0xFFFE it is 0xFF
// followed by a 16-bit length. Otherwise it is 0xFF, then 0xFFFF, then a 32-bit length. Example:
// 300 becomes 0xFF and 300 as two bytes, three bytes in all.
char* PutLength(char* p, std::uint64_t n) {
    if (n < kLongLength) {
        *p++ = static_cast<char>(n);
    } else if (n < 0xFFFE) {
        *p++ = static_cast<char>(kLongLength);
        const auto w = static_cast<std::uint16_t>(n);
        std::memcpy(p, &w, 2);
        p += 2;
    } else {
        *p++ = static_cast<char>(kLongLength);
        std::memcpy(p, &kLength32, 2);
        const auto d = static_cast<std::uint32_t>(n);
        std::memcpy(p + 2, &d, 4);
        p += 6;
    }
    return p;
}

// One stored text at p: its characters, and p moved past it.
std::string_view TakeText(const char*& p) {
    // The place must be one returned by Add or AddEncoded, since the prefix and text are read with
    // no bounds checks.
    std::uint64_t n = static_cast<std::uint8_t>(*p++);
    if (n == kLongLength) {
        std::uint16_t w = 0;
        std::memcpy(&w, p, 2);
        p += 2;
        n = w;
        if (w == kLength32) {
            std::uint32_t d = 0;
            std::memcpy(&d, p, 4);
            p += 4;
            n = d;
        }
    }
    const std::string_view text(p, static_cast<std::size_t>(n));
    p += n;
    return text;
}

}  // namespace

SentenceStore::SentenceStore(const SentenceStore& other) {
    if (other.size_ == 0) return;
    data_ = static_cast<char*>(std::malloc(other.size_));
    if (!data_) throw std::bad_alloc();
    std::memcpy(data_, other.data_, other.size_);
    // A copy's capacity equals its used size, with no spare room.
    size_ = capacity_ = other.size_;
}

SentenceStore& SentenceStore::operator=(const SentenceStore& other) {
    if (this != &other) {
        // Copying first, then moving, leaves this store unchanged if the copy throws bad_alloc.
        SentenceStore copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SentenceStore::SentenceStore(SentenceStore&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SentenceStore& SentenceStore::operator=(SentenceStore&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

SentenceStore::~SentenceStore() {
    std::free(data_);
}

// realloc rather than a new block and a copy: a large block is remapped in place by the system,
// so growing never holds the old and the new text at once, and capacity not yet written costs
// no memory.
void SentenceStore::Grow(std::size_t moreBytes) {
    // Example: with size 5000 and capacity 8192, asking for 4000 more bytes gives max(9000, 16384,
    // 4096) = 16384.
    const std::size_t wanted = std::max({size_ + moreBytes, capacity_ * 2, kFirstCapacity});
    char* grown = static_cast<char*>(std::realloc(data_, wanted));
    if (!grown) throw std::bad_alloc();
    data_ = grown;
    capacity_ = wanted;
    AdviseHugePages(data_, capacity_);
}

void SentenceStore::Reserve(std::size_t moreBytes) {
    if (size_ + moreBytes <= capacity_) return;
    // Unlike Grow, this grows to exactly the bytes asked for, so a known total gets no doubling
    // slack.
    char* grown = static_cast<char*>(std::realloc(data_, size_ + moreBytes));
    if (!grown) throw std::bad_alloc();
    data_ = grown;
    capacity_ = size_ + moreBytes;
    AdviseHugePages(data_, capacity_);
}

void SentenceStore::ShrinkToFit() {
    if (capacity_ == size_) return;
    if (size_ == 0) {
        Clear();
        return;
    }
    // A failed shrinking realloc leaves the old block valid, so the store simply keeps its larger
    // capacity.
    if (char* shrunk = static_cast<char*>(std::realloc(data_, size_))) {
        data_ = shrunk;
        capacity_ = size_;
    }
}

void SentenceStore::Clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

// The first byte of a store is never a place: place 0 means "no sentences".
char* SentenceStore::AppendRaw(std::size_t n) {
    // The zero lead byte is written only when the store is empty, so the first real place is 1.
    const std::size_t lead = size_ == 0 ? 1 : 0;
    if (size_ + lead + n > capacity_) Grow(lead + n);
    if (lead) data_[size_++] = 0;
    char* p = data_ + size_;
    size_ += n;
    return p;
}

std::uint64_t SentenceStore::Add(std::string_view gga, std::string_view rmc) {
    // A record with neither sentence gets place 0 and takes no bytes.
    if (gga.empty() && rmc.empty()) return 0;
    const std::size_t n =
        SentencePrefixBytes(gga.size()) + gga.size() + SentencePrefixBytes(rmc.size()) + rmc.size();
    char* p = AppendRaw(n);
    const std::uint64_t place = static_cast<std::uint64_t>(p - data_);
    p = PutLength(p, gga.size());
    if (!gga.empty()) std::memcpy(p, gga.data(), gga.size());
    p = PutLength(p + gga.size(), rmc.size());
    if (!rmc.empty()) std::memcpy(p, rmc.data(), rmc.size());
    return place;
}

std::uint64_t SentenceStore::AddEncoded(const void* bytes, std::size_t size) {
    // Two zero bytes encode two empty texts, the pair Add would give place 0, so it also gets
    // place 0.
    if (size == 0 || (size == 2 && std::memcmp(bytes, "\0\0", 2) == 0)) return 0;
    const char* source = static_cast<const char*>(bytes);
    // AppendRaw may realloc and move the block. A source inside this store is therefore kept as an
    // offset and copied with memmove after the growth.
    if (data_ && source >= data_ && source < data_ + size_) {  // a pair of this very store
        const std::size_t from = static_cast<std::size_t>(source - data_);
        char* p = AppendRaw(size);
        std::memmove(p, data_ + from, size);
        return static_cast<std::uint64_t>(p - data_);
    }
    char* p = AppendRaw(size);
    std::memcpy(p, source, size);
    return static_cast<std::uint64_t>(p - data_);
}

std::uint64_t SentenceStore::Append(SentenceStore&& other) {
    if (other.size_ == 0) return 0;
    // An empty store takes over the other's block whole. Its lead byte already sits at 0, so every
    // place stays valid and the shift is 0.
    if (size_ == 0) {
        *this = std::move(other);
        return 0;
    }
    // Places from `other` are shifted by the returned value: other's byte 0 is its lead byte, so
    // its place q becomes shift + q.
    const std::uint64_t shift = AppendCopy(other);
    other.Clear();
    return shift;
}

std::uint64_t SentenceStore::AppendCopy(const SentenceStore& other) {
    if (other.size_ == 0) return 0;
    char* p = AppendRaw(other.size_);
    std::memcpy(p, other.data_, other.size_);
    return static_cast<std::uint64_t>(p - data_);
}

SentencePair SentenceStore::Get(std::uint64_t place) const {
    // Place 0 and places at or past the used bytes give an empty pair.
    if (place == 0 || place >= size_) return {};
    const char* p = data_ + place;
    SentencePair pair;
    pair.Gga = TakeText(p);
    pair.Rmc = TakeText(p);
    return pair;
}

std::string_view SentenceStore::Encoded(std::uint64_t place) const {
    if (place == 0 || place >= size_) return {};
    const char* begin = data_ + place;
    const char* p = begin;
    // Walking both texts gives the pair's encoded length, so the view covers prefixes and
    // characters together, as AddEncoded takes them.
    TakeText(p);
    TakeText(p);
    return {begin, static_cast<std::size_t>(p - begin)};
}

}  // namespace kv
