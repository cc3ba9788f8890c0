// Dialog models of the survey checks: "Tie-Line Leveling" and "Quality Control". Like the other
// dialog models, plain functions of the document that the desktop dialogs and kelvorate-cli both
// call.
#pragma once

#include <optional>
#include <string>

#include "document/DialogModels.h"

namespace kv {

// ---- "Tie-Line Leveling" ----
struct TieLevelModel {
    int Model = 0;   // 0 "Constant", 1 drift with distance, 2 drift with time
    int Source = 0;  // 0 each acquisition's level source, 1 raw, 2 filtered, 3 base-corrected
};
// Nothing with fewer than two lines: there is nothing to level against.
std::optional<TieLevelModel> OpenTieLevel(const CKelvorateDoc& doc);
TieModel TieModelOfChoice(int model);
int CrossoverSourceOfChoice(int source);
TieLevelResult ApplyTieLevel(CKelvorateDoc& doc, const TieLevelModel& model,
                             const ProgressFn& progress = {});

// ---- "Quality Control" ----
inline constexpr RealRange kQcThresholdRange{0.0, 1000000000.0};  // every threshold
struct QualityControlModel {
    QcThresholds Thresholds;
    int ApplyTo = kApplyToAll;  // where the disabling acts
};
// Nothing without acquisitions.
std::optional<QualityControlModel> OpenQualityControl(const CKelvorateDoc& doc);
// The refusal of a set of thresholds (a negative value, a speed band upside down), or empty.
std::string CheckQcThresholds(const QcThresholds& thresholds);
// Disables the readings out of tolerance as one record edit per acquisition; the readings
// disabled.
long long ApplyQualityControlDisable(CKelvorateDoc& doc, const QualityControlModel& model);

}  // namespace kv
