/*
 * Tests colour classification and picture building. Values are sorted into classes by lower-bound
 * levels, and a default 12-class table spreads its levels over a range. Further tests cover colour
 * reversal, equal level spacing, picture aspect ratios and red-blue swapping. Finally, a grid is
 * packed into a 4-bit index image and wrapped as a DIB with a header, a palette and rows stored
 * bottom-up.
 */
#include <gtest/gtest.h>

#include "imaging/ColorTable.h"

namespace kv {
namespace {

TEST(ClassIndex, ClassesByLowerBound) {
    const std::vector<double> levels = {0, 10, 20};
    struct Case {
        float value;
        int cls;
    } cases[] = {{-5, 0}, {0, 0},    {9.99f, 0},    {10, 1},    {19.99f, 1},
                 {20, 2}, {1e6f, 2}, {9.99e29f, 2}, {1e30f, 3}, {CMagImage::BlankValue, 3}};
    for (const auto& c : cases) EXPECT_EQ(ClassIndex(levels, c.value), c.cls) << c.value;
}

TEST(DefaultColorTable, TwelveClassesOverTheRange) {
    const ColorTable t = DefaultColorTable(0.0f, 120.0f);
    ASSERT_EQ(t.Levels.size(), 12u);
    ASSERT_EQ(t.Colors.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(t.Levels[i], 10.0 * i);
    EXPECT_EQ(t.Colors.front(), 0x000099u);
    EXPECT_EQ(t.Colors[7], 0x7FFF00u);
    EXPECT_EQ(t.Colors.back(), 0xFF0000u);
    EXPECT_EQ(ClassIndex(t.Levels, 110.0f), 11);
    // No level sits at the maximum, so 120 stays in class 11, the class that starts at 110.
    EXPECT_EQ(ClassIndex(t.Levels, 120.0f), 11);
    EXPECT_EQ(ClassIndex(t.Levels, 109.9f), 10);
}

// Each level is min + i x (max - min) / 12 in single precision: the product before the division,
// not i times a rounded twelfth (which drifts by one float step on many ranges).
TEST(DefaultColorTable, LevelsMultiplyBeforeDividing) {
    struct Case {
        float min, max;
        int i;
    } cases[] = {
        {0.0f, 1.0f, 5}, {0.0f, 5.0f, 7}, {0.0f, 13.0f, 5}, {-9957.35938f, 59662.1797f, 5}};
    for (const auto& c : cases) {
        // The expected level repeats the writer's float arithmetic exactly. For
        // -9957.35938..59662.1797 at i = 5, the product 5 x 69619.54 is divided by 12 before min
        // is added.
        const float expected = c.min + static_cast<float>(c.i) * (c.max - c.min) / 12.0f;
        EXPECT_EQ(DefaultColorTable(c.min, c.max).Levels[c.i], static_cast<double>(expected))
            << c.min << ".." << c.max << " level " << c.i;
    }
}

TEST(ColorRules, ReverseColorPutsRedInTheLowestClass) {
    ColorTable t = DefaultColorTable(0.0f, 120.0f);
    ReverseColors(t.Colors);
    EXPECT_EQ(t.Colors.front(), 0xFF0000u);
    EXPECT_EQ(t.Colors.back(), 0x000099u);
    EXPECT_DOUBLE_EQ(t.Levels.front(), 0.0);  // levels stay
}

TEST(ColorRules, SetColorRangeSpacesLevelsEqually) {
    std::vector<double> levels(5, 0.0);
    // With five levels from 10 to 50, the step is (50 - 10) / 4 = 10. A zero-width range returns
    // an error and leaves the levels untouched.
    EXPECT_EQ(SetColorRange(levels, 50, 10), "");
    EXPECT_EQ(levels, (std::vector<double>{10, 20, 30, 40, 50}));
    EXPECT_EQ(SetColorRange(levels, 7, 7), " Max. level should greater than min. level!");
    EXPECT_EQ(levels, (std::vector<double>{10, 20, 30, 40, 50}));
    std::vector<double> one = {3};
    // A single level given (1, 2) returns no error and is set to 1.
    EXPECT_EQ(SetColorRange(one, 1, 2), "");
    EXPECT_DOUBLE_EQ(one[0], 1.0);
    // LevelExtent returns the smallest and largest level regardless of their order.
    const LevelRange r = LevelExtent({30, 10, 20});
    EXPECT_DOUBLE_EQ(r.Min, 10);
    EXPECT_DOUBLE_EQ(r.Max, 30);
}

TEST(BareImageRatios, KeepTheMetricAspect) {
    // A 100 x 50 m extent in a 1000 x 600 pixel area is limited by width. It fills 1000 x 500
    // pixels, which gives a height ratio of 500 / 600. In the tall case, 600 pixels of height
    // allow 300 of width, a ratio of 0.3. A zero height gives 1 for both ratios.
    const BareRatios wide = BareImageRatios(100, 50, 1000, 600);
    EXPECT_DOUBLE_EQ(wide.Width, 1.0);
    EXPECT_NEAR(wide.Height, 0.8333333, 1e-6);  // 1000 x 500 pixels
    const BareRatios tall = BareImageRatios(50, 100, 1000, 600);
    EXPECT_DOUBLE_EQ(tall.Width, 0.3);
    EXPECT_DOUBLE_EQ(tall.Height, 1.0);
    const BareRatios flat = BareImageRatios(100, 0, 1000, 600);  // one east-west line
    EXPECT_DOUBLE_EQ(flat.Width, 1.0);
    EXPECT_DOUBLE_EQ(flat.Height, 1.0);
}

TEST(ColorRules, SwapRedBlue) {
    // Bytes 0 and 2 trade places, while byte 1 and the top byte stay where they are.
    EXPECT_EQ(SwapRedBlue(0x00123456u), 0x00563412u);
}

// A 4 x 4 grid in two classes: nibbles packed high-first, palette with white last, rows bottom-up.
TEST(IndexImageAndDib, PackedFourBitBitmap) {
    CMagImage image;
    image.Levels = {0, 10};
    image.Colors = {0x112233, 0x445566};
    // Two levels make classes 0 and 1, and the blank takes class 2, the level count. Each row of
    // four cells packs into two bytes: {0, 10, 0, 10} becomes 0x01, 0x01.
    image.Grid = {{0, 10, 0, 10}, {10, 10, 0, 0}, {CMagImage::BlankValue, 0, 0, 0}, {0, 0, 0, 0}};
    image.IndexImage = BuildIndexImage(image);
    ASSERT_EQ(image.IndexImage.size(), 4u);
    EXPECT_EQ(image.IndexImage[0], (std::vector<std::uint8_t>{0x01, 0x01}));
    EXPECT_EQ(image.IndexImage[1], (std::vector<std::uint8_t>{0x11, 0x00}));
    EXPECT_EQ(image.IndexImage[2], (std::vector<std::uint8_t>{0x20, 0x00}));

    const auto dib = BuildDib(image);
    // The result is read little-endian. The top byte is widened before the 24-bit shift so that
    // the shift cannot overflow a signed int.
    auto u32 = [&](std::size_t at) {
        return dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 |
               static_cast<std::uint32_t>(dib[at + 3]) << 24;
    };
    // The DIB is 40 header bytes, then three four-byte palette entries (two classes plus white for
    // the blank), then four rows of two bytes.
    ASSERT_EQ(dib.size(), 40u + 3 * 4 + 4 * 2);
    EXPECT_EQ(u32(0), 40u);
    EXPECT_EQ(u32(4), 4u);  // width
    EXPECT_EQ(u32(8), 4u);  // height
    // Bytes 12 and 14 hold one plane and four bits per pixel.
    EXPECT_EQ(dib[12] | dib[13] << 8, 1);
    EXPECT_EQ(dib[14] | dib[15] << 8, 4);
    EXPECT_EQ(u32(20), 8u);         // image size
    EXPECT_EQ(u32(32), 3u);         // colours used
    EXPECT_EQ(u32(40), 0x112233u);  // bytes blue, green, red, 0
    EXPECT_EQ(dib[40], 0x33);
    EXPECT_EQ(u32(48), 0xFFFFFFu);  // blank cells white
    // Pixel rows start at byte 52 = 40 + 12 and run bottom-up: IndexImage[3] at 52, the row
    // holding the blank at 54, and IndexImage[0] at 58.
    EXPECT_EQ(dib[52], 0x00);       // last class row first
    EXPECT_EQ(dib[54], 0x20);
    EXPECT_EQ(dib[58], 0x01);  // first class row last
}

}  // namespace
}  // namespace kv
