// Line edit selection: segment statistics, cutting at recording pauses, chosen segments and the
// disable, enable and add-to-line actions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "model/RecordEdit.h"
#include "processing/EditSelection.h"

namespace kv {
namespace {

constexpr std::int64_t kT0 = 1700000000;

// Readings flown north 1 m apart; times in milliseconds after kT0.
CMagAcq Readings(const std::vector<std::int64_t>& timesMs) {
    CMagAcq a;
    for (size_t i = 0; i < timesMs.size(); ++i) {
        CMagRecord r;
        r.MagValid = true;
        r.TimeSeconds = kT0 + timesMs[i] / 1000;
        r.Milliseconds = static_cast<std::uint16_t>(timesMs[i] % 1000);
        r.LocalY = static_cast<float>(i);
        r.Track = static_cast<float>(i % 3);
        a.Records.push_back(r);
    }
    return a;
}

// Readings every `stepMs`, with the given pauses (ms) inserted before the listed readings.
std::vector<std::int64_t> Times(int n, std::int64_t stepMs,
                                std::vector<std::pair<int, std::int64_t>> pauses = {}) {
    std::vector<std::int64_t> t;
    std::int64_t now = 0;
    for (int i = 0; i < n; ++i) {
        for (auto [at, ms] : pauses)
            if (at == i) now += ms - stepMs;
        t.push_back(now);
        now += stepMs;
    }
    return t;
}

SelectionSegment Select(const CMagAcq& acq, int first, int last, int gapFactor = 10) {
    SelectionSegment s;
    s.Acquisition = &acq;
    for (int i = first; i <= last; ++i) s.Records.push_back(i);
    s.GapFactor = gapFactor;
    return s;
}

TEST(SegmentStats, MediansAndFarPair) {
    CMagAcq a = Readings({0, 1000, 3000, 4000, 8000});
    a.Records[4].LocalY = 2.0f;  // back towards the start: the far pair is 0..3
    SelectionSegment s = Select(a, 0, 4);
    SegmentStats(s);
    EXPECT_EQ(s.Length, 3.0);
    EXPECT_EQ(s.FarFirst, 0);
    EXPECT_EQ(s.FarSecond, 3);
    EXPECT_DOUBLE_EQ(s.MedianInterval, 1.5);  // intervals 1, 2, 1, 4
    EXPECT_DOUBLE_EQ(s.MedianSpacing, 1.0);   // spacings 1, 1, 1, 1
    EXPECT_DOUBLE_EQ(s.MedianAzimuth, 0.5);   // tracks 0, 1, 2, 0 of all but the last
    // Ties keep the first pair found.
    CMagAcq square = Readings({0, 1000, 2000, 3000});
    const float xy[4][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        square.Records[i].LocalX = xy[i][0];
        square.Records[i].LocalY = xy[i][1];
    }
    SelectionSegment q = Select(square, 0, 3);
    SegmentStats(q);
    EXPECT_EQ(q.FarFirst, 0);
    EXPECT_EQ(q.FarSecond, 1);
    SelectionSegment one = Select(a, 2, 2);
    SegmentStats(one);
    EXPECT_EQ(one.MedianInterval, 0.0);
    EXPECT_EQ(one.FarFirst, -1);
}

// Every pair in selection order, single-precision distances, first pair kept on ties.
struct FarPairRef {
    float length = -1.0f;
    int first = -1, second = -1;
};
FarPairRef BruteFarPair(const CMagAcq& a, const std::vector<int>& sel) {
    FarPairRef ref;
    for (size_t i = 0; i < sel.size(); ++i)
        for (size_t j = i + 1; j < sel.size(); ++j) {
            const CMagRecord& p = a.Records[size_t(sel[i])];
            const CMagRecord& q = a.Records[size_t(sel[j])];
            const float dx = p.LocalX - q.LocalX, dy = p.LocalY - q.LocalY;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > ref.length) ref = {d, sel[i], sel[j]};
        }
    return ref;
}

TEST(SegmentStats, FarPairOfEveryLayoutIsTheFirstLongestPair) {
    // Layouts where skipping readings early could lose the pair or its tie order: a ferry from the
    // middle before a lawnmower, an orbit (every reading has a partner across), a grid full of
    // equal distances, readings stacked on one spot, far-off coordinates.
    auto ferryAndMower = [](int i) -> std::pair<float, float> {
        if (i < 40) return {100.0f - 2.0f * i, 100.0f - 2.0f * i};
        const int k = i - 40, line = k / 50, p = k % 50;
        return {line * 20.0f, line % 2 ? 196.0f - p * 4.0f : p * 4.0f};
    };
    auto orbit = [](int i) -> std::pair<float, float> {
        const double t = 2.0 * 3.14159265358979 * i / 240.0;
        return {float(50.0 * std::cos(t)), float(50.0 * std::sin(t))};
    };
    auto grid = [](int i) -> std::pair<float, float> { return {float(i % 7), float((i / 7) % 5)}; };
    auto stacked = [](int) -> std::pair<float, float> { return {3.0f, -4.0f}; };
    auto farOff = [](int i) -> std::pair<float, float> {
        return {250000.0f + float(i % 13) * 0.37f, -180000.0f + float(i % 11) * 0.53f};
    };
    struct Case {
        const char* what;
        std::function<std::pair<float, float>(int)> at;
        int count;
    } cases[] = {{"ferry and lawnmower", ferryAndMower, 440},
                 {"orbit", orbit, 240},
                 {"grid", grid, 70},
                 {"stacked", stacked, 12},
                 {"far off", farOff, 143}};
    for (const auto& c : cases) {
        CMagAcq a = Readings(Times(c.count, 100));
        for (int i = 0; i < c.count; ++i) {
            a.Records[size_t(i)].LocalX = c.at(i).first;
            a.Records[size_t(i)].LocalY = c.at(i).second;
        }
        SelectionSegment s = Select(a, 0, c.count - 1);
        const FarPairRef ref = BruteFarPair(a, s.Records);
        SegmentStats(s);
        EXPECT_EQ(s.Length, double(ref.length)) << c.what;
        EXPECT_EQ(s.FarFirst, ref.first) << c.what;
        EXPECT_EQ(s.FarSecond, ref.second) << c.what;
    }
}

TEST(SplitSelection, PausesSplitAtGapFactorTimesMedianInterval) {
    struct Case {
        const char* what;
        std::int64_t stepMs, pauseMs;
        int gapFactor;
        size_t segments;
    } cases[] = {
        {"5 s pause, factor 10", 100, 5000, 10, 2},
        {"5 s pause, factor 60", 100, 5000, 60, 1},
        {"pause of exactly the factor", 1000, 10000, 10, 2},
        {"pause just below", 1000, 9999, 10, 1},
    };
    for (const auto& c : cases) {
        CMagAcq a = Readings(Times(40, c.stepMs, {{25, c.pauseMs}}));
        SelectionSegment s = Select(a, 0, 39, c.gapFactor);
        SplitSelection(s, true);
        ASSERT_EQ(s.SubSegments.size(), c.segments) << c.what;
        if (c.segments == 2) {
            EXPECT_EQ(s.SubSegments[0].Records.back(), 24) << c.what;
            EXPECT_EQ(s.SubSegments[1].Records.front(), 25) << c.what;
            EXPECT_EQ(s.SubSegments[1].GapFactor, kDefaultGapFactor);
            EXPECT_EQ(s.Longest, 0);
        }
    }
}

TEST(SplitSelection, WithoutSplittingAndTooSmall) {
    CMagAcq a = Readings(Times(30, 100, {{10, 5000}}));
    SelectionSegment s = Select(a, 0, 29);
    SplitSelection(s, false);
    ASSERT_EQ(s.SubSegments.size(), 1u);
    EXPECT_EQ(s.SubSegments[0].Records, s.Records);
    EXPECT_EQ(s.SubSegments[0].FarSecond, 29);
    EXPECT_EQ(s.Longest, 0);
    SelectionSegment orphan;  // no acquisition: nothing to measure, nothing to split
    orphan.Records = {1, 2, 3};
    SplitSelection(orphan, true);
    EXPECT_TRUE(orphan.SubSegments.empty());
    SelectionSegment one = Select(a, 3, 3);
    SplitSelection(one, true);
    EXPECT_TRUE(one.SubSegments.empty());
    EXPECT_EQ(one.Longest, -1);
    // Times near 1.7e9 s carry about 2e-7 s of double rounding.
    EXPECT_NEAR(SelectionDuration(s), 2.9 + 4.9, 1e-6);
}

TEST(ChosenSegments, TableSelectionRules) {
    struct Case {
        std::vector<int> rows;
        std::vector<int> chosen;
    } cases[] = {
        {{2}, {1}},   {{3, 1}, {0, 2}}, {{1, 2, 3}, {0, 1, 2}}, {{0, 1}, {}},  // header row
        {{3, 4}, {}},  // reaches the empty rows
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ChosenSegments(c.rows, 3), c.chosen);
}

// Three pieces: 0-9, 10-19, 20-29 separated by 5 s pauses.
CMagAcq ThreePieces() {
    return Readings(Times(30, 100, {{10, 5000}, {20, 5000}}));
}

TEST(ApplySelectionEnable, ChosenGetTheActionOthersTheOpposite) {
    CMagAcq a = ThreePieces();
    a.Records[2].MagValid = false;
    a.Records[15].MagValid = false;
    SelectionSegment s = Select(a, 0, 29);
    SplitSelection(s, true);
    ASSERT_EQ(s.SubSegments.size(), 3u);
    a.UndoList = {99};
    ApplySelectionEnable(a, s, {1}, false);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(a.Records[i].MagValid, i < 10 || i >= 20) << i;
    // The batch lists record 2 (enabled) and 10..19 except 15 (disabled); undo restores.
    EXPECT_EQ(a.UndoList.size(), 10u);
    UndoBatch(a);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(a.Records[i].MagValid, i != 2 && i != 15) << i;

    CMagAcq b = ThreePieces();
    SelectionSegment t = Select(b, 0, 29);
    SplitSelection(t, true);
    ApplySelectionEnable(b, t, {}, false);  // none chosen: all
    for (const auto& r : b.Records) EXPECT_FALSE(r.MagValid);
    ApplySelectionEnable(b, t, {0, 2}, true);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(b.Records[i].MagValid, i < 10 || i >= 20) << i;
}

TEST(AddSelectionToLine, SpansTheChosenSegments) {
    CMagSurvey s;
    s.Acquisitions.push_back(ThreePieces());
    CMagAcq& a = s.Acquisitions.front();
    SelectionSegment sel = Select(a, 0, 29);
    SplitSelection(sel, true);
    int index = AddSelectionToLine(s, a, 0, sel, {0, 2});
    ASSERT_EQ(index, 0);
    EXPECT_EQ(s.Lines[0].StartIndex, 0);
    EXPECT_EQ(s.Lines[0].EndIndex, 29);
    EXPECT_EQ(s.Lines[0].Name, "");

    // The middle piece alone overlaps the line above and so replaces it.
    index = AddSelectionToLine(s, a, 0, sel, {1});
    EXPECT_EQ(index, 0);
    ASSERT_EQ(s.Lines.size(), 1u);
    EXPECT_EQ(s.Lines[0].StartIndex, 10);
    EXPECT_EQ(s.Lines[0].EndIndex, 19);

    // Nothing chosen: the far pair of the whole selection, taken without splitting.
    SelectionSegment part = Select(a, 22, 27);
    SplitSelection(part, false);
    index = AddSelectionToLine(s, a, 0, part, {});
    EXPECT_EQ(index, 1);
    EXPECT_EQ(s.Lines[1].StartIndex, 22);
    EXPECT_EQ(s.Lines[1].EndIndex, 27);

    SelectionSegment single = Select(a, 5, 5);
    SplitSelection(single, true);
    EXPECT_EQ(AddSelectionToLine(s, a, 0, single, {}), -1);
}

}  // namespace
}  // namespace kv
