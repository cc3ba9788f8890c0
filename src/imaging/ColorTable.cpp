// Colour classes of an image and the packed 4-bit bitmap (BITMAPINFOHEADER layout, palette of
// 0x00RRGGBB entries stored blue, green, red, 0; rows bottom-up).
#include "imaging/ColorTable.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

constexpr int kDefaultClasses = 12;
constexpr std::uint32_t kDefaultColors[kDefaultClasses] = {0x000099, 0x0000FF, 0x007FFF, 0x00CCCC,
                                                           0x00FFFF, 0x00FF7F, 0x00FF00, 0x7FFF00,
                                                           0xADFF2F, 0xFFFF00, 0xFF7F00, 0xFF0000};
// Sixteen 4-bit indices leave room for 15 classes plus the blank entry, so the blank index n
// returned by ClassIndex still fits in a nibble.
constexpr std::size_t kMaxClasses = 15;  // 4-bit pixels with one entry kept for blanks
constexpr std::uint32_t kBlankColor = 0xFFFFFF;
constexpr std::size_t kDibHeaderBytes = 40;

// Writes least significant byte first, e.g. 40 becomes 28 00 00 00; the caller must have sized
// `out` to hold at + 4 bytes.
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Classes beyond what a 4-bit palette holds are not drawn separately.
std::size_t UsableClasses(const CMagImage& image) {
    // For example, 12 levels and 20 colours give 12 classes, and the blank entry goes to palette
    // index 12.
    return std::min({image.Levels.size(), image.Colors.size(), kMaxClasses});
}

}  // namespace

ColorTable DefaultColorTable(float minValue, float maxValue) {
    ColorTable table;
    const float range = maxValue - minValue;
    for (int i = 0; i < kDefaultClasses; ++i) {
        // The product before the division: a rounded twelfth times i drifts by a float step.
        const float level =
            minValue + static_cast<float>(i) * range / static_cast<float>(kDefaultClasses);
        table.Colors.push_back(kDefaultColors[i]);
        table.Levels.push_back(static_cast<double>(level));
    }
    return table;
}

// Blanks are tested first, so a blank gets n even when there are no levels; values below the first
// level fall into class 0 and values at or above the last fall into class n - 1. With levels {0,
// 10, 20}: 15 gives 1, 25 gives 2, -5 gives 0, and 1e30 gives 3.
int ClassIndex(const std::vector<double>& levels, float value) {
    const int n = static_cast<int>(levels.size());
    if (value >= kBlankThreshold) return n;
    if (n == 0) return 0;
    const double v = value;
    if (v < levels[0]) return 0;
    if (v >= levels[n - 1]) return n - 1;
    for (int i = 0; i + 1 < n; ++i)
        if (levels[i] <= v && v < levels[i + 1]) return i;
    return 0;  // levels out of order: the lowest class
}

std::vector<std::vector<std::uint8_t>> BuildIndexImage(const CMagImage& image) {
    const std::size_t n = UsableClasses(image);
    // The levels are cut to the usable count so that the blank index equals the palette's white
    // entry in BuildDib.
    const std::vector<double> levels(image.Levels.begin(), image.Levels.begin() + n);
    std::vector<std::vector<std::uint8_t>> rows;
    rows.reserve(image.Grid.size());
    for (const auto& gridRow : image.Grid) {
        // An odd last column has no byte to share, so it is dropped.
        std::vector<std::uint8_t> row(gridRow.size() / 2, 0);
        for (std::size_t c = 0; c < row.size() * 2; ++c) {
            const auto cls = static_cast<std::uint8_t>(ClassIndex(levels, gridRow[c]) & 0x0F);
            // Columns 0 and 1 of classes 3 and 5 pack into 0x35.
            row[c / 2] |= (c % 2 == 0) ? static_cast<std::uint8_t>(cls << 4) : cls;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::uint8_t> BuildDib(const CMagImage& image) {
    std::vector<std::uint8_t> dib;
    const auto& rows = image.IndexImage;
    if (rows.empty() || rows.front().empty()) return dib;
    const std::size_t rowCount = rows.size();
    const std::size_t rowBytes = rowCount / 2;  // the grid is square: columns == rows
    const std::size_t n = UsableClasses(image);
    const std::size_t paletteBytes = 4 * (n + 1);
    dib.assign(kDibHeaderBytes + paletteBytes + rowCount * rowBytes, 0);

    PutU32(dib, 0, kDibHeaderBytes);
    // Width goes at offset 4 and height at 8. A positive height marks bottom-up rows, compression
    // 0 means uncompressed, and offset 32 counts the palette entries in use.
    PutU32(dib, 4, static_cast<std::uint32_t>(rowCount));
    PutU32(dib, 8, static_cast<std::uint32_t>(2 * rows.front().size()));
    PutU16(dib, 12, 1);
    PutU16(dib, 14, 4);
    PutU32(dib, 16, 0);
    PutU32(dib, 20, static_cast<std::uint32_t>(rowCount * rowCount / 2));
    PutU32(dib, 32, static_cast<std::uint32_t>(n + 1));

    for (std::size_t i = 0; i < n; ++i) PutU32(dib, kDibHeaderBytes + 4 * i, image.Colors[i]);
    PutU32(dib, kDibHeaderBytes + 4 * n, kBlankColor);

    std::size_t at = kDibHeaderBytes + paletteBytes;
    // The last grid row is stored first, which puts it at the bottom of the bitmap. A row shorter
    // than rowBytes leaves zeros, which is class 0.
    for (std::size_t r = rowCount; r-- > 0;) {
        const std::size_t bytes = std::min(rowBytes, rows[r].size());
        if (bytes) std::memcpy(dib.data() + at, rows[r].data(), bytes);
        at += rowBytes;
    }
    return dib;
}

BareRatios BareImageRatios(double eastRangeM, double northRangeM, double clientWidth,
                           double clientHeight) {
    BareRatios ratios;
    // A degenerate extent or client area has no aspect to keep.
    if (!(eastRangeM > 0) || !(northRangeM > 0) || !(clientWidth > 0) || !(clientHeight > 0))
        return ratios;
    // This is the width at full client height. For an extent of 2000 x 1000 m in an 800 x 600
    // client it is 1200, which exceeds 800, so the height ratio becomes (800 / 2000) * 1000 / 600
    // = 0.667.
    const double fittedWidth = eastRangeM * clientHeight / northRangeM;
    if (fittedWidth <= clientWidth)
        ratios.Width = fittedWidth / clientWidth;
    else
        ratios.Height = (clientWidth / eastRangeM) * northRangeM / clientHeight;
    return ratios;
}

void ReverseColors(std::vector<std::uint32_t>& colors) {
    std::reverse(colors.begin(), colors.end());
}

std::string SetColorRange(std::vector<double>& levels, double minLevel, double maxLevel) {
    // Equal bounds are swapped too, then caught by the next test.
    if (maxLevel <= minLevel) std::swap(minLevel, maxLevel);
    if (maxLevel == minLevel) return " Max. level should greater than min. level!";
    const std::size_t n = levels.size();
    // A single level takes the minimum; an empty vector is left as it is.
    if (n == 1) levels[0] = minLevel;
    for (std::size_t i = 0; n > 1 && i < n; ++i)
        levels[i] =
            minLevel + static_cast<double>(i) * (maxLevel - minLevel) / static_cast<double>(n - 1);
    return {};
}

LevelRange LevelExtent(const std::vector<double>& levels) {
    LevelRange range;
    if (levels.empty()) return range;
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    range.Min = *lo;
    range.Max = *hi;
    return range;
}

std::uint32_t SwapRedBlue(std::uint32_t color) {
    // Green stays, red and blue trade bytes, and the top byte is dropped: 0x00123456 becomes
    // 0x00563412.
    return (color & 0x0000FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

}  // namespace kv
