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
#include "model/ProjectFile.h"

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
    std::string PathName;  // file of the last successful Open or Save; empty when untitled

    // 32888: empties the survey (heading-calibration readings stay), resets the survey settings
    // and the images' grids, forgets the path. Does nothing without acquisitions.
    void Close();
    // 57601: reads a ".Mag" file; on failure the document stays exactly as it was. Error text.
    std::string Open(const std::string& path);
    // 57603 / 57604: writes a ".Mag" file (the previous file survives a failure). Error text.
    std::string Save(const std::string& path);

    // 32830 / 32831 (enabled = true), 32879 / 32880 (false); no undo entry.
    void EnableAllRecords(bool enabled, bool allAcquisitions);
    // 32839 / toolbar 5 and 32840 / toolbar 9, on the current acquisition.
    void UndoRecordEdit();
    void RedoRecordEdit();
    // 32821 (current) / 32823 (all): removes disabled records and the lines of changed acquisitions.
    void DeleteDisabledRecords(bool allAcquisitions);

    // 32842: split the current acquisition into `parts` parts (the dialog's number and check box).
    void SplitCurrentAcquisition(int parts, bool deleteOriginal);
    // 32848
    void CombineAllAcquisitions();
    // 32844
    void DeleteCurrentAcquisition();
    // 32901: stores the dialog's value; false (nothing stored) outside 1..43200 minutes.
    bool SetSplitGapMinutes(int minutes);
    // 32780: empties the acquisition list and the heading-calibration readings; lines stay.
    void ClearAcquisitions();

    // The file-stored part of the display settings and image colour blocks, both ways.
    ProjectDocSettings FileSettings() const;
    void ApplyFileSettings(const ProjectDocSettings& settings);

    // Enable and check rules of the command table.
    bool CanSave() const { return HasAcquisitions(); }            // 57603, 57604
    bool CanClose() const { return HasAcquisitions(); }           // 32888
    bool CanExportCsv() const { return HasAcquisitions(); }       // 32852
    bool CanExportXyz() const { return !Survey.Lines.empty(); }   // 32884
    bool CanSplitByTimeGap() const { return HasAcquisitions(); }  // 32901
    bool CanUseToolbarLists() const { return HasAcquisitions(); } // 129, 130
    bool CanNavigate() const { return HasAcquisitions(); }        // 32786, 32787, 32788, 32790
    bool CanProfileSettings() const;                               // 32850
    bool CanImageSettings() const;                                 // 32886
    bool CanAdvancedEdit() const;                                  // 32793 (checked: AdvancedEdit)
    bool CanUndoRedoTools() const;                                 // toolbar 5 and 9
    bool CanAdvancedEnableDisable() const;                         // 32860, 32861
    bool CanAdvancedLineTools() const;                             // 2, 32863, 4

    // ---- import commands ----

    // ---- processing commands ----
    // "Base Correction...": choice 0 "Not Corrected", 1 "Corr. by Raw Data", 2 "Corr. by Flt.
    // Data"; offset in nT (survey-wide). Does nothing without acquisitions.
    void BaseCorrectionCommand(int choice, double offsetNt, bool applyToAll);
    // "Auto Line Generation...": parameters stored into the current acquisition only; all lines
    // of the survey are replaced; Hide is switched off and the toolbar refreshed.
    void AutoLineCommand(int method, double azimuthDiffDeg, double minReadSpaceM,
                         double minLineLengthM, bool applyToAll);
    // "Level Correction...": source 0 raw, 1 filtered, 2 base-corrected. With computeAuto the
    // automatic corrections of all lines are recomputed afterwards (removeMedian as given).
    void LevelCorrectionCommand(int source, bool computeAuto, bool removeMedian, bool applyToAll);
    // "Auto. Calc. Level Corr. Value" / "Remove Median" of the line definition dialog.
    void AutoLevelCommand(bool removeMedian);
    // "Delete Line" > "Current Acquisition" (false) or "All Acquisition" (true).
    void DeleteLineCommand(bool allAcquisitions);
    // Closing "Line Definition...": comboChoice is an acquisition index, or the number of
    // acquisitions for "All Acquisitions"; a single acquisition becomes the current one.
    void LineDefinitionClosed(int comboChoice);

    // ---- imaging and export commands ----

private:
    DocObserver* observer_ = nullptr;
};

}  // namespace kv
