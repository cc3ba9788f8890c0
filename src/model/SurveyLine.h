// A survey line: consecutive records of one acquisition.
#pragma once

#include <string>

namespace kv {

class CMagAcq;

struct SurveyLine {
    CMagAcq* Acquisition = nullptr;  // not owned; an element of CMagSurvey::Acquisitions
    std::string Name;
    int AcqIndex = -1;              // position of Acquisition in the survey's list
    int StartIndex = 0;             // first record
    int EndIndex = 0;               // last record, inclusive
    double MedianMag = 0.0;         // nT
    double MeanMag = 0.0;           // nT
    double Azimuth = 0.0;           // degrees
    double Length = 0.0;            // m
    double MidY = 0.0;              // m
    double MidX = 0.0;              // m
    double NextLineDistance = 0.0;  // m
    int EnabledCount = 0;
    int DirectionSign = 0;         // -1 or +1
    double LevelCorrection = 0.0;  // nT
    // Drift of the correction along the line, from tie-line levelling with a drift model (kept in
    // the project's sidecar): at abscissa s the correction is LevelCorrection + DriftRate * (s -
    // DriftOrigin), s being m along the line's enabled readings ('d') or s since 1970 ('t').
    char DriftAxis = 0;          // 0: none
    double DriftRate = 0.0;      // nT/m or nT/s
    double DriftOrigin = 0.0;    // m or s
    double ResampleSpace = 2.0;  // m
    bool Reversed = false;
};

}  // namespace kv
