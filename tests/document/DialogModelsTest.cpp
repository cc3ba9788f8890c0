// Dialog models: what each dialog opens with, the ranges it accepts and what its OK changes.
#include <gtest/gtest.h>

#include "document/DialogModels.h"

namespace kv {
namespace {

// Every record is valid, with raw and filtered magnitudes both starting at 50000 and rising by one
// per record.
CMagAcq Acquisition(const std::string& name, int records) {
    CMagAcq a;
    a.Name = name;
    for (int i = 0; i < records; ++i) {
        CMagRecord r;
        r.MagValid = true;
        r.Mag = r.FltMag = 50000.0f + static_cast<float>(i);
        a.Records.push_back(r);
    }
    return a;
}

SurveyLine Line(CMagSurvey& survey, int acqIndex, const std::string& name, double correction) {
    SurveyLine l;
    l.AcqIndex = acqIndex;
    // Index and Acquisition link are both set, and SetUp pushes both acquisitions before building
    // any line, so each link is taken from the filled vector.
    l.Acquisition = survey.AcqAt(acqIndex);
    l.Name = name;
    l.LevelCorrection = correction;
    return l;
}

// Two acquisitions "A" and "B" whose lines lie interleaved in the survey list:
// A1, B1, A2, B2, A3 (survey indices 0..4).
class DialogModels : public ::testing::Test {
protected:
    void SetUp() override {
        doc_.Survey.Acquisitions.push_back(Acquisition("A", 20));
        doc_.Survey.Acquisitions.push_back(Acquisition("B", 20));
        // Makes A the current acquisition for the commands that act on one.
        doc_.Survey.CurrentAcq = 0;
        CMagSurvey& s = doc_.Survey;
        s.Lines = {Line(s, 0, "A1", 1.0), Line(s, 1, "B1", 2.0), Line(s, 0, "A2", 3.0),
                   Line(s, 1, "B2", 4.0), Line(s, 0, "A3", 5.0)};
    }
    std::vector<std::string> LineNames() const {
        std::vector<std::string> names;
        for (const SurveyLine& l : doc_.Survey.Lines) names.push_back(l.Name);
        return names;
    }
    CKelvorateDoc doc_;
};

// A default document has no acquisitions, so every Open function returns an empty result instead
// of a model.
TEST(DialogModelsEmpty, CommandsWithoutAcquisitionsOpenNothing) {
    const CKelvorateDoc doc;
    EXPECT_FALSE(OpenSplitParts(doc));
    EXPECT_FALSE(OpenSplitGap(doc));
    EXPECT_FALSE(OpenLowPassFilter(doc));
    EXPECT_FALSE(OpenBaseCorrection(doc));
    EXPECT_FALSE(OpenAutoLine(doc));
    EXPECT_FALSE(OpenLevelCorrection(doc));
    EXPECT_FALSE(OpenLineDefinition(doc));
    EXPECT_FALSE(OpenProfileDisplay(doc));
    EXPECT_FALSE(OpenImageDisplay(doc));
}

TEST_F(DialogModels, CommandsNeedingACurrentAcquisition) {
    // Index 7 lies past the two acquisitions: commands on the current acquisition refuse to open,
    // while the survey-wide ones below still do.
    doc_.Survey.CurrentAcq = 7;
    EXPECT_FALSE(OpenSplitParts(doc_));
    EXPECT_FALSE(OpenAutoLine(doc_));
    EXPECT_FALSE(OpenLevelCorrection(doc_));
    // These work on the survey as a whole.
    EXPECT_TRUE(OpenLowPassFilter(doc_));
    EXPECT_TRUE(OpenBaseCorrection(doc_));
    EXPECT_TRUE(OpenSplitGap(doc_));
}

TEST_F(DialogModels, InitialValues) {
    doc_.Survey.CutoffFrequency = 0.35;
    doc_.Survey.BackgroundRemoved = true;
    const LowPassFilterModel f = *OpenLowPassFilter(doc_);
    EXPECT_EQ(f.CutoffHz, 0.35);
    EXPECT_TRUE(f.BackgroundRemoval);
    EXPECT_FALSE(f.DisableFiltering);
    EXPECT_EQ(f.ApplyTo, kApplyToAll);

    // The split dialog proposes 4 parts and keeps the original acquisition.
    const SplitPartsModel split = *OpenSplitParts(doc_);
    EXPECT_EQ(split.Parts, 4);
    EXPECT_FALSE(split.DeleteOriginal);

    CMagAcq& a = doc_.Survey.Acquisitions.front();
    a.LevelSource = 2;
    a.AutoLineMethod = 1;
    a.MedianReadSpace = 0.25;
    EXPECT_EQ(OpenLevelCorrection(doc_)->Source, 2);
    EXPECT_EQ(OpenLevelCorrection(doc_)->ApplyTo, kApplyToAll);
    EXPECT_EQ(OpenAutoLine(doc_)->Method, 1);
    EXPECT_EQ(OpenAutoLine(doc_)->MedianReadSpaceM, 0.25);
    EXPECT_TRUE(OpenAutoLine(doc_)->ApplyToAll);
}

TEST_F(DialogModels, BaseCorrectionPreselectsTheCurrentMode) {
    struct Case {
        int baseMode;
        int choice;
    };
    // BaseMode maps to the preselected choice as 3 to 2, 2 to 1 and 1 to 0, and mode 0 falls back
    // to choice 2.
    for (const Case c : {Case{3, 2}, Case{2, 1}, Case{1, 0}, Case{0, 2}}) {
        doc_.Survey.Acquisitions.front().BaseMode = c.baseMode;
        EXPECT_EQ(OpenBaseCorrection(doc_)->Choice, c.choice) << "BaseMode " << c.baseMode;
    }
}

TEST_F(DialogModels, SplitGapRange) {
    struct Case {
        int minutes;
        bool stored;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{43200, true}, Case{43201, false}}) {
        // Reset every pass so each case starts from 60; a value outside 1 to 43200 is not stored
        // and leaves 60.
        doc_.Survey.SplitGapMinutes = 60;
        EXPECT_EQ(kSplitGapRange.Contains(c.minutes), c.stored);
        ApplySplitGap(doc_, {c.minutes, kApplyToAll});
        EXPECT_EQ(doc_.Survey.SplitGapMinutes, c.stored ? c.minutes : 60);
    }
}

TEST_F(DialogModels, SplitPartsNotPositiveDoesNothing) {
    // Zero parts is refused and changes nothing; two parts with the original kept takes the
    // acquisition count from 2 to 4.
    EXPECT_FALSE(ApplySplitParts(doc_, {0, true}));
    EXPECT_EQ(doc_.Survey.Acquisitions.size(), 2u);
    EXPECT_TRUE(ApplySplitParts(doc_, {2, false}));
    EXPECT_EQ(doc_.Survey.Acquisitions.size(), 4u);
}

TEST_F(DialogModels, ProfileDisplayCapsPageSizeAndTurnsToFirstPage) {
    doc_.Survey.PlotType = 3;
    doc_.Profile.PageIndex = 1;
    ProfileDisplayModel m = *OpenProfileDisplay(doc_);
    EXPECT_EQ(m.LinesPerPage, 4);
    m.ResampleSpace = 0.5;
    ApplyProfileDisplay(doc_, m);  // page size unchanged: the page stays
    EXPECT_EQ(doc_.Profile.PageIndex, 1);
    EXPECT_EQ(doc_.Profile.ResampleSpace, 0.5);
    m.LinesPerPage = 10000;
    // A changed page size is capped at the survey's line count, returns to page 0 and marks the
    // document modified.
    ApplyProfileDisplay(doc_, m);
    EXPECT_EQ(doc_.Profile.LinesPerPage, 5);  // five lines in the survey
    EXPECT_EQ(doc_.Profile.PageIndex, 0);
    EXPECT_TRUE(doc_.IsModified());

    doc_.Survey.Lines.clear();
    m.LinesPerPage = 7;
    // With no survey lines the cap does not apply, so 7 is stored as given.
    ApplyProfileDisplay(doc_, m);
    EXPECT_EQ(doc_.Profile.LinesPerPage, 7);
    EXPECT_FALSE(kLinesPerPageRange.Contains(0));
    EXPECT_TRUE(kProfileResampleRangeM.Contains(1e9));
}

TEST_F(DialogModels, ImageDisplayOpensOnAnUngriddedImageWithTheProfileSpacing) {
    doc_.Survey.PlotType = 4;
    doc_.Profile.ResampleSpace = 3.5;
    // The image dialog opens with the profile's resample spacing and resolution index 0.
    ImageDisplayModel m = *OpenImageDisplay(doc_);
    EXPECT_EQ(m.ResampleSpace, 3.5);
    EXPECT_TRUE(kImageResampleRangeM.Contains(m.ResampleSpace));
    EXPECT_EQ(m.ResolutionIndex, 0);  // 64
    m.ResolutionIndex = OfferedResolutionIndex(256);
    ApplyImageDisplay(doc_, m);
    EXPECT_EQ(doc_.Images[0].Resolution, 256);
    EXPECT_EQ(doc_.Images[0].ResampleSpace, 3.5);
    // Only offered resolutions have an index: 256 and 512 do, 100 gives -1.
    EXPECT_EQ(OfferedResolutionIndex(100), -1);
    EXPECT_EQ(OfferedResolutionIndex(512), 3);
}

TEST(ColorRangeModel, ExchangedOrRefused) {
    ImageDisplayModel image;
    image.Levels = {5, 1, 3};
    // Min and max come from the smallest and largest level, whatever their order.
    const ColorRangeModel opened = OpenColorRange(image);
    EXPECT_EQ(opened.Min, 1);
    EXPECT_EQ(opened.Max, 5);
    // Swapped bounds are accepted and the existing count of levels is spread evenly, so {50, 10}
    // gives 10, 30, 50; equal bounds return the warning text and leave the levels.
    EXPECT_EQ(ApplyColorRange(image, {50, 10}), "");
    EXPECT_EQ(image.Levels, (std::vector<double>{10, 30, 50}));
    EXPECT_EQ(ApplyColorRange(image, {7, 7}), " Max. level should greater than min. level!");
    EXPECT_EQ(image.Levels, (std::vector<double>{10, 30, 50}));
}

TEST_F(DialogModels, LineDefinitionOpensOnTheCurrentAcquisition) {
    doc_.Survey.CurrentAcq = 1;
    doc_.Survey.RemoveMedian = true;
    const LineDefinitionModel m = *OpenLineDefinition(doc_);
    // Acquisition names are followed by an all-acquisitions entry; choice 1 shows B's lines at
    // survey indices 1 and 3, and choice 2, the last entry, shows all five.
    EXPECT_EQ(m.ComboItems, (std::vector<std::string>{"A", "B", "All Acquisitions"}));
    EXPECT_EQ(m.Choice, 1);
    EXPECT_TRUE(m.RemoveMedian);
    EXPECT_EQ(DisplayedLines(doc_, 1), (std::vector<int>{1, 3}));
    EXPECT_EQ(DisplayedLines(doc_, 2), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(DialogModels, LineTableEdits) {
    const std::vector<int> shown = DisplayedLines(doc_, 0);  // A1, A2, A3
    EXPECT_TRUE(LineTableCellEditable(kLineIdColumn));
    EXPECT_FALSE(LineTableCellEditable(1));
    EXPECT_TRUE(ApplyLineTableEdit(doc_, shown, 2, kLineIdColumn, " \tNorth 2\t "));
    EXPECT_EQ(doc_.Survey.Lines[2].Name, "North 2");
    EXPECT_TRUE(ApplyLineTableEdit(doc_, shown, 3, kLevelCorrectionColumn, "x"));
    EXPECT_EQ(doc_.Survey.Lines[4].LevelCorrection, 0.0);
    EXPECT_FALSE(ApplyLineTableEdit(doc_, shown, 4, kLineIdColumn, "empty row"));
    // An acquisition without a name leaves its rows' "Acq. ID" cell empty: edits are ignored.
    doc_.Survey.Acquisitions.front().Name.clear();
    EXPECT_FALSE(ApplyLineTableEdit(doc_, shown, 1, kLineIdColumn, "Z"));
    EXPECT_EQ(doc_.Survey.Lines[0].Name, "A1");
}

TEST_F(DialogModels, DeletingRowsOfOneAcquisitionAmongInterleavedLines) {
    const std::vector<int> shown = DisplayedLines(doc_, 0);
    // Rows 2 to 3 are deletable while ranges from 0 or up to row 4 are not; deleting them removes
    // A2 and A3 and leaves B's interleaved lines in place.
    EXPECT_FALSE(LineRowsDeletable(shown, 0, 2));
    EXPECT_FALSE(LineRowsDeletable(shown, 2, 4));
    ASSERT_TRUE(LineRowsDeletable(shown, 2, 3));
    EXPECT_TRUE(DeleteLineRows(doc_, shown, 2, 3));
    EXPECT_EQ(LineNames(), (std::vector<std::string>{"A1", "B1", "B2"}));
}

TEST_F(DialogModels, BatchLevelingOfTheDisplayedLines) {
    const double corrections[] = {-3.2, 9.0, -1.0, 9.0, 0.0};
    for (int i = 0; i < 5; ++i)
        doc_.Survey.Lines[static_cast<size_t>(i)].LevelCorrection = corrections[i];
    doc_.Survey.Lines.push_back(Line(doc_.Survey, 0, "A4", 2.5));
    const std::vector<int> shown = DisplayedLines(doc_, 0);  // -3.2, -1.0, 0.0, 2.5
    // The proposal holds the largest and smallest correction among the shown lines only, so B's
    // 9.0 plays no part.
    const ColorRangeModel proposal = OpenBatchLeveling(doc_, shown);
    EXPECT_EQ(proposal.Max, 2.5);   // "(+) Leveling:"
    EXPECT_EQ(proposal.Min, -3.2);  // "(-) Leveling:"
    EXPECT_TRUE(ApplyBatchLevelingModel(doc_, shown, proposal));
    std::vector<double> got;
    for (int i : shown) got.push_back(doc_.Survey.Lines[static_cast<size_t>(i)].LevelCorrection);
    // Each shown line moves to the max when its correction is at least 0 and to the min otherwise:
    // -3.2 and -1.0 become -3.2, 0.0 and 2.5 become 2.5.
    EXPECT_EQ(got, (std::vector<double>{-3.2, -3.2, 2.5, 2.5}));
    EXPECT_EQ(doc_.Survey.Lines[1].LevelCorrection, 9.0);  // B's line untouched
    // Equal max and min are refused.
    EXPECT_FALSE(ApplyBatchLevelingModel(doc_, shown, {1.0, 1.0}));
}

}  // namespace
}  // namespace kv
