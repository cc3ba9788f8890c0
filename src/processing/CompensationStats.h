// The figures of a compensation fit on the calibration flight (spread before and after, per
// heading, the figure of merit over the manoeuvres) and the application of the model.
#pragma once

#include <string>
#include <vector>

#include "processing/Compensation.h"

namespace kv {

// Fills the report's figures and excitation warnings from the fitted system and coefficients.
void CalibrationFigures(const std::vector<CMagRecord>& calibration, const CompensationSystem& s,
                        const Eigen::VectorXd& beta, CompensationReport& report);

// Numbers in report texts.
std::string FormatHz(double hz);
std::string FormatScientific(double value);

}  // namespace kv
