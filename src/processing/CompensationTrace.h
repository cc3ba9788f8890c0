// The heading-calibration flight's band-passed total field before and after a fitted
// compensation, for its before/after plot.
#pragma once

#include <vector>

#include "processing/Compensation.h"

namespace kv {

struct CompensationTrace {
    std::vector<double> TimeS;     // s since 1970, UTC
    std::vector<double> BeforeNt;  // band-passed scalar
    std::vector<double> AfterNt;   // band-passed scalar minus band-passed model
};

// The fitted readings of the calibration flight (section ends trimmed) in time order, thinned to
// every few readings on a long flight; empty when the report's model does not fit the readings.
CompensationTrace CalibrationTrace(const std::vector<CMagRecord>& calibration,
                                   const CompensationReport& report);

}  // namespace kv
