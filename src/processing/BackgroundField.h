// Removal and restoration of the main geomagnetic field (World Magnetic Model total intensity).
#pragma once

#include <string>

#include "model/MagSurvey.h"

namespace kv {

// Subtracts the model's F from every stored field value, or adds it back when already removed.
// coefficientDir holds WMM2020.COF and WMM2025.COF. Returns an error text (naming a missing or
// unreadable coefficient file) and leaves data and flag unchanged on failure; empty on success.
std::string ToggleBackgroundField(CMagSurvey& survey, const std::string& coefficientDir);

// The folder of the running program (where the coefficient files lie).
std::string ProgramDirectory();

}  // namespace kv
