// Heading-calibration logs: one logger file read into the survey's HeadingCalRecords.
#pragma once

#include <string>
#include <vector>

#include "model/MagSurvey.h"

namespace kv {

// Replaces HeadingCalRecords with the records of the log at `path`. On error the list is left
// empty and the error text returned; empty text on success. The rows the log dropped are named
// in a warning appended to `warnings`.
std::string ReadHeadingCal(CMagSurvey& survey, const std::string& path,
                           std::vector<std::string>* warnings = nullptr);

}  // namespace kv
