#include <gtest/gtest.h>

#include "common/Text.h"
#include "export/ExportFixture.h"
#include "export/TextExport.h"
#include "export/XyzExport.h"
#include "imaging/SurveyFixture.h"

namespace kv {
namespace {

using namespace fixture;

std::vector<std::string> Pieces(const std::string& row) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t next; (next = row.find(", ", at)) != std::string::npos; at = next + 2)
        out.push_back(row.substr(at, next - at));
    out.push_back(row.substr(at));
    return out;
}

TEST(Xyz, RowsEveryTwoMetresBelowTheLineLength) {
    CMagSurvey s;
    // Records at 0, 4.75 and 9.5 m north of the corner.
    AddFlightLine(s, StraightFlight("A", 0, 0, 0, 4.75, 3, [](int k) { return 100.0f + k; }), "L7");
    const auto rows = BuildXyzRows(s, 2.0);
    ASSERT_EQ(rows.size(), 6u);  // header and 0, 2, 4, 6, 8 m
    EXPECT_EQ(rows[0], "Line_ID,  Latitude, Longitude, Easting, Northing, Total_Field(nT)");
    const auto first = Pieces(rows[1]);
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], "L7");
    EXPECT_EQ(first[1], FormatFixed(kLat, 8));
    EXPECT_EQ(first[3], "0.00");
    EXPECT_EQ(first[4], "0.00");
    EXPECT_EQ(first[5], "100.00");
    const auto last = Pieces(rows[5]);
    EXPECT_EQ(last[4], "8.00");
    EXPECT_EQ(last[5], FormatFixed(100.0f + 8.0f / 4.75f, 2));
    EXPECT_DOUBLE_EQ(s.Lines[0].ResampleSpace, 2.0);
}

TEST(Xyz, OppositeLineRunsFromItsEnd) {
    CMagSurvey s;
    AddFlightLine(s, StraightFlight("A", 0, 0, 0, 5, 3, Constant), "L1");
    // Flown south from 10 m north, 20 m east: written from its last record, heading north.
    AddFlightLine(s, StraightFlight("B", 20, 10, 180, 5, 3, [](int k) { return 10.0f * k; }), "L2");
    const auto rows = BuildXyzRows(s, 4.0);
    ASSERT_EQ(rows.size(), 7u);  // 0, 4, 8 m on each 10 m line
    EXPECT_TRUE(s.Lines[1].Reversed);
    struct Expected {
        double east, north, value;
    } expected[] = {{20, 0, 20}, {20, 4, 12}, {20, 8, 4}};
    for (int k = 0; k < 3; ++k) {
        const auto p = Pieces(rows[4 + k]);
        EXPECT_EQ(p[0], "L2");
        EXPECT_NEAR(ToDouble(p[3]), expected[k].east, 0.011) << k;  // cm rounding of the text
        EXPECT_NEAR(ToDouble(p[4]), expected[k].north, 0.011) << k;
        EXPECT_NEAR(ToDouble(p[5]), expected[k].value, 0.011) << k;
    }
}

TEST(Xyz, TenAndHundredFortyFiveDegreesAreNotOpposite) {
    CMagSurvey s;
    AddFlightLine(s, StraightFlight("A", 0, 0, 10, 5, 3, Constant), "L1");
    AddFlightLine(s, StraightFlight("B", 50, 50, 145, 5, 3, Constant), "L2");
    AddFlightLine(s, StraightFlight("C", 90, 50, 146, 5, 3, Constant), "L3");
    s.Lines[0].Azimuth = 10;
    s.Lines[1].Azimuth = 145;
    s.Lines[2].Azimuth = 146;
    BuildXyzRows(s, 2.0);
    EXPECT_FALSE(s.Lines[1].Reversed);
    EXPECT_TRUE(s.Lines[2].Reversed);
}

// Points lie on the straight line from the start record, so a line that leaves the flown
// track's bounding box gives negative eastings.
TEST(Xyz, PointsWestOfTheCornerHaveNegativeEastings) {
    CMagSurvey s;
    auto acq = StraightFlight("A", 10, 0, 0, 5, 5, Constant);
    acq.Records[2].Longitude += 0.0005;  // the flown track bulges east; the corner stays
    AddFlightLine(s, acq, "L1");
    s.Lines[0].Azimuth = 315;  // the line's direction points north-west
    const auto rows = BuildXyzRows(s, 5.0);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(Pieces(rows.back())[3].front(), '-');
}

TEST(Xyz, SingleEnabledRecordAndFileEnding) {
    ScratchFolder dir;
    CMagSurvey s;
    auto acq = StraightFlight("A", 0, 0, 90, 5, 4, Constant);
    for (auto& r : acq.Records) r.MagValid = false;
    acq.Records[2].MagValid = true;
    AddFlightLine(s, acq, "L1");
    s.Lines[0].StartIndex = 2;
    auto rows = BuildXyzRows(s, 2.0);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(WriteTextLines(dir.File("a.xyz"), rows), "");
    const std::string text = ReadAll(dir.File("a.xyz"));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(WriteTextLines("/nonexistent-folder/a.xyz", rows),
              "Cannot open file:/nonexistent-folder/a.xyz (No such file or directory)");

    // A line whose records are all disabled writes no row.
    s.Acquisitions.front().Records[2].MagValid = false;
    EXPECT_EQ(BuildXyzRows(s, 2.0).size(), 1u);
}

}  // namespace
}  // namespace kv
