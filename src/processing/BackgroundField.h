// Removal and restoration of the main geomagnetic field (World Magnetic Model total intensity).
#pragma once

#include <cstdint>
#include <string>

#include "model/MagSurvey.h"

namespace kv {

// Subtracts the model's F from every stored field value, or adds it back when already removed.
// coefficientDir holds WMM2020.COF and WMM2025.COF. Returns an error text (naming a missing or
// unreadable coefficient file) and leaves data and flag unchanged on failure; empty on success.
std::string ToggleBackgroundField(CMagSurvey& survey, const std::string& coefficientDir);

// The folder of the running program (where the coefficient files lie).
std::string ProgramDirectory();

// Y + (M - 1)/12 + (D - 1)/365 of the calendar date of a time stamp; Y = M = D = 0 when invalid.
double DecimalYear(std::int64_t timeSeconds);

// "WMM2020.COF" or "WMM2025.COF": chosen by the date of the survey's first record.
std::string CoefficientFileName(const CMagSurvey& survey);

// The date at which an acquisition's records are evaluated: DecimalYear of its first record,
// never earlier than the first model epoch (2020.0).
double AcquisitionModelDate(const CMagAcq& acq);

}  // namespace kv
