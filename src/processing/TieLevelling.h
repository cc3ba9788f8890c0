// Tie-line levelling: per-line corrections that minimise the squared mis-ties at crossovers.
#pragma once

#include <string>
#include <vector>

#include "processing/Crossovers.h"

namespace kv {

// The correction model of each line, added to its values:
//   constant:  a
//   distance:  a + b * d  (d: m along the line's track from its first enabled reading)
//   time:      a + b * t  (t: s since the line's first enabled reading)
enum class TieModel : char { Constant = 'c', Distance = 'd', Time = 't' };

// The model for a letter c, d or t; false for any other.
bool ParseTieModel(char letter, TieModel& model);
int TieModelUnknowns(TieModel model);  // 1 or 2

struct MistieStats {
    int Count = 0;
    double Mean = 0.0;  // nT
    double Std = 0.0;   // nT, sample standard deviation (0 below two mis-ties)
    double Rms = 0.0;   // nT
};
MistieStats ComputeMistieStats(const std::vector<double>& misties);

struct TieLineCorrection {
    int Line = -1;      // index into CMagSurvey::Lines
    int Crossings = 0;  // crossovers of the line with other lines
    // Always TieModelUnknowns entries: a (nT) then b (nT/m or nT/s); a line with fewer crossings
    // than unknowns keeps the trailing ones at 0, a line without crossings all of them.
    std::vector<double> Coefficients;
    double RmsBefore = 0.0;  // nT, over the line's crossovers
    double RmsAfter = 0.0;
};

struct TieLevelResult {
    std::string Error;  // empty on success
    TieModel Model = TieModel::Constant;
    std::vector<TieLineCorrection> Lines;  // one per survey line, in line order
    MistieStats Before;
    MistieStats After;
    int Clusters = 0;  // groups of lines connected through crossovers
};

// Least squares over all crossovers (mis-tie = value on A - value on B): minimises
// sum (mistie + f_A - f_B)^2, with the constants of each connected cluster of lines summing to
// zero, since crossovers only fix the lines' levels relative to each other.
TieLevelResult SolveTieLevelling(const std::vector<Crossover>& crossings, int lineCount,
                                 TieModel model);

// The correction of a line's model at a crossing (the line being A or B of it), nT.
double TieCorrectionAt(const TieLineCorrection& line, TieModel model, const Crossover& x,
                       bool lineIsA);

}  // namespace kv
