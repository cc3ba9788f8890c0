// Which published World Magnetic Model file covers a date, and reading it from the folder that
// holds the program: one choice for the background removal, the field direction of the
// reduction to the pole and the simulator.
#pragma once

#include <string>

#include "processing/Wmm.h"

namespace kv {

inline constexpr double kFirstModelEpoch = 2020.0;   // earliest date the installed models cover
inline constexpr double kSecondModelEpoch = 2025.0;  // from this decimal year on, WMM2025 is used

// The decimal year at which the model is evaluated: never earlier than the first epoch.
double ModelEvaluationDate(double decimalYear);

// "WMM2020.COF" below 2025.0 (earlier dates included), "WMM2025.COF" from then.
std::string CoefficientFileForYear(double decimalYear);

// Reads the file `name` from coefficientDir into model. Error text naming a missing or
// unreadable file, or empty.
std::string LoadCoefficientFile(const std::string& coefficientDir, const std::string& name,
                                WmmModel& model);

}  // namespace kv
