#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "imaging/AlongLine.h"
#include "imaging/Gridding.h"
#include "imaging/SurveyFixture.h"

namespace kv {
namespace {

using fixture::AddFlightLine;
using fixture::Constant;
using fixture::StraightFlight;

// Two 195 m north-south lines 100 m apart, the second flown south.
CMagSurvey OppositeLines() {
    CMagSurvey s;
    AddFlightLine(s, StraightFlight("A", 0, 0, 0, 5, 40, [](int k) { return 100.0f + k; }), "L1");
    AddFlightLine(s, StraightFlight("B", 100, 195, 180, 5, 40, [](int k) { return 200.0f - k; }),
                  "L2");
    return s;
}

ResampledLine Line(std::vector<float> east, std::vector<float> north, std::vector<float> values) {
    return {std::move(values), std::move(north), std::move(east)};
}

TEST(Prepare, NoLinesGivesNothingAndMarksForGridding) {
    CMagSurvey s;
    CMagImage image;
    image.Grid = {{1, 2}, {3, 4}};
    EXPECT_FALSE(image.Prepare(s, 4, 2.0, 10, 4));
    EXPECT_TRUE(image.Grid.empty());
    EXPECT_TRUE(image.NeedsRegrid);
}

TEST(Prepare, OneLineGivesABlankGridAndNoColourTable) {
    CMagSurvey s;
    AddFlightLine(s, StraightFlight("A", 0, 0, 0, 5, 41, Constant), "L1");
    CMagImage image;
    ASSERT_TRUE(image.Prepare(s, 4, 2.0, 10, 4));
    EXPECT_EQ(image.GridRowCount(), 64);
    for (const auto& row : image.Grid)
        for (float v : row) ASSERT_EQ(v, CMagImage::BlankValue);
    // A range from an empty grid would be a table of infinities saved with the project.
    EXPECT_TRUE(image.Colors.empty());
    EXPECT_FLOAT_EQ(image.ResampleSpace, 2.0f);  // the default distance stays set
}

TEST(Prepare, OppositeLinesMakeAQuadrilateral) {
    CMagSurvey s = OppositeLines();
    CMagImage image;
    std::vector<ResampledLine> lines;
    image.ResampleSpace = 10.0;
    ASSERT_TRUE(GridLines(image, s, 4, 10, 4, lines));
    EXPECT_FALSE(s.Lines[0].Reversed);
    EXPECT_TRUE(s.Lines[1].Reversed);
    EXPECT_DOUBLE_EQ(s.Lines[1].ResampleSpace, 10.0);
    Polygon poly;
    ASSERT_TRUE(BoundaryPolygon(lines, poly));
    ASSERT_EQ(poly.X.size(), 5u);
    const float ex[] = {0, 100, 100, 0, 0}, ny[] = {0, 0, 190, 190, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(poly.X[i], ex[i], 0.01) << i;  // geodesic placement, cm
        EXPECT_NEAR(poly.Y[i], ny[i], 0.01) << i;
    }
    // The reversed line starts at its southern end, with its last value.
    EXPECT_FLOAT_EQ(lines[1].Values.front(), 161.0f);
    ASSERT_TRUE(image.Prepare(s, 4, 2.0, 10, 4));
    EXPECT_EQ(image.Colors.size(), 12u);
    EXPECT_LT(image.ValueMin, image.ValueMax);
    EXPECT_NE(image.Grid[32][32], CMagImage::BlankValue);
    EXPECT_EQ(image.Title, "Total Field");
}

TEST(Prepare, TitlesByPlotType) {
    struct Case {
        int plotType;
        double up, down;
        const char* title;
        const char* unit;
    } cases[] = {{4, 10, 4, "Total Field", "     (nT)"},
                 {8, 10, 4, "Vertical Gradient", "     (nT/m)"},
                 {9, 10, 4, "Upward Continuation(10 m)", "     (nT)"},
                 {10, 10, 4.4, "Downward Continuation(4 m)", "     (nT)"}};
    for (const auto& c : cases) {
        CMagSurvey s = OppositeLines();
        CMagImage image;
        image.ResampleSpace = 3.0;
        ASSERT_TRUE(image.Prepare(s, c.plotType, 2.0, c.up, c.down)) << c.plotType;
        EXPECT_EQ(image.Title, c.title);
        EXPECT_EQ(image.Unit, c.unit);
    }
}

// Upward 10 m at 3 m continues by 3 samples (9 m) on every line; downward 1 m at 2 m by 0.
TEST(LinePoints, ContinuationHeightsRoundToWholeSamples) {
    CMagSurvey s = OppositeLines();
    ContinuationHeights h{10.0, 1.0};
    auto& line = s.Lines[0];
    const auto up = LinePoints(line, false, 9, fixture::kLat, fixture::kLon, 0.0, 3.0, h);
    EXPECT_DOUBLE_EQ(h.Upward, 9.0);
    EXPECT_EQ(h.UpwardSteps, 3);
    const auto expectedUp = UpwardContinue(ResampleLine(line, false, 3.0, 0.0), 3, 3.0);
    EXPECT_EQ(up.Values, expectedUp.Values);
    EXPECT_EQ(up.North.size(), up.Values.size());

    const auto down = LinePoints(line, false, 10, fixture::kLat, fixture::kLon, 0.0, 2.0, h);
    EXPECT_DOUBLE_EQ(h.Downward, 0.0);
    EXPECT_EQ(down.Values, DownwardContinue(ResampleLine(line, false, 2.0, 0.0), 1, 2.0).Values);

    // Heights read from a file that are not numbers continue by the least number of samples.
    ContinuationHeights odd{std::nan(""), std::nan("")};
    EXPECT_FALSE(
        LinePoints(line, false, 9, fixture::kLat, fixture::kLon, 0.0, 3.0, odd).Values.empty());
    EXPECT_EQ(odd.UpwardSteps, 1);
    EXPECT_TRUE(
        LinePoints(line, false, 4, fixture::kLat, fixture::kLon, 0.0, 0.0, odd).Values.empty());

    // The gradient resamples at 1 m and remembers that spacing in the line.
    const auto grad = LinePoints(line, false, 8, fixture::kLat, fixture::kLon, 0.0, 2.0, h);
    EXPECT_DOUBLE_EQ(line.ResampleSpace, 1.0);
    const auto samples = ResampleLine(line, false, 1.0, 0.0).size();  // 195 m at 1 m
    EXPECT_EQ(grad.Values.size(), static_cast<std::size_t>(samples / 2.0 + 0.5));
}

TEST(ResampleLine, DistancesValuesAndDisabledRecords) {
    CMagSurvey s;
    AddFlightLine(s, StraightFlight("A", 0, 0, 90, 1, 4, [](int k) { return 10.0f * k; }), "L");
    auto& acq = s.Acquisitions.front();
    acq.Records[2].MagValid = false;  // records at 0, 1, (2), 3 m
    auto values = ResampleLine(s.Lines[0], false, 2.0, 0.0);
    ASSERT_EQ(values.size(), 2u);  // 0 and 2 m, 4 m is beyond the last record
    EXPECT_NEAR(values[1], 20.0f, 1e-4);
    EXPECT_EQ(ResampleLine(s.Lines[0], true, 2.0, 0.0).front(), 30.0f);

    for (auto& r : acq.Records) r.MagValid = false;
    acq.Records[1].MagValid = true;
    values = ResampleLine(s.Lines[0], false, 2.0, 0.0);
    ASSERT_EQ(values.size(), 1u);  // a single enabled record gives one point
    EXPECT_EQ(values[0], 10.0f);

    acq.Records[1].MagValid = false;
    EXPECT_TRUE(ResampleLine(s.Lines[0], false, 2.0, 0.0).empty());
    CMagImage image;
    EXPECT_FALSE(image.Prepare(s, 4, 2.0, 10, 4));  // no point anywhere
}

// 640 m x 320 m at 64 x 64: nodes every 10 m east and 5 m north, the last column at 630 m;
// the node on a point takes that point's value.
TEST(IdwGrid, StepsAndNodeOnAPoint) {
    std::vector<ResampledLine> lines = {Line({0, 0, 0}, {0, 50, 320}, {1, 2, 3}),
                                        Line({640, 630, 640}, {0, 50, 320}, {4, 77, 6})};
    Polygon poly{{-1, 700, 700, -1, -1}, {-1, -1, 400, 400, -1}};
    CMagImage image;
    image.EastMin = 0;
    image.EastMax = 640;
    image.NorthMin = 0;
    image.NorthMax = 320;
    ASSERT_TRUE(IdwGrid(image, lines, poly));
    EXPECT_EQ(image.Grid[10][63], 77.0f);  // east 630, north 50
    EXPECT_EQ(image.Grid[0][0], 1.0f);
    EXPECT_NE(image.Grid[10][62], 77.0f);
    EXPECT_FLOAT_EQ(image.ValueMax, 77.0f);

    // A resolution read from a file grids whole bitmap words: 65 gives 64 rows and columns.
    image.Resolution = 65;
    ASSERT_TRUE(IdwGrid(image, lines, poly));
    EXPECT_EQ(image.GridRowCount(), 64);
    EXPECT_EQ(image.Grid[0].size(), 64u);
}

// Random points along a few lines: the fast grid equals the plain double-precision grid to
// 1e-5 relative (single-precision distances bound the agreement near 1e-7).
TEST(IdwGrid, MatchesDoubleReference) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> jitter(-3, 3), field(-200, 400);
    std::vector<ResampledLine> lines;
    for (int l = 0; l < 12; ++l) {
        ResampledLine line;
        for (int k = 0; k < 150; ++k) {
            line.East.push_back(l * 40.0f + jitter(gen));
            line.North.push_back(k * 4.0f);
            line.Values.push_back(48000.0f + field(gen));
        }
        lines.push_back(line);
    }
    lines[3].East[20] = 120.0f;  // a point exactly on a node (column 12, row 20 at 10 m steps)
    lines[3].North[20] = 200.0f;
    Polygon poly;
    ASSERT_TRUE(BoundaryPolygon(lines, poly));
    for (int power : {1, 2, 3, 5, 10}) {
        CMagImage fast, plain;
        for (CMagImage* im : {&fast, &plain}) {
            im->Resolution = 64;
            im->IdwPower = power;
            im->EastMin = 0;
            im->EastMax = 640;
            im->NorthMin = 0;
            im->NorthMax = 640;
        }
        ASSERT_TRUE(IdwGrid(fast, lines, poly));
        IdwGridReference(plain, lines, poly);
        double worst = 0;
        int inside = 0;
        ASSERT_EQ(fast.GridRowCount(), 64);
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c) {
                const float a = fast.Grid[r][c], b = plain.Grid[r][c];
                ASSERT_EQ(a == CMagImage::BlankValue, b == CMagImage::BlankValue) << r << "," << c;
                if (b == CMagImage::BlankValue) continue;
                ++inside;
                worst = std::max(worst, std::abs(double(a) - b) / std::abs(double(b)));
            }
        EXPECT_GT(inside, 1000);
        EXPECT_LT(worst, 1e-5) << "power " << power;
        EXPECT_EQ(fast.Grid[20][12], lines[3].Values[20]);
        EXPECT_EQ(plain.Grid[20][12], lines[3].Values[20]);
    }
}

TEST(IdwGrid, ReportsProgressAndCancels) {
    std::vector<ResampledLine> lines = {Line({0, 0}, {0, 100}, {1, 2}),
                                        Line({100, 100}, {0, 100}, {3, 4})};
    Polygon poly;
    ASSERT_TRUE(BoundaryPolygon(lines, poly));
    CMagImage image;
    image.EastMax = image.NorthMax = 100;
    image.Grid = {{5}};
    double last = -1;
    bool increasing = true;
    ASSERT_TRUE(IdwGrid(image, lines, poly, [&](double f) {
        increasing = increasing && f >= last;
        last = f;
        return true;
    }));
    EXPECT_TRUE(increasing);
    EXPECT_DOUBLE_EQ(last, 1.0);

    CMagImage cancelled;
    cancelled.Resolution = 512;
    cancelled.EastMax = cancelled.NorthMax = 100;
    cancelled.Grid = {{5}};
    EXPECT_FALSE(IdwGrid(cancelled, lines, poly, [](double) { return false; }));
    EXPECT_EQ(cancelled.Grid, (std::vector<std::vector<float>>{{5}}));
}

TEST(Prepare, CancelledGriddingKeepsTheOldImage) {
    CMagSurvey s = OppositeLines();
    CMagImage image;
    ASSERT_TRUE(image.Prepare(s, 4, 2.0, 10, 4));
    const auto grid = image.Grid;
    const float eastMax = image.EastMax;
    image.NeedsRegrid = true;
    image.ResampleSpace = 7.0;
    EXPECT_FALSE(image.Prepare(s, 4, 2.0, 10, 4, [](double) { return false; }));
    EXPECT_EQ(image.Grid, grid);
    EXPECT_EQ(image.EastMax, eastMax);
    EXPECT_TRUE(image.NeedsRegrid);
}

TEST(Prepare, CancelAtAnyStageLeavesLinesAndSettingsAsTheyWere) {
    // Stop at the first report (while resampling) and at a later one (while gridding).
    for (int allowed : {0, 2}) {
        CMagSurvey s = OppositeLines();
        for (SurveyLine& l : s.Lines) {
            l.ResampleSpace = 0.25;
            l.Reversed = true;
        }
        CMagImage image;  // ResampleSpace 0: would take the default
        int calls = 0;
        EXPECT_FALSE(image.Prepare(s, 4, 2.0, 10, 4, [&](double) { return calls++ < allowed; }))
            << allowed;
        for (const SurveyLine& l : s.Lines) {
            EXPECT_EQ(l.ResampleSpace, 0.25) << allowed;
            EXPECT_TRUE(l.Reversed) << allowed;
        }
        EXPECT_EQ(image.ResampleSpace, 0.0) << allowed;
        EXPECT_TRUE(image.Colors.empty()) << allowed;
    }
}

TEST(Prepare, BareImageOfAFreshProjectGetsTheDefaultColours) {
    CMagSurvey s = OppositeLines();
    CMagImage image;
    image.BareImage = true;  // as for a ground-overlay picture
    ASSERT_TRUE(image.Prepare(s, 4, 2.0, 10, 4));
    EXPECT_EQ(image.Colors.size(), 12u);
    ASSERT_EQ(image.Levels.size(), 12u);
    EXPECT_FLOAT_EQ(static_cast<float>(image.Levels.front()), image.ValueMin);
}

}  // namespace
}  // namespace kv
