// Base-station files of the three kinds, span selection, interpolation and attachment.
#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "import/BaseStation.h"

namespace kv {
namespace {

using testing::TempDir;

// Every test time is an offset in seconds from this stamp, so Stamp and Seconds let the
// expectations use small numbers such as 10 or 20.
constexpr std::int64_t k140000 = 1620050400;  // 2021-05-03 14:00:00

// Builds a base reading secondsAfter1400 seconds after k140000. The ms and mag arguments default
// to 0, which is enough for the span tests because they compare times only.
CMagBase Stamp(std::int64_t secondsAfter1400, int ms = 0, float mag = 0.0f) {
    CMagBase b;
    b.TimeSeconds = k140000 + secondsAfter1400;
    b.Milliseconds = static_cast<std::uint16_t>(ms);
    b.Mag = mag;
    return b;
}

// Maps readings back to offsets in their stored order, so a comparison with {1, 2} checks both the
// times and that they come back sorted.
std::vector<std::int64_t> Seconds(const std::vector<CMagBase>& readings) {
    std::vector<std::int64_t> s;
    for (const auto& r : readings) s.push_back(r.TimeSeconds - k140000);
    return s;
}

// Only the first two dollar lines parse: the line with seconds '0x' and the line with no time or
// date give nothing. The header text, a trailing space, a blank line and CR LF ends are all
// tolerated.
TEST(ReadBaseFile, T314TakesTheDollarLinesOnly) {
    TempDir dir;
    const std::string path = dir.Write("base.TXT",
                                       "T314 Magnetometer\r\nstation 7 \r\n\r\n"
                                       "$ 51000.5 1 14:00:01 2021/05/03\r\n"
                                       "$ 51001.5 1 14:00:00.500 05/03/21\r\n"
                                       "$ 51002.5 1 14:00:0x 2021/05/03\r\n"
                                       "$ 51003.5 1\r\n");
    const BaseFile f = ReadBaseFile(path);
    ASSERT_EQ(f.Error, "");
    ASSERT_EQ(f.Data.Readings.size(), 2u);
    EXPECT_TRUE(f.Data.Backups.empty());
    // The 14:00:00.500 line sorts ahead of 14:00:01 even though it comes later in the file. Its
    // fraction goes into Milliseconds and its whole seconds into TimeSeconds.
    EXPECT_EQ(f.Data.Readings[0].TimeSeconds, k140000);
    EXPECT_EQ(f.Data.Readings[0].Milliseconds, 500);
    EXPECT_FLOAT_EQ(f.Data.Readings[0].Mag, 51001.5f);
    EXPECT_FLOAT_EQ(f.Data.Readings[1].Mag, 51000.5f);
}

// Lower-case column names match like upper-case ones and columns split on spaces. The rows,
// written 14:00:02 then 14:00:01, come back in time order with the 51001 reading first.
TEST(ReadBaseFile, T209HeaderIgnoresCase) {
    TempDir dir;
    const BaseFile f = ReadBaseFile(dir.Write("b.stn",
                                              "line date time magfield\n"
                                              "1 2021/05/03 14:00:02 51000\n"
                                              "2 2021/05/03 14:00:01 51001\n"));
    ASSERT_EQ(f.Error, "");
    EXPECT_EQ(Seconds(f.Data.Readings), (std::vector<std::int64_t>{1, 2}));
    EXPECT_FLOAT_EQ(f.Data.Readings[0].Mag, 51001.0f);
}

// The rows are reversed in the file. After sorting, Backups[0] is 52001, the value from the
// 14:00:01 row, so backup values move with their main readings.
TEST(ReadBaseFile, BexoraBackupSensorSortsWithItsReadings) {
    TempDir dir;
    const BaseFile f = ReadBaseFile(dir.Write("b.csv",
                                              "Date,Time,MainSensor,BackupSensor\n"
                                              "2021/05/03,14:00:02,51002,52002\n"
                                              "2021/05/03,14:00:01,51001,52001\n"));
    ASSERT_EQ(f.Error, "");
    ASSERT_EQ(f.Data.Backups.size(), 2u);
    EXPECT_EQ(Seconds(f.Data.Readings), (std::vector<std::int64_t>{1, 2}));
    EXPECT_FLOAT_EQ(f.Data.Readings[0].Mag, 51001.0f);
    EXPECT_FLOAT_EQ(f.Data.Backups[0], 52001.0f);
    EXPECT_FLOAT_EQ(f.Data.Backups[1], 52002.0f);
}

// A row without its backup column still gives a main reading but adds no backup value, so Backups
// ends up one shorter than Readings.
TEST(ReadBaseFile, MissingBackupTokenGivesNoBackupValue) {
    TempDir dir;
    const BaseFile f = ReadBaseFile(dir.Write("b.csv",
                                              "Date,Time,MainSensor,BackupSensor\n"
                                              "2021/05/03,14:00:01,51001,52001\n"
                                              "2021/05/03,14:00:02,51002\n"));
    ASSERT_EQ(f.Error, "");
    EXPECT_EQ(f.Data.Readings.size(), 2u);
    EXPECT_EQ(f.Data.Backups.size(), 1u);
}

// Mag is named twice here. The reading comes from column 0 (51001), not from the later Mag column
// holding 7, and with no backup column there are no backup values.
TEST(ReadBaseFile, FerrostandMagColumn) {
    TempDir dir;
    const BaseFile f = ReadBaseFile(dir.Write("b.csv",
                                              "Mag,Date,Time,Mag\n"
                                              "51001,2021/05/03,14:00:01,7\n"));
    ASSERT_EQ(f.Error, "");
    ASSERT_EQ(f.Data.Readings.size(), 1u);
    EXPECT_FLOAT_EQ(f.Data.Readings[0].Mag, 51001.0f);
    EXPECT_TRUE(f.Data.Backups.empty());
}

// The extension picks the reader in each case. The failures are: a .txt whose first line lacks
// T314, a .stn without a MAGFIELD column, a .csv without an accepted field column (including
// MainSensorX beside Mag), and any other extension or none. A whitespace-only file gets the same
// 'Cannot open file:' message as a missing one.
TEST(ReadBaseFile, Errors) {
    TempDir dir;
    struct Case {
        std::string name, text, error;
    };
    const Case cases[] = {
        {"a.txt", "T31 station\n$ 1 2 14:00:00 2021/05/03\n", "Not valid T314 base data!"},
        {"a.stn", "DATE TIME\n", "Not valid T209 base data!"},
        {"b.stn", "DATE TIME MAG\n", "Not valid T209 base data!"},
        {"a.csv", "Date,Time,Field\n", "Not valid Bexora or Ferrostand base data!"},
        {"b.csv", "Date,Time,MainSensorX,Mag\n", "Not valid Bexora or Ferrostand base data!"},
        {"a.dat", "Date,Time,Mag\n", "Not valid base data file " + dir.PathOf("a.dat") + "!"},
        {"noext", "Date,Time,Mag\n", "Not valid base data file " + dir.PathOf("noext") + "!"},
        {"blank.csv", " \r\n\t\n", "Cannot open file:" + dir.PathOf("blank.csv")},
    };
    for (const Case& c : cases) {
        const BaseFile f = ReadBaseFile(dir.Write(c.name, c.text));
        EXPECT_EQ(f.Error, c.error) << c.name;
        EXPECT_TRUE(f.Data.Readings.empty()) << c.name;
    }
    EXPECT_EQ(ReadBaseFile(dir.PathOf("none.txt")).Error,
              "Cannot open file:" + dir.PathOf("none.txt"));
}

// A T314 file with no dollar lines is not an error: Error is empty and so are Readings, so an
// empty result is not reported through Error.
TEST(ReadBaseFile, T314WithoutDollarLinesGivesNothing) {
    TempDir dir;
    const BaseFile f = ReadBaseFile(dir.Write("a.txt", "T314\n1 2 3 14:00:00 2021/05/03\n"));
    EXPECT_EQ(f.Error, "");
    EXPECT_TRUE(f.Data.Readings.empty());
}

// Separators may be commas or spaces, and columns may come in any order. Where a name repeats, the
// table pins the index chosen, such as date 1 from DATE at 0, 1 and 3. A header without Date is
// invalid, and its positions are not compared.
TEST(ParseBaseHeader, Positions) {
    struct Case {
        std::string header;
        BaseKind kind;
        int field, time, date, backup;
        bool valid;
    };
    const Case cases[] = {
        {"DATE,DATE,TIME,DATE,MAGFIELD,MAGFIELD", BaseKind::T209, 4, 2, 1, -1, true},
        {"Date Time MainSensor MainSensor BackupSensor", BaseKind::Csv, 3, 1, 0, 4, true},
        {"BackupSensor,Date,Time,MainSensor", BaseKind::Csv, 3, 2, 1, 0, true},
        {"Date,Time,MainSensor", BaseKind::Csv, 2, 1, 0, -1, true},
        {"Time Mag Date", BaseKind::Csv, 1, 0, 2, -1, true},
        {"Time,Mag", BaseKind::Csv, -1, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        const BaseLayout l = ParseBaseHeader(c.header, c.kind);
        EXPECT_EQ(l.Valid, c.valid) << c.header;
        if (!c.valid) continue;
        EXPECT_EQ(l.Field, c.field) << c.header;
        EXPECT_EQ(l.Time, c.time) << c.header;
        EXPECT_EQ(l.Date, c.date) << c.header;
        EXPECT_EQ(l.Backup, c.backup) << c.header;
    }
}

// The layout gives Backup index 0, as the table above shows. Even so, no backup is read from the
// first column, while the row's main reading is kept.
TEST(ParseBaseRows, BackupInFirstColumnIsNotRead) {
    const BaseLayout l = ParseBaseHeader("BackupSensor,Date,Time,MainSensor", BaseKind::Csv);
    const BaseReadings r = ParseBaseRows({"52000,2021/05/03,14:00:01,51000"}, l);
    EXPECT_EQ(r.Readings.size(), 1u);
    EXPECT_TRUE(r.Backups.empty());
}

// The readings are at 10, 20, 30 and 40 s. A selection runs from the first reading at or after
// start up to the first at or after end: 15..35 adds 40, 15..25 adds 30, and 20..30 stops at 30.
// Each non-empty result has at least two readings, so 35..50 (only 40) gives nothing.
TEST(SelectBaseReadings, Spans) {
    const std::vector<CMagBase> readings{Stamp(10), Stamp(20), Stamp(30), Stamp(40)};
    struct Case {
        std::int64_t start, end;
        std::vector<std::int64_t> selected;
    };
    const Case cases[] = {
        {15, 35, {20, 30, 40}},  // one reading past the end, none before the start
        {20, 30, {20, 30}},     {5, 45, {10, 20, 30, 40}},
        {15, 25, {20, 30}},     {35, 50, {}},  // a single reading inside and none after
        {41, 50, {}},           {0, 5, {}},
        {12, 18, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Seconds(SelectBaseReadings(readings, Stamp(c.start), Stamp(c.end))), c.selected)
            << c.start << ".." << c.end;
    // No readings give an empty selection rather than an error.
    EXPECT_TRUE(SelectBaseReadings({}, Stamp(0), Stamp(10)).empty());
}

// Between readings the value is linear in time, so 15 s gives 150. Outside the readings the end
// segment is extended: 0 s gives 100 - 10 × 10 = 0 and 40 s gives 250 + 10 × 5 = 300. Milliseconds
// count too: 20.5 s uses the 20–30 s slope of 5 nT/s and gives 202.5.
TEST(BaseAt, InterpolatesAndExtrapolates) {
    const std::vector<CMagBase> r{Stamp(10, 0, 100), Stamp(20, 0, 200), Stamp(30, 0, 250)};
    struct Case {
        std::int64_t t;
        int ms;
        double value;
    };
    const Case cases[] = {{0, 0, 0},    {10, 0, 100}, {15, 0, 150},    {20, 0, 200},
                          {25, 0, 225}, {40, 0, 300}, {20, 500, 202.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(BaseAt(r, Stamp(c.t, c.ms)), c.value) << c.t;
}

// One record per second from `from` to `to` inclusive. Base starts at -1 so a test can see whether
// attachment wrote it.
CMagAcq AcqSpanning(std::int64_t from, std::int64_t to) {
    CMagAcq acq;
    for (std::int64_t t = from; t <= to; ++t) {
        CMagRecord r;
        r.TimeSeconds = k140000 + t;
        r.Base = -1.0f;
        acq.Records.push_back(r);
    }
    return acq;
}

// There are three acquisitions: one inside the base readings, one at 1000–1002 s already flagged
// with base mode 3, and one with no records. The readings are 50000 + t, so the record at 10 s,
// before the first reading at 11 s, is extrapolated to 50010.
TEST(AttachBaseData, CoveredAndUncoveredAcquisitions) {
    CMagSurvey survey;
    survey.Acquisitions.push_back(AcqSpanning(10, 14));
    survey.Acquisitions.push_back(AcqSpanning(1000, 1002));
    survey.Acquisitions.back().HasBase = true;
    survey.Acquisitions.back().BaseMode = 3;
    survey.Acquisitions.push_back(CMagAcq());
    // Readings every 2 s from 11 s: the record at 10 s lies before the first one.
    std::vector<CMagBase> file;
    for (int t = 11; t <= 21; t += 2) file.push_back(Stamp(t, 0, static_cast<float>(50000 + t)));
    ASSERT_TRUE(AttachBaseData(survey, {file}));

    const CMagAcq& covered = survey.Acquisitions.front();
    EXPECT_TRUE(covered.HasBase);
    EXPECT_EQ(covered.BaseMode, 1);
    // Base readings 2 s apart give a base rate of 0.5 Hz.
    EXPECT_DOUBLE_EQ(covered.BaseSampleRate, 0.5);
    for (const auto& r : covered.Records)
        EXPECT_FLOAT_EQ(r.Base, 50000.0f + static_cast<float>(r.TimeSeconds - k140000));

    // The acquisition outside the readings has HasBase cleared, but it keeps BaseMode 3 and its
    // records' Base stays untouched.
    const CMagAcq& outside = *std::next(survey.Acquisitions.begin());
    EXPECT_FALSE(outside.HasBase);
    EXPECT_EQ(outside.BaseMode, 3);
    EXPECT_EQ(outside.Records[0].Base, -1.0f);

    // When no acquisition is covered, AttachBaseData returns false.
    CMagSurvey none;
    none.Acquisitions.push_back(AcqSpanning(1000, 1002));
    EXPECT_FALSE(AttachBaseData(none, {file}));
}

TEST(AttachBaseData, OverlappingFilesUseTheFirstBracketingPair) {
    CMagSurvey survey;
    survey.Acquisitions.push_back(AcqSpanning(10, 20));
    // Two files over the same span with different levels: the first bracketing pair in file
    // order is used, except at or after the last collected reading, where the end pair is.
    const std::vector<CMagBase> a{Stamp(10, 0, 100), Stamp(20, 0, 100), Stamp(30, 0, 100)};
    const std::vector<CMagBase> b{Stamp(10, 0, 900), Stamp(20, 0, 900), Stamp(30, 0, 900)};
    ASSERT_TRUE(AttachBaseData(survey, {a, b}));
    const auto& records = survey.Acquisitions.front().Records;
    // The records at 10–19 s take file a's level of 100. Only the last record, at 20 s, takes file
    // b's 900.
    for (std::size_t i = 0; i + 1 < records.size(); ++i) EXPECT_FLOAT_EQ(records[i].Base, 100.0f);
    EXPECT_FLOAT_EQ(records.back().Base, 900.0f);
}

}  // namespace
}  // namespace kv
