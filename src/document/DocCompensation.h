// What the heading-compensation command of the document takes and gives back.
#pragma once

#include <string>
#include <vector>

#include "processing/Compensation.h"

namespace kv {

struct CompensationRequest {
    CompensationOptions Options;
    bool FitOnly = false;    // report only; nothing changes
    bool ApplyToAll = true;  // false: the current acquisition
};

struct CompensationOutcome {
    std::string Error;  // not empty: the command did nothing
    CompensationReport Report;
    BandPassedSpread Survey;               // the chosen acquisitions, before and after
    std::vector<std::string> Compensated;  // names of the acquisitions compensated now
    std::vector<std::string> Warnings;     // the fit's, then the document's
};

}  // namespace kv
