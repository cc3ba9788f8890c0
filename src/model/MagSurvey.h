// The whole survey: acquisitions, lines, heading calibration and survey-wide settings.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "model/MagAcq.h"
#include "model/SurveyLine.h"

namespace kv {

class CMagSurvey {
public:
    std::list<CMagAcq> Acquisitions;   // elements keep their address while the list changes
    std::vector<SurveyLine> Lines;
    int CurrentAcq = -1;
    std::vector<CMagRecord> HeadingCalRecords;
    double CutoffFrequency = 0.2;      // Hz
    double BaseCorrectedOffset = 0.0;  // nT
    double SurveySetting = 5.0;
    int PlotType = 0;
    double RefLatitude = -999.0;       // degrees
    double RefLongitude = -999.0;      // degrees
    bool BackgroundRemoved = false;
    bool RemoveMedian = false;
    int SplitGapMinutes = 60;

    // Bumped whenever positions or the reference corner change, so views can cache local XY.
    std::uint64_t PositionGeneration = 0;

    // The acquisition at CurrentAcq, or nullptr when out of range.
    CMagAcq* Current();
    const CMagAcq* Current() const;
    // The acquisition at a list position, or nullptr.
    CMagAcq* AcqAt(int index);
    const CMagAcq* AcqAt(int index) const;
    int IndexOf(const CMagAcq* acq) const;
};

// The acquisition a line lies in: its reference, or for a line without one (loaded from a file
// with indices outside its acquisition, or kept when the acquisitions were emptied) the
// acquisition at its stored list position, as a reopened project would resolve it.
const CMagAcq* LineAcquisition(const CMagSurvey& survey, const SurveyLine& line);

// Sets MagValid of every record; no undo entry.
void SetAllEnabled(CMagAcq& acq, bool enabled);

}  // namespace kv
