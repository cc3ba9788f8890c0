// Operations every creator of survey lines shares: statistics, listing and adding.
#pragma once

#include <string>
#include <vector>

#include "model/MagSurvey.h"

namespace kv {

// Fills line from records start..end (inclusive) of acq. Returns false when the range holds no
// enabled record (MeanMag and MedianMag keep their values) or is not a valid range of acq
// (line untouched).
bool ComputeLineStats(SurveyLine& line, CMagAcq& acq, int acqIndex, int start, int end,
                      const std::string& name);

// Indices into survey.Lines of an acquisition's lines, in survey order. acqIndex < 0 means the
// current acquisition; acqIndex >= number of acquisitions means every line.
std::vector<int> LinesOfAcquisition(const CMagSurvey& survey, int acqIndex);

// Adds a line over records start..end of acq, or replaces the first line of the same acquisition
// whose range overlaps it (touching ranges do not overlap). Returns the line's index, or -1 when
// the range is not a valid range of acq (nothing added).
int AddLine(CMagSurvey& survey, CMagAcq& acq, int acqIndex, int start, int end,
            const std::string& name);

// Distance between two records in the local plane, m, computed in single precision.
float LocalDistance(const CMagRecord& a, const CMagRecord& b);

}  // namespace kv
