// Base correction: the corrected value and the command's effect on modes and sources.
#include <gtest/gtest.h>

#include "processing/BaseCorrection.h"

namespace kv {
namespace {

// Builds an acquisition with only BaseMode and HasBase set. Every other field keeps its default,
// so LevelSource starts at the 1 that the later test expects to stay untouched.
CMagAcq Acq(int baseMode, bool hasBase = true) {
    CMagAcq a;
    a.BaseMode = baseMode;
    a.HasBase = hasBase;
    return a;
}

TEST(BaseCorrectedValue, ByMode) {
    CMagRecord r;
    r.Mag = 48000.0f;
    r.FltMag = 47990.0f;
    r.Base = 47950.0f;
    // Mode 2 subtracts the base from the raw value (48000 - 47950 + 100 = 150). Mode 3 subtracts
    // it from the filtered value (47990 - 47950 + 100 = 140).
    EXPECT_DOUBLE_EQ(BaseCorrectedValue(Acq(2), r, 100.0), 150.0);
    EXPECT_DOUBLE_EQ(BaseCorrectedValue(Acq(3), r, 100.0), 140.0);
    // Mode 1, or an acquisition without base readings, has no base-corrected value, and the value
    // then comes out as 0 rather than the offset.
    EXPECT_FALSE(HasBaseCorrectedValue(Acq(1)));
    EXPECT_FALSE(HasBaseCorrectedValue(Acq(2, false)));
    EXPECT_EQ(BaseCorrectedValue(Acq(2, false), r, 100.0), 0.0);
    // The difference is taken in single precision before the offset is added in double.
    r.Mag = 50000.1f;
    r.Base = 0.3f;
    EXPECT_EQ(BaseCorrectedValue(Acq(2), r, 0.25), double(50000.1f - 0.3f) + 0.25);
}

// Choice 0 sets mode 1 with level source 1, choice 1 sets mode 2, and choice 2 turns mode 1 into
// 3. With apply-to-all, the acquisition lacking a base gets the same mode and source as the other.
TEST(ApplyBaseCorrection, ModesAndLevelSources) {
    struct Case {
        int choice;
        int baseMode;  // before
        int expectedMode, expectedSource;
    } cases[] = {
        {0, 3, 1, 1}, {1, 3, 2, 2},
        {2, 1, 3, 2}, {0, 0, 0, 2},  // no mode: left alone, yet levelled from base-corrected data
        {2, 0, 0, 2},
    };
    for (const auto& c : cases) {
        CMagSurvey s;
        s.Acquisitions = {Acq(c.baseMode), Acq(c.baseMode, false)};
        s.CurrentAcq = 0;
        // The offset is stored once on the survey, not on each acquisition.
        ASSERT_TRUE(ApplyBaseCorrection(s, c.choice, 12.5, true));
        EXPECT_EQ(s.BaseCorrectedOffset, 12.5);
        for (const auto& a : s.Acquisitions) {
            EXPECT_EQ(a.BaseMode, c.expectedMode) << c.choice << " " << c.baseMode;
            EXPECT_EQ(a.LevelSource, c.expectedSource) << c.choice << " " << c.baseMode;
        }
    }
}

TEST(ApplyBaseCorrection, CurrentOnlyButOffsetForAll) {
    CMagSurvey s;
    s.Acquisitions = {Acq(3), Acq(3)};
    s.CurrentAcq = 1;
    // Without apply-to-all only CurrentAcq (index 1) changes mode, yet the survey-wide offset is
    // still replaced.
    ASSERT_TRUE(ApplyBaseCorrection(s, 0, -4.0, false));
    EXPECT_EQ(s.AcqAt(0)->BaseMode, 3);
    EXPECT_EQ(s.AcqAt(0)->LevelSource, 1);  // the default, untouched
    EXPECT_EQ(s.AcqAt(1)->BaseMode, 1);
    EXPECT_EQ(s.BaseCorrectedOffset, -4.0);
    // Choice 3 is out of range and an empty survey has nothing to change: both return false and
    // leave the stored offset as it was.
    EXPECT_FALSE(ApplyBaseCorrection(s, 3, 0.0, true));
    EXPECT_EQ(s.BaseCorrectedOffset, -4.0);
    CMagSurvey empty;
    EXPECT_FALSE(ApplyBaseCorrection(empty, 0, 1.0, true));
    EXPECT_EQ(empty.BaseCorrectedOffset, 0.0);
}

// Mode 3 preselects choice 2, 2 preselects 1, 1 preselects 0, and mode 0 falls back to 2. The
// stored offset is carried over, with apply-to-all on.
TEST(BaseCorrectionDefaults, PreselectsTheCurrentMode) {
    struct Case {
        int baseMode, choice;
    } cases[] = {{3, 2}, {2, 1}, {1, 0}, {0, 2}};
    for (const auto& c : cases) {
        CMagSurvey s;
        s.Acquisitions = {Acq(c.baseMode)};
        s.CurrentAcq = 0;
        s.BaseCorrectedOffset = 7.0;
        const auto d = BaseCorrectionDefaults(s);
        EXPECT_EQ(d.Choice, c.choice) << c.baseMode;
        EXPECT_EQ(d.OffsetNt, 7.0);
        EXPECT_TRUE(d.ApplyToAll);
    }
}

}  // namespace
}  // namespace kv
