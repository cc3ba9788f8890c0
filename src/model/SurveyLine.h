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
    double ResampleSpace = 2.0;    // m
    bool Reversed = false;
};

}  // namespace kv
