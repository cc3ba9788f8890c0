// The whole survey: acquisitions, lines, heading calibration and survey-wide settings.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "model/MagAcq.h"
#include "model/SurveyLine.h"

namespace kv {

// RefLatitude and RefLongitude before background removal has fixed a reference, degrees.
inline constexpr double kUnsetReference = -999.0;

// The box of a survey's finite positions (degrees); empty before the first.
struct PositionBox {
    double MinLat = 999.0, MinLon = 999.0, MaxLat = -999.0, MaxLon = -999.0;
    bool Empty() const { return MinLat > MaxLat || MinLon > MaxLon; }
    // Written as tests that a NaN fails, so it never widens the box.
    void Add(double lat, double lon) {
        if (lat < MinLat) MinLat = lat;
        if (lat > MaxLat) MaxLat = lat;
        if (lon < MinLon) MinLon = lon;
        if (lon > MaxLon) MaxLon = lon;
    }
    void Add(const PositionBox& b) {
        MinLat = b.MinLat < MinLat ? b.MinLat : MinLat;
        MaxLat = b.MaxLat > MaxLat ? b.MaxLat : MaxLat;
        MinLon = b.MinLon < MinLon ? b.MinLon : MinLon;
        MaxLon = b.MaxLon > MaxLon ? b.MaxLon : MaxLon;
    }
};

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
    // The box of the positions as last seen whole (read from the file, or when the local offsets
    // were last confirmed): a guess that lets them be confirmed in one pass, checked, never
    // trusted.
    std::optional<PositionBox> BoxGuess;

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
