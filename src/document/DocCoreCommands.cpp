// Document core: record enabling, undo, deletion and the acquisition reshaping commands.
#include "document/KelvorateDoc.h"
#include "model/AcqReshape.h"
#include "model/RecordEdit.h"

namespace kv {

// Sets every record of all acquisitions, or of the current one only, to the given state. It
// returns with no change mark when there is nothing to set: no acquisitions, no current
// acquisition, or a current one without records. Otherwise it marks the data changed and redraws,
// even if every record already had that state.
void CKelvorateDoc::EnableAllRecords(bool enabled, bool allAcquisitions) {
    if (allAcquisitions) {
        if (!HasAcquisitions()) return;
        for (CMagAcq& acq : Survey.Acquisitions) SetAllEnabled(acq, enabled);
    } else {
        CMagAcq* acq = Survey.Current();
        if (!acq || acq->Records.empty()) return;
        SetAllEnabled(*acq, enabled);
    }
    MarkChanged(kChangeData);
    NotifyRedraw();
}

void CKelvorateDoc::UndoRecordEdit() {
    CMagAcq* acq = Survey.Current();
    if (!acq) return;
    UndoBatch(*acq);
    // After the undo step, the document is marked changed only while the undo list still holds
    // entries; with an empty list it is only redrawn.
    if (!acq->UndoList.empty()) MarkChanged(kChangeData);
    NotifyRedraw();
}

void CKelvorateDoc::RedoRecordEdit() {
    CMagAcq* acq = Survey.Current();
    if (!acq) return;
    RedoBatch(*acq);
    // Uses the same test as undo: the change mark depends on the undo list, not on the redo that
    // just ran.
    if (!acq->UndoList.empty()) MarkChanged(kChangeData);
    NotifyRedraw();
}

// Keeps two flags. One records whether any acquisition lost records, which bumps the position
// generation and marks the data. The other records whether the current acquisition did, which
// alone clears the selection and adds the selection flag.
void CKelvorateDoc::DeleteDisabledRecords(bool allAcquisitions) {
    bool changed = false;
    bool currentChanged = false;
    if (allAcquisitions) {
        if (!HasAcquisitions()) return;
        CMagAcq* current = Survey.Current();
        for (CMagAcq& acq : Survey.Acquisitions) {
            const bool removed = kv::DeleteDisabledRecords(acq, Survey.Lines);
            changed |= removed;
            // The current acquisition is found by address, because the loop walks the list by
            // reference.
            currentChanged |= removed && &acq == current;
        }
    } else {
        CMagAcq* acq = Survey.Current();
        if (!acq) return;
        changed = currentChanged = kv::DeleteDisabledRecords(*acq, Survey.Lines);
    }
    if (changed) ++Survey.PositionGeneration;
    // The advanced-edit selection holds record positions of the current acquisition.
    if (currentChanged) MapView.Selection.clear();
    if (changed) MarkChanged(kChangeData | (currentChanged ? kChangeSelection : 0u));
    NotifyRedraw();
}

// A refused split changes nothing. Only a split that deletes the original touches the current
// acquisition's record positions, so only then is the selection cleared.
void CKelvorateDoc::SplitCurrentAcquisition(int parts, bool deleteOriginal) {
    if (!kv::SplitCurrentAcquisition(Survey, parts, deleteOriginal)) return;
    ++Survey.PositionGeneration;
    if (deleteOriginal) MapView.Selection.clear();
    MarkChanged(kChangeData | kChangeAcqList | (deleteOriginal ? kChangeSelection : 0u));
    NotifyToolbar();
    NotifyRedraw();
}

void CKelvorateDoc::CombineAllAcquisitions() {
    if (!CombineAcquisitions(Survey)) return;
    ++Survey.PositionGeneration;
    MapView.Selection.clear();
    MarkChanged(kChangeData | kChangeAcqList | kChangeSelection);
    NotifyToolbar();
    NotifyRedraw();
}

// The generation bump, the selection clear and the notifications run every time. The change mark
// is set only when there was an acquisition or a line to remove.
void CKelvorateDoc::DeleteCurrentAcquisition() {
    // Even without a current acquisition the lines go.
    const bool changed = Survey.Current() || !Survey.Lines.empty();
    kv::DeleteCurrentAcquisition(Survey);
    ++Survey.PositionGeneration;
    MapView.Selection.clear();
    if (changed) MarkChanged(kChangeData | kChangeAcqList | kChangeSelection);
    NotifyToolbar();
    NotifyRedraw();
}

// Returns false when splitting by time gap is not available or the value is refused. The project
// is marked modified only when the stored value really differs, so giving the same minutes again
// leaves it unmodified.
bool CKelvorateDoc::SetSplitGapMinutes(int minutes) {
    if (!CanSplitByTimeGap()) return false;
    const int before = Survey.SplitGapMinutes;
    if (!kv::SetSplitGapMinutes(Survey, minutes)) return false;
    // A stored setting only: nothing to redraw.
    if (Survey.SplitGapMinutes != before) SetModified(true);
    return true;
}

// An empty result comes both after a split and after a refused gap setting. The single message is
// returned only when no acquisition had a gap. The third argument asks for the current acquisition
// only.
std::vector<std::string> CKelvorateDoc::SplitAtTimeGaps(int minutes, bool allAcquisitions) {
    if (!SetSplitGapMinutes(minutes)) return {};
    if (SplitAcquisitionsAtTimeGaps(Survey, minutes, !allAcquisitions) == 0)
        return {"No acquisition has a time gap longer than " + std::to_string(minutes) +
                " minutes: nothing was split."};
    ++Survey.PositionGeneration;
    MapView.Selection.clear();
    MarkChanged(kChangeData | kChangeAcqList | kChangeSelection);
    NotifyToolbar();
    NotifyRedraw();
    return {};
}

// The division is on integers. For example, 95 records in 10 parts gives 9 per part, which is
// below 10, so the result is true. 100 records in 10 parts gives 10, so it is false. No current
// acquisition, or a part count of zero or less, gives false before any division.
bool CKelvorateDoc::SplitLeavesTinyParts(int parts) const {
    constexpr std::size_t kFewestReadingsPerPart = 10;
    const CMagAcq* acq = Survey.Current();
    return acq && parts > 0 &&
           acq->Records.size() / static_cast<std::size_t>(parts) < kFewestReadingsPerPart;
}

// Removes the readings, the heading calibration records and the lines, then resets the current
// index to none. The change is marked only if something was there, but the toolbar and the view
// are notified every time.
void CKelvorateDoc::ClearAcquisitions() {
    const bool hadData = HasAcquisitions() || !Survey.HeadingCalRecords.empty();
    Survey.Acquisitions.clear();
    Survey.HeadingCalRecords.clear();
    Survey.CurrentAcq = -1;
    // Lines and grids made from the readings would otherwise be drawn over the next import with
    // record ranges that no longer hold.
    const bool hadLines = !Survey.Lines.empty();
    Survey.Lines.clear();
    for (CMagImage& image : Images) image.Refresh();
    ++Survey.PositionGeneration;
    MapView.Selection.clear();
    if (hadData || hadLines)
        MarkChanged(kChangeData | kChangeAcqList | kChangeSelection | kChangeImageGrid);
    NotifyToolbar();
    NotifyRedraw();
}

}  // namespace kv
