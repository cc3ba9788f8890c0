/*
 * Checks the CSV export. ExportRow writes a fixed layout of fields, with quoted GNSS sentences.
 * ExportValue picks the written value from the level source and base mode. Time-series files
 * number their rows per acquisition, or run one counter across lines. Acquisition files keep the
 * record numbers, never overwrite a file, and read back as the logger's standard layout.
 */
#include <gtest/gtest.h>

#include "export/CsvExport.h"
#include "export/ExportFixture.h"
#include "export/TextExport.h"
#include "imaging/SurveyFixture.h"
#include "import/LoggerCsv.h"

namespace kv {
namespace {

using namespace fixture;

// Fields of a CSV row; the quoted GNSS sentences count as one field each.
int FieldCount(const std::string& row) {
    // Counts commas outside single quotes and adds one, so "a,'b,c'" gives 2 fields. A quoted
    // sentence containing commas therefore counts as one field.
    int fields = 1;
    bool quoted = false;
    for (char ch : row) {
        if (ch == '\'') quoted = !quoted;
        if (ch == ',' && !quoted) ++fields;
    }
    return fields;
}

// A record with a value in each of several column groups: position, magnetometer, compass,
// gyroscope, accelerometer, IMU temperature and track.
CMagRecord SampleRecord() {
    CMagRecord r;
    r.TimeSeconds = 1620050829;
    r.Milliseconds = 45;
    r.MagValid = true;
    r.Latitude = -33.5;
    r.Longitude = 151.25;
    r.Mag = 48000.125f;
    r.CompassX = 12;
    r.GyroscopeY = 0.5f;
    r.AccelerometerZ = 9.80665f;
    r.ImuTemperature = -5;
    r.Track = 87.3f;
    return r;
}

TEST(ExportRow, FieldsFollowTheLoggerLayout) {
    EXPECT_EQ(FieldCount(CsvExportHeader()), 62);
    CMagRecord r = SampleRecord();
    // The plain row holds 19 filled fields, ending in "I", followed by 43 empty ones, for 62 in
    // all, which matches the header.
    const std::string plain = ExportRow(r, {}, 7, 48000.125, 6);
    EXPECT_EQ(plain,
              "7,2021/05/03,14:07:09.045,-33.500000,151.250000,48000.12500,1,12,0,0,0.000,0.500,"
              "0.000,0.00000,0.00000,9.80665,-5.000,87.3,I" +
                  std::string(43, ','));
    EXPECT_EQ(FieldCount(plain), 62);

    // With both sentences present and the record invalid, the row has 36 fields. It ends with the
    // quoted sentence and six empty fields.
    r.MagValid = false;
    const std::string both = ExportRow(r, {kGga, kRmc}, 7, 1.0, 8);
    EXPECT_EQ(FieldCount(both), 36);
    EXPECT_NE(both.find(",1.00000,0,"), std::string::npos);
    EXPECT_NE(both.find(",G,0.900,1,8,545.40,46.90,22.400,0.000, ,A,'$GNGGA"), std::string::npos);
    EXPECT_EQ(both.substr(both.size() - 7), "',,,,,,");

    // A receiver without a fix and a sentence with a wrong checksum leave their columns empty,
    // in place: the sentences themselves are still written.
    const std::string damaged =
        ExportRow(r,
                  {"$GNGGA,,,,,,0,00,99.99,,,,,,*56",
                   "$GNRMC,140709.00,A,4506.00000,N,07512.00000,W,10.500,54.70,030521,,,A*69"},
                  7, 1.0, 8);
    EXPECT_EQ(FieldCount(damaged), 36);
    EXPECT_NE(damaged.find(",G,99.990,0,0,,,,,,,'$GNGGA,,,,,,0,00,99.99,,,,,,*56','$GNRMC"),
              std::string::npos)
        << damaged;

    // one sentence only: the empty form, still "G"
    const std::string one = ExportRow(r, {kGga, {}}, 7, 1.0, 8);
    EXPECT_EQ(one.substr(one.size() - 44), "G" + std::string(43, ','));
}

// Source 0 adds the 2.5 offset to Mag: 48002.5. Source 1 adds it to FltMag: 47992.5. Source 2
// subtracts Base and adds 100 and 2.5, from Mag in base mode 2 (50 + 102.5 = 152.5) and from
// FltMag in base mode 3 (40 + 102.5 = 142.5). Source 2 in base mode 1, and source 3, give 0.
TEST(ExportValue, BySourceAndBaseMode) {
    CMagRecord r;
    r.Mag = 48000;
    r.FltMag = 47990;
    r.Base = 47950;
    struct Case {
        int source, baseMode;
        float expected;
    } cases[] = {{0, 1, 48002.5f}, {1, 0, 47992.5f}, {2, 2, 152.5f},
                 {2, 3, 142.5f},   {2, 1, 0.0f},     {3, 2, 0.0f}};
    for (const auto& c : cases) {
        CMagAcq acq;
        acq.LevelSource = c.source;
        acq.BaseMode = c.baseMode;
        EXPECT_FLOAT_EQ(ExportValue(acq, r, 2.5, 100.0), c.expected)
            << c.source << "/" << c.baseMode;
    }
}

// Counters of the data rows of a written file.
std::vector<std::string> Counters(const std::string& text) {
    // Skips the header row and takes the text before the first comma of each CRLF-terminated row.
    std::vector<std::string> counters;
    std::size_t at = text.find("\r\n") + 2;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        counters.push_back(text.substr(at, text.find(',', at) - at));
        at = end + 2;
    }
    return counters;
}

// Without lines, the counter is the record index within each acquisition, and invalid records are
// skipped. A writes 0, 2 and 3; B writes 0, 1 and 2.
TEST(TimeSeriesCsv, CountersWithoutLines) {
    ScratchFolder dir;
    CMagSurvey s;
    s.Acquisitions.push_back(StraightFlight("A", 0, 0, 0, 5, 4, Constant));
    s.Acquisitions.push_back(StraightFlight("B", 0, 0, 0, 5, 3, Constant));
    s.Acquisitions.front().Records[1].MagValid = false;
    ASSERT_EQ(WriteTimeSeriesCsv(dir.File("ts.csv"), s), "");
    const std::string text = ReadAll(dir.File("ts.csv"));
    EXPECT_EQ(text.substr(0, CsvExportHeader().size() + 2), CsvExportHeader() + "\r\n");
    EXPECT_EQ(Counters(text), (std::vector<std::string>{"0", "2", "3", "0", "1", "2"}));
}

// With lines, one counter starts at 2 and runs across the lines. The first line writes records 0,
// 2 and 3 (counters 2 to 4). The second writes records 2 to 5 (counters 5 to 8). The line pointing
// at a missing acquisition writes nothing. Record 2 appears once per line, each time with that
// line's correction.
TEST(TimeSeriesCsv, CountersAcrossLinesFromTwo) {
    ScratchFolder dir;
    CMagSurvey s;
    AddFlightLine(s, StraightFlight("A", 0, 0, 0, 5, 6, [](int k) { return 100.0f + k; }), "L1");
    s.Lines[0].EndIndex = 3;
    SurveyLine second = s.Lines[0];
    second.StartIndex = 2;
    second.EndIndex = 5;
    second.LevelCorrection = 10;
    s.Lines.push_back(second);
    SurveyLine stray = second;
    stray.AcqIndex = 4;  // no such acquisition: skipped
    s.Lines.push_back(stray);
    s.Acquisitions.front().Records[1].MagValid = false;
    ASSERT_EQ(WriteTimeSeriesCsv(dir.File("ts.csv"), s), "");
    const std::string text = ReadAll(dir.File("ts.csv"));
    EXPECT_EQ(Counters(text), (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_NE(text.find(",102.00000,"), std::string::npos);  // FltMag 102 on the first line
    EXPECT_NE(text.find(",112.00000,"), std::string::npos);  // the same record, corrected by 10
}

// The error names the path and the system's reason.
TEST(TimeSeriesCsv, UnwritablePathIsReported) {
    CMagSurvey s;
    s.Acquisitions.push_back(StraightFlight("A", 0, 0, 0, 5, 2, Constant));
    EXPECT_EQ(WriteTimeSeriesCsv("/nonexistent-folder/x.csv", s),
              "Cannot open file:/nonexistent-folder/x.csv (No such file or directory)");
}

// A second write to the same name goes to "Flight1(1).csv". A free name such as "Other.csv" is
// returned unchanged.
TEST(AcquisitionCsv, NeverReplacesAFile) {
    ScratchFolder dir;
    const auto records = StraightFlight("Flight1", 0, 0, 0, 5, 3, Constant).Records;
    ASSERT_EQ(WriteAcquisitionCsv(dir.File("Flight1.csv"), records), "");
    ASSERT_EQ(WriteAcquisitionCsv(dir.File("Flight1.csv"), records), "");
    EXPECT_TRUE(Exists(dir.File("Flight1(1).csv")));
    EXPECT_EQ(UniqueFileName(dir.File("Flight1.csv"), "_x"), dir.File("Flight1_x(1).csv"));
    EXPECT_EQ(UniqueFileName(dir.File("Other.csv"), ""), dir.File("Other.csv"));
}

// Counters are one-based record numbers, and the invalid third record is skipped, giving 1, 2, 4,
// 5. Reading the file back yields four records, so back[2] is the record that read 48003 and
// back[3] is the fifth record.
TEST(AcquisitionCsv, KeepsRecordNumbersAndReadsBackAsTheStandardLayout) {
    ScratchFolder dir;
    auto acq = StraightFlight("F", 0, 0, 45, 5, 5, [](int k) { return 48000.0f + k; });
    for (std::size_t i = 0; i < acq.Records.size(); ++i) acq.Records.SetSentences(i, kGga, kRmc);
    acq.Records[2].MagValid = false;
    ASSERT_EQ(WriteAcquisitionCsv(dir.File("F.csv"), acq.Records), "");
    const std::string text = ReadAll(dir.File("F.csv"));
    EXPECT_EQ(Counters(text), (std::vector<std::string>{"1", "2", "4", "5"}));
    EXPECT_EQ(DetectCsvFormat(CsvExportHeader()), 0);
    RecordArray back;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerCsv(dir.File("F.csv"), back, info), "");
    EXPECT_EQ(info.CsvFormat, 0);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_FLOAT_EQ(back[2].Mag, 48003.0f);
    EXPECT_NEAR(back[3].Latitude, acq.Records[4].Latitude, 1e-8);
    EXPECT_EQ(back.GgaSentence(0), kGga);
}

}  // namespace
}  // namespace kv
