// Survey line statistics, listing and the add-or-replace rule.
#include <gtest/gtest.h>

#include "processing/SurveyLines.h"

namespace kv {
namespace {

// n readings flown due north, 1 m apart in the local plane.
CMagAcq NorthRun(int n, float mag0 = 50000.0f) {
    // NorthRun sets record i to Mag mag0 + i, marks every reading valid and keeps LocalX at 10.
    // Tests that need other values overwrite them afterwards.
    CMagAcq a;
    for (int i = 0; i < n; ++i) {
        CMagRecord r;
        r.MagValid = true;
        // Latitude rises by 1e-5 degree per reading, so 101 readings span 1e-3 degree. The
        // geometry test measures that span.
        r.Latitude = 45.0 + i * 1e-5;
        r.Longitude = 7.0;
        r.LocalX = 10.0f;
        r.LocalY = static_cast<float>(i);
        r.Mag = mag0 + i;
        a.Records.push_back(r);
    }
    return a;
}

// With an even count the median is the lower middle value. Sorted {1,2,3,4} gives 2 while the mean
// is 2.5. The disabled 100 in the third case counts toward neither value nor the count.
TEST(ComputeLineStats, MedianIsTheLowerMiddleOfEnabledValues) {
    struct Case {
        std::vector<float> mags;
        std::vector<bool> enabled;
        double median, mean;
        int count;
    } cases[] = {
        {{3, 1, 2}, {true, true, true}, 2, 2, 3},
        {{4, 1, 3, 2}, {true, true, true, true}, 2, 2.5, 4},
        {{4, 1, 3, 2, 100}, {true, true, true, true, false}, 2, 2.5, 4},
        {{7}, {true}, 7, 7, 1},
    };
    for (const auto& c : cases) {
        CMagAcq a = NorthRun(static_cast<int>(c.mags.size()));
        for (size_t i = 0; i < c.mags.size(); ++i) {
            a.Records[i].Mag = c.mags[i];
            a.Records[i].MagValid = c.enabled[i];
        }
        SurveyLine l;
        // The end index is inclusive, so 0..size-1 covers every record. AcqIndex 3 and the name
        // "N" must come back unchanged on the line.
        ASSERT_TRUE(ComputeLineStats(l, a, 3, 0, int(c.mags.size()) - 1, "N"));
        EXPECT_EQ(l.MedianMag, c.median);
        EXPECT_DOUBLE_EQ(l.MeanMag, c.mean);
        EXPECT_EQ(l.EnabledCount, c.count);
        EXPECT_EQ(l.AcqIndex, 3);
        EXPECT_EQ(l.Name, "N");
        // The line stores the address of the acquisition it was computed from, compared here as a
        // pointer.
        EXPECT_EQ(l.Acquisition, &a);
    }
}

TEST(ComputeLineStats, GeometryFromFirstAndLastReading) {
    CMagAcq a = NorthRun(101);
    // Only the last reading moves east, to 30. MidX is then (10+30)/2 = 20 and MidY is (0+100)/2 =
    // 50. Longitude is unchanged, so the azimuth stays due north.
    a.Records[100].LocalX = 30.0f;
    SurveyLine l;
    ASSERT_TRUE(ComputeLineStats(l, a, 0, 0, 100, ""));
    EXPECT_NEAR(l.Azimuth, 0.0, 1e-6);
    EXPECT_NEAR(l.Length, 111.1, 0.2);  // 1e-3 degree of latitude at 45 N
    EXPECT_DOUBLE_EQ(l.MidX, 20.0);
    EXPECT_DOUBLE_EQ(l.MidY, 50.0);
}

// When no reading is enabled the call returns false. It still records the start index and a zero
// count, but leaves the mean and median at their earlier values.
TEST(ComputeLineStats, AllDisabledKeepsPreviousStatistics) {
    CMagAcq a = NorthRun(10);
    for (auto& r : a.Records) r.MagValid = false;
    SurveyLine l;
    l.MeanMag = 11.0;
    l.MedianMag = 12.0;
    EXPECT_FALSE(ComputeLineStats(l, a, 0, 2, 5, "X"));
    EXPECT_EQ(l.EnabledCount, 0);
    EXPECT_EQ(l.MeanMag, 11.0);
    EXPECT_EQ(l.MedianMag, 12.0);
    EXPECT_EQ(l.StartIndex, 2);
}

TEST(ComputeLineStats, RangeOutsideTheReadingsIsRefused) {
    CMagAcq a = NorthRun(10);
    // Three refused ranges: a negative start, an end one past the last of 10 readings, and a start
    // after the end. Each refusal leaves the line's old name in place.
    for (auto [s, e] : {std::pair{-1, 3}, {0, 10}, {5, 4}}) {
        SurveyLine l;
        l.Name = "kept";
        EXPECT_FALSE(ComputeLineStats(l, a, 0, s, e, "new"));
        EXPECT_EQ(l.Name, "kept");
    }
}

// The new line spans 100..200 of acquisition 0. Sharing only an endpoint is not an overlap, and a
// range stored high to low is still compared as an interval. A line on acquisition 1 is never
// replaced, even when its indices overlap.
TEST(AddLine, ReplacesOnlyAnOverlappingLineOfTheSameAcquisition) {
    struct Case {
        const char* what;
        int existingAcq, existingStart, existingEnd;
        bool replaced;
    } cases[] = {
        {"overlapping 150-300", 0, 150, 300, true},
        {"touching at 200", 0, 200, 300, false},
        {"touching at 100", 0, 20, 100, false},
        {"inside", 0, 120, 130, true},
        {"covering", 0, 50, 350, true},
        {"stored high to low", 0, 300, 150, true},
        {"other acquisition", 1, 150, 300, false},
    };
    for (const auto& c : cases) {
        CMagSurvey s;
        s.Acquisitions.push_back(NorthRun(400));
        s.Acquisitions.push_back(NorthRun(400));
        SurveyLine other;
        other.AcqIndex = 1;
        other.StartIndex = 0;
        other.EndIndex = 10;  // no overlap with 100-200 in acquisition 0 either way
        other.Name = "first";
        s.Lines.push_back(other);
        SurveyLine existing;
        existing.AcqIndex = c.existingAcq;
        existing.StartIndex = c.existingStart;
        existing.EndIndex = c.existingEnd;
        existing.Name = "old";
        existing.LevelCorrection = 5.0;
        s.Lines.push_back(existing);

        // A replacement reuses index 1 and keeps two lines. Otherwise the new line is appended at
        // index 2.
        const int index = AddLine(s, s.Acquisitions.front(), 0, 100, 200, "");
        SCOPED_TRACE(c.what);
        EXPECT_EQ(index, c.replaced ? 1 : 2);
        EXPECT_EQ(s.Lines.size(), c.replaced ? 2u : 3u);
        const SurveyLine& l = s.Lines[index];
        EXPECT_EQ(l.StartIndex, 100);
        EXPECT_EQ(l.EndIndex, 200);
        EXPECT_EQ(l.Name, "");
        // The replaced line does not inherit the old LevelCorrection of 5. It carries the new
        // line's zero correction and a ResampleSpace of 2.
        EXPECT_EQ(l.LevelCorrection, 0.0);
        EXPECT_EQ(l.ResampleSpace, 2.0);
        EXPECT_FALSE(l.Reversed);
        // Records 100..200 hold 50100..50200, all enabled. Their 101 values have 50150 in the
        // middle.
        EXPECT_EQ(l.MedianMag, 50150.0);
    }
}

TEST(AddLine, InvalidRangeAddsNothing) {
    CMagSurvey s;
    s.Acquisitions.push_back(NorthRun(50));
    // An end index of 50 is one past the last of 50 readings, so AddLine returns -1.
    EXPECT_EQ(AddLine(s, s.Acquisitions.front(), 0, 10, 50, ""), -1);
    EXPECT_TRUE(s.Lines.empty());
}

// An argument of -1 means the survey's CurrentAcq, and a valid index selects that acquisition's
// lines. An index past the acquisitions, such as 2 or a current of 7, selects every line.
TEST(LinesOfAcquisition, CurrentSingleAndAll) {
    CMagSurvey s;
    s.Acquisitions.resize(2);
    for (int acq : {0, 1, 0, 1, 1}) {
        SurveyLine l;
        l.AcqIndex = acq;
        s.Lines.push_back(l);
    }
    s.CurrentAcq = 1;
    EXPECT_EQ(LinesOfAcquisition(s, 0), (std::vector<int>{0, 2}));
    EXPECT_EQ(LinesOfAcquisition(s, -1), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(LinesOfAcquisition(s, 2), (std::vector<int>{0, 1, 2, 3, 4}));
    s.CurrentAcq = 7;  // out of range: every line
    EXPECT_EQ(LinesOfAcquisition(s, -1).size(), 5u);
}

}  // namespace
}  // namespace kv
