#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/Nmea.h"
#include "common/Text.h"

namespace kv {
namespace {

constexpr const char* kGga = "$GNGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
constexpr const char* kRmc =
    "$GNRMC,123519.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A*6A";

struct GgaCase {
    const char* name;
    const char* sentence;
    bool ok;
    double hdop;
    int fix;
    int satellites;
    double altitude;
    double separation;
    const char* columns;
};

TEST(NmeaTest, GgaIsReadByPrefixOrByPieceCount) {
    const GgaCase cases[] = {
        {"full", kGga, true, 0.9, 1, 8, 545.4, 46.9, "0.900,1,8,545.40,46.90"},
        {"other talker, 14 pieces",
         "$GPGGA,123519.00,4807.038,N,01131.000,E,2,12,1.5,10.25,M,-3.5,M,,*47", true, 1.5, 2, 12,
         10.25, -3.5, "1.500,2,12,10.25,-3.50"},
        {"other talker, 13 pieces",
         "$GPGGA,123519.00,4807.038,N,01131.000,E,2,12,1.5,10.25,M,-3.5,M", true, 1.5, 2, 12, 10.25,
         -3.5, "1.500,2,12,10.25,-3.50"},
        {"other talker, 12 pieces", "$GPGGA,123519.00,4807.038,N,01131.000,E,2,12,1.5,10.25,M,-3.5",
         false, 0, 0, 0, 0, 0, ""},
        // Empty fields are dropped, so later fields move down: piece 9 is the checksum here.
        {"empty fields shift", "$GNGGA,123519.00,,,,,1,08,0.9,545.4,M,46.9,M,,*47", true, 0,
         2147483647, 46, 47, 0, "0.000,2147483647,46,47.00,0.00"},
        // A short sentence accepted by its prefix: missing fields read as empty text.
        {"short", "$GNGGA,123519.00,4807.038,N", true, 0, 0, 0, 0, 0, "0.000,0,0,0.00,0.00"},
        {"prefix only", "$GNGGA", true, 0, 0, 0, 0, 0, "0.000,0,0,0.00,0.00"},
        {"bad numbers", "$GNGGA,1,2,N,3,E,x,y,z,alt,M,sep,M", true, 0, 2147483647, 2147483647, 0, 0,
         "0.000,2147483647,2147483647,0.00,0.00"},
        {"empty", "", false, 0, 0, 0, 0, 0, ""},
        {"lower-case prefix", "$gngga,1,2", false, 0, 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GgaFields f = ParseGga(c.sentence);
        EXPECT_EQ(f.Ok, c.ok);
        EXPECT_DOUBLE_EQ(f.Hdop, c.hdop);
        EXPECT_EQ(f.FixQuality, c.fix);
        EXPECT_EQ(f.Satellites, c.satellites);
        EXPECT_DOUBLE_EQ(f.Altitude, c.altitude);
        EXPECT_DOUBLE_EQ(f.GeoidSeparation, c.separation);
        EXPECT_EQ(GgaColumns(c.sentence), c.columns);

        const ImportSentenceValues v = ReadImportSentences(c.sentence, "");
        EXPECT_EQ(v.HasHeights, c.ok);
        if (c.ok) {
            EXPECT_EQ(v.Altitude, static_cast<float>(c.altitude));
            EXPECT_EQ(v.HeightOverEllipsoid, static_cast<float>(c.separation));
        }
    }
}

struct RmcCase {
    const char* name;
    const char* sentence;
    float importSpeed;
    const char* columns;
};

TEST(NmeaTest, RmcImportNeedsPrefixOrFourteenPiecesExportNeedsBoth) {
    const RmcCase cases[] = {
        {"full", kRmc, 22.4f, "22.400,0.000, ,6A"},
        {"12 pieces", "$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1*6A", 22.4f,
         "22.400,0.000, ,6A"},
        {"13 pieces", "$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", 22.4f,
         "22.400,0.000, ,6A"},
        {"other talker, 12 pieces",
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1*6A", 0.0f, ""},
        {"other talker, 14 pieces",
         "$GPRMC,123519.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A*6A", 22.4f, ""},
        {"no checksum: last field is the mode",
         "$GNRMC,123519,A,4807.038,N,01131.000,E,0.5,084.4,230394,003.1,W,D", 0.5f,
         "0.500,0.000, ,D"},
        {"short, prefix", "$GNRMC,123519,A", 0.0f, ""},
        {"empty", "", 0.0f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadImportSentences("", c.sentence).SpeedOverGround, c.importSpeed);
        EXPECT_EQ(RmcColumns(c.sentence), c.columns);
    }
}

TEST(NmeaTest, ImportReadsAltitudeSeparationAndSpeed) {
    const ImportSentenceValues v = ReadImportSentences(kGga, kRmc);
    EXPECT_TRUE(v.HasHeights);
    EXPECT_FLOAT_EQ(v.Altitude, 545.4f);
    EXPECT_FLOAT_EQ(v.HeightOverEllipsoid, 46.9f);
    EXPECT_FLOAT_EQ(v.SpeedOverGround, 22.4f);
}

// Random sentence-like texts: the allocation-free reading must pick the same pieces as the
// plain split, and short or garbled texts must never be read past their end.
TEST(NmeaTest, RandomTextsReadTheSamePiecesAsThePlainSplit) {
    std::mt19937 rng(99);
    const std::string alphabet = "0123456789.,,,,*  -MNE$GNGA";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 60);
    const char* prefixes[] = {"", "$GNGGA,", "$GNRMC,"};
    for (int i = 0; i < 20000; ++i) {
        std::string text = prefixes[i % 3];
        const std::size_t n = length(rng);
        for (std::size_t k = 0; k < n; ++k) text.push_back(alphabet[pick(rng)]);
        const std::vector<std::string> pieces = SplitNmea(text);
        auto piece = [&](std::size_t k) { return k < pieces.size() ? pieces[k] : std::string(); };

        const GgaFields f = ParseGga(text);
        ASSERT_EQ(f.Ok, text.starts_with("$GNGGA") || pieces.size() >= 13) << text;
        if (f.Ok) {
            ASSERT_EQ(f.Hdop, ToDouble(piece(8))) << text;
            ASSERT_EQ(f.FixQuality, ToInt(piece(6))) << text;
            ASSERT_EQ(f.Satellites, ToInt(piece(7))) << text;
            ASSERT_EQ(f.Altitude, ToDouble(piece(9))) << text;
            ASSERT_EQ(f.GeoidSeparation, ToDouble(piece(11))) << text;
        }
        const bool rmcUsed = text.starts_with("$GNRMC") || pieces.size() >= 14;
        ASSERT_EQ(ReadImportSentences("", text).SpeedOverGround,
                  rmcUsed ? static_cast<float>(ToDouble(piece(7))) : 0.0f)
            << text;
        (void)RmcColumns(text);
    }
}

}  // namespace
}  // namespace kv
