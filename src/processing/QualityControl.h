// Survey quality control: the checks a geophysicist makes against the survey contract's tolerances
// before gridding (noise, diurnal activity, line spacing, flying height, ground speed).
#pragma once

#include <string>
#include <vector>

#include "model/MagSurvey.h"

namespace kv {

struct QcThresholds {
    double FourthDifferenceNt = 0.05;  // |4th difference| above this is out of tolerance
    double Diurnal15sNt = 0.5;         // base-field deviation from its 15 s chord
    double Diurnal60sNt = 3.0;         // and from its 60 s chord
    double SpacingPercent = 50.0;      // distance to the neighbour lines beyond nominal, %
    double HeightDeviationM = 15.0;    // from the line's median height
    double HeightMinLengthM = 800.0;   // a height deviation counts only when longer than this
    // Ground speed band, m/s: a survey drone flies about 5 m/s, a survey aircraft 60 to 80.
    double SpeedMinMps = 1.0;
    double SpeedMaxMps = 100.0;
};

// One check over a set of readings: how many there were with a value, how many were out of
// tolerance and the longest out-of-tolerance stretch along the track.
struct QcCheck {
    double Threshold = 0.0;
    long long Readings = 0;  // readings the check has a value for
    long long OutOfSpec = 0;
    double LongestM = 0.0;  // m along the track
};

struct QcFigures {
    long long Readings = 0;  // enabled readings
    QcCheck FourthDifference, Diurnal15s, Diurnal60s, LineSpacing, Height, Speed;
};

struct QcLine {
    int Line = -1;  // index into CMagSurvey::Lines
    QcFigures Figures;
};

struct QcReport {
    QcThresholds Thresholds;
    QcFigures Survey;
    std::vector<QcLine> Lines;
    double NominalSpacingM = 0.0;  // median of the distances between neighbour lines
};

// The fourth difference M(i-2) - 4M(i-1) + 6M(i) - 4M(i+1) + M(i+2) (unnormalised; some tools
// divide it by 16) of the enabled readings of an acquisition in time order, on readings
// resampled to a constant rate where the log has jitter. One value per record, NaN for disabled
// records and for the first and last two enabled ones.
std::vector<double> FourthDifference(const CMagAcq& acq);

// Largest deviation of the base field from the straight chord over the window centred on each
// reading (the readings with a full window; NaN elsewhere or without base values), nT.
std::vector<double> DiurnalChordDeviation(const CMagAcq& acq, double windowS);

// Every check over every line and the whole survey.
QcReport RunQualityControl(const CMagSurvey& survey, const QcThresholds& thresholds);

// The survey lines' pattern: the largest set of parallel lines (tie lines across them left out),
// their direction (length-weighted, folded into [0, 180) degrees clockwise from north) and their
// nominal spacing (median distance between neighbours, m; 0 with fewer than two lines).
struct LinePattern {
    int Lines = 0;
    double AzimuthDeg = 0.0;
    double SpacingM = 0.0;
};
LinePattern SurveyLinePattern(const CMagSurvey& survey);

// The records of each acquisition (list order) out of tolerance in any check (the readings
// to disable in one step).
std::vector<std::vector<int>> OutOfSpecRecords(const CMagSurvey& survey,
                                               const QcThresholds& thresholds);

}  // namespace kv
