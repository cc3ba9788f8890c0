/*
 * Converts text between UTF-8 in memory and either Windows-1252 bytes or UTF-16 code units.
 * NextChar decodes one UTF-8 character and never fails: any byte that starts no valid sequence is
 * taken as its own code page character. AppendUtf8 encodes one code point, and Cp1252Char and
 * Cp1252Byte map between bytes and characters. Every conversion is a loop over NextChar or the
 * bytes, feeding these helpers.
 */
#include "common/TextEncoding.h"

#include <array>

namespace kv {

namespace {

// Characters of the bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252Char(std::uint8_t byte) {
    // Only 0x80..0x9F differ from Latin-1; the byte minus 0x80 indexes the table, so 0x85 reads
    // entry 5.
    if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
    return byte;
}

// The byte of a character in the code page, or -1.
int Cp1252Byte(char32_t c) {
    // Characters below 0x80 or in 0xA0..0xFF are their own byte. Others are searched in the
    // 32-entry table, and a character absent there, such as U+0100, gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

// Standard UTF-8 from one to four bytes by range; U+00E9 becomes C3 A9. Every caller here passes
// at most U+10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Next character of UTF-8 text at `i` (advanced past it). A byte that starts no valid sequence
// (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short) is one character:
// the Windows-1252 character of that byte.
char32_t NextChar(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // Continuation bytes announced by the lead byte. A stray continuation byte (0x80..0xBF) gives
    // 0 and falls through to the single-byte path.
    const std::size_t extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    // Lead bytes from 0xF5 up would exceed U+10FFFF. The size test keeps every continuation byte
    // inside the text.
    if (extra > 0 && b0 < 0xF5 && i + extra < s.size()) {
        // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three
        // continuations.
        char32_t c = b0 & (0x3F >> extra);
        bool ok = true;
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<std::uint8_t>(s[i + k]);
            ok = (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3F);
        }
        // Smallest value each length may encode, which rejects overlong forms: C0 80 decodes to 0,
        // below 0x80.
        constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (ok && c >= kLeast[extra] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
            i += extra + 1;
            return c;
        }
    }
    // Only one byte is consumed, so the next bytes are examined afresh. "\xE9t" gives U+00E9, then
    // 't'.
    ++i;
    return Cp1252Char(b0);
}

}  // namespace

bool IsAscii(std::string_view text) {
    // One pass without branches: sentences of millions of readings are checked on every save
    // and open.
    unsigned bits = 0;
    // The high bit of the OR is set exactly when some byte is 0x80 or above.
    for (char c : text) bits |= static_cast<std::uint8_t>(c);
    return (bits & 0x80u) == 0;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char b : bytes) AppendUtf8(out, Cp1252Char(static_cast<std::uint8_t>(b)));
    return out;
}

bool Utf8ToCp1252(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    // NextChar advances i. The first character with no code page byte stops the conversion with
    // false.
    for (std::size_t i = 0; i < text.size();) {
        const int byte = Cp1252Byte(NextChar(text, i));
        if (byte < 0) return false;
        out += static_cast<char>(byte);
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextChar(text, i);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // Surrogate pair. U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and then 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// data must hold 2 * units bytes.
std::string Utf16ToUtf8(const std::uint8_t* data, std::size_t units, bool bigEndian) {
    std::string out;
    out.reserve(units);
    auto unitAt = [data, bigEndian](std::size_t i) {
        const char32_t first = data[2 * i], second = data[2 * i + 1];
        return bigEndian ? (first << 8) | second : first | (second << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unitAt(i);
        // A high surrogate followed by a low one forms one code point, and the low unit is
        // skipped. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 &&
            unitAt(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace kv
