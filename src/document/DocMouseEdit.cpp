// Mouse editing on the current-acquisition map: rectangle edits, the advanced-edit band and the
// model of the line edit selection dialog.
#include "document/DocMouseEdit.h"

#include <cmath>
#include <numbers>

#include "common/Text.h"
#include "common/TimeStamp.h"
#include "document/KelvorateDoc.h"
#include "model/RecordEdit.h"
#include "processing/EditSelection.h"
#include "processing/SurveyLines.h"

namespace kv {

namespace {

constexpr double kBandScale = 1.1;  // one Expand or Shrink step of the band width

bool OnCurrentMap(const CKelvorateDoc& doc) {
    return doc.HasAcquisitions() && doc.Survey.PlotType == 0 && doc.Survey.Current() != nullptr;
}

// Selects the current acquisition's readings inside the band into SelectedRecords and the
// segment, and splits them (or copies the whole selection as its only sub-segment).
void SelectAndSplit(CKelvorateDoc& doc, bool split) {
    MapViewState& v = doc.MapView;
    const CMagAcq* acq = doc.Survey.Current();
    // With no current acquisition or no band the selection is empty, yet the segment is still
    // reset and split, so stale sub-segments never survive; Selection holds the band's north
    // values and SelectionEast its east values.
    v.SelectedRecords = acq && v.HasBand() ? ReadingsInBand(*acq, v.SelectionEast, v.Selection)
                                           : std::vector<int>{};
    v.Segment.Acquisition = acq;
    v.Segment.Records = v.SelectedRecords;
    SplitSelection(v.Segment, split);
}

std::array<std::string, kSegmentTableColumns> SegmentRow(int number, const SelectionSegment& s) {
    std::string start;
    if (s.Acquisition && !s.Records.empty()) {
        // The start-time column shows the time of the sub-segment's first listed record, and stays
        // blank for a segment without records or acquisition.
        const CMagRecord& r = s.Acquisition->Records[static_cast<std::size_t>(s.Records.front())];
        start = FormatTimeOfDay(r.TimeSeconds, r.Milliseconds);
    }
    return {FormatInt(number),
            FormatFixed(s.Length, 1),
            start,
            FormatFixed(SelectionDuration(s), 3),
            FormatFixed(s.MedianAzimuth, 1),
            FormatInt(static_cast<long long>(s.Records.size())),
            FormatFixed(s.MedianSpacing, 3),
            FormatFixed(s.MedianInterval, 5)};
}

void FillModel(const CKelvorateDoc& doc, LineEditSelectionModel& m) {
    const SelectionSegment& s = doc.MapView.Segment;
    m.GapFactor = s.GapFactor;
    m.MedianSpacingM = s.MedianSpacing;
    m.MedianIntervalS = s.MedianInterval;
    m.MedianAzimuthDeg = s.MedianAzimuth;
    m.LengthM = s.Length;
    m.TotalTimeS = SelectionDuration(s);
    m.LineWidthM = doc.MapView.SelectionWidth;
    m.Rows.clear();
    for (std::size_t i = 0; i < s.SubSegments.size(); ++i)
        m.Rows.push_back(SegmentRow(static_cast<int>(i) + 1, s.SubSegments[i]));
    // Table rows count from 1 because the header is row 0, so sub-segment 2 as the longest gives
    // LongestRow 3; a negative Longest stays -1.
    m.LongestRow = s.Longest < 0 ? -1 : s.Longest + 1;
}

}  // namespace

SelectionBand BuildSelectionBand(double east1, double north1, double east2, double north2,
                                 double widthM) {
    constexpr double kQuarterTurn = std::numbers::pi / 2;
    // Example: from (east 0, north 0) to (east 0, north 10) the azimuth is 0; a width of 10 gives
    // h = 5, the +quarter-turn offset is (north 0, east 5), and the corners are (0,5), (10,5),
    // (10,-5), (0,-5), (0,5) as (north, east).
    const double a = std::atan2(east2 - east1, north2 - north1);  // azimuth, clockwise from north
    const double h = widthM / 2;
    const double leftN = h * std::cos(a + kQuarterTurn), leftE = h * std::sin(a + kQuarterTurn);
    const double rightN = h * std::cos(a - kQuarterTurn), rightE = h * std::sin(a - kQuarterTurn);
    SelectionBand b;
    b.North = {north1 + leftN, north2 + leftN, north2 + rightN, north1 + rightN, north1 + leftN};
    b.East = {east1 + leftE, east2 + leftE, east2 + rightE, east1 + rightE, east1 + leftE};
    return b;
}

bool InsidePolygon(const std::vector<double>& x, const std::vector<double>& y, double px,
                   double py) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return false;
    bool inside = false;
    // An edge counts only when it straddles py, using a half-open test so a shared vertex is
    // counted once; that also guarantees y[j] != y[i] in the division. The closing corner repeats
    // corner 0, giving a zero-length edge that never straddles.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        if ((y[i] > py) != (y[j] > py) && px < (x[j] - x[i]) * (py - y[i]) / (y[j] - y[i]) + x[i])
            inside = !inside;
    }
    return inside;
}

std::vector<int> ReadingsInBand(const CMagAcq& acq, const std::vector<double>& east,
                                const std::vector<double>& north) {
    std::vector<int> out;
    // Fewer than three corners enclose no area, so nothing can be inside.
    if (std::min(east.size(), north.size()) < 3) return out;
    for (std::size_t i = 0; i < acq.Records.size(); ++i)
        if (InsidePolygon(east, north, acq.Records[i].LocalX, acq.Records[i].LocalY))
            out.push_back(static_cast<int>(i));
    return out;
}

bool RectangleEditEnables(const CKelvorateDoc& doc) {
    // Readings are disabled when the mode is disable, or enable with Advanced Edit on; every other
    // combination enables them.
    return !(doc.EditMode == kEditDisable || (doc.EditMode == kEditEnable && doc.AdvancedEdit));
}

MapDrag BeginMapDrag(CKelvorateDoc& doc, bool rightButton) {
    if (!OnCurrentMap(doc)) return MapDrag::None;
    // Data-point editing takes precedence over advanced editing: the right button sets mode 2 and
    // the left sets mode 1, then a rectangle drag starts.
    if (doc.DataPointEdit) {
        doc.EditMode = rightButton ? 2 : 1;
        return MapDrag::Rectangle;
    }
    if (!doc.AdvancedEdit) return MapDrag::None;
    // In advanced editing the right button always adds a line; the left keeps disable or enable
    // and turns any other mode into disable.
    if (rightButton)
        doc.EditMode = kEditAddLine;
    else if (doc.EditMode != kEditDisable && doc.EditMode != kEditEnable)
        doc.EditMode = kEditDisable;
    return MapDrag::Band;
}

std::vector<int> MapRectangleEdit(CKelvorateDoc& doc, const std::vector<int>& selected) {
    std::vector<int> changed;
    CMagAcq* acq = doc.Survey.Current();
    if (!acq || selected.empty()) return changed;
    const bool target = RectangleEditEnables(doc);
    // The whole selection is stored, including readings that already had the target state.
    doc.MapView.SelectedRecords = selected;
    // Indices outside the record array are skipped, and only readings whose state actually differs
    // are reported, so the view repaints just those.
    for (int i : selected)
        if (i >= 0 && static_cast<std::size_t>(i) < acq->Records.size() &&
            acq->Records[static_cast<std::size_t>(i)].MagValid != target)
            changed.push_back(i);
    BeginUndoBatch(*acq);
    SetRecordsEnabled(*acq, changed, target);
    if (!changed.empty()) doc.MarkChanged(kChangeData);
    return changed;
}

void StartBand(CKelvorateDoc& doc, double east, double north) {
    doc.MapView.ClickEast = east;
    doc.MapView.ClickNorth = north;
}

void BuildSelection(CKelvorateDoc& doc) {
    MapViewState& v = doc.MapView;
    SelectionBand band = BuildSelectionBand(v.ClickEast, v.ClickNorth, v.ClickEast2, v.ClickNorth2,
                                            v.SelectionWidth);
    v.Selection = std::move(band.North);
    v.SelectionEast = std::move(band.East);
}

BandEditResult FinishBand(CKelvorateDoc& doc, double east2, double north2) {
    BandEditResult result;
    MapViewState& v = doc.MapView;
    // The second point must be stored before BuildSelection, which reads both click points.
    v.ClickEast2 = east2;
    v.ClickNorth2 = north2;
    BuildSelection(doc);
    CMagAcq* acq = doc.Survey.Current();
    if (!acq) return result;
    if (doc.EditMode == kEditDisable || doc.EditMode == kEditEnable) {
        SelectAndSplit(doc, true);
        const bool enable = doc.EditMode == kEditEnable;
        std::vector<int> chosen;
        // In enable mode only the longest sub-segment is chosen; disable mode passes an empty
        // choice.
        if (enable && v.Segment.Longest >= 0) chosen.push_back(v.Segment.Longest);
        // With nothing to act on the last batch stays undoable.
        if (!v.Segment.SubSegments.empty()) {
            ApplySelectionEnable(*acq, v.Segment, chosen, enable);
            // Whether anything changed is read from the undo list that ApplySelectionEnable leaves
            // behind.
            result.Changed = !acq->UndoList.empty();
        }
        // Enable mode always highlights the band's readings; disable mode highlights them only
        // when something changed.
        result.Highlights = enable || result.Changed;
    } else if (doc.EditMode == kEditAddLine) {
        // For a new line the selection is not split, so it becomes the single sub-segment; a
        // non-negative line index counts as a change.
        SelectAndSplit(doc, false);
        result.NewLine = AddSelectionToLine(doc.Survey, *acq, doc.Survey.CurrentAcq, v.Segment, {});
        result.Changed = result.NewLine >= 0;
    }
    // The selection always counts as changed, and the data only when readings or lines did.
    doc.MarkChanged(kChangeSelection | (result.Changed ? kChangeData : 0u));
    return result;
}

bool ScaleSelectionWidth(CKelvorateDoc& doc, bool expand) {
    if (!doc.CanAdvancedLineTools() || !doc.MapView.HasBand()) return false;
    if (expand)
        doc.MapView.SelectionWidth *= kBandScale;
    else
        doc.MapView.SelectionWidth /= kBandScale;
    BuildSelection(doc);
    doc.MarkChanged(kChangeSelection);
    return true;
}

LineEditSelectionModel OpenLineEditSelection(CKelvorateDoc& doc, int editMode) {
    LineEditSelectionModel m;
    // EditMode is set before any check, so even a mode outside 1..3 or a refused dialog leaves it
    // changed.
    doc.EditMode = editMode;
    m.EditMode = editMode;
    static const char* const kTexts[3][3] = {
        {"Disable Data Selection", "Disable Sel. Data", "Disable All Data"},
        {"Enable Data Selection", "Enable Sel. Data", "Enable All Data"},
        {"Add Data To Line", "Add Sel. To Line", "Add All to Line"}};
    if (editMode < 1 || editMode > 3) return m;
    // Mode n takes row n-1 of kTexts; mode 2, for example, gives "Enable Data Selection".
    m.WindowTitle = kTexts[editMode - 1][0];
    m.DefaultButtonText = kTexts[editMode - 1][1];
    m.AllButtonText = kTexts[editMode - 1][2];
    // Without advanced editing, a band or the current map, the model keeps its texts but stays
    // invalid, so the dialog does not open.
    if (!doc.AdvancedEdit || !doc.MapView.HasBand() || !OnCurrentMap(doc)) return m;
    SelectAndSplit(doc, true);
    FillModel(doc, m);
    m.Valid = true;
    return m;
}

void RecalculateLineEditSelection(CKelvorateDoc& doc, LineEditSelectionModel& model, int gapFactor,
                                  double lineWidthM) {
    // An invalid model leaves the document untouched.
    if (!model.Valid) return;
    doc.MapView.Segment.GapFactor = gapFactor;
    doc.MapView.SelectionWidth = lineWidthM;
    SelectAndSplit(doc, true);
    FillModel(doc, model);
}

int ConfirmLineEditSelection(CKelvorateDoc& doc, const LineEditSelectionModel& model,
                             const std::vector<int>& chosenSegments) {
    CMagAcq* acq = doc.Survey.Current();
    if (!model.Valid || !acq) return -1;
    MapViewState& v = doc.MapView;
    // The gap factor comes from the dialog field as it stands at confirmation, so the split below
    // uses it rather than the last recalculated one.
    v.Segment.GapFactor = model.GapFactor;
    int line = -1;
    if (model.EditMode == kEditDisable || model.EditMode == kEditEnable) {
        SelectAndSplit(doc, true);
        ApplySelectionEnable(*acq, v.Segment, chosenSegments, model.EditMode == kEditEnable);
    } else if (model.EditMode == kEditAddLine) {
        // The band's own disable or enable is taken back before its readings become a line.
        UndoBatch(*acq);
        // With no segments chosen, the whole selection is added as one sub-segment; otherwise it
        // is split so the chosen indices refer to sub-segments.
        SelectAndSplit(doc, !chosenSegments.empty());
        line =
            AddSelectionToLine(doc.Survey, *acq, doc.Survey.CurrentAcq, v.Segment, chosenSegments);
    } else {
        // Any mode other than 1, 2 or 3 returns -1 without marking or redrawing the document.
        return -1;
    }
    doc.MarkChanged(kChangeData | kChangeSelection);
    doc.NotifyRedraw();
    return line;
}

}  // namespace kv
