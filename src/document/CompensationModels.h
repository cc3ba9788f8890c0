// Dialog model of "Heading Compensation" and the figures of its report as text lines, shared by
// the desktop dialog and kelvorate-cli.
#pragma once

#include <string>
#include <vector>

#include "document/DialogModels.h"

namespace kv {

inline constexpr RealRange kCompensationBandRangeHz{0.0001, 1000.0};  // pass-band edges
inline constexpr RealRange kCompensationLambdaRange{0.0, 1000000.0};  // typed ridge parameter

struct HeadingCompensationModel {
    int TermSet = 3;  // radio index into kCompensationTermSets (3, 9, 16, 18)
    double BandLowHz = CompensationOptions().BandLowHz;
    double BandHighHz = CompensationOptions().BandHighHz;
    bool AutoLambda = true;  // lambda by blocked cross-validation
    double Lambda = 1e-6;    // dimensionless; used when not AutoLambda
    int ApplyTo = kApplyToAll;
    bool FitOnly = false;
};
// The dialog always opens: without a calibration flight the command says so itself.
HeadingCompensationModel OpenHeadingCompensation(const CKelvorateDoc& doc);
CompensationRequest CompensationRequestOf(const HeadingCompensationModel& model);

// Terms, lambda, band, condition number, improvement ratios, figure of merit, spread before and
// after per heading, coefficients with their inflation factors, and what was compensated.
std::vector<std::string> CompensationReportLines(const CompensationOutcome& outcome);

}  // namespace kv
