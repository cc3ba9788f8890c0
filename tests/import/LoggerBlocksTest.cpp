// A large log is parsed in stretches of lines on several threads; the records, the carried
// working values and the dropped-row report must come out exactly as from one pass.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImportFixtures.h"
#include "import/LoggerCsv.h"

namespace kv {
namespace {

using testing::ClockAt;
using testing::kStandardHeader;
using testing::LogRow;
using testing::StandardRow;

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Row i of a log whose rows, by their number, lack a reading, lie before any valid time (dropped,
// yet their GGA heights are carried on), carry a GGA that gives no heights, or are plain.
std::string MixedRow(int i, int badEvery) {
    LogRow r;
    r.Time = ClockAt(i * 100L);
    r.Longitude = -75.2 + i * 3e-5;
    r.Altitude = 100.0 + i;
    r.Separation = -30.0 - i * 0.5;
    r.Speed = 5.0 + i % 4;
    if (i % 5 == 0) r.Date = "1970/01/02";
    if (i % 3 == 1) {
        r.Sentences = false;
        return StandardRow(r, i) + "'X','X',0";
    }
    std::string row = StandardRow(r, i);
    if (badEvery > 0 && i % badEvery == badEvery - 1)
        row.replace(row.find(",51234.500,"), 11, ",abc,");
    return row;
}

// Mixed line ends, blank lines and lines too short to be rows.
std::string MixedLog(int rows, int badEvery) {
    std::string text = std::string(kStandardHeader) + "\r\n\r\n";
    for (int i = 1; i <= rows; ++i) {
        text += MixedRow(i, badEvery);
        text += i % 11 == 0 ? "\r" : i % 13 == 0 ? "\n\n" : i % 17 == 0 ? "\r\nshort\r\n" : "\r\n";
    }
    return text;
}

void ExpectSameImport(const std::string& text, std::size_t blocks, const char* what) {
    RecordArray one, many;
    LoggerFileInfo oneInfo, manyInfo;
    ASSERT_EQ(ReadLoggerText(text, "log.csv", one, oneInfo, 1), "") << what;
    ASSERT_EQ(ReadLoggerText(text, "log.csv", many, manyInfo, blocks), "") << what;
    ASSERT_EQ(many.size(), one.size()) << what << " in " << blocks;
    EXPECT_EQ(manyInfo.Dropped.Count, oneInfo.Dropped.Count) << what << " in " << blocks;
    EXPECT_EQ(manyInfo.Dropped.FirstLine, oneInfo.Dropped.FirstLine) << what << " in " << blocks;
    EXPECT_TRUE(SameBits(manyInfo.MedianReadSpace, oneInfo.MedianReadSpace)) << what;
    EXPECT_TRUE(SameBits(manyInfo.ImportStats, oneInfo.ImportStats)) << what << " in " << blocks;
    for (std::size_t i = 0; i < one.size(); ++i) {
        const CMagRecord& a = one[i];
        const CMagRecord& b = many[i];
        const bool same =
            TimeEqual(a, b) && SameBits(a.Mag, b.Mag) && SameBits(a.Altitude, b.Altitude) &&
            SameBits(a.HeightOverEllipsoid, b.HeightOverEllipsoid) &&
            SameBits(a.SpeedOverGround, b.SpeedOverGround) &&
            SameBits(a.Acceleration, b.Acceleration) && SameBits(a.Track, b.Track) &&
            SameBits(a.Longitude, b.Longitude) && one.GgaSentence(i) == many.GgaSentence(i) &&
            one.RmcSentence(i) == many.RmcSentence(i);
        ASSERT_TRUE(same) << what << ": record " << i << " differs in " << blocks << " blocks";
    }
}

TEST(LoggerBlocks, ManyStretchesGiveWhatOnePassGives) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"bad rows throughout", MixedLog(120, 7)},
        {"first bad row late in the log",
         MixedLog(120, 0) + MixedRow(121, 1) + "\r\n" + MixedRow(122, 0)},
        {"no final line end", MixedLog(60, 9) + MixedRow(61, 0)},
    };
    for (const Case& c : cases)
        for (const std::size_t blocks : {2u, 3u, 7u, 500u})
            ExpectSameImport(c.text, blocks, c.what);
}

TEST(LoggerBlocks, HeightsCarriedFromTheRowsBeforeAStretch) {
    // Only the first row gives heights; every later GGA gives none, so every record keeps them,
    // in whatever stretch it was parsed.
    std::string text = std::string(kStandardHeader) + "\n";
    LogRow first;
    first.Time = ClockAt(0);
    first.Altitude = 321.0;
    text += StandardRow(first) + "\n";
    for (int i = 1; i < 200; ++i) {
        LogRow r;
        r.Time = ClockAt(i * 100L);
        r.Sentences = false;
        text += StandardRow(r, i) + "'X','X',0\n";
    }
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(text, "log.csv", records, info, 4), "");
    ASSERT_EQ(records.size(), 200u);
    for (const CMagRecord& r : records) ASSERT_FLOAT_EQ(r.Altitude, 321.0f);
}

}  // namespace
}  // namespace kv
