// Navigation and edit-mode commands, and the toolbar lists.
#include "document/KelvorateDoc.h"

namespace kv {

void CKelvorateDoc::SetModified(bool modified) {
    if (modified_ == modified) return;
    modified_ = modified;
    if (observer_) observer_->ModifiedChanged(modified);
}

void CKelvorateDoc::MarkChanged(unsigned changes) {
    if (changes & (kChangeData | kChangeAcqList | kChangeImageGrid)) SetModified(true);
    if (observer_) observer_->DocumentChanged(changes);
}

// Placeholders until the navigation arithmetic lands: nothing changes, nothing redraws.
bool CKelvorateDoc::Previous() { return false; }
bool CKelvorateDoc::Next() { return false; }
bool CKelvorateDoc::SwitchView() { return false; }
bool CKelvorateDoc::ZoomIn() { return false; }
bool CKelvorateDoc::ZoomOut() { return false; }
bool CKelvorateDoc::MoveUp() { return false; }
bool CKelvorateDoc::MoveDown() { return false; }
bool CKelvorateDoc::Home() { return false; }
bool CKelvorateDoc::ToggleHide() { return false; }
bool CKelvorateDoc::ToggleDataPointEdit() { return false; }
bool CKelvorateDoc::ToggleAdvancedEdit() { return false; }
bool CKelvorateDoc::ToggleManualLineLeveling() { return false; }
void CKelvorateDoc::ClearSelection() {}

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
