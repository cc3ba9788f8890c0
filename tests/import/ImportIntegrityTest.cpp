// Bad values in logs and base files never become readings: rows whose total field is not a
// number or whose date and time do not exist are dropped and reported; base files lose repeated
// readings; logs written by other tools (byte-order mark, UTF-16, CR line ends) read as usual.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ImportFixtures.h"
#include "import/BaseStation.h"
#include "import/LoggerCsv.h"

namespace kv {
namespace {

using testing::ClockAt;
using testing::kStandardHeader;
using testing::LogRow;
using testing::StandardRow;

// A standard row at `ms` after 14:00 whose Mag, date or time text is replaced.
std::string RowWith(long ms, const std::string& mag, const std::string& date = "2021/05/03",
                    const std::string& time = "") {
    // Longitude moves by 1e-7 degrees per millisecond, so rows at different times also differ in
    // position: 300 ms gives -75.19997.
    LogRow r;
    r.Date = date;
    r.Time = time.empty() ? ClockAt(ms) : time;
    r.Longitude = -75.2 + ms * 1e-7;
    std::string row = StandardRow(r);
    // StandardRow prints Mag with %.3f, so the default 51234.5 appears as ',51234.500,'. Replacing
    // that token puts any text, number or not, into the Mag column.
    const std::string good = ",51234.500,";
    row.replace(row.find(good), good.size(), "," + mag + ",");
    return row;
}

// A label for failure messages and the row to insert.
struct BadRowCase {
    const char* what;
    std::string row;
};

TEST(LoggerIntegrity, RowsWithoutAReadingOrARealTimeAreDroppedAndReported) {
    // Each row breaks one rule. Its Mag text is not a number, is NaN, overflows to infinity, is
    // beyond float range as 1e300 is, or has trailing letters; or its date or time cannot exist,
    // which includes a four-digit millisecond part and year 2200.
    const BadRowCase cases[] = {
        {"text as field", RowWith(300, "abc")},
        {"nan", RowWith(300, "nan")},
        {"NaN", RowWith(300, "NaN")},
        {"infinite", RowWith(300, "1e999")},
        {"beyond float", RowWith(300, "1e300")},
        {"number then text", RowWith(300, "12abc")},
        {"month 13", RowWith(300, "51234.5", "2025/13/45")},
        {"30 February", RowWith(300, "51234.5", "2021/02/30")},
        {"day 0", RowWith(300, "51234.5", "2021/05/00")},
        {"hour 24", RowWith(300, "51234.5", "2021/05/03", "24:00:00.300")},
        {"minute 60", RowWith(300, "51234.5", "2021/05/03", "14:60:00.300")},
        {"second 61", RowWith(300, "51234.5", "2021/05/03", "14:00:61.300")},
        {"ms 1000", RowWith(300, "51234.5", "2021/05/03", "14:00:00.1000")},
        {"year 2200", RowWith(300, "51234.5", "2200/05/03")},
    };
    for (const BadRowCase& c : cases) {
        // Line 1 header, 2 and 3 good, 4 blank, 5 the bad row, 6 good.
        const std::string text = std::string(kStandardHeader) + "\n" + RowWith(0, "50000.5") +
                                 "\n" + RowWith(100, "50000.5") + "\n\n" + c.row + "\n" +
                                 RowWith(200, "50000.5") + "\n";
        RecordArray records;
        LoggerFileInfo info;
        ASSERT_EQ(ReadLoggerText(text, "log.csv", records, info), "") << c.what;
        ASSERT_EQ(records.size(), 3u) << c.what;
        for (const CMagRecord& r : records) EXPECT_EQ(r.Mag, 50000.5f) << c.what;
        EXPECT_EQ(records.back().Milliseconds, 200) << c.what;  // no time from the bad row
        // One dropped row gives the singular 'row'. The message lists every reason a row can be
        // dropped, so it does not say which one applied.
        EXPECT_EQ(LoggerDropWarning("log.csv", info),
                  "log.csv: dropped 1 row without a readable total field, a position on the "
                  "earth, a real date and time, or enough fields, or with an empty field among "
                  "those read; the first is line 5.")
            << c.what;
    }
}

TEST(LoggerIntegrity, SevenColumnRowWithoutAFieldValueIsDropped) {
    const std::string text =
        "Mag,Fraction,Lat,Lon,X,Alt,SysTime\n"
        "50000,0.0,45.1,-75.2,0,100,1620050400\n"
        "nan,0.1,45.1,-75.2,0,100,1620050400\n"
        "abc,0.2,45.1,-75.2,0,100,1620050400\n"
        "50001,0.3,45.1,-75.2,0,100,1620050400\n";
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(text, "s.csv", records, info), "");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Mag, 50001.0f);
    EXPECT_EQ(info.Dropped.Count, 2u);
    EXPECT_EQ(info.Dropped.FirstLine, 3u);
}

// A standard row at `ms` after 14:00 with the latitude and longitude texts given.
std::string RowAt(long ms, const std::string& lat, const std::string& lon) {
    // Latitude and longitude go in as raw text, so out-of-range numbers and non-numbers reach the
    // reader. The row stops after the location source, with no GGA or RMC fields, and is still
    // read.
    return "1,2021/05/03," + ClockAt(ms) + "," + lat + "," + lon +
           ",50000.5,1,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,25.7,123.0,GPS";
}

// "1e999" became an infinite latitude, "nan" and "abc" 0: the maps, the automatic lines and the
// GeoPackage then failed. A position off the earth is no reading.
TEST(LoggerIntegrity, PositionsOffTheEarthAreDroppedAndReported) {
    // Each pair has one bad coordinate: infinite, NaN, text, or just beyond ±90 latitude or ±180
    // longitude.
    const std::pair<const char*, const char*> bad[] = {
        {"1e999", "-75.2"}, {"nan", "-75.2"},   {"abc", "-75.2"},  {"45.1", "inf"},
        {"90.5", "-75.2"},  {"45.1", "-180.5"}, {"45.1", "1e999"}, {"-inf", "-75.2"},
    };
    for (const auto& [lat, lon] : bad) {
        const std::string text =
            testing::Lines({kStandardHeader, RowAt(0, "90", "180"), RowAt(100, "-90", "-180"),
                            RowAt(200, lat, lon), RowAt(300, "45.1", "-75.2")});
        RecordArray records;
        LoggerFileInfo info;
        ASSERT_EQ(ReadLoggerText(text, "log.csv", records, info), "") << lat << " " << lon;
        ASSERT_EQ(records.size(), 3u) << lat << " " << lon;
        for (const CMagRecord& r : records) {
            // Whatever is kept has a finite position on the earth.
            EXPECT_TRUE(std::isfinite(r.Latitude) && std::fabs(r.Latitude) <= 90.0);
            EXPECT_TRUE(std::isfinite(r.Longitude) && std::fabs(r.Longitude) <= 180.0);
        }
        EXPECT_EQ(info.Dropped.Count, 1u);
        EXPECT_EQ(info.Dropped.FirstLine, 4u);
    }
    // A seven-column row likewise.
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText("Mag,Fraction,Lat,Lon,X,Alt,SysTime\n"
                             "50000,0.0,45.1,-75.2,0,100,1620050400\n"
                             "50000,0.1,nan,-75.2,0,100,1620050400\n",
                             "log.csv", records, info),
              "");
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(info.Dropped.Count, 1u);
}

// A doubled first row gave a sample rate of 0 Hz, a misdated first row one of 2.4e-8 Hz: the
// rate is the median interval of the distinct time stamps, and a repeated time is reported.
TEST(LoggerIntegrity, SampleRateFromTheMedianIntervalOfDistinctTimes) {
    // Rows are 100 ms apart, so every case must give 10 Hz. The doubled row adds a zero interval,
    // which distinct times ignore. The misdated row adds a huge first interval, which the median
    // outweighs because two of three intervals are 100 ms. With two equal intervals, the even case
    // does not show which middle is taken.
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::size_t records, repeated;
    };
    const std::string misdated = RowWith(0, "50000.5", "2020/01/01");
    const Case cases[] = {
        {"doubled first row",
         {RowWith(0, "50000.5"), RowWith(0, "50001.5"), RowWith(100, "50000.5"),
          RowWith(200, "50000.5"), RowWith(300, "50000.5")},
         4,
         1},
        {"misdated first row",
         {misdated, RowWith(100, "50000.5"), RowWith(200, "50000.5"), RowWith(300, "50000.5")},
         4,
         0},
        {"even count of intervals",
         {RowWith(0, "50000.5"), RowWith(100, "50000.5"), RowWith(200, "50000.5")},
         3,
         0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines{kStandardHeader};
        lines.insert(lines.end(), c.rows.begin(), c.rows.end());
        RecordArray records;
        LoggerFileInfo info;
        ASSERT_EQ(ReadLoggerText(testing::Lines(lines), "log.csv", records, info), "") << c.what;
        EXPECT_EQ(records.size(), c.records) << c.what;
        EXPECT_EQ(info.RepeatedTimes, c.repeated) << c.what;
        EXPECT_DOUBLE_EQ(MedianSampleRateHz(records), 10.0) << c.what;
        if (c.repeated) {
            // The kept row at time 0 carries 50000.5 from the first line, not 50001.5 from the
            // repeat.
            EXPECT_EQ(records.front().Mag, 50000.5f) << "the first row of a time is kept";
            EXPECT_EQ(LoggerDropWarning("log.csv", info),
                      "log.csv: dropped 1 row repeating the time of an earlier row (the first row "
                      "of each time is kept).");
        }
    }
}

// With nothing dropped or repeated, the warning is the empty string.
TEST(LoggerIntegrity, AllGoodRowsGiveNoWarning) {
    const std::string text = std::string(kStandardHeader) + "\n" + RowWith(0, "50000.5") + "\n";
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(text, "log.csv", records, info), "");
    EXPECT_EQ(LoggerDropWarning("log.csv", info), "");
}

// Widens ASCII text to UTF-16 by pairing each byte with a zero byte, the zero first for
// big-endian, after an optional FE FF or FF FE byte-order mark. Only 7-bit text converts correctly
// this way.
std::string Utf16(const std::string& ascii, bool bigEndian, bool mark) {
    std::string out;
    if (mark) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

// Other tools write logs with a UTF-8 mark, as UTF-16 or with CR line ends: the same records.
TEST(LoggerIntegrity, LogsAsOtherToolsWriteThem) {
    // Five rows at 0 to 400 ms with LF ends. crOnly turns every LF into a lone CR.
    std::string plain = std::string(kStandardHeader) + "\n";
    for (long ms = 0; ms < 500; ms += 100) plain += RowWith(ms, "50000.5") + "\n";
    std::string crOnly = plain;
    for (char& c : crOnly)
        if (c == '\n') c = '\r';
    struct Case {
        const char* what;
        std::string text;
    };
    // The unmarked UTF-16LE text must be recognised from its bytes alone. The CR text with one LF
    // appended must give neither more nor fewer rows.
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF" + plain},
        {"UTF-16LE with mark", Utf16(plain, false, true)},
        {"UTF-16BE with mark", Utf16(plain, true, true)},
        {"UTF-16LE without mark", Utf16(plain, false, false)},
        {"CR line ends", crOnly},
        {"CR line ends, a line feed appended later", crOnly + "\n"},
        {"CR LF line ends", testing::Lines({kStandardHeader, RowWith(0, "50000.5"),
                                            RowWith(100, "50000.5"), RowWith(200, "50000.5"),
                                            RowWith(300, "50000.5"), RowWith(400, "50000.5")})},
    };
    // The LF-only text is the reference. Each variant must give the same times, milliseconds and
    // GGA sentence for each record, so the quoted sentence fields also survive decoding.
    RecordArray expected;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerText(plain, "log.csv", expected, info), "");
    ASSERT_EQ(expected.size(), 5u);
    for (const Case& c : cases) {
        RecordArray records;
        ASSERT_EQ(ReadLoggerText(c.text, "log.csv", records, info), "") << c.what;
        ASSERT_EQ(records.size(), expected.size()) << c.what;
        EXPECT_EQ(info.Dropped.Count, 0u) << c.what;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].TimeSeconds, expected[i].TimeSeconds) << c.what;
            EXPECT_EQ(records[i].Milliseconds, expected[i].Milliseconds) << c.what;
            EXPECT_EQ(records.GgaSentence(i), expected.GgaSentence(i)) << c.what;
        }
    }
    // Line numbers count CR-only lines too.
    std::string crBad = crOnly + RowWith(600, "abc") + "\r";
    RecordArray records;
    ASSERT_EQ(ReadLoggerText(crBad, "log.csv", records, info), "");
    EXPECT_EQ(info.Dropped.FirstLine, 7u);
}

// Three columns in the layout the base tests call Bexora. ReadBase puts it before the rows and
// names the text base.csv, the name the warnings begin with.
const char* kBexoraHeader = "Date,Time,Mag\n";

BaseFile ReadBase(const std::string& rows) {
    return ReadBaseText(std::string(kBexoraHeader) + rows, "base.csv");
}

TEST(BaseIntegrity, FieldValuesThatAreNotNumbersAreDroppedAndReported) {
    const BaseFile f = ReadBase(
        "2021/05/03,14:00:00,48723\n"
        "2021/05/03,14:00:10,abc\n"
        "2021/05/03,14:00:20,nan\n"
        "2025/13/45,14:00:25,48700\n"
        "2021/05/03,14:00:30,48725\n");
    ASSERT_EQ(f.Error, "");
    ASSERT_EQ(f.Data.Readings.size(), 2u);
    EXPECT_EQ(f.Data.Readings[0].Mag, 48723.0f);
    EXPECT_EQ(f.Data.Readings[1].Mag, 48725.0f);
    EXPECT_EQ(f.Warnings,
              (std::vector<std::string>{"base.csv: dropped 3 rows without a real date and time or "
                                        "a readable field value; the first is line 3."}));
}

// "abc", "nan", "1e999" and "inf" as backup values became 0 nT, NaN or Inf with the backup
// sensor; an empty main-sensor field took the backup's value. A backup value follows the main
// field's rule, and only when the backup sensor is used.
TEST(BaseIntegrity, BackupValuesAreCheckedLikeTheMainField) {
    BaseFile f = ReadBaseText(
        "Date,Time,MainSensor,BackupSensor\n"
        "2021/05/03,14:00:00,48723,48700\n"
        "2021/05/03,14:00:10,48724,abc\n"
        "2021/05/03,14:00:20,48725,nan\n"
        "2021/05/03,14:00:30,48726,1e999\n"
        "2021/05/03,14:00:40,48727,inf\n"
        "2021/05/03,14:00:50,,48710\n"
        "2021/05/03,14:01:00,48728,48705,\n",
        "base.csv");
    ASSERT_EQ(f.Error, "");
    ASSERT_EQ(f.Data.Readings.size(), 6u);
    ASSERT_EQ(f.Data.Backups.size(), 6u);  // the backup sensor is still offered
    // Index 4, the 14:00:40 row, keeps its main value 48727 even though its backup is inf.
    EXPECT_EQ(f.Data.Readings[4].Mag, 48727.0f);
    EXPECT_EQ(f.Warnings,
              (std::vector<std::string>{"base.csv: dropped 1 row without a real date and time or "
                                        "a readable field value; the first is line 7."}));
    EXPECT_EQ(UseBackupSensor(f.Data, "base.csv"),
              "base.csv: dropped 4 rows without a readable backup-sensor value; the first is "
              "line 3.");
    ASSERT_EQ(f.Data.Readings.size(), 2u);
    EXPECT_EQ(f.Data.Readings[0].Mag, 48700.0f);
    EXPECT_EQ(f.Data.Readings[1].Mag, 48705.0f);
    EXPECT_EQ(f.Data.Readings[1].TimeSeconds - f.Data.Readings[0].TimeSeconds, 60);
}

TEST(BaseIntegrity, RepeatedReadingsKeepTheFirst) {
    struct Case {
        const char* what;
        std::string rows;
        std::vector<float> values;
        std::size_t conflicts, firstConflictLine;
    };
    const Case cases[] = {
        {"exact duplicates vanish silently",
         "2021/05/03,14:00:00,48723\n2021/05/03,14:00:00,48723\n2021/05/03,14:00:10,48724\n"
         "2021/05/03,14:00:10,48724\n",
         {48723.0f, 48724.0f},
         0,
         0},
        {"a second value at one time is reported",
         "2021/05/03,14:00:10,48724\n2021/05/03,14:00:00,48723\n2021/05/03,14:00:10,40000\n"
         "2021/05/03,14:00:00,0\n",
         {48723.0f, 48724.0f},
         2,
         4},
    };
    for (const Case& c : cases) {
        const BaseFile f = ReadBase(c.rows);
        ASSERT_EQ(f.Error, "") << c.what;
        std::vector<float> values;
        for (const CMagBase& r : f.Data.Readings) values.push_back(r.Mag);
        EXPECT_EQ(values, c.values) << c.what;
        EXPECT_EQ(f.Data.Conflicting.Count, c.conflicts) << c.what;
        EXPECT_EQ(f.Data.Conflicting.FirstLine, c.firstConflictLine) << c.what;
        EXPECT_EQ(f.Warnings.size(), c.conflicts ? 1u : 0u) << c.what;
    }
}

// Duplicated readings made the interval between the first two zero, so the base rate was 0.
TEST(BaseIntegrity, DuplicatesLeaveAUsableSampleRate) {
    // Once the repeated 14:00:00 reading is removed, the first interval is 10 s rather than 0,
    // which gives 0.1 Hz. The records at 2, 7, 12 and 17 s lie within the readings.
    const BaseFile f = ReadBase(
        "2021/05/03,14:00:00,48723\n2021/05/03,14:00:00,48723\n2021/05/03,14:00:10,48724\n"
        "2021/05/03,14:00:20,48725\n");
    CMagSurvey survey;
    CMagAcq acq;
    for (int s = 2; s < 18; s += 5) {
        CMagRecord r;
        r.TimeSeconds = f.Data.Readings.front().TimeSeconds + s;
        acq.Records.push_back(r);
    }
    survey.Acquisitions.push_back(acq);
    ASSERT_TRUE(AttachBaseData(survey, {f.Data.Readings}));
    EXPECT_DOUBLE_EQ(survey.Acquisitions.front().BaseSampleRate, 0.1);
}

TEST(BaseIntegrity, Utf16AndMarkedBaseFilesRead) {
    const std::string text = std::string(kBexoraHeader) + "2021/05/03,14:00:00,48723\n";
    // A UTF-8 mark, and UTF-16 in either byte order with its mark, each give the same single
    // reading.
    for (const std::string& bytes :
         {"\xEF\xBB\xBF" + text, Utf16(text, false, true), Utf16(text, true, true)}) {
        const BaseFile f = ReadBaseText(bytes, "base.csv");
        ASSERT_EQ(f.Error, "");
        ASSERT_EQ(f.Data.Readings.size(), 1u);
        EXPECT_EQ(f.Data.Readings[0].Mag, 48723.0f);
    }
}

}  // namespace
}  // namespace kv
