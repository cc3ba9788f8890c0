// Colour classes of an image: the default table, class lookup, the class-index image, the
// packed 4-bit bitmap with its palette, and the level rules of the colour-table dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/MagImage.h"

namespace kv {

constexpr float kBlankThreshold = 1e30f;  // grid values at or above are blank cells

struct ColorTable {
    std::vector<std::uint32_t> Colors;  // 0x00RRGGBB
    std::vector<double> Levels;         // lower bound of each class, ascending
};

// 12 classes from dark blue to red over min..max (levels in single precision).
ColorTable DefaultColorTable(float minValue, float maxValue);

// Class of a grid value for the levels: n (the white palette entry) for blanks.
int ClassIndex(const std::vector<double>& levels, float value);

// One row per grid row, columns / 2 bytes; even columns in the high nibble.
std::vector<std::vector<std::uint8_t>> BuildIndexImage(const CMagImage& image);

// Packed bitmap: 40-byte header, n + 1 palette entries (the colours, then white), pixel rows
// bottom-up. Empty when the image has no class rows.
std::vector<std::uint8_t> BuildDib(const CMagImage& image);

// Fractions of the client area (W x H pixels) the aspect-true bare image fills.
struct BareRatios {
    double Width = 1.0;
    double Height = 1.0;
};
BareRatios BareImageRatios(double eastRangeM, double northRangeM, double clientWidth,
                           double clientHeight);

// Colours in reverse order (levels stay).
void ReverseColors(std::vector<std::uint32_t>& colors);

// "Set Color Range": n equally spaced levels from min to max (exchanged when max < min).
// Returns the message to show (levels untouched) when the two are equal, else empty text.
std::string SetColorRange(std::vector<double>& levels, double minLevel, double maxLevel);

// The smallest and largest level (the range dialog's initial values).
struct LevelRange {
    double Min = 0;
    double Max = 0;
};
LevelRange LevelExtent(const std::vector<double>& levels);

// 0x00RRGGBB <-> the platform's 0x00BBGGRR order.
std::uint32_t SwapRedBlue(std::uint32_t color);

}  // namespace kv
