// Level correction: the automatic corrections of alternately flown lines, the sort across the
// flight direction, levelled values and the levelled series.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "processing/LevelCorrection.h"

namespace kv {
namespace {

// Builds a line with just the fields these tests vary. LevelCorrection starts at 99, so a line the
// computation never touches keeps 99. A line it sets, even to zero, shows a different value.
SurveyLine Line(double azimuth, double midX, double midY, double median, std::string name = "") {
    SurveyLine l;
    l.Azimuth = azimuth;
    l.MidX = midX;
    l.MidY = midY;
    l.MedianMag = median;
    l.Name = std::move(name);
    l.LevelCorrection = 99.0;
    return l;
}

// Collects line names in their stored order, so a test can see how a call reordered the lines.
std::vector<std::string> Names(const CMagSurvey& s) {
    std::vector<std::string> out;
    for (const auto& l : s.Lines) out.push_back(l.Name);
    return out;
}

// Once sorted by MidX, the medians read 100, 104, 101, 105. Each line is then expected to be
// shifted toward the middle of its pair by the same amount e: lines with sign +1 get -e and lines
// with sign -1 get +e.
TEST(ComputeLevelCorrections, FourAlternatingNorthSouthLines) {
    CMagSurvey s;
    // Stored out of order: the computation sorts them west to east first.
    s.Lines = {Line(180, 300, 0, 105, "d"), Line(0, 0, 0, 100, "a"), Line(0, 200, 0, 101, "c"),
               Line(180, 100, 0, 104, "b")};
    ComputeLevelCorrections(s, false);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"a", "b", "c", "d"}));
    // e is half the mean absolute difference of neighbouring medians: |104-100| + |101-104| +
    // |105-101| = 11, divided by 3 pairs and halved, about 1.8333.
    const double e = 0.5 * 11.0 / 3.0;  // pair differences 4, 3, 4
    // Lines heading like the first sorted line (azimuth 0) get -1; the opposite heading (180) gets
    // +1.
    const int signs[] = {-1, 1, -1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.Lines[i].DirectionSign, signs[i]);
        EXPECT_DOUBLE_EQ(s.Lines[i].LevelCorrection, -signs[i] * e);
        // NextLineDistance is the gap to the next line in sorted order, 100 between MidX 0, 100,
        // 200 and 300. The last line has no successor and gets 0.
        EXPECT_DOUBLE_EQ(s.Lines[i].NextLineDistance, i < 3 ? 100.0 : 0.0);
    }
    EXPECT_NEAR(s.Lines[0].LevelCorrection, 1.8333, 1e-4);
    // The flag passed in is stored on the survey.
    EXPECT_FALSE(s.RemoveMedian);
}

// With median removal, each correction is minus the line's own median, whatever its neighbours.
// For example, 48123.4 gets -48123.4 and -20.5 gets +20.5, and a zero median stays 0.
TEST(ComputeLevelCorrections, RemoveMedianMovesEveryLineToZero) {
    CMagSurvey s;
    s.Lines = {Line(0, 0, 0, 48123.4), Line(180, 10, 0, -20.5), Line(0, 20, 0, 0.0)};
    ComputeLevelCorrections(s, true);
    EXPECT_TRUE(s.RemoveMedian);
    EXPECT_DOUBLE_EQ(s.Lines[0].LevelCorrection, -48123.4);
    EXPECT_DOUBLE_EQ(s.Lines[1].LevelCorrection, 20.5);
    EXPECT_DOUBLE_EQ(s.Lines[2].LevelCorrection, 0.0);
}

TEST(ComputeLevelCorrections, SameDirectionAndSingleLine) {
    CMagSurvey s;
    // Headings 10, 15 and 5 all lie under 30 degrees from the first. They form one group with sign
    // -1, so there is no opposite direction to compare, and the correction is set to 0 instead of
    // staying at 99.
    s.Lines = {Line(10, 0, 0, 100), Line(15, 10, 0, 130), Line(5, 20, 0, 90)};
    ComputeLevelCorrections(s, false);
    for (const auto& l : s.Lines) {
        EXPECT_EQ(l.DirectionSign, -1);
        EXPECT_EQ(l.LevelCorrection, 0.0);
    }
    CMagSurvey one;
    // A single line has no neighbour. The flag is still stored, but the correction keeps its
    // initial 99 even with median removal asked for.
    one.Lines = {Line(0, 0, 0, 100)};
    ComputeLevelCorrections(one, true);
    EXPECT_TRUE(one.RemoveMedian);
    EXPECT_EQ(one.Lines[0].LevelCorrection, 99.0);  // unchanged
}

// The split compares the plain difference of the two azimuths against 30, inclusive, not the angle
// between the headings. So 29.9 stays with the first line while 30 and 180 join the other group.
TEST(ComputeLevelCorrections, DirectionGroupUsesTheUnfoldedGap) {
    struct Case {
        double first, other;
        int sign;
    } cases[] = {
        {5, 355, 1},  // |5 - 355| = 350 >= 30, although the headings are 10 degrees apart
        {355, 5, 1}, {0, 29.9, -1},  {0, 30, 1},
        {0, 180, 1}, {-10, 350, -1},  // the same heading once reduced to [0, 360)
    };
    for (const auto& c : cases) {
        CMagSurvey s;
        // None of these headings falls in the east-west band, so the line at MidX 0 sorts first
        // and its heading is the reference for the second.
        s.Lines = {Line(c.first, 0, 0, 0), Line(c.other, 1, 0, 0)};
        ComputeLevelCorrections(s, false);
        EXPECT_EQ(s.Lines[1].DirectionSign, c.sign) << c.first << " " << c.other;
    }
}

// Around 90 degrees the east-west band is open at its limits: 75.5 and 104.9 sort by northing
// while 75 and 105 sort by easting. 270 also sorts by northing.
TEST(SortLinesForLeveling, EastWestByNorthingOthersByEasting) {
    struct Case {
        double azimuth;
        bool byNorthing;
    } cases[] = {{90, true},   {270, true}, {75.5, true}, {104.9, true}, {75, false},
                 {105, false}, {10, false}, {190, false}, {0, false}};
    // Easting ascending gives x0, x1, x2 and northing ascending gives x2, x1, x0. So the first and
    // last names show which key the sort used.
    for (const auto& c : cases) {
        // Easting ascending, northing descending: the key used decides the order.
        std::vector<SurveyLine> lines = {Line(c.azimuth, 2, 0, 0, "x2"),
                                         Line(c.azimuth, 0, 2, 0, "x0"),
                                         Line(c.azimuth, 1, 1, 0, "x1")};
        SortLinesForLeveling(lines);
        const std::string first = lines[0].Name, last = lines[2].Name;
        EXPECT_EQ(first, c.byNorthing ? "x2" : "x0") << c.azimuth;
        EXPECT_EQ(last, c.byNorthing ? "x0" : "x2") << c.azimuth;
    }
}

TEST(SortLinesForLeveling, MixedDirectionsKeepEveryLine) {
    // East-west and north-south lines together do not form a consistent order; the sort must
    // still return each line exactly once.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> az(0, 360), pos(-1000, 1000);
    std::vector<SurveyLine> lines;
    for (int i = 0; i < 2000; ++i)
        lines.push_back(Line(az(rng), pos(rng), pos(rng), 0, std::to_string(i)));
    // Each name carries the line's original index, so std::stoi can recover it after the shuffle
    // of the sort.
    auto sorted = lines;
    SortLinesForLeveling(sorted);
    ASSERT_EQ(sorted.size(), lines.size());
    std::vector<int> ids;
    for (const auto& l : sorted) ids.push_back(std::stoi(l.Name));
    // Sorting the recovered ids and matching them against 0..1999 catches both a lost line and a
    // duplicated one.
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(ids[i], i);
}

// Sets just the three acquisition fields that the leveling tests vary.
CMagAcq AcqWith(int levelSource, int baseMode, bool hasBase) {
    CMagAcq a;
    a.LevelSource = levelSource;
    a.BaseMode = baseMode;
    a.HasBase = hasBase;
    return a;
}

TEST(LevelledValue, BySource) {
    CMagRecord r;
    r.Mag = 48000.0f;
    r.FltMag = 47990.0f;
    r.Base = 47950.0f;
    SurveyLine l;
    l.LevelCorrection = 2.5;
    struct Case {
        int source, baseMode;
        bool hasBase;
        double expected;
    } cases[] = {
        {0, 3, false, 47902.5},                     // Mag + correction - offset
        {1, 3, false, 47892.5},                     // FltMag + correction - offset
        {2, 2, true, 152.5},                        // Mag - Base + offset + correction
        {2, 3, true, 142.5},                        // FltMag - Base + offset + correction
        {2, 3, false, 0.0},                         // no base data
        {2, 1, true, 0.0},                          // base not used for correction
        {2, 0, true, 0.0},      {3, 3, true, 0.0},  // unknown source
    };
    // The fourth argument, 100, is the offset. For example, source 2 with base mode 3 gives 47990
    // - 47950 + 100 + 2.5 = 142.5.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LevelledValue(AcqWith(c.source, c.baseMode, c.hasBase), r, l, 100.0),
                         c.expected)
            << c.source << " " << c.baseMode << " " << c.hasBase;
}

TEST(LevelledSeries, CurrentAcquisitionLinesInSurveyOrder) {
    CMagSurvey s;
    for (int a = 0; a < 2; ++a) {
        CMagAcq acq;
        acq.LevelSource = 0;
        for (int i = 0; i < 6; ++i) {
            CMagRecord r;
            r.TimeSeconds = 1700000000 + i;
            r.Milliseconds = 250;
            r.Mag = 100.0f * (a + 1) + i;
            r.MagValid = i != 3;
            acq.Records.push_back(r);
        }
        s.Acquisitions.push_back(acq);
    }
    auto line = [&](int acq, int start, int end, double corr) {
        SurveyLine l;
        l.Acquisition = s.AcqAt(acq);
        l.AcqIndex = acq;
        l.StartIndex = start;
        l.EndIndex = end;
        l.LevelCorrection = corr;
        s.Lines.push_back(l);
    };
    // Lines are added out of record order and one belongs to acquisition 0. The series keeps only
    // the current acquisition's lines, in their order in Lines: records 4, 5, 2, 3.
    line(1, 4, 5, 1.0);
    line(0, 0, 1, 0.0);
    line(1, 2, 3, -1.0);
    s.CurrentAcq = 1;
    s.BaseCorrectedOffset = 10.0;
    auto series = LevelledSeries(s);
    EXPECT_EQ(series.Title, "Lvl by Raw");
    ASSERT_EQ(series.Points.size(), 4u);
    // Raw source is Mag + correction - offset. For example, record 4 of acquisition 1 is 204 + 1 -
    // 10 = 195, and record 2 is 202 - 1 - 10 = 191.
    const float values[] = {195.0f, 196.0f, 191.0f, 192.0f};
    const int records[] = {4, 5, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(series.Points[i].Value, values[i]);
        // TimeS adds the milliseconds to the whole seconds, so 250 ms becomes 0.25.
        EXPECT_DOUBLE_EQ(series.Points[i].TimeS, 1700000000 + records[i] + 0.25);
        // Record 3 still yields a point, flagged invalid rather than dropped.
        EXPECT_EQ(series.Points[i].Valid, records[i] != 3);
    }
    // Source 3 gets an empty title, as it has no levelled value.
    const char* titles[] = {"Lvl by Raw", "Lvl by Flt", "Lvl by Base", ""};
    for (int src = 0; src < 4; ++src) {
        s.AcqAt(1)->LevelSource = src;
        EXPECT_EQ(LevelledSeries(s).Title, titles[src]);
    }
    // With no current acquisition the series is empty.
    s.CurrentAcq = -1;
    EXPECT_TRUE(LevelledSeries(s).Points.empty());
}

TEST(ApplyLevelSource, AllOnlyWhereBaseModeIsSetCurrentAlways) {
    CMagSurvey s;
    s.Acquisitions = {AcqWith(1, 3, false), AcqWith(1, 0, false), AcqWith(1, 0, false)};
    s.CurrentAcq = 1;
    // Applied to all, only acquisition 0 (base mode 3) takes source 0. Acquisitions with base mode
    // 0 keep their source, the current one included.
    ASSERT_TRUE(ApplyLevelSource(s, 0, true));
    EXPECT_EQ(s.AcqAt(0)->LevelSource, 0);
    EXPECT_EQ(s.AcqAt(1)->LevelSource, 1);
    // Applied to the current acquisition alone, its base mode of 0 does not matter and the others
    // are left as they were.
    ASSERT_TRUE(ApplyLevelSource(s, 2, false));
    EXPECT_EQ(s.AcqAt(1)->LevelSource, 2);
    EXPECT_EQ(s.AcqAt(2)->LevelSource, 1);
    // Source 5 is refused.
    EXPECT_FALSE(ApplyLevelSource(s, 5, true));
    s.CurrentAcq = 3;
    // An out-of-range current acquisition makes the call fail even when applying to all, and
    // acquisition 1 keeps source 2.
    EXPECT_FALSE(ApplyLevelSource(s, 0, true));
    EXPECT_EQ(s.AcqAt(1)->LevelSource, 2);
}

}  // namespace
}  // namespace kv
