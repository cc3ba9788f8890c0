// Character sets of texts that travel in files: the Windows-1252 code page of 8-bit texts written
// on Western European Windows systems, and the UTF-16LE of their wide texts. In memory every text
// is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Windows-1252 bytes as UTF-8. Every byte has a character: the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, as
// Windows itself converts them, so any byte string survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 as Windows-1252 bytes into `out`; false (out unspecified) when a character has no place
// in the code page. A byte that is not part of valid UTF-8 stands for the Windows-1252 character
// of that number.
bool Utf8ToCp1252(std::string_view text, std::string& out);

// UTF-8 as UTF-16 code units (invalid bytes read as in Utf8ToCp1252).
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 code units (little- or big-endian) to UTF-8; an unpaired surrogate becomes '?'.
std::string Utf16ToUtf8(const std::uint8_t* data, std::size_t units, bool bigEndian);

// True when no byte lies outside 7-bit ASCII, where all three encodings agree.
bool IsAscii(std::string_view text);

}  // namespace kv
