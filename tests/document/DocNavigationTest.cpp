// Navigation and edit-mode commands: the exact double-precision steps of zoom and pan, Previous
// and Next as pans or acquisition changes, profile pages, and what marks the document modified.
#include <gtest/gtest.h>

#include "document/KelvorateDoc.h"

namespace kv {
namespace {

// Counts redraw and toolbar-refresh calls, and ORs every DocumentChanged flag into one mask, so a
// test can check whether a kind of change was reported at any point.
struct Recorder : DocObserver {
    int Redraws = 0, Toolbars = 0;
    unsigned Changes = 0;
    void RedrawAllViews() override { ++Redraws; }
    void RefreshToolbarLists() override { ++Toolbars; }
    void DocumentChanged(unsigned c) override { Changes |= c; }
};

class DocNavigation : public ::testing::Test {
protected:
    // Builds acquisitions A, B and C with four default records each and makes the first one
    // current. Each test gets a fresh fixture, so the counters in the observer start at zero.
    void SetUp() override {
        for (const char* name : {"A", "B", "C"}) {
            CMagAcq& acq = doc.Survey.Acquisitions.emplace_back();
            acq.Name = name;
            acq.Records.resize(4);
        }
        doc.Survey.CurrentAcq = 0;
        doc.SetObserver(&seen);
    }
    // Calls the command through the member pointer until it returns false and counts the accepted
    // presses. The cap stops a command that never refuses, so the result is at most 1000.
    int PressUntilRefused(bool (CKelvorateDoc::*command)()) {
        int presses = 0;
        while ((doc.*command)() && presses < 1000) ++presses;
        return presses;
    }
    CKelvorateDoc doc;
    Recorder seen;
};

// Pans move in steps of 0.1 that are summed in double precision. Ten steps reach
// -0.9999999999999999, not -1. That value is still above -1, so an eleventh step is accepted and
// lands near -1.1. After that, a press is accepted and redraws, but the pan stays where it is.
TEST_F(DocNavigation, MoveUpStepsInDoublePrecisionAndStopsBeyondMinusOne) {
    EXPECT_FALSE(doc.MoveUp()) << "home state";
    EXPECT_EQ(seen.Redraws, 0);
    // Zooming in first leaves the home state, where MoveUp is refused.
    ASSERT_TRUE(doc.ZoomIn());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(doc.MoveUp());
    // The exact comparison pins down the rounding of the summed steps.
    EXPECT_EQ(doc.MapView.PanVertical, -0.9999999999999999);
    ASSERT_TRUE(doc.MoveUp());
    EXPECT_NEAR(doc.MapView.PanVertical, -1.1, 1e-12);
    const double stopped = doc.MapView.PanVertical;
    const int redraws = seen.Redraws;
    EXPECT_TRUE(doc.MoveUp()) << "a press beyond the limit still redraws";
    EXPECT_EQ(doc.MapView.PanVertical, stopped);
    EXPECT_EQ(seen.Redraws, redraws + 1);
    EXPECT_TRUE(doc.MoveDown());
    // One MoveDown from the stopped pan of about -1.1 returns to about -1.0.
    EXPECT_NEAR(doc.MapView.PanVertical, -1.0, 1e-12);
    EXPECT_FALSE(doc.IsModified()) << "zoom and pans are not stored in the project";
}

// Starting from 1.0, nine ZoomIn steps of 0.1 reach 0.1, and the next press is refused. Forty
// ZoomOut steps sum to 4.999999999999999. That is still below 5, so a forty-first step gives 5.1,
// and only then is ZoomOut refused.
TEST_F(DocNavigation, ZoomStopsAfterNinePressesInAndFortyOneOut) {
    EXPECT_EQ(PressUntilRefused(&CKelvorateDoc::ZoomIn), 9);
    EXPECT_NEAR(doc.MapView.Zoom, 0.1, 1e-12);
    // Zoom is reset directly so that the ZoomOut count starts from 1.0.
    doc.MapView.Zoom = 1.0;
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(doc.ZoomOut());
    EXPECT_EQ(doc.MapView.Zoom, 4.999999999999999);
    EXPECT_TRUE(doc.ZoomOut());
    EXPECT_NEAR(doc.MapView.Zoom, 5.1, 1e-12);
    EXPECT_FALSE(doc.ZoomOut());
    // With plot type 1, both ZoomIn and Home are refused.
    doc.Survey.PlotType = 1;
    EXPECT_FALSE(doc.ZoomIn()) << "only the current-acquisition map zooms";
    EXPECT_FALSE(doc.Home());
}

// While zoomed, Next pans by -0.1 and keeps the acquisition; Previous pans back. Once Home has
// restored the home state, a second Home is refused. Next then changes the acquisition instead.
TEST_F(DocNavigation, NextPansWhenZoomedAndChangesAcquisitionAtHome) {
    ASSERT_TRUE(doc.ZoomIn());
    ASSERT_TRUE(doc.Next());
    EXPECT_EQ(doc.Survey.CurrentAcq, 0);
    EXPECT_NEAR(doc.MapView.PanHorizontal, -0.1, 1e-15);
    ASSERT_TRUE(doc.Previous());
    EXPECT_NEAR(doc.MapView.PanHorizontal, 0.0, 1e-15);
    doc.MapView.SelectionWidth = 12;  // a widened band keeps the map out of its home state
    ASSERT_TRUE(doc.Home());
    EXPECT_TRUE(doc.MapView.AtHome());
    EXPECT_FALSE(doc.Home());
    ASSERT_TRUE(doc.Next());
    EXPECT_EQ(doc.Survey.CurrentAcq, 1);
    // The count of 1 shows that the zoom, the pans and Home refreshed no toolbar lists; only the
    // change of acquisition did.
    EXPECT_EQ(seen.Toolbars, 1);
    EXPECT_TRUE(doc.IsModified()) << "the current acquisition is stored";
}

// With plot type 1, Next and Previous always change the acquisition. A change resets zoom to 1 and
// the pans to 0. The ends of the list are refused. An index of -1 counts as "before the first" for
// Next. An index beyond the list is refused by Previous.
TEST_F(DocNavigation, AcquisitionChangeResetsZoomAndPansButKeepsBandWidth) {
    doc.Survey.PlotType = 1;
    doc.MapView.Zoom = 0.5;
    doc.MapView.PanVertical = 0.3;
    doc.MapView.SelectionWidth = 14;
    ASSERT_TRUE(doc.Next());
    EXPECT_EQ(doc.MapView.Zoom, 1.0);
    EXPECT_EQ(doc.MapView.PanVertical, 0.0);
    EXPECT_EQ(doc.MapView.SelectionWidth, 14);
    ASSERT_TRUE(doc.Next());
    // The redraw count is saved to show that a refused Next does not redraw.
    const int redraws = seen.Redraws;
    EXPECT_FALSE(doc.Next()) << "last acquisition";
    EXPECT_EQ(doc.Survey.CurrentAcq, 2);
    EXPECT_EQ(seen.Redraws, redraws);
    ASSERT_TRUE(doc.Previous());
    EXPECT_EQ(doc.Survey.CurrentAcq, 1);
    doc.Survey.CurrentAcq = 0;
    EXPECT_FALSE(doc.Previous());
    doc.Survey.CurrentAcq = -1;
    EXPECT_FALSE(doc.Previous());
    EXPECT_TRUE(doc.Next()) << "from no current acquisition to the first";
    EXPECT_EQ(doc.Survey.CurrentAcq, 0);
    doc.Survey.CurrentAcq = 7;
    EXPECT_FALSE(doc.Previous()) << "an index beyond the list leads nowhere";
    doc.Survey.PlotType = 2;
    EXPECT_FALSE(doc.Next()) << "the survey map neither pans nor pages";
}

// Plot type 6 pages through the lines. With the default page size, 9 lines need 3 pages, indexed 0
// to 2. With 9 lines per page there is only page 0, so Next is refused. Paging does not mark the
// document modified.
TEST_F(DocNavigation, ProfilePagesFollowLinesPerPage) {
    doc.Survey.Lines.resize(9);
    doc.Survey.PlotType = 6;
    EXPECT_FALSE(doc.Previous());
    EXPECT_TRUE(doc.Next());
    EXPECT_TRUE(doc.Next());
    EXPECT_FALSE(doc.Next()) << "9 lines at 4 per page make 3 pages";
    EXPECT_EQ(doc.Profile.PageIndex, 2);
    EXPECT_TRUE(doc.Previous());
    EXPECT_EQ(doc.Profile.PageIndex, 1);
    doc.Profile.LinesPerPage = 9;
    doc.Profile.PageIndex = 0;
    EXPECT_FALSE(doc.Next());
    EXPECT_FALSE(doc.IsModified());
}

// SwitchView turns 0 into 1 and any other tested value into 0. Each of the four switches refreshes
// the toolbar once. A document without acquisitions still switches, landing on 1.
TEST_F(DocNavigation, SwitchViewAlternatesMapAndTimeSeriesAndMarksModified) {
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{4, 0}, Case{9, 0}}) {
        doc.Survey.PlotType = c.from;
        EXPECT_TRUE(doc.SwitchView());
        EXPECT_EQ(doc.Survey.PlotType, c.to) << "from " << c.from;
    }
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(seen.Toolbars, 4);
    CKelvorateDoc empty;
    EXPECT_TRUE(empty.SwitchView());
    EXPECT_EQ(empty.Survey.PlotType, 1);
}

// At most one of Manual Line Leveling, Advanced Edit and Data Point Edit is on at a time; turning
// one on turns the others off. A toggle returns true only when it cleared a band. Clearing the
// band empties the selections, sets the band width to 10 and sets ClickEast2 to 0.
TEST_F(DocNavigation, EditModesExcludeEachOtherAndClearTheBand) {
    // Gives every band field a value that differs from the reset values, so the clearing can be
    // seen.
    const auto giveBand = [&] {
        doc.MapView.Selection = {0, 1, 1, 0, 0};
        doc.MapView.SelectionEast = {0, 0, 1, 1, 0};
        doc.MapView.SelectionWidth = 20;
        doc.MapView.ClickEast2 = 5;
    };
    ASSERT_TRUE(doc.ToggleManualLineLeveling());
    EXPECT_FALSE(doc.ToggleAdvancedEdit()) << "turning Advanced Edit on does not redraw";
    EXPECT_TRUE(doc.AdvancedEdit);
    EXPECT_FALSE(doc.ManualLineLeveling);
    giveBand();
    EXPECT_TRUE(doc.ToggleAdvancedEdit()) << "turning it off with a band clears it and redraws";
    EXPECT_TRUE(doc.MapView.Selection.empty());
    EXPECT_EQ(doc.MapView.SelectionWidth, 10.0);
    EXPECT_EQ(doc.MapView.ClickEast2, 0.0);
    EXPECT_FALSE(doc.ToggleAdvancedEdit());
    giveBand();
    EXPECT_TRUE(doc.ToggleDataPointEdit());
    EXPECT_TRUE(doc.DataPointEdit);
    EXPECT_FALSE(doc.AdvancedEdit);
    EXPECT_TRUE(doc.MapView.Selection.empty());
    EXPECT_FALSE(doc.ToggleDataPointEdit()) << "no band, no redraw";
    EXPECT_TRUE(doc.ToggleHide());
    EXPECT_TRUE(doc.Hide);
    EXPECT_TRUE(doc.IsModified()) << "Hide and the edit modes are stored";
    EXPECT_TRUE(seen.Changes & kChangeDisplay);
}

}  // namespace
}  // namespace kv
