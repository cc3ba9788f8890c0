// Level correction: levelled values, the levelled series and the automatic line corrections.
#pragma once

#include <string>
#include <vector>

#include "model/MagSurvey.h"

namespace kv {

// LevelSource 0: Mag + LevelCorrection - offset; 1: FltMag + LevelCorrection - offset;
// 2 (with a base-corrected value): BaseCorrectedValue + LevelCorrection; otherwise 0. nT.
double LevelledValue(const CMagAcq& acq, const CMagRecord& record, const SurveyLine& line,
                     double offsetNt);
// The same with a correction of the caller's (a line's correction at the record, drift included).
double LevelledValueWith(const CMagAcq& acq, const CMagRecord& record, double correctionNt,
                         double offsetNt);

struct LevelledPoint {
    double TimeS = 0.0;  // TimeSeconds + Milliseconds / 1000
    bool Valid = false;  // MagValid
    float Value = 0.0f;  // levelled value, nT
};

struct LevelledSeriesResult {
    std::string Title;  // "Lvl by Raw", "Lvl by Flt", "Lvl by Base" or empty
    std::vector<LevelledPoint> Points;
};

// Records of the current acquisition's lines, line by line in survey order.
LevelledSeriesResult LevelledSeries(const CMagSurvey& survey);

// Sorts lines across the flight direction: a line whose azimuth, folded into [0, 180], lies
// strictly between 75 and 105 (east-west) is ordered by MidY, any other by MidX. Stable, and safe
// although lines of both kinds make the ordering inconsistent.
void SortLinesForLeveling(std::vector<SurveyLine>& lines);

// Stores removeMedian and, with two lines or more, sorts all lines across the flight direction
// and sets every LevelCorrection (also NextLineDistance and DirectionSign); a drift from tie-line
// levelling goes with the constant it came with.
void ComputeLevelCorrections(CMagSurvey& survey, bool removeMedian);

// The level-correction command's data side: with applyToAll, every acquisition whose BaseMode is
// above 0 gets the source; otherwise the current acquisition whatever its BaseMode. Returns false
// (nothing changed) without a current acquisition or with a source outside 0..2.
bool ApplyLevelSource(CMagSurvey& survey, int source, bool applyToAll);

}  // namespace kv
