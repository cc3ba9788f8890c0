// Processing commands of the document: what they change, and when views and toolbar are told.
#include <gtest/gtest.h>

#include "document/KelvorateDoc.h"

namespace kv {
namespace {

// Counts redraws and toolbar refreshes only; DocumentChanged is not overridden.
struct ProcessingObserver : DocObserver {
    int Redraws = 0;
    int Toolbars = 0;
    void RedrawAllViews() override { ++Redraws; }
    void RefreshToolbarLists() override { ++Toolbars; }
};

// A flight north then back south, 1 m between readings, 30 m between the two legs.
CMagAcq TwoLegs(const std::string& name) {
    // Eighty readings. The first 40 fly north at x = 0 with y from 0 to 39 and read 50000. The
    // last 40 fly south at x = 30 with y from 39 down to 0 (i = 40 gives 39, i = 79 gives 0) and
    // read 50010.
    CMagAcq a;
    a.Name = name;
    for (int i = 0; i < 80; ++i) {
        CMagRecord r;
        r.MagValid = true;
        const bool back = i >= 40;
        r.Track = back ? 180.0f : 0.0f;
        r.LocalX = back ? 30.0f : 0.0f;
        r.LocalY = static_cast<float>(back ? 79 - i : i);
        r.Latitude = 45.0 + r.LocalY * 9e-6;
        r.Longitude = 7.0 + r.LocalX * 1.3e-5;
        r.Mag = back ? 50010.0f : 50000.0f;
        r.FltMag = r.Mag;
        a.Records.push_back(r);
    }
    return a;
}

class DocProcessing : public ::testing::Test {
protected:
    // Acquisitions are added only by Populate, so the empty-survey test runs without any.
    void SetUp() override { doc_.SetObserver(&observer_); }
    void Populate() {
        doc_.Survey.Acquisitions.push_back(TwoLegs("A"));
        doc_.Survey.Acquisitions.push_back(TwoLegs("B"));
        doc_.Survey.CurrentAcq = 0;
    }
    CKelvorateDoc doc_;
    ProcessingObserver observer_;
};

// On a survey without acquisitions, every command leaves the offset at 0 and neither redraws nor
// refreshes the toolbar.
TEST_F(DocProcessing, EmptySurveyCommandsDoNothing) {
    doc_.BaseCorrectionCommand(1, 5.0, true);
    doc_.AutoLineCommand(0, 45, 5, 20, true);
    doc_.LevelCorrectionCommand(0, true, false, true);
    doc_.DeleteLineCommand(true);
    doc_.LineDefinitionClosed(0);
    EXPECT_EQ(doc_.Survey.BaseCorrectedOffset, 0.0);
    EXPECT_EQ(observer_.Redraws, 0);
    EXPECT_EQ(observer_.Toolbars, 0);
}

// The command stores the offset, sets base mode 1 and level source 1 on acquisition 0, and base
// mode 3 on acquisition 1. It clears the reset flag and redraws once. A second call with the other
// arguments sets acquisition 1 to base mode 2 and level source 2.
TEST_F(DocProcessing, BaseCorrection) {
    Populate();
    doc_.ResetByBaseFlag = true;
    doc_.BaseCorrectionCommand(0, 25.0, false);
    EXPECT_EQ(doc_.Survey.BaseCorrectedOffset, 25.0);
    EXPECT_EQ(doc_.Survey.AcqAt(0)->BaseMode, 1);
    EXPECT_EQ(doc_.Survey.AcqAt(0)->LevelSource, 1);
    EXPECT_EQ(doc_.Survey.AcqAt(1)->BaseMode, 3);
    EXPECT_FALSE(doc_.ResetByBaseFlag);
    EXPECT_EQ(observer_.Redraws, 1);
    doc_.BaseCorrectionCommand(1, 25.0, true);
    EXPECT_EQ(doc_.Survey.AcqAt(1)->BaseMode, 2);
    EXPECT_EQ(doc_.Survey.AcqAt(1)->LevelSource, 2);
}

// With the last argument true, both acquisitions get lines, one per leg, so there are 4 lines.
// Hide and the reset flag are cleared, and the toolbar is refreshed once. Each leg is corrected
// toward the mean of the two medians, 50005: +5 for 50000 and -5 for 50010.
TEST_F(DocProcessing, AutoLinesShowTheNewLines) {
    Populate();
    doc_.Hide = true;
    doc_.ResetByAutoLineFlag = true;
    doc_.Survey.CurrentAcq = 1;
    doc_.AutoLineCommand(0, 45, 5, 20, true);
    EXPECT_EQ(doc_.Survey.Lines.size(), 4u);
    EXPECT_FALSE(doc_.Hide);
    EXPECT_FALSE(doc_.ResetByAutoLineFlag);
    EXPECT_GE(observer_.Redraws, 1);
    EXPECT_EQ(observer_.Toolbars, 1);
    EXPECT_EQ(doc_.Survey.AcqAt(1)->AzimuthDiff, 45.0);
    // The two legs of each flight are levelled against each other: medians 50000 and 50010.
    for (const auto& l : doc_.Survey.Lines)
        EXPECT_DOUBLE_EQ(l.LevelCorrection, l.MedianMag < 50005 ? 5.0 : -5.0) << l.Name;

    // With the last argument false, only the current acquisition is redone. Its AzimuthDiff
    // becomes 30, the line count drops to 2, and acquisition 0 keeps 45.
    doc_.AutoLineCommand(0, 30, 5, 20, false);
    EXPECT_EQ(doc_.Survey.Lines.size(), 2u);
    EXPECT_EQ(doc_.Survey.AcqAt(1)->AzimuthDiff, 30.0);
    EXPECT_EQ(doc_.Survey.AcqAt(0)->AzimuthDiff, 45.0);

    // With no current acquisition, the command leaves the lines unchanged, even with the last
    // argument true.
    doc_.Survey.CurrentAcq = -1;
    doc_.AutoLineCommand(0, 45, 5, 20, true);
    EXPECT_EQ(doc_.Survey.Lines.size(), 2u);
}

// Level source 0 is applied to acquisition 0. Acquisition 1, whose base mode is 0, keeps source 1.
// Source 2 with median removal on sets each line's correction to minus its median.
// AutoLevelCommand(false) turns median removal off again.
TEST_F(DocProcessing, LevelCorrectionSourceAndAutomaticValues) {
    Populate();
    doc_.AutoLineCommand(0, 45, 5, 20, true);
    doc_.Survey.AcqAt(1)->BaseMode = 0;
    doc_.LevelCorrectionCommand(0, false, false, true);
    EXPECT_EQ(doc_.Survey.AcqAt(0)->LevelSource, 0);
    EXPECT_EQ(doc_.Survey.AcqAt(1)->LevelSource, 1);  // no base mode: left alone
    doc_.LevelCorrectionCommand(2, true, true, false);
    EXPECT_EQ(doc_.Survey.AcqAt(0)->LevelSource, 2);
    EXPECT_TRUE(doc_.Survey.RemoveMedian);
    for (const auto& l : doc_.Survey.Lines) EXPECT_EQ(l.LevelCorrection, -l.MedianMag);
    doc_.AutoLevelCommand(false);
    EXPECT_FALSE(doc_.Survey.RemoveMedian);
}

// Deleting without the last argument set removes only the current acquisition's lines and redraws
// once. The value passed to LineDefinitionClosed decides the current acquisition. Deleting all
// lines empties the list. A second delete on the empty list does not redraw.
TEST_F(DocProcessing, DeleteLinesAndClosingLineDefinition) {
    Populate();
    doc_.AutoLineCommand(0, 45, 5, 20, true);
    const int redraws = observer_.Redraws;
    doc_.DeleteLineCommand(false);
    EXPECT_EQ(doc_.Survey.Lines.size(), 2u);
    for (const auto& l : doc_.Survey.Lines) EXPECT_EQ(l.AcqIndex, 1);
    EXPECT_EQ(observer_.Redraws, redraws + 1);

    doc_.LineDefinitionClosed(2);  // "All Acquisitions"
    EXPECT_EQ(doc_.Survey.CurrentAcq, 0);
    doc_.LineDefinitionClosed(1);
    EXPECT_EQ(doc_.Survey.CurrentAcq, 1);

    doc_.DeleteLineCommand(true);
    EXPECT_TRUE(doc_.Survey.Lines.empty());
    const int after = observer_.Redraws;
    doc_.DeleteLineCommand(true);
    doc_.LineDefinitionClosed(0);  // no line left: the current acquisition stays
    EXPECT_EQ(doc_.Survey.CurrentAcq, 1);
    EXPECT_EQ(observer_.Redraws, after);
}

}  // namespace
}  // namespace kv
