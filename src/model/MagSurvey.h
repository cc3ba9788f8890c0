// The whole survey: acquisitions, lines, heading calibration and survey-wide settings.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "model/MagAcq.h"
#include "model/SurveyLine.h"

namespace kv {

// RefLatitude and RefLongitude before background removal has fixed a reference, degrees.
inline constexpr double kUnsetReference = -999.0;

class CMagSurvey {
public:
    std::list<CMagAcq> Acquisitions;  // elements keep their address while the list changes
    std::vector<SurveyLine> Lines;
    int CurrentAcq = -1;
    RecordArray HeadingCalRecords;
    double CutoffFrequency = 0.2;      // Hz
    double BaseCorrectedOffset = 0.0;  // nT
    double SurveySetting = 5.0;
    int PlotType = 0;
    double RefLatitude = kUnsetReference;   // degrees
    double RefLongitude = kUnsetReference;  // degrees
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
// acquisition at its stored list position (the current one for a negative position), as a
// reopened project resolves it. The records of the line may still lie outside it.
const CMagAcq* LineAcquisition(const CMagSurvey& survey, const SurveyLine& line);

// Refers the line to `acq` at list position `index` when its records lie inside it, otherwise to
// none (nothing may then index past the records). True when attached.
bool AttachLine(SurveyLine& line, CMagAcq* acq, int index);

// Attaches every line without a reference by LineAcquisition: after new acquisitions arrive,
// lines kept from before show on maps, in profiles and in images alike.
void ResolveLineAcquisitions(CMagSurvey& survey);

// A full copy whose lines refer to the copy's own acquisitions and whose acquisitions keep their
// undo batches: a long command works on it and the document takes it only when the command
// ran to its end.
CMagSurvey DuplicateSurvey(const CMagSurvey& survey);

// Sets MagValid of every record; no undo entry.
void SetAllEnabled(CMagAcq& acq, bool enabled);

}  // namespace kv
