// A large log is read a window at a time and parsed in stretches of lines on several threads;
// the records, the carried working values and the dropped-row report must come out exactly as
// from one pass over the whole text.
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

struct Read {
    std::string Error;
    RecordArray Records;
    LoggerFileInfo Info;
};

void ExpectSameRead(const Read& one, const Read& other, const std::string& what) {
    ASSERT_EQ(other.Error, one.Error) << what;
    const RecordArray& a = one.Records;
    const RecordArray& b = other.Records;
    ASSERT_EQ(b.size(), a.size()) << what;
    EXPECT_EQ(other.Info.CsvFormat, one.Info.CsvFormat) << what;
    EXPECT_EQ(other.Info.Dropped.Count, one.Info.Dropped.Count) << what;
    EXPECT_EQ(other.Info.Dropped.FirstLine, one.Info.Dropped.FirstLine) << what;
    EXPECT_EQ(other.Info.RepeatedTimes, one.Info.RepeatedTimes) << what;
    EXPECT_EQ(other.Info.WrongChecksums, one.Info.WrongChecksums) << what;
    EXPECT_TRUE(SameBits(other.Info.MedianReadSpace, one.Info.MedianReadSpace)) << what;
    EXPECT_TRUE(SameBits(other.Info.ImportStats, one.Info.ImportStats)) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool same = SameRecordValues(a[i], b[i]) && a.GgaSentence(i) == b.GgaSentence(i) &&
                          a.RmcSentence(i) == b.RmcSentence(i);
        ASSERT_TRUE(same) << what << ": record " << i << " differs";
    }
}

Read InOnePass(const std::string& text) {
    Read r;
    r.Error = ReadLoggerText(text, "log.csv", r.Records, r.Info, 1);
    return r;
}

void ExpectSameImport(const std::string& text, std::size_t blocks, const char* what) {
    Read many;
    many.Error = ReadLoggerText(text, "log.csv", many.Records, many.Info, blocks);
    ASSERT_EQ(many.Error, "") << what;
    ExpectSameRead(InOnePass(text), many, std::string(what) + " in " + std::to_string(blocks));
}

struct LogCase {
    const char* what;
    std::string text;
};

// Logs whose bad rows, late first failure or missing final line end any way of cutting a log
// into pieces must keep.
std::vector<LogCase> CutLogs() {
    return {
        {"bad rows throughout", MixedLog(120, 7)},
        {"first bad row late in the log",
         MixedLog(120, 0) + MixedRow(121, 1) + "\r\n" + MixedRow(122, 0)},
        {"no final line end", MixedLog(60, 9) + MixedRow(61, 0)},
    };
}

TEST(LoggerBlocks, ManyStretchesGiveWhatOnePassGives) {
    for (const LogCase& c : CutLogs())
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

// Windows smaller than a row, a few rows, and many rows, so that rows, line ends (a carriage
// return and its line feed too) and blank lines fall across window boundaries.
TEST(LoggerBlocks, FileReadInWindowsGivesWhatOnePassGives) {
    // Rows 41 and 42 at one time, row 43 with a damaged GGA checksum; in the other log row 41
    // repeats the time of row 39, which puts the rows out of order.
    const auto rowAt = [](long ms, int counter, bool damaged) {
        LogRow r;
        r.Time = ClockAt(ms);
        std::string row = StandardRow(r, counter);
        if (damaged) row[row.find('*') + 1] ^= 1;
        return row + "\r\n";
    };
    const std::string repeated =
        MixedLog(40, 0) + rowAt(4100, 41, false) + rowAt(4100, 42, false) + rowAt(4300, 43, true);
    const std::string unordered =
        MixedLog(40, 0) + rowAt(3900, 41, false) + rowAt(4200, 42, true) + MixedRow(43, 0);
    std::string crOnly = MixedLog(50, 6);
    for (char& c : crOnly)
        if (c == '\n') c = ' ';
    std::vector<LogCase> cases = CutLogs();
    cases.insert(cases.end(),
                 {
                     {"header after blank lines", std::string(3000, '\n') + MixedLog(30, 4)},
                     {"byte-order mark", "\xEF\xBB\xBF" + MixedLog(30, 4)},
                     {"lines ended by carriage returns alone", crOnly},
                     {"repeated time and wrong checksum", repeated},
                     {"rows out of time order", unordered},
                     {"no layout after blank lines",
                      std::string(500, '\n') + "Counter,Date\n" + MixedLog(5, 0)},
                     {"no valid row",
                      std::string(kStandardHeader) + "\n" + std::string(900, '\n') + "1,2,3\n"},
                 });
    testing::TempDir dir;
    for (const LogCase& c : cases) {
        const std::string path = dir.Write("log.csv", c.text);
        const Read one = InOnePass(c.text);
        for (const std::size_t window : {64u, 700u, 5000u})
            for (const std::size_t blocks : {1u, 3u}) {
                Read windowed;
                windowed.Error =
                    ReadLoggerCsv(path, windowed.Records, windowed.Info, {}, {window, blocks});
                // The one-pass read names its file "log.csv".
                if (const auto at = windowed.Error.find(path); at != std::string::npos)
                    windowed.Error.replace(at, path.size(), "log.csv");
                ExpectSameRead(one, windowed,
                               std::string(c.what) + ", windows of " + std::to_string(window) +
                                   " bytes in " + std::to_string(blocks) + " blocks");
            }
    }
}

TEST(LoggerBlocks, BadRowInALaterWindowNamesItsLine) {
    // Header on line 1; on line 2 blanks that end the first window of 1000 bytes between the
    // carriage return and the line feed of their line end; rows on lines 3 to 202, the bad one
    // on line 151.
    constexpr std::size_t kWindow = 1000;
    std::string text = std::string(kStandardHeader) + "\r\n";
    text += std::string(kWindow - 1 - text.size(), ' ') + "\r\n";
    for (int i = 1; i <= 200; ++i) {
        LogRow r;
        r.Time = ClockAt(i * 100L);
        if (i == 149) r.Latitude = 95.0;  // no position on the earth
        text += StandardRow(r, i) + "\r\n";
    }
    testing::TempDir dir;
    const std::string path = dir.Write("log.csv", text);
    for (const std::size_t blocks : {1u, 2u}) {
        RecordArray records;
        LoggerFileInfo info;
        ASSERT_EQ(ReadLoggerCsv(path, records, info, {}, {kWindow, blocks}), "");
        EXPECT_EQ(records.size(), 199u);
        EXPECT_EQ(info.Dropped.Count, 1u);
        EXPECT_EQ(info.Dropped.FirstLine, 151u) << blocks << " blocks";
    }
}

}  // namespace
}  // namespace kv
