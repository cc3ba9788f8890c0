// Diurnal correction by a base-station magnetometer: the corrected value is computed on demand.
#include "processing/BaseCorrection.h"

namespace kv {

bool HasBaseCorrectedValue(const CMagAcq& acq) {
    return acq.HasBase &&
           (acq.BaseMode == kBaseModeFromMag || acq.BaseMode == kBaseModeFromFiltered);
}

double BaseCorrectedValue(const CMagAcq& acq, const CMagRecord& record, double offsetNt) {
    if (!HasBaseCorrectedValue(acq)) return 0.0;
    const float measured = acq.BaseMode == kBaseModeFromMag ? record.Mag : record.FltMag;
    const float difference = measured - record.Base;  // single precision, as stored
    return static_cast<double>(difference) + offsetNt;
}

BaseCorrectionSettings BaseCorrectionDefaults(const CMagSurvey& survey) {
    BaseCorrectionSettings s;
    s.OffsetNt = survey.BaseCorrectedOffset;
    // Example: a current acquisition at kBaseModeFromFiltered opens on choice 2. Without a current
    // acquisition, or when its BaseMode is not above kBaseModeNone, the dialog also opens on the
    // filtered choice.
    const CMagAcq* current = survey.Current();
    // The dialog's choices follow the stored modes from kBaseModeApplied on.
    s.Choice = (current && current->BaseMode > kBaseModeNone)
                   ? current->BaseMode - kBaseModeApplied
                   : kBaseModeFromFiltered - kBaseModeApplied;
    s.ApplyToAll = true;
    return s;
}

bool ApplyBaseCorrection(CMagSurvey& survey, int choice, double offsetNt, bool applyToAll) {
    // Both checks run before anything is written, so false leaves the survey as it was.
    if (survey.Acquisitions.empty() || choice < 0 || choice > 2) return false;
    // The offset changes even when only the current acquisition is updated, and also when
    // applyToAll is false with no current acquisition, a case that still returns true.
    survey.BaseCorrectedOffset = offsetNt;
    auto apply = [choice](CMagAcq& acq) {
        // Acquisitions not above kBaseModeNone keep their BaseMode, but every visited acquisition
        // gets LevelSource from its resulting mode.
        if (acq.BaseMode > kBaseModeNone) acq.BaseMode = choice + kBaseModeApplied;
        acq.LevelSource =
            acq.BaseMode == kBaseModeApplied ? kLevelSourceFiltered : kLevelSourceBaseCorrected;
    };
    if (applyToAll) {
        for (auto& acq : survey.Acquisitions) apply(acq);
    } else if (CMagAcq* current = survey.Current()) {
        apply(*current);
    }
    return true;
}

}  // namespace kv
