// The levelled values of one line's readings: its level correction and, after tie-line
// levelling with a drift model, the drift along it. The drift's abscissa is the distance along
// the line's enabled readings from its first one ('d', as the crossovers measure it) or the time
// ('t'); it is found once for the whole line.
#pragma once

#include <vector>

#include "model/MagSurvey.h"

namespace kv {

class LineLeveller {
public:
    LineLeveller(const CMagAcq& acq, const SurveyLine& line, double offsetNt);
    // The line's correction at one of its records, nT: LevelCorrection plus the drift there.
    double Correction(int record) const;
    // LevelledValue with that correction, nT.
    double Value(int record) const;

private:
    const CMagAcq& acq_;
    const SurveyLine& line_;
    double offset_;
    int first_ = 0;              // first record of the line
    std::vector<double> drift_;  // nT, per record from first_ (empty without drift)
};

// The drift's abscissa at each record of a line from its first record: m along the enabled
// readings ('d'; a disabled reading gets the distance to it from the last enabled one) or s since
// 1970 ('t').
std::vector<double> DriftAbscissae(const CMagAcq& acq, const SurveyLine& line, char axis);

}  // namespace kv
