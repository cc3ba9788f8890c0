/*
 * Checks the acquisition reshaping operations on a survey: evenly spaced split points, splitting
 * the current acquisition into parts, cutting acquisitions at long time gaps, combining all
 * acquisitions into one, deleting the current one, and the range check on the gap setting. Each
 * test builds a small CMagSurvey from helper acquisitions whose record Mag equals its original
 * index, so record order and part boundaries can be read back from the values. The tests also
 * check the state the operations must keep in step: CurrentAcq, the Lines list with its pointer
 * and stored index, and which fields a new acquisition inherits or drops.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/AcqReshape.h"

namespace kv {
namespace {

// Records are one second apart and Mag holds each record's index, so a part's first Mag tells
// which source record it starts at; the non-default BaseMode, HasBase, MinReadSpace and UndoList
// let tests see which settings a derived acquisition copies or resets.
CMagAcq NamedAcq(const std::string& name, int records) {
    CMagAcq acq;
    acq.Name = name;
    acq.BaseMode = 1;
    acq.HasBase = true;
    acq.MinReadSpace = 7.5;
    acq.UndoList = {1, 2};
    for (int i = 0; i < records; ++i) {
        CMagRecord r;
        r.TimeSeconds = 1700000000 + i;
        r.Mag = static_cast<float>(i);
        acq.Records.push_back(r);
    }
    return acq;
}

std::vector<std::string> Names(const CMagSurvey& s) {
    std::vector<std::string> names;
    for (const CMagAcq& a : s.Acquisitions) names.push_back(a.Name);
    return names;
}

// Builds a line holding both a pointer to the acquisition and its index, so tests can check that
// the two still agree after the list is reshaped.
SurveyLine LineOn(CMagSurvey& s, int index) {
    SurveyLine l;
    l.Acquisition = s.AcqAt(index);
    l.AcqIndex = index;
    return l;
}

TEST(AcqReshape, SplitPoints) {
    struct Case {
        int records, parts;
        std::vector<int> points;
    };
    std::vector<int> tenByTwenty(20, 0);
    tenByTwenty.push_back(9);
    // The expected points step by records / parts in integer division and end on the last record:
    // 1000 / 3 gives steps of 333 and a final 999, while 10 / 20 gives a step of 0, so twenty
    // zeros then 9. No records or no parts give no points.
    const Case cases[] = {
        {1000, 4, {0, 250, 500, 750, 999}},
        {1000, 3, {0, 333, 666, 999}},
        {10, 20, tenByTwenty},
        {1, 4, {0, 0, 0, 0}},
        {0, 4, {}},
        {5, 0, {}},
        {5, 1, {0, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitPoints(c.records, c.parts), c.points) << c.records << " / " << c.parts;
}

TEST(AcqReshape, SplitPartsShareTheirEndRecords) {
    CMagSurvey s;
    s.Acquisitions.push_back(NamedAcq("A", 1000));
    s.CurrentAcq = 0;
    // Each part runs from one split point to the next inclusive, so neighbours share a record:
    // 0..250 is 251 records, and the last part 750..999 is 250. The kept original stays first, and
    // the parts follow it as Name_1 to Name_4.
    ASSERT_TRUE(SplitCurrentAcquisition(s, 4, false));
    EXPECT_EQ(Names(s), (std::vector<std::string>{"A", "A_1", "A_2", "A_3", "A_4"}));
    const int sizes[] = {1000, 251, 251, 251, 250};
    const float firsts[] = {0, 0, 250, 500, 750};
    for (int i = 0; i < 5; ++i) {
        const CMagAcq& part = *s.AcqAt(i);
        EXPECT_EQ(static_cast<int>(part.Records.size()), sizes[i]) << i;
        EXPECT_EQ(part.Records.front().Mag, firsts[i]) << i;
        EXPECT_TRUE(part.UndoList.empty() || i == 0) << "parts start with an empty undo list";
        EXPECT_EQ(part.MinReadSpace, 7.5);
        EXPECT_TRUE(part.HasBase);
    }
    EXPECT_EQ(s.AcqAt(4)->Records.back().Mag, 999.0f);
    EXPECT_EQ(s.CurrentAcq, 0);
}

TEST(AcqReshape, SplitIntoMorePartsThanRecords) {
    CMagSurvey s;
    s.Acquisitions.push_back(NamedAcq("A", 10));
    s.CurrentAcq = 0;
    // With points of twenty zeros then 9, parts 1 to 19 each hold record 0 alone and part 20 spans
    // 0..9, all ten records; deleting the original puts A_1 first.
    ASSERT_TRUE(SplitCurrentAcquisition(s, 20, true));
    ASSERT_EQ(s.Acquisitions.size(), 20u);
    EXPECT_EQ(s.AcqAt(0)->Name, "A_1");
    EXPECT_EQ(s.AcqAt(18)->Records.size(), 1u);
    EXPECT_EQ(s.AcqAt(19)->Name, "A_20");
    EXPECT_EQ(s.AcqAt(19)->Records.size(), 10u);
}

TEST(AcqReshape, SplitInsertsAfterSourceAndRenumbersLaterLines) {
    for (bool deleteOriginal : {false, true}) {
        CMagSurvey s;
        s.Acquisitions.push_back(NamedAcq("A", 9));
        s.Acquisitions.push_back(NamedAcq("B", 5));
        s.CurrentAcq = 0;
        s.Lines = {LineOn(s, 0), LineOn(s, 1)};
        // The pointer to B is taken before the split, and the test expects a line to still hold
        // that same pointer afterwards.
        const CMagAcq* b = s.AcqAt(1);
        ASSERT_TRUE(SplitCurrentAcquisition(s, 3, deleteOriginal));
        if (!deleteOriginal) {
            EXPECT_EQ(Names(s), (std::vector<std::string>{"A", "A_1", "A_2", "A_3", "B"}));
            EXPECT_EQ(s.CurrentAcq, 0);
            ASSERT_EQ(s.Lines.size(), 2u);
            EXPECT_EQ(s.Lines[1].Acquisition, b) << "references stay valid";
            EXPECT_EQ(s.Lines[1].AcqIndex, 4) << "and the stored position follows";
            EXPECT_EQ(s.Lines[0].AcqIndex, 0);
        } else {
            EXPECT_EQ(Names(s), (std::vector<std::string>{"A_1", "A_2", "A_3", "B"}));
            EXPECT_EQ(s.CurrentAcq, 0);
            EXPECT_TRUE(s.Lines.empty());
        }
    }
}

TEST(AcqReshape, SplitWithoutEffect) {
    struct Case {
        const char* name;
        int records, current, parts;
        bool accepted;
        std::size_t count;
    };
    // A single record still yields four split points and so three parts, which with the kept
    // original makes four acquisitions; no records is accepted but adds nothing.
    const Case cases[] = {
        {"no current", 10, -1, 4, false, 1},
        {"current out of range", 10, 3, 4, false, 1},
        {"zero parts", 10, 0, 0, false, 1},
        {"negative parts", 10, 0, -2, false, 1},
        {"absurd part count", 10, 0, kMaxSplitParts + 1, false, 1},
        {"no records", 0, 0, 4, true, 1},
        {"one record", 1, 0, 4, true, 4},
    };
    for (const Case& c : cases) {
        CMagSurvey s;
        s.Acquisitions.push_back(NamedAcq("A", c.records));
        s.CurrentAcq = c.current;
        EXPECT_EQ(SplitCurrentAcquisition(s, c.parts, false), c.accepted) << c.name;
        EXPECT_EQ(s.Acquisitions.size(), c.count) << c.name;
    }
    // An empty source with the check box set is still deleted.
    CMagSurvey s;
    s.Acquisitions.push_back(NamedAcq("A", 0));
    s.CurrentAcq = 0;
    EXPECT_TRUE(SplitCurrentAcquisition(s, 4, true));
    EXPECT_TRUE(s.Acquisitions.empty());
    EXPECT_EQ(s.CurrentAcq, -1);
}

TEST(AcqReshape, CombineAppendsRecordsInListOrder) {
    CMagSurvey s;
    s.Acquisitions.push_back(NamedAcq("first", 3));
    s.Acquisitions.push_back(NamedAcq("second", 0));
    s.Acquisitions.push_back(NamedAcq("third", 2));
    s.CurrentAcq = 2;
    s.Lines = {LineOn(s, 0)};
    // Records are appended in list order: 0,1,2 from first, none from the empty second, then 0,1
    // from third. The result keeps the first name and MinReadSpace but loses its base flag and
    // undo list; lines are dropped and the current index falls from 2 to 0.
    ASSERT_TRUE(CombineAcquisitions(s));
    ASSERT_EQ(s.Acquisitions.size(), 1u);
    const CMagAcq& c = s.Acquisitions.front();
    EXPECT_EQ(c.Name, "first");
    EXPECT_FALSE(c.HasBase);
    EXPECT_TRUE(c.UndoList.empty());
    EXPECT_EQ(c.MinReadSpace, 7.5);
    ASSERT_EQ(c.Records.size(), 5u);
    const float mags[] = {0, 1, 2, 0, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Records[static_cast<std::size_t>(i)].Mag, mags[i]);
    EXPECT_TRUE(s.Lines.empty());
    EXPECT_EQ(s.CurrentAcq, 0);

    CMagSurvey single;
    single.Acquisitions.push_back(NamedAcq("only", 2));
    single.CurrentAcq = 0;
    single.Lines = {LineOn(single, 0)};
    // With one acquisition there is nothing to combine, so the call returns false and leaves the
    // base flag and lines untouched.
    EXPECT_FALSE(CombineAcquisitions(single));
    EXPECT_TRUE(single.Acquisitions.front().HasBase);
    EXPECT_EQ(single.Lines.size(), 1u);
}

TEST(AcqReshape, DeleteCurrent) {
    struct Case {
        const char* name;
        int acqs, current;
        std::size_t left;
        int currentAfter;
    };
    // An out-of-range current deletes nothing, yet lines are still cleared and current is reset to
    // 0; deleting the last acquisition leaves current at -1.
    const Case cases[] = {
        {"middle", 3, 1, 2, 0},
        {"last remaining", 1, 0, 0, -1},
        {"current out of range", 2, 5, 2, 0},
        {"empty survey", 0, -1, 0, -1},
    };
    for (const Case& c : cases) {
        CMagSurvey s;
        for (int i = 0; i < c.acqs; ++i) s.Acquisitions.push_back(NamedAcq(std::to_string(i), 2));
        s.CurrentAcq = c.current;
        s.Lines.resize(3);
        DeleteCurrentAcquisition(s);
        EXPECT_EQ(s.Acquisitions.size(), c.left) << c.name;
        EXPECT_EQ(s.CurrentAcq, c.currentAfter) << c.name;
        EXPECT_TRUE(s.Lines.empty()) << c.name;
    }
    CMagSurvey s;
    for (const char* n : {"a", "b", "c"}) s.Acquisitions.push_back(NamedAcq(n, 1));
    s.CurrentAcq = 1;
    DeleteCurrentAcquisition(s);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"a", "c"}));
}

TEST(AcqReshape, SplitGapMinutesRange) {
    // Accepted minutes run from 1 to 43200 inclusive; a refused value leaves the previous 17 in
    // place.
    const std::pair<int, bool> cases[] = {
        {0, false}, {1, true}, {43200, true}, {43201, false}, {-5, false}};
    for (const auto& [minutes, accepted] : cases) {
        CMagSurvey s;
        s.SplitGapMinutes = 17;
        EXPECT_EQ(SetSplitGapMinutes(s, minutes), accepted) << minutes;
        EXPECT_EQ(s.SplitGapMinutes, accepted ? minutes : 17) << minutes;
    }
}

// A flight of one reading a second with pauses (s) added before the given readings.
CMagAcq PausedAcq(const std::string& name, int records,
                  const std::vector<std::pair<int, int>>& pauses) {
    CMagAcq acq = NamedAcq(name, records);
    // Each pause shifts every record from index before onward, so the gap before that record grows
    // from 1 s to 1 + seconds.
    for (const auto& [before, seconds] : pauses)
        for (int i = before; i < records; ++i) acq.Records[i].TimeSeconds += seconds;
    return acq;
}

TEST(AcqReshape, SplitAtTimeGapsCutsAtEveryLongerPause) {
    struct Case {
        const char* name;
        int minutes;
        bool currentOnly;
        int current;
        std::vector<std::string> names;
        std::vector<std::size_t> sizes;
        // Number of acquisitions the call reports as cut.
        int cut;
        int newCurrent;
    };
    // Readings 1 s apart. A: gaps of 122 s before reading 4 and 3601 s before reading 7; B: one of
    // exactly 120 s before reading 5, which two minutes do not exceed.
    const Case cases[] = {
        {"two minutes: every longer pause",
         2,
         false,
         1,
         {"A_1", "A_2", "A_3", "B"},
         {4, 3, 3, 10},
         1,
         3},
        {"one minute: B too",
         1,
         false,
         0,
         {"A_1", "A_2", "A_3", "B_1", "B_2"},
         {4, 3, 3, 5, 5},
         2,
         0},
        {"current only", 1, true, 1, {"A", "B_1", "B_2"}, {10, 5, 5}, 1, 1},
        {"61 minutes: no pause is longer", 61, false, 0, {"A", "B"}, {10, 10}, 0, 0},
        {"refused minutes", 0, false, 0, {"A", "B"}, {10, 10}, 0, 0},
    };
    // At two minutes (120 s), A is cut before readings 4 and 7 into 4, 3 and 3 records with no
    // shared ends, while B's gap of exactly 120 s is kept; A's three parts push current B from 1
    // to 3. At one minute, B also splits into 5 and 5. At 61 minutes (3660 s) even the 3601 s gap
    // is not longer, and zero minutes is refused, so nothing changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMagSurvey s;
        s.Acquisitions.push_back(PausedAcq("A", 10, {{4, 121}, {7, 3600}}));
        s.Acquisitions.push_back(PausedAcq("B", 10, {{5, 119}}));
        s.CurrentAcq = c.current;
        s.Lines = {LineOn(s, 0), LineOn(s, 1)};
        EXPECT_EQ(SplitAcquisitionsAtTimeGaps(s, c.minutes, c.currentOnly), c.cut);
        EXPECT_EQ(Names(s), c.names);
        std::vector<std::size_t> sizes;
        for (const CMagAcq& a : s.Acquisitions) sizes.push_back(a.Records.size());
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(s.CurrentAcq, c.newCurrent);
        // Lines of a cut acquisition go; the others follow their acquisition's new position.
        for (const SurveyLine& l : s.Lines) EXPECT_EQ(s.AcqAt(l.AcqIndex), l.Acquisition);
        // Cut acquisitions lose their lines, so one line survives for each uncut original among A
        // and B.
        const bool aCut = c.names.front() == "A_1";
        const bool bCut = c.names.back() == "B_2";
        EXPECT_EQ(s.Lines.size(), static_cast<std::size_t>(!aCut + !bCut));
        for (const CMagAcq& a : s.Acquisitions) {
            // Only parts carry an underscore in these names; they start with an empty undo list
            // and inherit MinReadSpace.
            if (a.Name.find('_') == std::string::npos) continue;
            EXPECT_TRUE(a.UndoList.empty()) << a.Name;
            EXPECT_EQ(a.MinReadSpace, 7.5) << a.Name;
        }
    }
}

}  // namespace
}  // namespace kv
