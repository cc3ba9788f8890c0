// Automatic line generation: where flights are cut, how short pieces are absorbed, and the lines
// the survey ends up with.
#include <gtest/gtest.h>

#include <cmath>

#include "processing/AutoLines.h"

namespace kv {
namespace {

// Builds a flight leg by leg in the local plane: each leg's readings follow its track at a
// constant step; the first reading of a leg lies `jump` metres from the previous reading.
class Flight {
public:
    Flight& Leg(int n, float trackDeg, float stepM = 1.0f, float jumpM = 1.0f) {
        const double rad = trackDeg * 3.14159265358979323846 / 180.0;
        for (int i = 0; i < n; ++i) {
            const float d = (acq_.Records.empty() || i > 0) ? stepM : jumpM;
            if (!acq_.Records.empty()) {
                x_ += d * static_cast<float>(std::sin(rad));
                y_ += d * static_cast<float>(std::cos(rad));
            }
            CMagRecord r;
            r.MagValid = true;
            r.Track = trackDeg;
            r.LocalX = x_;
            r.LocalY = y_;
            r.Latitude = 45.0 + y_ * 9e-6;
            r.Longitude = 7.0 + x_ * 1.3e-5;
            r.Mag = 50000.0f + static_cast<float>(acq_.Records.size());
            acq_.Records.push_back(r);
        }
        return *this;
    }
    Flight& Disable(int index) {
        acq_.Records[index].MagValid = false;
        return *this;
    }
    CMagAcq& Acq() { return acq_; }

private:
    CMagAcq acq_;
    float x_ = 0.0f, y_ = 0.0f;
};

using Segs = std::vector<std::pair<int, int>>;

Segs Find(const CMagAcq& acq, int method, double azDiff, double minSpace, double minLen) {
    Segs out;
    for (const auto& s : FindLineSegments(acq, method, azDiff, minSpace, minLen))
        out.push_back({s.Start, s.End});
    return out;
}

TEST(FindLineSegments, StraightFlightIsOneLine) {
    Flight f;
    f.Leg(100, 30.0f);
    for (int method : {0, 1, 2}) EXPECT_EQ(Find(f.Acq(), method, 45, 5, 20), (Segs{{0, 99}}));
}

TEST(FindLineSegments, BreakRules) {
    struct Case {
        const char* what;
        int method;
        float jumpM;      // distance to reading 50
        float trackAt50;  // heading of reading 50 (and after it when `turn`)
        bool turn;        // the new heading is kept after reading 50
        Segs expected;
    } cases[] = {
        {"heading jump of one reading", 0, 1.0f, 90.0f, false, {{0, 49}, {51, 99}}},
        {"heading change of 45 does not break", 0, 1.0f, 45.0f, false, {{0, 99}}},
        {"gap of 5.0 m does not break", 1, 5.0f, 0.0f, false, {{0, 99}}},
        {"gap of 5.1 m breaks", 1, 5.1f, 0.0f, false, {{0, 49}, {51, 99}}},
        {"both: gap without turn", 2, 50.0f, 0.0f, false, {{0, 99}}},
        {"both: turn without gap", 2, 1.0f, 90.0f, true, {{0, 99}}},
        {"both: gap and turn", 2, 50.0f, 90.0f, true, {{0, 49}, {51, 99}}},
    };
    for (const auto& c : cases) {
        Flight f;
        f.Leg(50, 0.0f).Leg(c.turn ? 50 : 1, c.trackAt50, 1.0f, c.jumpM);
        if (!c.turn) f.Leg(49, 0.0f);
        EXPECT_EQ(Find(f.Acq(), c.method, 45, 5, 20), c.expected) << c.what;
    }
}

TEST(FindLineSegments, DisabledReadingsAndEnds) {
    Flight inner;
    inner.Leg(100, 0.0f).Disable(40);
    EXPECT_EQ(Find(inner.Acq(), 0, 45, 5, 20), (Segs{{0, 39}, {41, 99}}));

    Flight leading;  // disabled readings before the first line
    leading.Leg(60, 0.0f).Disable(0).Disable(1);
    EXPECT_EQ(Find(leading.Acq(), 0, 45, 5, 20), (Segs{{2, 59}}));

    // A disabled last reading still closes the line at the last reading.
    Flight lastOff;
    lastOff.Leg(60, 0.0f).Disable(59);
    EXPECT_EQ(Find(lastOff.Acq(), 0, 45, 5, 20), (Segs{{0, 59}}));

    // A line that would open on the last reading is never closed.
    Flight lone;
    lone.Leg(60, 0.0f).Disable(58);
    EXPECT_EQ(Find(lone.Acq(), 0, 45, 5, 0), (Segs{{0, 57}}));

    Flight allOff;
    allOff.Leg(10, 0.0f);
    for (int i = 0; i < 10; ++i) allOff.Disable(i);
    EXPECT_TRUE(Find(allOff.Acq(), 0, 45, 5, 20).empty());

    CMagAcq empty;
    EXPECT_TRUE(Find(empty, 0, 45, 5, 20).empty());
}

TEST(FindLineSegments, UnknownMethodGivesNoLine) {
    Flight f;
    f.Leg(100, 0.0f);
    EXPECT_TRUE(Find(f.Acq(), 3, 45, 5, 20).empty());
    EXPECT_TRUE(Find(f.Acq(), -1, 45, 5, 20).empty());
}

// Pieces cut by 10 m gaps (method 1, 5 m): a leg of n readings after a gap gives the segment of
// its readings but the first, which is where the break was found.
TEST(FindLineSegments, ShortPiecesAtTheEnds) {
    struct Case {
        const char* what;
        float shortTrack;
        bool atStart;
        Segs expected;
    } cases[] = {
        {"leading, same direction", 5.0f, true, {{0, 35}}},
        {"leading, other direction", 90.0f, true, {{6, 35}}},
        {"trailing, same direction", 5.0f, false, {{0, 35}}},
        {"trailing, other direction", 90.0f, false, {{0, 29}}},
    };
    for (const auto& c : cases) {
        Flight f;
        if (c.atStart)
            f.Leg(5, c.shortTrack).Leg(31, 0.0f, 1.0f, 10.0f);  // [0,4] short, [6,35]
        else
            f.Leg(30, 0.0f).Leg(6, c.shortTrack, 1.0f, 10.0f);  // [0,29], [31,35] short
        EXPECT_EQ(Find(f.Acq(), 1, 45, 5, 20), c.expected) << c.what;
    }
}

TEST(FindLineSegments, ShortPiecesInside) {
    struct Case {
        const char* what;
        std::vector<float> shortTracks;  // the short pieces between a 0-degree and a 90-degree line
        Segs expected;
    } cases[] = {
        // A single short piece goes to the side flown in its direction, or is dropped.
        {"single, previous direction", {10.0f}, {{0, 35}, {37, 65}}},
        {"single, next direction", {80.0f}, {{0, 29}, {31, 65}}},
        {"single, neither", {200.0f}, {{0, 29}, {37, 65}}},
        // Runs: the first heading jump entering a piece decides the split.
        {"three, jump between first and second", {0.0f, 90.0f, 90.0f}, {{0, 41}, {43, 77}}},
        {"three, all in the previous direction", {0.0f, 0.0f, 0.0f}, {{0, 47}, {49, 77}}},
        {"three, jump before the run", {90.0f, 90.0f, 90.0f}, {{0, 29}, {31, 77}}},
        {"two, jump between them", {0.0f, 90.0f}, {{0, 41}, {43, 71}}},
    };
    for (const auto& c : cases) {
        Flight f;
        f.Leg(30, 0.0f);                                         // [0, 29]
        for (float t : c.shortTracks) f.Leg(6, t, 1.0f, 10.0f);  // [31,35], [37,41], [43,47]
        f.Leg(30, 90.0f, 1.0f, 10.0f);
        EXPECT_EQ(Find(f.Acq(), 1, 45, 5, 20), c.expected) << c.what;
    }
}

TEST(FindLineSegments, TwoRunsAroundOneLongLine) {
    Flight f;
    f.Leg(30, 0.0f)
        .Leg(6, 0.0f, 1.0f, 10.0f)      // [0,29], short [31,35] -> previous
        .Leg(30, 90.0f, 1.0f, 10.0f)    // [37,65]
        .Leg(6, 90.0f, 1.0f, 10.0f)     // short [67,71] -> previous
        .Leg(30, 180.0f, 1.0f, 10.0f);  // [73,101]
    EXPECT_EQ(Find(f.Acq(), 1, 45, 5, 20), (Segs{{0, 35}, {37, 71}, {73, 101}}));
}

TEST(FindLineSegments, OnlyShortPiecesGiveNoLine) {
    Flight f;
    f.Leg(5, 0.0f).Leg(6, 0.0f, 1.0f, 10.0f).Leg(6, 0.0f, 1.0f, 10.0f);
    EXPECT_TRUE(Find(f.Acq(), 1, 45, 5, 20).empty());
}

CMagSurvey TwoFlights() {
    CMagSurvey s;
    Flight a, b;
    a.Leg(40, 0.0f).Leg(40, 180.0f, 1.0f, 30.0f);
    b.Leg(50, 90.0f);
    s.Acquisitions.push_back(a.Acq());
    s.Acquisitions.push_back(b.Acq());
    s.CurrentAcq = 1;
    return s;
}

TEST(GenerateLines, NamesStatisticsAndLevelCorrections) {
    CMagSurvey s = TwoFlights();
    s.Lines.resize(3);  // replaced
    GenerateLines(s, 0, true, 45, 5, 20);
    ASSERT_EQ(s.Lines.size(), 3u);
    // Sorted for levelling afterwards; names stay with their lines.
    std::vector<std::string> names;
    for (const auto& l : s.Lines) {
        names.push_back(l.Name);
        EXPECT_EQ(l.Acquisition, s.AcqAt(l.AcqIndex));
        EXPECT_EQ(l.ResampleSpace, 2.0);
        EXPECT_GT(l.EnabledCount, 0);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_FALSE(s.RemoveMedian);
    for (const auto& l : s.Lines) {
        if (l.Name == "L1") {
            EXPECT_EQ(l.StartIndex, 0);
            EXPECT_EQ(l.EndIndex, 39);
        }
        if (l.Name == "L3") {
            EXPECT_EQ(l.AcqIndex, 1);
        }
    }
}

TEST(GenerateLines, CurrentAcquisitionOnlyRemovesTheOthersLines) {
    CMagSurvey s = TwoFlights();
    GenerateLines(s, 0, true, 45, 5, 20);
    GenerateLines(s, 0, false, 45, 5, 20);
    ASSERT_EQ(s.Lines.size(), 1u);
    EXPECT_EQ(s.Lines[0].AcqIndex, 1);
    EXPECT_EQ(s.Lines[0].Name, "L1");
}

TEST(ApplyAutoLines, ParametersGoToTheCurrentAcquisitionOnly) {
    CMagSurvey s = TwoFlights();
    AutoLineSettings p;
    p.Method = 2;
    p.AzimuthDiffDeg = 30;
    p.MinReadSpaceM = 7;
    p.MinLineLengthM = 15;
    p.ApplyToAll = true;
    ASSERT_TRUE(ApplyAutoLines(s, p));
    EXPECT_EQ(s.AcqAt(1)->AutoLineMethod, 2);
    EXPECT_EQ(s.AcqAt(1)->AzimuthDiff, 30);
    EXPECT_EQ(s.AcqAt(1)->MinReadSpace, 7);
    EXPECT_EQ(s.AcqAt(1)->MinLineLength, 15);
    EXPECT_EQ(s.AcqAt(0)->AutoLineMethod, 0);
    EXPECT_EQ(s.AcqAt(0)->MinLineLength, 20);
    EXPECT_EQ(AutoLineDefaults(*s.AcqAt(1)).MinReadSpaceM, 7);
    s.CurrentAcq = 5;
    EXPECT_FALSE(ApplyAutoLines(s, p));
}

}  // namespace
}  // namespace kv
