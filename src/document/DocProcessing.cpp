// Processing commands of the document: base and level correction, automatic lines, line deletion
// and the closing step of the line definition dialog.
#include "document/KelvorateDoc.h"
#include "processing/AutoLines.h"
#include "processing/BaseCorrection.h"
#include "processing/LevelCorrection.h"
#include "processing/LineEdit.h"

namespace kv {

void CKelvorateDoc::BaseCorrectionCommand(int choice, double offsetNt, bool applyToAll) {
    if (!HasAcquisitions()) return;
    if (!ApplyBaseCorrection(Survey, choice, offsetNt, applyToAll)) return;
    ResetByBaseFlag = false;
    MarkChanged(kChangeData);
    NotifyRedraw();
}

void CKelvorateDoc::AutoLineCommand(int method, double azimuthDiffDeg, double minReadSpaceM,
                                    double minLineLengthM, bool applyToAll,
                                    const ProgressFn& progress) {
    if (!HasAcquisitions() || !Survey.Current()) return;
    AutoLineSettings settings;
    settings.Method = method;
    settings.AzimuthDiffDeg = azimuthDiffDeg;
    settings.MinReadSpaceM = minReadSpaceM;
    settings.MinLineLengthM = minLineLengthM;
    settings.ApplyToAll = applyToAll;
    if (!ApplyAutoLines(Survey, settings, progress)) return;
    ResetByAutoLineFlag = false;
    // The new lines must be seen: hidden readings come back, and every view shows the lines.
    const bool wasHidden = Hide;
    Hide = false;
    MarkChanged(kChangeData | (wasHidden ? kChangeDisplay : 0u));
    NotifyRedraw();
    NotifyToolbar();
}

void CKelvorateDoc::LevelCorrectionCommand(int source, bool computeAuto, bool removeMedian,
                                           bool applyToAll) {
    if (!HasAcquisitions() || !Survey.Current()) return;
    if (!ApplyLevelSource(Survey, source, applyToAll)) return;
    if (computeAuto) ComputeLevelCorrections(Survey, removeMedian);
    MarkChanged(kChangeData);
    NotifyRedraw();
}

void CKelvorateDoc::AutoLevelCommand(bool removeMedian) {
    ComputeLevelCorrections(Survey, removeMedian);
    MarkChanged(kChangeData);
    NotifyRedraw();
}

void CKelvorateDoc::DeleteLineCommand(bool allAcquisitions) {
    const bool changed = allAcquisitions ? DeleteAllLines(Survey)
                                         : DeleteLinesOfAcquisition(Survey, Survey.CurrentAcq);
    if (!changed) return;
    MarkChanged(kChangeData);
    NotifyRedraw();
}

void CKelvorateDoc::LineDefinitionClosed(int comboChoice) {
    if (Survey.Lines.empty()) return;
    if (comboChoice < 0 || comboChoice >= static_cast<int>(Survey.Acquisitions.size())) return;
    // The dialog may have renamed and re-levelled lines besides choosing the acquisition.
    Survey.CurrentAcq = comboChoice;
    MarkChanged(kChangeData | kChangeAcqList);
    NotifyRedraw();
    NotifyToolbar();
}

}  // namespace kv
