// Logger CSV import: header layouts, row fields, dropped rows, ordering, azimuths, GNSS
// interpolation, accelerations and the acquisition members an import writes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ImportFixtures.h"
#include "common/TimeStamp.h"
#include "import/LoggerCsv.h"
#include "import/RecordSentences.h"

namespace kv {
namespace {

using testing::ClockAt;
using testing::Lines;
using testing::LogRow;
using testing::StandardRow;
using testing::TempDir;

// The stamp that a row at ClockAt(0) with the fixture's default date reads as. Tests add whole
// seconds to it, for example 2000 ms gives k140000 + 2.
constexpr std::int64_t k140000 = 1620050400;         // 2021-05-03 14:00:00
constexpr double kMetreOfLatitude = 1.0 / 111132.0;  // degrees per metre north near 45 N, approx.

// Each header is paired with the layout DetectCsvFormat must report. The headers use commas,
// spaces or tabs between names and differ in letter case. Headers with eight, nine or seven
// unmatched names, and a lone name, must all come back as kCsvWrong.
TEST(DetectCsvFormat, Layouts) {
    struct Case {
        std::string header;
        int format;
    };
    const Case cases[] = {
        {testing::kStandardHeader, kCsvStandard},
        {testing::kSignalHeader, kCsvWithSignal},
        {"counter date\ttime latitude longitude MAG a b c d", kCsvStandard},
        {"mag,ms,lat,lon,x,alt,SysTime", kCsvSevenColumn},
        {"MAG ms lat lon x alt t", kCsvSevenColumn},
        {"a,b,c,d,e,f,systime", kCsvSevenColumn},
        {"a,b,c,d,e,f,g", kCsvWrong},
        {"Counter,Date,Time,Latitude,Longitude,Mag,MagValid,Signal,X", kCsvWrong},  // 9 names
        {"Counter,Date,Time,Latitude,Longitude,Mag,MagValid,Signal", kCsvWrong},    // 8 names
        {"Counter,Date,Time,Lat,Longitude,Mag,a,b,c,d", kCsvWrong},
        {"Mag", kCsvWrong},
    };
    // Each header is checked on its own and printed on failure, so one wrong case does not hide
    // the rest.
    for (const Case& c : cases) EXPECT_EQ(DetectCsvFormat(c.header), c.format) << c.header;
}

// Parses one default fixture row and checks a column or a sentence value for each group of
// members.
TEST(ParseLoggerRow, StandardRowFillsEveryMember) {
    CMagRecord r;
    LogRow row;
    row.Time = "14:07:09.045";
    SentencePair sentences;  // views into the row's text, which must outlive them
    const std::string text = StandardRow(row);
    ASSERT_TRUE(ParseLoggerRow(r, text, kCsvStandard, sentences));
    // 14:07:09 is 429 s after 14:00:00, so 1620050400 + 429 = 1620050829, and ".045" gives 45 ms.
    EXPECT_EQ(r.TimeSeconds, 1620050829);
    EXPECT_EQ(r.Milliseconds, 45);
    EXPECT_DOUBLE_EQ(r.Latitude, 45.1);
    EXPECT_DOUBLE_EQ(r.Longitude, -75.2);
    EXPECT_FLOAT_EQ(r.Mag, 51234.5f);
    EXPECT_TRUE(r.MagValid);
    EXPECT_FLOAT_EQ(r.CompassX, 1.5f);
    EXPECT_FLOAT_EQ(r.GyroscopeZ, 6.5f);
    EXPECT_FLOAT_EQ(r.AccelerometerZ, 9.5f);
    // The temperature is kept as a whole number.
    EXPECT_EQ(r.ImuTemperature, 25);
    EXPECT_FLOAT_EQ(r.Track, 123.0f);
    // Altitude, separation and speed come from the sentences, not from the columns.
    EXPECT_FLOAT_EQ(r.Altitude, 100.0f);
    EXPECT_FLOAT_EQ(r.HeightOverEllipsoid, -34.0f);
    EXPECT_FLOAT_EQ(r.SpeedOverGround, 10.0f);
    EXPECT_EQ(sentences.Gga, testing::Gga(100, -34));
    EXPECT_EQ(sentences.Rmc, testing::Rmc(10));
}

// With the signal layout, field 7 (88 here) is the signal, so the compass starts at field 8. It
// reads 1 where the standard layout would read 88.
TEST(ParseLoggerRow, SignalColumnShiftsTheLaterFields) {
    CMagRecord r;
    const std::string row = "7,2021/05/03,14:07:09,45.1,-75.2,50000,1,88,1,2,3,4,5,6,7,8,9,-3.2,45";
    // The sentences are filled beforehand so the test shows that a row without quoted sentences
    // empties them rather than leaving them as they were.
    SentencePair sentences{"stale", "stale"};
    ASSERT_TRUE(ParseLoggerRow(r, row, kCsvWithSignal, sentences));
    EXPECT_FLOAT_EQ(r.CompassX, 1.0f);
    EXPECT_FLOAT_EQ(r.AccelerometerZ, 9.0f);
    // -3.2 becomes -3: the fraction is cut toward zero, as -1.9 becomes -1 in FieldConversions.
    EXPECT_EQ(r.ImuTemperature, -3);
    EXPECT_FLOAT_EQ(r.Track, 45.0f);
    EXPECT_TRUE(sentences.Gga.empty() && sentences.Rmc.empty());
    EXPECT_EQ(r.SpeedOverGround, 0.0f);
}

// Empty fields are dropped when a row is cut, so every later field would be read one place early
// (an empty position gave the total field the compass value): such a row is no reading. Blank
// fields after the last one read shift nothing.
TEST(ParseLoggerRow, EmptyFieldAmongTheReadOnesDropsTheRow) {
    // Rows whose empty field lies among the fields the layout reads are refused. A row whose only
    // blank fields come after them is kept, read as a shorter row would be.
    const struct {
        const char* row;
        int format;
        bool kept;
    } cases[] = {
        {"1,2021/05/03,14:07:09,,-75.2,51234.5,1,1.5,2.5", kCsvStandard, false},
        {"1,2021/05/03,14:07:09,,,51234.5,1,207.0,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,25,0",
         kCsvStandard, false},
        {"1,2021/05/03,14:07:09,45.1,-75.2,51234.5,1, ,2.5", kCsvStandard, false},
        {"1,2021/05/03,14:07:09,45.1,-75.2,51234.5,1,1,2,3,4,5,6,7,8,9,25,,0", kCsvStandard, false},
        {"1,2021/05/03,14:07:09,45.1,-75.2,51234.5,1,1,2,3,4,5,6,7,8,9,25,0,,GPS", kCsvStandard,
         true},
        {"1,2021/05/03,14:07:09,45.1,-75.2,51234.5,1,1,2,3,4,5,6,7,8,9,25,0,", kCsvWithSignal,
         true},
        {"51234.5,0.25,,,9,123.4,1620050829.9", kCsvSevenColumn, false},
        {"51234.5,0.25,45.1,-75.2,9,123.4,1620050829.9,,", kCsvSevenColumn, true},
    };
    // This overload takes no sentence output; only whether the row is kept is checked.
    for (const auto& c : cases) {
        CMagRecord r;
        EXPECT_EQ(ParseLoggerRow(r, c.row, c.format), c.kept) << c.row;
    }
}

// The GGA between the apostrophes is empty, so that piece is dropped. The row splits at
// apostrophes into prefix, GGA, ",", RMC and ",0". Without the empty GGA, the pieces read as the
// GGA and RMC move up one: the GGA becomes "," and the RMC becomes ",0".
TEST(ParseLoggerRow, EmptyGgaSentenceShiftsThePieces) {
    CMagRecord r;
    // These values are set before the parse so the test can show that a GGA giving no heights
    // leaves them in place.
    r.Altitude = 77.0f;
    r.HeightOverEllipsoid = 5.0f;
    const std::string row =
        "1,2021/05/03,14:07:09,45.1,-75.2,50000,1,A,'','" + testing::Rmc(12.0) + "',0";
    SentencePair sentences;
    ASSERT_TRUE(ParseLoggerRow(r, row, kCsvStandard, sentences));
    EXPECT_EQ(sentences.Gga, ",");
    EXPECT_EQ(sentences.Rmc, ",0");
    EXPECT_FLOAT_EQ(r.Altitude, 77.0f);  // unusable GGA text leaves the previous values
    EXPECT_FLOAT_EQ(r.HeightOverEllipsoid, 5.0f);
    EXPECT_EQ(r.SpeedOverGround, 0.0f);  // ",0" is no RMC sentence
}

// In this layout the seconds come from the whole part of the last field. The milliseconds come
// from the second field, 0.25 s giving 250, not from the last field's fraction of .9. The altitude
// comes from the sixth field.
TEST(ParseLoggerRow, SevenColumnRow) {
    CMagRecord r;
    // The presets show which members the layout overwrites: speed and compass are set to zero,
    // while the track keeps its earlier value.
    r.SpeedOverGround = 3.0f;
    r.CompassY = 2.0f;
    r.Track = 42.0f;
    ASSERT_TRUE(ParseLoggerRow(r, "51234.5,0.25,45.1,-75.2,9,123.4,1620050829.9", kCsvSevenColumn));
    EXPECT_EQ(r.TimeSeconds, 1620050829);
    EXPECT_EQ(r.Milliseconds, 250);
    EXPECT_FLOAT_EQ(r.Mag, 51234.5f);
    EXPECT_DOUBLE_EQ(r.Latitude, 45.1);
    EXPECT_FLOAT_EQ(r.Altitude, 123.4f);
    EXPECT_TRUE(r.MagValid);
    EXPECT_EQ(r.SpeedOverGround, 0.0f);
    EXPECT_EQ(r.CompassY, 0.0f);
    EXPECT_FLOAT_EQ(r.Track, 42.0f);  // not written by this layout
}

// The validity flag reads a leading whole number: "1", "10" and "1abc" count as valid, while
// "True" and "0" do not. The temperature's whole part is wrapped into -128..127: 300 − 256 = 44
// and 200 − 256 = −56. A temperature that is no number reads as 0.
TEST(ParseLoggerRow, FieldConversions) {
    struct Case {
        std::string valid, temperature;
        bool magValid;
        int imu;
    };
    const Case cases[] = {
        {"1", "25.7", true, 25},  {"10", "-1.9", true, -1}, {"True", "300.7", false, 44},
        {"0", "200", false, -56}, {"1abc", "x", true, 0},
    };
    for (const Case& c : cases) {
        CMagRecord r;
        const std::string row = "1,2021/05/03,14:07:09,45,-75,50000," + c.valid +
                                ",1,2,3,4,5,6,7,8,9," + c.temperature + ",0";
        ASSERT_TRUE(ParseLoggerRow(r, row, kCsvStandard)) << row;
        EXPECT_EQ(r.MagValid, c.magValid) << c.valid;
        EXPECT_EQ(r.ImuTemperature, c.imu) << c.temperature;
    }
}

// The row ends at the validity flag, so every later member is written as zero, replacing the
// preset 5 and 9 rather than keeping them.
TEST(ParseLoggerRow, MissingFieldsReadAsZero) {
    CMagRecord r;
    r.CompassX = 5.0f;
    r.ImuTemperature = 9;
    ASSERT_TRUE(ParseLoggerRow(r, "1,2021/05/03,14:07:09,45,-75,50000,1", kCsvWithSignal));
    EXPECT_EQ(r.CompassX, 0.0f);
    EXPECT_EQ(r.ImuTemperature, 0);
}

// Each row has an unusable date or time, a date before 1970, too few fields, or no fields at all.
TEST(ParseLoggerRow, RowsWithoutAUsableTimeAreDropped) {
    const char* rows[] = {
        "1,2021/05,14:07:09,45,-75,50000,1,1,2,3",          // date of two parts
        "1,2021/05/03,14:07,45,-75,50000,1,1,2,3",          // time of two parts
        "1,2021/05/03,14:07:09.1234,45,-75,50000,1,1,2,3",  // milliseconds out of range
        "1,2021/05/03,14:07:xx,45,-75,50000,1,1,2,3",
        "1,1960/05/03,14:07:09,45,-75,50000,1,1,2,3",  // before 1970: no time stamp
        "1,2021/05/03,14:07:09,45,-75,50000",          // six fields
        "' ' '",
    };
    for (const char* row : rows) {
        CMagRecord r;
        // A good row is parsed into the same record first, so the test shows that the bad row is
        // refused and does not keep the stamp left in the record.
        ASSERT_TRUE(ParseLoggerRow(r, "1,2021/05/03,14:07:09,45,-75,50000,1", kCsvStandard));
        EXPECT_FALSE(ParseLoggerRow(r, row, kCsvStandard)) << row;
    }
    CMagRecord r;
    // A seven-column row is also refused when its time field gives no usable stamp. Both values
    // here are refused.
    EXPECT_FALSE(ParseLoggerRow(r, "1,0.5,45,-75,0,100,99999999", kCsvSevenColumn));
    EXPECT_FALSE(ParseLoggerRow(r, "1,0.5,45,-75,0,100,1e12", kCsvSevenColumn));
}

// Pairs of date and time strings in many forms, valid and invalid, each with a row that holds
// them.
TEST(ParseLoggerRow, TimeStampAsFromStringsGivesIt) {
    // The logger's own forms are read by a shortcut; every form must give FromStrings' stamp.
    struct Case {
        std::string date, time;
    };
    const Case cases[] = {
        {"2021/05/03", "14:07:09.045"}, {"2021-05-03", "23:59:59.999"},
        {"2021/12/31", "00:00:00.000"}, {"1969/12/31", "10:00:00.000"},
        {"2021/13/03", "14:07:09.045"}, {"2021/05/03", "14:07:09"},
        {"05/03/21", "14:07:09.5"},     {"2021 05 03", "14:07:09.045"},
        {"2021/05/03", "99:99:99.999"}, {"2020/02/29", "14:07:09 045"},
        {"2021/0a/03", "14:07:09.045"}, {"2021/05/03", "14:07:09.04x"},
        {"06/17/2025", "09:30:00.020"}, {"12-31-2099", "23:59:59.999"},
        {"02/29/2021", "14:07:09.045"}, {"06/17/0021", "14:07:09.045"},
        {"06/17/1999", "14:07:09.045"}, {"06/1x/2025", "14:07:09.045"},
    };
    for (const Case& c : cases) {
        CMagBase expected;
        // A row is accepted only when FromStrings reads the strings and the stamp is not before
        // kMinValidTimeSeconds.
        const bool ok =
            FromStrings(expected, c.date, c.time) && expected.TimeSeconds >= kMinValidTimeSeconds;
        CMagRecord r;
        const std::string row = "1," + c.date + "," + c.time + ",45,-75,50000,1,1,2,3";
        EXPECT_EQ(ParseLoggerRow(r, row, kCsvStandard), ok) << c.date << " " << c.time;
        // For refused rows only the refusal is compared, because there is no stamp to compare.
        if (!ok) continue;
        EXPECT_EQ(r.TimeSeconds, expected.TimeSeconds) << c.date << " " << c.time;
        EXPECT_EQ(r.Milliseconds, expected.Milliseconds) << c.date << " " << c.time;
    }
}

// Every listed text is tried both as the GGA and as the RMC, 13 × 13 rows. Each parse must set the
// heights and speed just as ReadImportSentences does with the same two texts.
TEST(ParseLoggerRow, SentencesReadAsReadImportSentencesReadsThem) {
    const std::string sentences[] = {
        testing::Gga(545.4, 46.9),
        testing::Rmc(12.5),
        "$GNGGA,123519.00,,,,,1,08,0.9,545.4,M,46.9,M,,*47",  // empty fields shift the pieces
        "$GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",  // 14 pieces
        "$GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9",         // 12 pieces
        "$GNGGA,1,2",
        "$GNRMC,1,A,2,N,3,W",
        "$GPRMC,1,A,2,N,3,W,4,5,6,7,8,9,10",
        "$GPRMC,1,A,2,N,3,W,4,5,6,7,8,9",
        " , ,*,",
        "$gngga,1,2,3,4,5,6,7,8,9,10,11",
        "$GNRMC,,,,,,,17.5e1x*00",
        "$GNGGA,1,2,3,4,5,6,7,8, -7.25 ,10,11.5",
    };
    for (const std::string& gga : sentences) {
        for (const std::string& rmc : sentences) {
            CMagRecord expected;
            // All three members start at -1, so a member the sentences leave alone differs from
            // one they set to zero.
            expected.Altitude = expected.HeightOverEllipsoid = expected.SpeedOverGround = -1.0f;
            ReadImportSentences(expected, gga, rmc);
            CMagRecord r;
            r.Altitude = r.HeightOverEllipsoid = r.SpeedOverGround = -1.0f;
            const std::string row =
                "1,2021/05/03,14:07:09.045,45,-75,50000,1,A,'" + gga + "',' " + rmc + " ',0";
            SentencePair got;
            ASSERT_TRUE(ParseLoggerRow(r, row, kCsvStandard, got)) << row;
            // Only rows whose sentences came back whole are compared, since ReadImportSentences
            // was given the whole texts.
            if (got.Gga != gga || got.Rmc != rmc) continue;  // apostrophe pieces moved
            EXPECT_EQ(r.Altitude, expected.Altitude) << gga;
            EXPECT_EQ(r.HeightOverEllipsoid, expected.HeightOverEllipsoid) << gga;
            EXPECT_EQ(r.SpeedOverGround, expected.SpeedOverGround) << rmc;
        }
    }
}

// Builds a standard-header log with the rows numbered from 1.
std::string LogOf(const std::vector<LogRow>& rows) {
    std::vector<std::string> lines{testing::kStandardHeader};
    int counter = 0;
    for (const LogRow& r : rows) lines.push_back(StandardRow(r, ++counter));
    return Lines(lines);
}

// Builds a row at the given time, offset from 45 N, 75 W by the given metres. East metres are
// divided by cos 45° ≈ 0.707, because a degree of longitude is shorter there: 1 m east moves the
// longitude about 1.414 times a metre of latitude.
LogRow At(long ms, double northM = 0.0, double eastM = 0.0) {
    LogRow r;
    r.Time = ClockAt(ms);
    r.Latitude = 45.0 + northM * kMetreOfLatitude;
    r.Longitude = -75.0 + eastM * kMetreOfLatitude / std::cos(45.0 * M_PI / 180.0);
    return r;
}

// The log lists its rows newest first, and the records come out oldest first, each keeping its own
// Mag. Record 0 is the 0 ms row with Mag 50002.
TEST(ReadLoggerText, SortsRowsInReverseTimeOrder) {
    std::vector<LogRow> rows{At(2000), At(1000), At(0)};
    for (int i = 0; i < 3; ++i) rows[i].Mag = 50000 + i;
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(LogOf(rows), "f.csv", records, info), "");
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].TimeSeconds, k140000 + i);
        EXPECT_FLOAT_EQ(records[i].Mag, 50002.0f - i);
    }
}

// The middle row's time is unreadable. Only two records remain, and the second shows its own 200
// ms.
TEST(ReadLoggerText, BadTimeRowIsDroppedNotGivenThePreviousStamp) {
    std::vector<LogRow> rows{At(0), At(100), At(200)};
    rows[1].Time = "14:00:0x.100";
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(LogOf(rows), "f.csv", records, info), "");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Milliseconds, 200);
}

// Headings are taken between points at least 2 m apart. The 1 m step alone gives none, so the
// first two rows share the northward heading, and from 2.5 m north on, the path heads east.
TEST(ComputeFlightAzimuths, AnchorsAtLeastTwoMetresApart) {
    // 1 m north, then 2.5 m north of the start, then two steps of 2.5 m east.
    std::vector<LogRow> rows{At(0, 0, 0), At(100, 1.0, 0), At(200, 2.5, 0), At(300, 2.5, 2.5),
                             At(400, 2.5, 5.0)};
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(LogOf(rows), "f.csv", records, info), "");
    const float expected[] = {0, 0, 90, 90, 90};
    // Headings of a few metres on the ellipsoid: 0.2 degree covers the metre-to-degree
    // approximation.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(records[i].Track, expected[i], 0.2) << i;
    // The median of the four sorted spacings is (1.5 + 2.5) / 2 = 2.0.
    EXPECT_NEAR(info.MedianReadSpace, 2.0, 0.01);  // spacings 1, 1.5, 2.5, 2.5
}

// Each case moves twice by the same step, so every record shares one heading: atan2(east, north).
// For example north 3, west 3 gives -45, and due south gives 180.
TEST(ComputeFlightAzimuths, DirectionsAreWrappedToPlusMinus180) {
    struct Case {
        double north, east;
        float track;
    };
    const Case cases[] = {{3, 0, 0}, {0, 3, 90}, {-3, 0, 180}, {0, -3, -90}, {3, -3, -45}};
    for (const Case& c : cases) {
        std::vector<LogRow> rows{At(0), At(100, c.north, c.east), At(200, 2 * c.north, 2 * c.east)};
        RecordArray records;
        LoggerFileInfo info;
        ASSERT_EQ(ReadLoggerText(LogOf(rows), "f.csv", records, info), "");
        for (const auto& r : records)
            EXPECT_NEAR(r.Track, c.track, 0.2) << c.north << "," << c.east;
    }
}

// No two points are 2 m apart; the largest gap, about 1.4 m, lies between the last two. So no
// record gets a heading and the median spacing is 0.
TEST(ComputeFlightAzimuths, LogThatNeverMovesTwoMetres) {
    std::vector<LogRow> rows{At(0), At(100, 0.5, 0), At(200, 0.9, 0.9), At(300, -0.5, 1.0)};
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(LogOf(rows), "f.csv", records, info), "");
    for (const auto& r : records) EXPECT_EQ(r.Track, kNoTrack);
    EXPECT_EQ(info.MedianReadSpace, 0.0);
}

// Only rows 1 and 3 carry sentences, at 1000 and 3000 ms. Row 2 lies halfway, so its altitude is
// 110. Rows 0 and 4 continue the same slope of 10 per second, giving 90 and 130. Speed follows the
// same rule.
TEST(InterpolateGnssFields, BetweenAndBeyondTheGgaRecords) {
    std::vector<LogRow> rows{At(0), At(1000), At(2000), At(3000), At(4000)};
    rows[1].Altitude = 100;
    rows[1].Speed = 10;
    rows[3].Altitude = 120;
    rows[3].Speed = 20;
    rows[0].Sentences = rows[2].Sentences = rows[4].Sentences = false;
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(LogOf(rows), "f.csv", records, info), "");
    const float altitude[] = {90, 100, 110, 120, 130};
    const float speed[] = {5, 10, 15, 20, 25};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(records[i].Altitude, altitude[i]) << i;
        EXPECT_FLOAT_EQ(records[i].SpeedOverGround, speed[i]) << i;
        // Every row gives the same separation, so the height over the ellipsoid stays at the
        // default rows' value.
        EXPECT_FLOAT_EQ(records[i].HeightOverEllipsoid, -34.0f) << i;
    }
}

// With one GGA record there is no slope, so its values go to the rows on both sides.
TEST(InterpolateGnssFields, SingleGgaRecordGivesItsValuesToAll) {
    std::vector<LogRow> rows{At(0), At(1000), At(2000)};
    rows[1].Altitude = 150;
    rows[1].Speed = 7;
    rows[0].Sentences = rows[2].Sentences = false;
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(LogOf(rows), "f.csv", records, info), "");
    for (const auto& r : records) {
        EXPECT_FLOAT_EQ(r.Altitude, 150.0f);
        EXPECT_FLOAT_EQ(r.SpeedOverGround, 7.0f);
    }
}

// The same sentence with its checksum spoilt.
std::string Spoilt(const std::string& sentence) {
    // A last character of '0' becomes '1' and any other becomes '0', so the checksum always
    // changes.
    std::string s = sentence;
    s.back() = s.back() == '0' ? '1' : '0';
    return s;
}

// A sentence whose checksum does not match is ignored as if the row had none: the record takes
// its values from its neighbours, and the import says how many sentences it ignored.
TEST(InterpolateGnssFields, SentencesWithAWrongChecksumAreIgnoredAndCounted) {
    std::vector<LogRow> rows{At(0), At(1000), At(2000), At(3000), At(4000)};
    for (int i = 0; i < 5; ++i) {
        rows[i].Altitude = 100 + 10 * i;
        rows[i].Speed = 10 + 5 * i;
    }
    // Only row 2 has altitude 0 and speed 0, so finding these sentences in the log finds row 2's.
    rows[2].Altitude = 0;  // what the damaged sentence claims
    rows[2].Speed = 0;
    std::string log = LogOf(rows);
    for (const std::string& sentence : {testing::Gga(0, -34), testing::Rmc(0)}) {
        const std::size_t at = log.find(sentence);
        ASSERT_NE(at, std::string::npos);
        log.replace(at, sentence.size(), Spoilt(sentence));
    }
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(log, "f.csv", records, info), "");
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(info.WrongChecksums, 2u);
    EXPECT_EQ(WrongChecksumWarning("f.csv", info),
              "f.csv: 2 sentences with a wrong checksum ignored");
    // Row 2's sentences are ignored, so its values are halfway between rows 1 and 3: (110 + 130) /
    // 2 = 120 and (15 + 25) / 2 = 20.
    EXPECT_FLOAT_EQ(records[2].Altitude, 120.0f);
    EXPECT_FLOAT_EQ(records[2].SpeedOverGround, 20.0f);
    EXPECT_EQ(records.GgaSentence(2), Spoilt(testing::Gga(0, -34)));  // kept as received

    TempDir dir;
    CMagAcq acq;
    std::vector<std::string> warnings;
    // The full import passes the count on as one warning.
    ASSERT_EQ(ImportLoggerCsv(acq, 0.0, dir.Write("g.csv", log), AcqLowPass(), &warnings), "");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("2 sentences with a wrong checksum ignored"), std::string::npos);
    // With no wrong checksums there is no warning text.
    EXPECT_TRUE(WrongChecksumWarning("f.csv", LoggerFileInfo{}).empty());
}

// Speeds of 10, 12 and 16 one second apart give accelerations of 2 and 4 m/s².
TEST(ComputeAccelerations, AccelerationsAndStatistics) {
    std::vector<LogRow> rows{At(0), At(1000), At(2000)};
    const double speeds[] = {10, 12, 16};
    for (int i = 0; i < 3; ++i) rows[i].Speed = speeds[i];
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(LogOf(rows), "f.csv", records, info), "");
    // The reader keeps one record per time; a list with two at one time still gives 0 there.
    records.push_back(records.back());
    // Index 0 to 2 hold median, mean and standard deviation of speed; 3 to 5 the same for
    // acceleration. The accelerations 0, 0, 2 and 4 sorted give a median of (0 + 2) / 2 = 1.
    const std::array<double, 6> s = ComputeAccelerations(records);
    const float accel[] = {2, 4, 0, 0};  // equal stamps give 0; the last copies the one before
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(records[i].Acceleration, accel[i]) << i;
    EXPECT_DOUBLE_EQ(s[0], 14.0);              // median speed
    EXPECT_DOUBLE_EQ(s[1], 13.5);              // mean speed
    EXPECT_NEAR(s[2], std::sqrt(9.0), 1e-12);  // (12.25 + 2.25 + 6.25 + 6.25) / 3
    EXPECT_DOUBLE_EQ(s[3], 1.0);               // median acceleration
    // The mean acceleration is (2 + 4 + 0 + 0) / 4 = 1.5.
    EXPECT_DOUBLE_EQ(s[4], 1.5);
    EXPECT_NEAR(s[5], std::sqrt(11.0 / 3.0), 1e-12);  // (0.25 + 6.25 + 2.25 + 2.25) / 3
}

// Unknown layouts and empty files report the format error; a header with no usable rows reports no
// valid data.
TEST(ReadLoggerCsv, FileErrors) {
    TempDir dir;
    const std::string header = std::string(testing::kStandardHeader) + "\n";
    struct Case {
        std::string name, text, error;
    };
    const Case cases[] = {
        {"wrong.csv", "Counter,Date,Time,Latitude,Longitude,Mag,MagValid,Signal,X\n1,2,3\n",
         "Wrong CSV Format"},
        {"headeronly.csv", "\n  \n" + header,
         "No valid data in file " + dir.PathOf("headeronly.csv") + "!"},
        {"badrows.csv", header + "1,2,3\n1,2021/05/03,14:07,1,2,3,4,5\n",
         "No valid data in file " + dir.PathOf("badrows.csv") + "!"},
        {"empty.csv", "", "Wrong CSV Format"},
    };
    for (const Case& c : cases) {
        // The array starts with three records, so the test shows that every failure leaves it
        // empty.
        RecordArray records(3);
        LoggerFileInfo info;
        EXPECT_EQ(ReadLoggerCsv(dir.Write(c.name, c.text), records, info), c.error) << c.name;
        EXPECT_TRUE(records.empty()) << c.name;
    }
    RecordArray records;
    LoggerFileInfo info;
    const std::string missing = dir.PathOf("missing.csv");
    // The file name follows the colon with no space.
    EXPECT_EQ(ReadLoggerCsv(missing, records, info), "Cannot open file:" + missing);
    EXPECT_EQ(ReadLoggerCsv(dir.PathOf(""), records, info), "Cannot open file:" + dir.PathOf(""));
}

// Each log has four rows: three at the interval and one a millisecond later. The cutoff and
// whether the filter runs are checked against the rate they give.
TEST(ImportLoggerCsv, CutoffRuleAgainstTheSampleRate) {
    struct Case {
        long intervalMs;
        double cutoff;
        bool filtered;
        double rate;
    };
    const Case cases[] = {
        {100, 0.2, true, 10.0},
        {1000, 0.2, true, 1.0},
        {200, 3.0, false, 5.0},
        {1000, 0.49, false, 1.0},
        {100, 0.0, false, 10.0},
        // A doubled first row keeps one of the two: the rate comes from the rows after it.
        {0, 0.2, true, 1000.0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Write(
            "Flight.01.csv",
            LogOf({At(0), At(c.intervalMs), At(2 * c.intervalMs), At(3 * c.intervalMs + 1)}));
        CMagAcq acq;
        double seenCutoff = -1;
        // The filter records the cutoff it was given. seenCutoff starts at -1, so a filter that
        // never runs does not match.
        const std::string error = ImportLoggerCsv(acq, c.cutoff, path, [&](CMagAcq& a, double hz) {
            EXPECT_EQ(&a, &acq);
            seenCutoff = hz;
        });
        ASSERT_EQ(error, "");
        EXPECT_EQ(seenCutoff == c.cutoff, c.filtered) << c.intervalMs << " ms, " << c.cutoff;
        EXPECT_DOUBLE_EQ(acq.SampleRate, c.rate);
        // Only the last extension is removed from the file name.
        EXPECT_EQ(acq.Name, "Flight.01");
        EXPECT_EQ(acq.CsvFormat, kCsvStandard);
    }
}

// Reuses one acquisition, so the second import must replace every value the first set.
TEST(ImportLoggerCsv, SpacingAndSingleRecord) {
    TempDir dir;
    CMagAcq acq;
    const AcqLowPass none;
    ASSERT_EQ(ImportLoggerCsv(acq, 0.2, dir.Write("a.csv", LogOf({At(0), At(100, 3.0)})), none),
              "");
    EXPECT_NEAR(acq.MedianReadSpace, 3.0, 0.01);
    // Here 20 × 3 gives about 60 m.
    EXPECT_DOUBLE_EQ(acq.MinReadSpace, 20.0 * acq.MedianReadSpace);
    ASSERT_EQ(ImportLoggerCsv(acq, 0.2, dir.Write("b.txt", LogOf({At(0)})), none), "");
    EXPECT_EQ(acq.Name, "b");
    // A single record has no interval and no neighbour, so rate, spacings and heading have nothing
    // to come from.
    EXPECT_EQ(acq.SampleRate, 0.0);
    EXPECT_EQ(acq.MedianReadSpace, 0.0);
    EXPECT_EQ(acq.MinReadSpace, 0.0);
    ASSERT_EQ(acq.Records.size(), 1u);
    EXPECT_EQ(acq.Records[0].Track, kNoTrack);
}

}  // namespace
}  // namespace kv
