// Heading-calibration logs: one logger file read into the survey's HeadingCalRecords.
#pragma once

#include <string>

#include "model/MagSurvey.h"

namespace kv {

// Replaces HeadingCalRecords with the records of the log at `path`. On error the list is left
// empty and the error text returned; empty text on success.
std::string ReadHeadingCal(CMagSurvey& survey, const std::string& path);

}  // namespace kv
