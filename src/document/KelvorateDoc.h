// The single document: owns the survey, the four images and the display state, and carries out
// every command with explicit parameters. It never shows anything: commands return the message
// texts to show and tell the observer when views must redraw or the toolbar lists be refreshed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "document/DocState.h"
#include "imaging/MagImage.h"
#include "model/MagSurvey.h"

namespace kv {

class DocObserver {
public:
    virtual ~DocObserver() = default;
    virtual void RedrawAllViews() {}
    virtual void RefreshToolbarLists() {}
};

class CKelvorateDoc {
public:
    std::array<CMagImage, 4> Images;  // 0 field (plot 4), 1 gradient (8), 2 upward (9), 3 downward (10)
    CMagSurvey Survey;
    MapViewState MapView;
    ProfileState Profile;
    double UpwardHeight = 10.0;    // m
    double DownwardHeight = 4.0;   // m
    bool Hide = false;
    bool DataPointEdit = false;
    bool AdvancedEdit = false;
    bool ManualLineLeveling = false;
    bool ResetByBaseFlag = false;
    bool ResetByAutoLineFlag = false;
    bool MapOption = false;
    int EditMode = 0;

    void SetObserver(DocObserver* observer) { observer_ = observer; }
    void NotifyRedraw() { if (observer_) observer_->RedrawAllViews(); }
    void NotifyToolbar() { if (observer_) observer_->RefreshToolbarLists(); }

    bool HasAcquisitions() const { return !Survey.Acquisitions.empty(); }

    // ---- core: Close, Open, Save, records, acquisitions (model commands) ----

    // ---- import commands ----

    // ---- processing commands ----

    // ---- imaging and export commands ----

private:
    DocObserver* observer_ = nullptr;
};

}  // namespace kv
