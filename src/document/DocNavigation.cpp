// Navigation and edit-mode commands, and the toolbar lists.
#include <algorithm>

#include "document/KelvorateDoc.h"

namespace kv {

namespace {

constexpr double kPanStep = 0.1;   // of the extent's span per press
constexpr double kPanLimit = 1.0;  // pans stop once a whole span away
constexpr double kZoomStep = 0.1;
constexpr double kZoomInLimit = 0.15;         // the last step in reaches about 0.1
constexpr double kZoomOutLimit = 5.0;         // the last step out reaches about 5.1
constexpr double kHomeSelectionWidth = 10.0;  // m

bool IsProfileType(int t) {
    return t == 3 || t == 5 || t == 6 || t == 7;
}

// A display change that ends in a redraw. Settings kept in the project file (plot type, Hide,
// the edit modes) make the document modified; zoom, pans and the profile page do not.
bool Redisplay(CKelvorateDoc& doc, unsigned changes, bool storedSetting) {
    if (storedSetting) doc.SetModified(true);
    doc.MarkChanged(changes);
    doc.NotifyRedraw();
    return true;
}

// Previous or Next on a time-ordered list of flights: the map starts from its whole extent.
bool StepAcquisition(CKelvorateDoc& doc, int step) {
    const int count = static_cast<int>(doc.Survey.Acquisitions.size());
    const int target = doc.Survey.CurrentAcq + step;
    // From no current acquisition Next reaches the first; an index beyond the list goes nowhere.
    if (target < 0 || target >= count) return false;
    doc.Survey.CurrentAcq = target;
    doc.MapView.Zoom = 1.0;
    doc.MapView.PanVertical = 0.0;
    doc.MapView.PanHorizontal = 0.0;
    doc.NotifyToolbar();
    return Redisplay(doc, kChangeAcqList | kChangeDisplay, false);
}

}  // namespace

void CKelvorateDoc::SetModified(bool modified) {
    if (modified_ == modified) return;
    modified_ = modified;
    if (observer_) observer_->ModifiedChanged(modified);
}

void CKelvorateDoc::MarkChanged(unsigned changes) {
    if (changes & (kChangeData | kChangeAcqList | kChangeImageGrid)) SetModified(true);
    // Every image is made from the readings and lines: a grid of the values before the change
    // would be shown as if it were the survey's. The old grid stays until the new one is made.
    if (changes & kChangeData)
        for (CMagImage& image : Images) image.NeedsRegrid = true;
    if (observer_) observer_->DocumentChanged(changes);
}

bool CKelvorateDoc::Previous() {
    const int type = Survey.PlotType;
    if (type == 0 && !MapView.AtHome()) {
        if (MapView.PanHorizontal < kPanLimit) MapView.PanHorizontal += kPanStep;
        return Redisplay(*this, kChangeDisplay, false);
    }
    if (type == 0 || type == 1) return StepAcquisition(*this, -1);
    if (IsProfileType(type)) {
        if (Profile.PageIndex <= 0) return false;
        --Profile.PageIndex;
        return Redisplay(*this, kChangeDisplay, false);
    }
    return false;
}

bool CKelvorateDoc::Next() {
    const int type = Survey.PlotType;
    if (type == 0 && !MapView.AtHome()) {
        if (MapView.PanHorizontal > -kPanLimit) MapView.PanHorizontal -= kPanStep;
        return Redisplay(*this, kChangeDisplay, false);
    }
    if (type == 0 || type == 1) return StepAcquisition(*this, +1);
    if (IsProfileType(type)) {
        const int perPage = std::max(Profile.LinesPerPage, 1);
        const int lines = static_cast<int>(Survey.Lines.size());
        const int pages = (lines + perPage - 1) / perPage;
        if (Profile.PageIndex + 1 >= pages) return false;
        ++Profile.PageIndex;
        return Redisplay(*this, kChangeDisplay, false);
    }
    return false;
}

bool CKelvorateDoc::SwitchView() {
    Survey.PlotType = Survey.PlotType == 0 ? 1 : 0;
    NotifyToolbar();
    return Redisplay(*this, kChangeDisplay, true);
}

bool CKelvorateDoc::ZoomIn() {
    if (Survey.PlotType != 0 || !(MapView.Zoom > kZoomInLimit)) return false;
    MapView.Zoom -= kZoomStep;
    return Redisplay(*this, kChangeDisplay, false);
}

bool CKelvorateDoc::ZoomOut() {
    if (Survey.PlotType != 0 || !(MapView.Zoom < kZoomOutLimit)) return false;
    MapView.Zoom += kZoomStep;
    return Redisplay(*this, kChangeDisplay, false);
}

bool CKelvorateDoc::MoveUp() {
    if (Survey.PlotType != 0 || MapView.AtHome()) return false;
    if (MapView.PanVertical > -kPanLimit) MapView.PanVertical -= kPanStep;
    return Redisplay(*this, kChangeDisplay, false);
}

bool CKelvorateDoc::MoveDown() {
    if (Survey.PlotType != 0 || MapView.AtHome()) return false;
    if (MapView.PanVertical < kPanLimit) MapView.PanVertical += kPanStep;
    return Redisplay(*this, kChangeDisplay, false);
}

bool CKelvorateDoc::Home() {
    if (Survey.PlotType != 0 || MapView.AtHome()) return false;
    MapView.PanVertical = 0.0;
    MapView.PanHorizontal = 0.0;
    MapView.Zoom = 1.0;
    MapView.SelectionWidth = kHomeSelectionWidth;
    return Redisplay(*this, kChangeDisplay | kChangeSelection, false);
}

bool CKelvorateDoc::ToggleHide() {
    Hide = !Hide;
    return Redisplay(*this, kChangeDisplay, true);
}

bool CKelvorateDoc::ToggleDataPointEdit() {
    DataPointEdit = !DataPointEdit;
    if (DataPointEdit) AdvancedEdit = ManualLineLeveling = false;
    SetModified(true);
    if (MapView.Selection.empty()) {
        MarkChanged(kChangeDisplay);
        return false;
    }
    ClearSelection();
    return Redisplay(*this, kChangeDisplay | kChangeSelection, true);
}

bool CKelvorateDoc::ToggleAdvancedEdit() {
    AdvancedEdit = !AdvancedEdit;
    SetModified(true);
    if (AdvancedEdit) DataPointEdit = ManualLineLeveling = false;
    if (AdvancedEdit || MapView.Selection.empty()) {
        MarkChanged(kChangeDisplay);
        return false;
    }
    ClearSelection();
    return Redisplay(*this, kChangeDisplay | kChangeSelection, true);
}

bool CKelvorateDoc::ToggleManualLineLeveling() {
    ManualLineLeveling = !ManualLineLeveling;
    if (ManualLineLeveling) DataPointEdit = AdvancedEdit = false;
    return Redisplay(*this, kChangeDisplay, true);
}

bool CKelvorateDoc::ToggleFourthDifference() {
    FourthDifferenceShown = !FourthDifferenceShown;
    // A way of looking, not kept with the project.
    return Redisplay(*this, kChangeDisplay, false);
}

void CKelvorateDoc::ClearSelection() {
    MapView.Selection.clear();
    MapView.SelectionEast.clear();
    MapView.SelectedRecords.clear();
    // The gap factor is the user's choice and outlives the band.
    SelectionSegment cleared;
    cleared.GapFactor = MapView.Segment.GapFactor;
    MapView.Segment = std::move(cleared);
    MapView.ClickNorth = MapView.ClickEast = 0.0;
    MapView.ClickNorth2 = MapView.ClickEast2 = 0.0;
    MapView.SelectionWidth = kHomeSelectionWidth;
}

ToolbarLists CKelvorateDoc::ToolbarListContents() const {
    ToolbarLists lists;
    if (!HasAcquisitions()) return lists;
    lists.Update = true;
    lists.PlotTypeIndex = Survey.PlotType;
    for (const CMagAcq& acq : Survey.Acquisitions) lists.AcqNames.push_back(acq.Name);
    lists.CurrentAcq = Survey.CurrentAcq;
    return lists;
}

bool CKelvorateDoc::SelectPlotType(int index) {
    const int before = HasAcquisitions() ? Survey.PlotType : -1;
    Survey.PlotType = index;
    const int after = HasAcquisitions() ? Survey.PlotType : -1;
    return before != after;
}

bool CKelvorateDoc::SelectAcquisition(int index) {
    const int count = static_cast<int>(Survey.Acquisitions.size());
    if (index >= 0 && index < count) {
        Survey.CurrentAcq = index;
        NotifyRedraw();
    }
    return true;
}

}  // namespace kv
