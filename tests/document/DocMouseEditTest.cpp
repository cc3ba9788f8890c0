// Mouse editing through the document: rectangle edits and their undo batches, the advanced
// band, the line edit selection dialog's model, time-series panel edits and manual leveling.
#include <gtest/gtest.h>

#include <cmath>

#include "document/DocMouseEdit.h"
#include "document/KelvorateDoc.h"
#include "model/RecordEdit.h"
#include "processing/LevelCorrection.h"

namespace kv {
namespace {

// Start second of every synthetic flight; times in the leveling test are given relative to it.
constexpr std::int64_t kT0 = 1700000000;

// Readings flown north 1 m apart along LocalX = 0, one a second, with extra pauses (s) before
// the listed readings.
class DocMouseEdit : public ::testing::Test {
protected:
    // Each (index, seconds) pause makes the step before that reading last that many seconds: t
    // already moves on by 1, so s - 1 is added; with {{20, 30}} reading 19 is at kT0 + 19 and
    // reading 20 at kT0 + 49.
    CMagAcq& Flight(int n, std::vector<std::pair<int, int>> pauses = {}) {
        CMagAcq& acq = doc.Survey.Acquisitions.emplace_back();
        acq.Name = "F";
        acq.BaseMode = 0;
        acq.LevelSource = 0;
        std::int64_t t = kT0;
        for (int i = 0; i < n; ++i) {
            for (auto [at, s] : pauses)
                if (at == i) t += s - 1;
            CMagRecord r;
            r.MagValid = true;
            r.TimeSeconds = t++;
            r.LocalY = static_cast<float>(i);
            r.Latitude = -33.5 + i * 1e-5;
            r.Longitude = 151.0;
            r.Mag = 50000.0f + static_cast<float>(i);
            r.Base = 100.0f + static_cast<float>(i);
            acq.Records.push_back(r);
        }
        // Every test builds a single flight, so index 0 is the flight just built.
        doc.Survey.CurrentAcq = 0;
        return acq;
    }
    // StartBand must come before FinishBand; the pair acts as one drag from fromNorth to toNorth
    // along the flight.
    void BandAlongFlight(double fromNorth, double toNorth) {
        StartBand(doc, 0, fromNorth);
        FinishBand(doc, 0, toNorth);
    }
    // Each pair is an inclusive range of record indices on acquisition 0.
    void AddLines(CMagAcq& acq, std::vector<std::pair<int, int>> ranges) {
        for (auto [s, e] : ranges) {
            SurveyLine l;
            l.Acquisition = &acq;
            l.AcqIndex = 0;
            l.StartIndex = s;
            l.EndIndex = e;
            doc.Survey.Lines.push_back(l);
        }
    }
    static std::vector<int> Range(int first, int last) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) v.push_back(i);
        return v;
    }
    // Snapshot of each reading's MagValid flag, so the test can compare them all in one check.
    static std::vector<bool> States(const CMagAcq& acq) {
        std::vector<bool> v;
        for (const auto& r : acq.Records) v.push_back(r.MagValid);
        return v;
    }
    CKelvorateDoc doc;
};

TEST_F(DocMouseEdit, RectangleDisablesWithLeftAndEnablesWithRightButton) {
    CMagAcq& acq = Flight(20);
    doc.DataPointEdit = true;
    // The preset batch {7} shows that an empty rectangle leaves the last undo batch untouched.
    acq.UndoList = {7};
    EXPECT_TRUE(MapRectangleEdit(doc, {}).empty());
    EXPECT_EQ(acq.UndoList, std::vector<int>{7}) << "an empty rectangle keeps the last batch";

    // A left-button drag disables readings 0..9, and that batch becomes the undo list.
    ASSERT_EQ(BeginMapDrag(doc, false), MapDrag::Rectangle);
    EXPECT_EQ(MapRectangleEdit(doc, Range(0, 9)), Range(0, 9));
    EXPECT_EQ(acq.UndoList, Range(0, 9));
    EXPECT_FALSE(acq.Records[9].MagValid);
    EXPECT_TRUE(acq.Records[10].MagValid);
    EXPECT_TRUE(doc.IsModified());

    ASSERT_EQ(BeginMapDrag(doc, true), MapDrag::Rectangle);
    EXPECT_EQ(doc.EditMode, 2);
    EXPECT_EQ(MapRectangleEdit(doc, Range(5, 12)), Range(5, 9)) << "only changed squares repaint";
    // Enabled indices are stored negated, and only the five that changed appear; undoing the batch
    // disables reading 5 again.
    EXPECT_EQ(acq.UndoList, (std::vector<int>{-5, -6, -7, -8, -9}));
    doc.UndoRecordEdit();
    EXPECT_FALSE(acq.Records[5].MagValid);
}

TEST_F(DocMouseEdit, DragKindFollowsTheEditingMode) {
    Flight(3);
    // With neither edit mode on, there is no drag; with AdvancedEdit on, a right drag starts a
    // band in mode 3, and a time-series plot (PlotType 1) allows no map drag.
    EXPECT_EQ(BeginMapDrag(doc, false), MapDrag::None);
    doc.AdvancedEdit = true;
    ASSERT_EQ(BeginMapDrag(doc, true), MapDrag::Band);
    EXPECT_EQ(doc.EditMode, 3);
    BeginMapDrag(doc, false);
    EXPECT_EQ(doc.EditMode, 1) << "after Add Line a left drag disables";
    doc.EditMode = 2;
    BeginMapDrag(doc, false);
    EXPECT_EQ(doc.EditMode, 2) << "after Enable a left drag enables";
    EXPECT_FALSE(RectangleEditEnables(doc));
    doc.Survey.PlotType = 1;
    EXPECT_EQ(BeginMapDrag(doc, false), MapDrag::None);
}

TEST_F(DocMouseEdit, BandCornersFollowTheSegmentAndWidthScalesBy1Point1) {
    Flight(30);
    doc.AdvancedEdit = true;
    doc.EditMode = 3;
    // The band from 5 to 15 m north is 10 m long and 10 m wide, so its corners sit 5 m east and
    // west of the track; the fifth point repeats the first to close it.
    BandAlongFlight(5, 15);
    const MapViewState& v = doc.MapView;
    ASSERT_EQ(v.Selection.size(), 5u);
    EXPECT_NEAR(v.SelectionEast[0], 5, 1e-12);  // a quarter turn clockwise of north: east
    EXPECT_NEAR(v.Selection[1], 15, 1e-12);
    EXPECT_NEAR(v.SelectionEast[2], -5, 1e-12);
    EXPECT_EQ(v.Selection[4], v.Selection[0]);
    // Five steps up give 10 x 1.1^5, about 16.1 m, with corners at half that; one step down
    // divides by 1.1; after ClearSelection there is nothing to scale.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ScaleSelectionWidth(doc, true));
    EXPECT_NEAR(v.SelectionWidth, 10 * std::pow(1.1, 5), 1e-12);
    EXPECT_NEAR(v.SelectionEast[0], 0.5 * 10 * std::pow(1.1, 5), 1e-9);
    ASSERT_TRUE(ScaleSelectionWidth(doc, false));
    EXPECT_NEAR(v.SelectionWidth, 10 * std::pow(1.1, 4), 1e-12);
    doc.ClearSelection();
    EXPECT_FALSE(ScaleSelectionWidth(doc, true));
}

TEST_F(DocMouseEdit, BandDisablesEnablesOrMakesALine) {
    CMagAcq& acq = Flight(40, {{20, 30}});  // a 30 s pause splits readings 0..19 and 20..39
    doc.AdvancedEdit = true;
    doc.EditMode = 1;
    // Reading i sits at LocalY i, so a band from 2.5 to 8.5 takes readings 3..8; mode 1 disables
    // them as one undo batch.
    BandAlongFlight(2.5, 8.5);
    EXPECT_EQ(doc.MapView.SelectedRecords, Range(3, 8));
    EXPECT_EQ(acq.UndoList, Range(3, 8));
    EXPECT_FALSE(acq.Records[3].MagValid);

    // Enabling keeps the longest segment: 10..19 (10 m) against 20..23 (4 m), the rest disabled.
    doc.EditMode = 2;
    // The band covers readings 10..23, split by the 30 s pause at reading 20.
    BandAlongFlight(9.5, 23.5);
    for (int i = 10; i <= 19; ++i) EXPECT_TRUE(acq.Records[i].MagValid) << i;
    for (int i = 20; i <= 23; ++i) EXPECT_FALSE(acq.Records[i].MagValid) << i;

    doc.EditMode = 3;
    const BandEditResult r = [&] {
        StartBand(doc, 0, 24.5);
        return FinishBand(doc, 0, 35.5);
    }();
    ASSERT_EQ(r.NewLine, 0);
    EXPECT_EQ(doc.Survey.Lines[0].StartIndex, 25);
    EXPECT_EQ(doc.Survey.Lines[0].EndIndex, 35);
    EXPECT_FALSE(r.Highlights);
}

TEST_F(DocMouseEdit, LineEditSelectionModelSplitsAtPausesOfAtLeastTheGap) {
    // Pauses of exactly 10 s (gap factor 10 x median interval 1 s) and of 9 s.
    Flight(30, {{10, 10}, {20, 9}});
    doc.AdvancedEdit = true;
    EXPECT_FALSE(OpenLineEditSelection(doc, 1).Valid) << "no band yet";
    doc.EditMode = 3;
    BandAlongFlight(-0.5, 29.5);
    // Opening with 1 switches to mode 1 and labels the dialog for disabling.
    LineEditSelectionModel m = OpenLineEditSelection(doc, 1);
    ASSERT_TRUE(m.Valid);
    EXPECT_EQ(doc.EditMode, 1);
    EXPECT_EQ(m.WindowTitle, "Disable Data Selection");
    EXPECT_EQ(m.AllButtonText, "Disable All Data");
    EXPECT_EQ(m.GapFactor, 10);
    ASSERT_EQ(m.Rows.size(), 2u) << "the exact gap splits, the 9 s pause does not";
    // Row 1 holds readings 10..29: 20 readings over 19 m of LocalY.
    EXPECT_EQ(m.Rows[1][5], "20");
    EXPECT_EQ(m.Rows[1][1], "19.0");
    EXPECT_EQ(m.LongestRow, 2);
    EXPECT_NEAR(m.TotalTimeS, 29 + 9 + 8, 1e-9);
    EXPECT_EQ(m.MedianIntervalS, 1.0);
    // A gap factor of 8 makes the 9 s pause split too, giving three rows, and the width is applied
    // to the band.
    RecalculateLineEditSelection(doc, m, 8, 12.5);
    EXPECT_EQ(m.Rows.size(), 3u);
    EXPECT_EQ(doc.MapView.SelectionWidth, 12.5);
    EXPECT_EQ(OpenLineEditSelection(doc, 3).GapFactor, 8) << "the gap factor persists";
}

TEST_F(DocMouseEdit, ConfirmedSegmentsDisableOrJoinIntoOneLine) {
    // Two 20 s pauses give segments 0..9, 10..19 and 20..29; reading 15 starts disabled.
    CMagAcq& acq = Flight(30, {{10, 20}, {20, 20}});  // three segments of ten readings
    acq.Records[15].MagValid = false;
    doc.AdvancedEdit = true;
    doc.EditMode = 3;
    BandAlongFlight(-0.5, 29.5);
    LineEditSelectionModel m = OpenLineEditSelection(doc, 1);
    ASSERT_EQ(m.Rows.size(), 3u);
    // Disabling row 1 makes no line (-1), and the undo batch holds only the nine readings that
    // changed, not 15.
    EXPECT_EQ(ConfirmLineEditSelection(doc, m, {1}), -1);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(acq.Records[i].MagValid, i < 10 || i >= 20) << i;
    EXPECT_EQ(acq.UndoList, (std::vector<int>{10, 11, 12, 13, 14, 16, 17, 18, 19}));

    m = OpenLineEditSelection(doc, 3);
    // Joining rows 0 and 2 makes one line over 0..29 and undoes the earlier disable batch, so only
    // reading 15 stays off.
    const int line = ConfirmLineEditSelection(doc, m, {0, 2});
    ASSERT_EQ(line, 0);
    EXPECT_EQ(doc.Survey.Lines[0].StartIndex, 0);
    EXPECT_EQ(doc.Survey.Lines[0].EndIndex, 29);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(acq.Records[i].MagValid, i != 15) << "batch undone " << i;
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocMouseEdit, TimeSeriesRectangleCreatesALineOnlyAboveTenReadingsWithHide) {
    struct Case {
        int readings;
        bool hide;
        std::size_t lines;
    };
    // Only 11 readings with Hide on make a line; 10 readings or Hide off enable the readings
    // instead. The document is reset for each case, so lines and undo lists do not carry over.
    for (const Case c : {Case{11, true, 1}, Case{10, true, 0}, Case{11, false, 0}}) {
        doc = CKelvorateDoc();
        CMagAcq& acq = Flight(30);
        doc.Survey.PlotType = 1;
        doc.Hide = c.hide;
        // Only reading 8 starts valid; Range(4, 3 + readings) covers 4..14 for 11 readings.
        for (int i = 0; i < 30; ++i) acq.Records[i].MagValid = i == 8;
        ASSERT_TRUE(TimeSeriesRectangleEdit(doc, SeriesPanel::Mag, Range(4, 3 + c.readings), true));
        ASSERT_EQ(doc.Survey.Lines.size(), c.lines) << c.readings;
        if (c.lines) {
            EXPECT_EQ(doc.Survey.Lines[0].StartIndex, 4);
            EXPECT_EQ(doc.Survey.Lines[0].EndIndex, 14);
            EXPECT_FALSE(acq.Records[4].MagValid) << "a new line enables nothing";
        } else {
            EXPECT_EQ(acq.UndoList.front(), -4);
            EXPECT_TRUE(acq.Records[4].MagValid);
        }
    }
}

TEST_F(DocMouseEdit, BasePanelBridgesSpikesAndLevelPanelEditsLinePositions) {
    CMagAcq& acq = Flight(10);
    doc.Survey.PlotType = 1;
    acq.Records[4].Base = 900;
    // The indices are passed out of order; the spike at 4 is replaced by values between readings 2
    // and 6, giving 103..105.
    ASSERT_TRUE(TimeSeriesRectangleEdit(doc, SeriesPanel::Base, {5, 3}, true));
    for (int i = 3; i <= 5; ++i) EXPECT_FLOAT_EQ(acq.Records[i].Base, 100.0f + i);
    // With no reading before 0, readings 0..1 take reading 2's value of 102.
    ASSERT_TRUE(TimeSeriesRectangleEdit(doc, SeriesPanel::Base, {0, 1}, true));
    EXPECT_FLOAT_EQ(acq.Records[0].Base, 102.0f);
    // A rectangle over every reading leaves no neighbour to bridge from, so nothing changes; base
    // edits record no undo.
    EXPECT_FALSE(TimeSeriesRectangleEdit(doc, SeriesPanel::Base, {0, 9}, true))
        << "nothing to bridge from";
    EXPECT_TRUE(acq.UndoList.empty());

    // Lines over 6..8 then 1..2: levelled positions 0..2 are readings 6..8, 3..4 readings 1..2.
    AddLines(acq, {{6, 8}, {1, 2}});
    // Level positions 2 and 3 are readings 8 and 1, which are disabled here.
    ASSERT_TRUE(TimeSeriesRectangleEdit(doc, SeriesPanel::Level, {2, 3}, false));
    EXPECT_EQ(States(acq),
              (std::vector<bool>{true, false, true, true, true, true, true, true, false, true}));
    EXPECT_TRUE(acq.UndoList.empty()) << "the level panel records no undo";
}

TEST_F(DocMouseEdit, ManualLevelingClickMovesTheWholeLine) {
    CMagAcq& acq = Flight(20);
    AddLines(acq, {{0, 9}, {10, 19}});
    // The levelled series before the click, kept for comparison with the one after.
    const auto before = LevelledSeries(doc.Survey).Points;
    // Five nT above the curve at reading 13.
    ASSERT_TRUE(ManualLevelingClick(doc, static_cast<double>(kT0 + 13) + 0.2, 50013.0 + 5));
    EXPECT_DOUBLE_EQ(doc.Survey.Lines[1].LevelCorrection, 5.0);
    EXPECT_EQ(doc.Survey.Lines[0].LevelCorrection, 0.0);
    const auto after = LevelledSeries(doc.Survey).Points;
    for (std::size_t i = 10; i < 20; ++i) EXPECT_FLOAT_EQ(after[i].Value, before[i].Value + 5);
    // A time 100 s before the flight hits no line, so the click is rejected.
    EXPECT_FALSE(ManualLevelingClick(doc, static_cast<double>(kT0 - 100), 0)) << "no line there";
    EXPECT_TRUE(doc.IsModified());
}

}  // namespace
}  // namespace kv
