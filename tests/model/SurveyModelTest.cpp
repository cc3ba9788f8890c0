/*
 * Checks the default values of the survey model types, that copying or assigning an acquisition
 * leaves the copy without an undo list, and that Current returns null for an index outside the
 * acquisitions.
 */
#include <gtest/gtest.h>

#include "model/MagSurvey.h"

namespace kv {
namespace {

TEST(SurveyModel, Defaults) {
    const CMagAcq a;
    EXPECT_EQ(a.BaseMode, 3);
    EXPECT_EQ(a.LevelSource, 1);
    EXPECT_EQ(a.AzimuthDiff, 45.0);
    EXPECT_EQ(a.MinReadSpace, 5.0);
    EXPECT_EQ(a.MinLineLength, 20.0);
    EXPECT_EQ(a.SampleRate, 0.0);
    EXPECT_EQ(a.MedianReadSpace, 0.0);
    EXPECT_FALSE(a.HasBase);

    const CMagSurvey s;
    EXPECT_EQ(s.CurrentAcq, -1);
    EXPECT_EQ(s.CutoffFrequency, 0.2);
    EXPECT_EQ(s.SurveySetting, 5.0);
    EXPECT_EQ(s.RefLatitude, -999.0);
    EXPECT_EQ(s.RefLongitude, -999.0);
    EXPECT_EQ(s.SplitGapMinutes, 60);

    const CMagRecord r;
    EXPECT_FALSE(r.MagValid);
    EXPECT_EQ(r.TimeSeconds, 0);
    // SentencesAt 0 is the place that stands for no stored sentences, as in the record array
    // tests.
    EXPECT_EQ(r.SentencesAt, 0u);  // no sentences

    const SurveyLine l;
    EXPECT_EQ(l.AcqIndex, -1);
    EXPECT_EQ(l.ResampleSpace, 2.0);
}

TEST(SurveyModel, CopiedAcquisitionStartsWithEmptyUndoList) {
    CMagAcq a;
    a.Name = "flight";
    a.HasBase = true;
    a.Records.resize(3);
    a.UndoList = {1, -2};
    // Copy construction and assignment both give an empty UndoList while the other fields are
    // copied. The assigned object also loses its own earlier entries.
    const CMagAcq copy(a);
    EXPECT_TRUE(copy.UndoList.empty());
    EXPECT_EQ(copy.Name, "flight");
    EXPECT_TRUE(copy.HasBase);
    EXPECT_EQ(copy.Records.size(), 3u);
    CMagAcq assigned;
    assigned.UndoList = {5};
    assigned = a;
    EXPECT_TRUE(assigned.UndoList.empty());
    EXPECT_EQ(a.UndoList.size(), 2u) << "the source keeps its list";
}

TEST(SurveyModel, CurrentAcquisitionOutOfRangeIsNone) {
    CMagSurvey s;
    s.Acquisitions.resize(2);
    // -1, the default, and any value of the acquisition count or more give null. The valid index 1
    // maps to the last element, and IndexOf gives 1 back for it.
    for (int current : {-1, 2, 3}) {
        s.CurrentAcq = current;
        EXPECT_EQ(s.Current(), nullptr) << current;
    }
    s.CurrentAcq = 1;
    EXPECT_EQ(s.Current(), &s.Acquisitions.back());
    EXPECT_EQ(s.IndexOf(&s.Acquisitions.back()), 1);
}

}  // namespace
}  // namespace kv
