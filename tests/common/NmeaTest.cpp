/*
 * Tests how GGA and RMC NMEA sentences are read. A table of sentences in receiver shapes checks
 * four things for each row: the state (usable, absent or wrong checksum), the optional parsed
 * fields, the column text and the float values used at import. One test pins the checksum text of
 * a known body. Two seeded random tests then compare the parser against a simple reference split
 * of the same text, so any change in field positions or empty-field handling shows up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/Nmea.h"
#include "common/Text.h"

namespace kv {
namespace {

using Real = std::optional<double>;
using Whole = std::optional<int>;
// One constant converts to both optional types, so a table row can mark Real and Whole fields
// alike as empty.
constexpr auto kNone = std::nullopt;

// Sentences in the shapes receivers write them; every checksum was computed independently of
// this program (and the u-blox no-fix and the classic RMC sentence are verbatim receiver output).
struct GgaCase {
    const char* name;
    const char* sentence;
    // The expected classification; only Usable rows expect parsed values, and every other state
    // expects all five fields empty.
    SentenceState state;
    Real hdop;
    Whole fix;
    Whole satellites;
    Real altitude;
    Real separation;
    // Expected GgaColumns text: HDOP with three decimals, fix and satellites as integers, altitude
    // and separation with two decimals, each left blank when missing, e.g.
    // "0.800,1,12,123.40,-34.10".
    const char* columns;
};

TEST(NmeaTest, GgaShapesOfRealReceivers) {
    constexpr SentenceState kUsable = SentenceState::Usable;
    constexpr SentenceState kAbsent = SentenceState::Absent;
    constexpr SentenceState kWrong = SentenceState::WrongChecksum;
    // A sentence cut short stays Usable with empty fields, while any checksum mismatch, truncated
    // or missing hex digits make it WrongChecksum. A lower-case address or unknown talker is
    // Absent, yet lower-case checksum digits are accepted. In the "bad numbers" row, non-numeric
    // text is expected to read as 0.0 for reals and 2147483647 for integers, not as empty.
    const GgaCase cases[] = {
        {"logger, complete",
         "$GNGGA,140709.00,4506.00000,N,07512.00000,W,1,12,0.80,123.4,M,-34.1,M,,*79", kUsable, 0.8,
         1, 12, 123.4, -34.1, "0.800,1,12,123.40,-34.10"},
        {"no fix, no time (u-blox)", "$GNGGA,,,,,,0,00,99.99,,,,,,*56", kUsable, 99.99, 0, 0, kNone,
         kNone, "99.990,0,0,,"},
        {"no fix yet", "$GNGGA,092725.00,,,,,0,03,4.56,,,,,,*47", kUsable, 4.56, 0, 3, kNone, kNone,
         "4.560,0,3,,"},
        {"empty position, heights still in place",
         "$GNGGA,123519.00,,,,,1,08,0.9,545.4,M,46.9,M,,*4E", kUsable, 0.9, 1, 8, 545.4, 46.9,
         "0.900,1,8,545.40,46.90"},
        {"empty heights, DGPS age and station",
         "$GNGGA,140709.00,4506.00000,N,07512.00000,W,4,17,0.6,,M,,M,1.0,0000*77", kUsable, 0.6, 4,
         17, kNone, kNone, "0.600,4,17,,"},
        {"GPS only, south and west",
         "$GPGGA,123519.00,3351.1234,S,15112.3456,W,2,09,1.2,45.6,M,22.5,M,3.0,0120*79", kUsable,
         1.2, 2, 9, 45.6, 22.5, "1.200,2,9,45.60,22.50"},
        {"GLONASS", "$GLGGA,081500.00,5530.0000,N,03730.0000,E,1,07,1.5,180.2,M,14.8,M,,*7D",
         kUsable, 1.5, 1, 7, 180.2, 14.8, "1.500,1,7,180.20,14.80"},
        {"Galileo", "$GAGGA,081500.00,5230.0000,N,01320.0000,E,1,06,1.9,40.0,M,39.5,M,,*40",
         kUsable, 1.9, 1, 6, 40.0, 39.5, "1.900,1,6,40.00,39.50"},
        {"BeiDou (GB)", "$GBGGA,081500.00,3954.0000,N,11623.0000,E,1,10,0.7,52.5,M,-8.3,M,,*5C",
         kUsable, 0.7, 1, 10, 52.5, -8.3, "0.700,1,10,52.50,-8.30"},
        {"QZSS", "$GQGGA,081500.00,3541.0000,N,13946.0000,E,1,04,2.4,40.1,M,36.7,M,,*5E", kUsable,
         2.4, 1, 4, 40.1, 36.7, "2.400,1,4,40.10,36.70"},
        {"BeiDou (BD), south and west",
         "$BDGGA,081500.00,2232.0000,S,04312.0000,W,1,08,1.1,12.0,M,-5.9,M,,*51", kUsable, 1.1, 1,
         8, 12.0, -5.9, "1.100,1,8,12.00,-5.90"},
        {"lower-case checksum", "$GNGGA,123519.00,,,,,1,08,0.9,545.4,M,46.9,M,,*4e", kUsable, 0.9,
         1, 8, 545.4, 46.9, "0.900,1,8,545.40,46.90"},
        {"no checksum", "$GPGGA,123519.00,3351.1234,S,15112.3456,W,2,09,1.2,45.6,M,22.5,M,,",
         kUsable, 1.2, 2, 9, 45.6, 22.5, "1.200,2,9,45.60,22.50"},
        {"wrong checksum",
         "$GNGGA,140709.00,4506.00000,N,07512.00000,W,1,12,0.80,123.4,M,-34.1,M,,*78", kWrong,
         kNone, kNone, kNone, kNone, kNone, ",,,,"},
        {"one digit changed",
         "$GNGGA,140709.00,4506.00000,N,07512.00000,W,1,12,0.80,128.4,M,-34.1,M,,*79", kWrong,
         kNone, kNone, kNone, kNone, kNone, ",,,,"},
        {"checksum cut short", "$GNGGA,,,,,,0,00,99.99,,,,,,*5", kWrong, kNone, kNone, kNone, kNone,
         kNone, ",,,,"},
        {"nothing after the star", "$GNGGA,,,,,,0,00,99.99,,,,,,*", kWrong, kNone, kNone, kNone,
         kNone, kNone, ",,,,"},
        {"cut off before the heights", "$GNGGA,123519.00,4807.038,N", kUsable, kNone, kNone, kNone,
         kNone, kNone, ",,,,"},
        {"unknown talker", "$GXGGA,123519.00,3351.1234,S,15112.3456,W,2,09,1.2,45.6,M,22.5,M,,",
         kAbsent, kNone, kNone, kNone, kNone, kNone, ",,,,"},
        {"another sentence",
         "$GNRMC,140709.00,A,4506.00000,N,07512.00000,W,10.500,54.70,030521,,,A*68", kAbsent, kNone,
         kNone, kNone, kNone, kNone, ",,,,"},
        {"lower-case address", "$gngga,1,2", kAbsent, kNone, kNone, kNone, kNone, kNone, ",,,,"},
        {"no dollar", "GNGGA,140709.00,4506.00000,N,07512.00000,W,1,12,0.80,123.4,M,-34.1,M,,",
         kAbsent, kNone, kNone, kNone, kNone, kNone, ",,,,"},
        {"bad numbers", "$GNGGA,1,2,N,3,E,x,y,z,alt,M,sep,M", kUsable, 0.0, 2147483647, 2147483647,
         0.0, 0.0, "0.000,2147483647,2147483647,0.00,0.00"},
        {"empty", "", kAbsent, kNone, kNone, kNone, kNone, kNone, ",,,,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GgaState(c.sentence), c.state);
        const GgaFields f = ParseGga(c.sentence);
        // Ok follows usability alone, so a usable sentence with every field empty (no fix, no
        // time) still has Ok true.
        EXPECT_EQ(f.Ok, c.state == kUsable);
        EXPECT_EQ(f.Hdop, c.hdop);
        EXPECT_EQ(f.FixQuality, c.fix);
        EXPECT_EQ(f.Satellites, c.satellites);
        EXPECT_EQ(f.Altitude, c.altitude);
        EXPECT_EQ(f.GeoidSeparation, c.separation);
        EXPECT_EQ(GgaColumns(c.sentence), c.columns);

        // An empty field gives 0 at import, as for a reading without a sentence.
        const ImportSentenceValues v = ReadImportSentences(c.sentence, "");
        // HasHeights follows usability, not the presence of heights: the "no fix yet" row expects
        // true with altitude 0.
        EXPECT_EQ(v.HasHeights, c.state == kUsable);
        // Import values are floats, so the expected double is cast the same way before an exact
        // comparison.
        EXPECT_EQ(v.Altitude, static_cast<float>(c.altitude.value_or(0.0)));
        EXPECT_EQ(v.HeightOverEllipsoid, static_cast<float>(c.separation.value_or(0.0)));
    }
}

struct RmcCase {
    const char* name;
    const char* sentence;
    SentenceState state;
    // SpeedOverGround read from this sentence with an empty GGA, 0 when the sentence is not usable
    // or the speed field is empty.
    float importSpeed;
    // Expected RmcColumns text: speed with three decimals, a fixed "0.000", a space, then field 12
    // (the mode), e.g. "10.500,0.000, ,A". The NMEA 2.2 row has no field 12, and its last column
    // is blank.
    const char* columns;
};

TEST(NmeaTest, RmcShapesOfRealReceivers) {
    constexpr SentenceState kUsable = SentenceState::Usable;
    constexpr SentenceState kAbsent = SentenceState::Absent;
    constexpr SentenceState kWrong = SentenceState::WrongChecksum;
    const RmcCase cases[] = {
        {"logger, complete",
         "$GNRMC,140709.00,A,4506.00000,N,07512.00000,W,10.500,54.70,030521,,,A*68", kUsable, 10.5f,
         "10.500,0.000, ,A"},
        {"void, no position", "$GNRMC,092725.00,V,,,,,,,030521,,,N*6D", kUsable, 0.0f,
         ",0.000, ,N"},
        {"no speed or course", "$GNRMC,140709.00,A,4506.00000,N,07512.00000,W,,,030521,,,A*5A",
         kUsable, 0.0f, ",0.000, ,A"},
        {"NMEA 4.1 navigational status after the mode, south and west",
         "$GNRMC,140709.00,A,3351.12340,S,15112.34560,W,3.25,181.0,030521,,,D,V*00", kUsable, 3.25f,
         "3.250,0.000, ,D"},
        {"NMEA 2.2 without a mode (the classic example)",
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", kUsable, 22.4f,
         "22.400,0.000, ,"},
        {"BeiDou (BD), empty course, south and west",
         "$BDRMC,081500.00,A,2232.0000,S,04312.0000,W,0.05,,030521,,,A*57", kUsable, 0.05f,
         "0.050,0.000, ,A"},
        {"GLONASS", "$GLRMC,081500.00,A,5530.0000,N,03730.0000,E,7.1,90.0,030521,,,A*70", kUsable,
         7.1f, "7.100,0.000, ,A"},
        {"wrong checksum",
         "$GNRMC,140709.00,A,4506.00000,N,07512.00000,W,10.500,54.70,030521,,,A*69", kWrong, 0.0f,
         ",,,"},
        {"no checksum", "$GNRMC,123519,A,4807.038,N,01131.000,E,0.5,084.4,230394,003.1,W,D",
         kUsable, 0.5f, "0.500,0.000, ,D"},
        {"cut off before the speed", "$GNRMC,123519,A", kUsable, 0.0f, ",0.000, ,"},
        {"unknown talker", "$GXRMC,123519,A,4807.038,N,01131.000,E,0.5,084.4,230394,003.1,W,D",
         kAbsent, 0.0f, ",,,"},
        {"a GGA in its place", "$GNGGA,,,,,,0,00,99.99,,,,,,*56", kAbsent, 0.0f, ",,,"},
        {"empty", "", kAbsent, 0.0f, ",,,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RmcState(c.sentence), c.state);
        // Speed comes from field 7 even when the status is V, so a void sentence is still usable
        // here.
        EXPECT_EQ(ReadImportSentences("", c.sentence).SpeedOverGround, c.importSpeed);
        EXPECT_EQ(RmcColumns(c.sentence), c.columns);
    }
}

TEST(NmeaTest, ChecksumOfTheClassicExample) {
    // The expected text is two upper-case hex digits over the body between '$' and '*'; an empty
    // body gives "00".
    EXPECT_EQ(NmeaChecksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), "47");
    EXPECT_EQ(NmeaChecksum(""), "00");
}

// The reading before empty fields were counted: pieces cut at ',' and '*', empty ones dropped.
std::vector<std::string> PiecesDroppingEmpty(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    // The appended ',' flushes the last piece. Because empty pieces are dropped, indices shift
    // after any empty field, so this split is only valid when no field before the ones read is
    // empty. The '$' stays in piece 0, and the checksum hex becomes its own piece.
    for (const char c : text + ",") {
        if (c == ',' || c == '*') {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    return pieces;
}

// Complete logger sentences (no empty field up to the ones read, GN talker, right checksum)
// read exactly as they did when empty fields were dropped.
TEST(NmeaTest, CompleteLoggerSentencesReadAsBefore) {
    // Fixed seeds keep the 2000 generated sentences the same on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-500.0, 5000.0);
    std::uniform_int_distribution<int> small(0, 40);
    // Picks a value in [-500, 5000) and formats it with 0 to 4 decimals; it never yields an empty
    // string.
    auto number = [&] { return FormatFixed(value(rng), small(rng) % 5); };
    for (int i = 0; i < 2000; ++i) {
        // Fix is 0–8 and satellites 0–40. With no empty field up to the separation, g[6], g[7],
        // g[8], g[9] and g[11] are fix, satellites, HDOP, altitude and separation.
        const std::string ggaBody = "GNGGA,140709.00,4506.00000,N,07512.00000,W," +
                                    std::to_string(small(rng) % 9) + "," +
                                    std::to_string(small(rng)) + "," + number() + "," + number() +
                                    ",M," + number() + ",M,,";
        const std::string gga = "$" + ggaBody + "*" + NmeaChecksum(ggaBody);
        const std::string rmcBody = "GNRMC,140709.00,A,4506.00000,N,07512.00000,W," + number() +
                                    "," + number() + ",030521,,,A";
        const std::string rmc = "$" + rmcBody + "*" + NmeaChecksum(rmcBody);
        // In r, index 7 is the speed, because time, status, latitude, hemisphere, longitude and
        // hemisphere are all present in front of it.
        const std::vector<std::string> g = PiecesDroppingEmpty(gga), r = PiecesDroppingEmpty(rmc);

        const GgaFields f = ParseGga(gga);
        ASSERT_TRUE(f.Ok) << gga;
        EXPECT_EQ(f.FixQuality, ToInt(g[6])) << gga;
        EXPECT_EQ(f.Satellites, ToInt(g[7])) << gga;
        EXPECT_EQ(f.Hdop, ToDouble(g[8])) << gga;
        EXPECT_EQ(f.Altitude, ToDouble(g[9])) << gga;
        EXPECT_EQ(f.GeoidSeparation, ToDouble(g[11])) << gga;
        const ImportSentenceValues v = ReadImportSentences(gga, rmc);
        EXPECT_EQ(v.Altitude, static_cast<float>(ToDouble(g[9]))) << gga;
        EXPECT_EQ(v.HeightOverEllipsoid, static_cast<float>(ToDouble(g[11]))) << gga;
        EXPECT_EQ(v.SpeedOverGround, static_cast<float>(ToDouble(r[7]))) << rmc;
        EXPECT_EQ(GgaColumns(gga), FormatFixed(ToDouble(g[8]), 3) + "," +
                                       FormatInt(ToInt(g[6]), 0) + "," + FormatInt(ToInt(g[7]), 0) +
                                       "," + FormatFixed(ToDouble(g[9]), 2) + "," +
                                       FormatFixed(ToDouble(g[11]), 2));
        // The mode is always A in generated RMC bodies, so the last column is fixed.
        EXPECT_EQ(RmcColumns(rmc), FormatFixed(ToDouble(r[7]), 3) + ",0.000, ,A");
    }
}

// Random sentence-like texts with a right checksum: every field is read from its position, and
// short or garbled texts are never read past their end.
TEST(NmeaTest, RandomTextsReadFieldsByPosition) {
    std::mt19937 rng(99);
    // Four of the 21 characters are commas, so empty fields and short sentences are common. Spaces
    // exercise trimming, and '-', 'M', 'N' and 'E' garble numbers.
    const std::string alphabet = "0123456789.,,,,  -MNE";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 60);
    for (int i = 0; i < 20000; ++i) {
        // Odd rounds build a GGA body and even rounds an RMC body, so Ok must be true exactly on
        // odd rounds.
        std::string body = i % 2 ? "GPGGA," : "GNRMC,";
        const std::size_t n = length(rng);
        for (std::size_t k = 0; k < n; ++k) body.push_back(alphabet[pick(rng)]);
        std::string text = "$";
        text += body;
        // Only i % 4 of 0 or 1 gets a checksum, so both sentence kinds are checked with and
        // without one.
        if (i % 4 < 2) text += '*' + NmeaChecksum(body);
        std::vector<std::string> fields;
        std::string field;
        // This reference split keeps empty fields and trims each one. Field 0 is the address
        // without '$', which matches the parser's positions: 6, 7, 8, 9 and 11 for GGA, and 7 and
        // 12 for RMC.
        for (const char c : body + ",") {
            if (c == ',') {
                fields.push_back(std::string(TrimView(field)));
                field.clear();
            } else {
                field.push_back(c);
            }
        }
        // A position past the end reads as empty, so the parser must report missing values for
        // short texts instead of reading beyond them.
        auto at = [&](std::size_t k) { return k < fields.size() ? fields[k] : std::string(); };
        auto real = [&](std::size_t k) { return at(k).empty() ? Real() : Real(ToDouble(at(k))); };
        auto whole = [&](std::size_t k) { return at(k).empty() ? Whole() : Whole(ToInt(at(k))); };

        const GgaFields f = ParseGga(text);
        ASSERT_EQ(f.Ok, i % 2 == 1) << text;
        if (f.Ok) {
            ASSERT_EQ(f.Hdop, real(8)) << text;
            ASSERT_EQ(f.FixQuality, whole(6)) << text;
            ASSERT_EQ(f.Satellites, whole(7)) << text;
            ASSERT_EQ(f.Altitude, real(9)) << text;
            ASSERT_EQ(f.GeoidSeparation, real(11)) << text;
        } else {
            ASSERT_EQ(ReadImportSentences("", text).SpeedOverGround,
                      static_cast<float>(ToDouble(at(7))))
                << text;
            // The text after the last comma of RmcColumns must equal the trimmed field 12, or be
            // empty when the text has fewer fields.
            ASSERT_EQ(RmcColumns(text).substr(RmcColumns(text).rfind(',') + 1), at(12)) << text;
        }
    }
}

}  // namespace
}  // namespace kv
