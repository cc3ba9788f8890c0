// Diurnal (base-station) correction: the base-corrected value and the command's data side.
#pragma once

#include "model/MagSurvey.h"

namespace kv {

// True when the acquisition has a base-corrected value: HasBase and BaseMode 2 or 3.
bool HasBaseCorrectedValue(const CMagAcq& acq);

// BaseMode 2: Mag - Base + offset; BaseMode 3: FltMag - Base + offset (difference in single
// precision, offset added in double), nT. 0 when HasBaseCorrectedValue is false.
double BaseCorrectedValue(const CMagAcq& acq, const CMagRecord& record, double offsetNt);

// What the base-correction dialog opens with.
struct BaseCorrectionSettings {
    double OffsetNt = 0.0;
    int Choice = 2;          // 0 "Not Corrected", 1 "Corr. by Raw Data", 2 "Corr. by Flt. Data"
    bool ApplyToAll = true;  // "All Acquisitions"
};
BaseCorrectionSettings BaseCorrectionDefaults(const CMagSurvey& survey);

// Stores the offset survey-wide and, for the current acquisition or all of them, sets BaseMode
// (only where above 0) to choice + 1 and LevelSource to 1 after "Not Corrected", else 2.
// Returns false (nothing changed) when the survey has no acquisition or choice is not 0..2.
bool ApplyBaseCorrection(CMagSurvey& survey, int choice, double offsetNt, bool applyToAll);

}  // namespace kv
