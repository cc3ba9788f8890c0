// Crossovers of survey lines: every point where the tracks of two lines cross in the survey's
// local plane, with each line's value interpolated linearly along its own enabled readings.
#pragma once

#include <string>
#include <vector>

#include "common/Progress.h"
#include "model/MagSurvey.h"

namespace kv {

// The field a crossover compares. kSourceOfAcquisition takes each acquisition's LevelSource.
enum CrossoverSource : int {
    kSourceOfAcquisition = -1,
    kSourceRaw = 0,            // Mag
    kSourceFiltered = 1,       // FltMag
    kSourceBaseCorrected = 2,  // BaseCorrectedValue
};

// One line's enabled readings as a polyline: position, time, distance along it, value.
struct LineTrack {
    int Line = -1;                  // index into CMagSurvey::Lines
    std::vector<double> East;       // m, LocalX
    std::vector<double> North;      // m, LocalY
    std::vector<double> Time;       // s since 1970 (TimeSeconds + Milliseconds / 1000)
    std::vector<double> Dist;       // m along the polyline from its first reading
    std::vector<double> Value;      // nT, the chosen source
    std::vector<double> Latitude;   // degrees
    std::vector<double> Longitude;  // degrees
};

struct Crossover {
    int LineA = -1;  // the line earlier in the survey's list
    int LineB = -1;
    double EastM = 0.0;
    double NorthM = 0.0;
    double Latitude = 0.0;   // degrees, along line A
    double Longitude = 0.0;  // degrees, along line A
    double TimeA = 0.0;      // s since 1970
    double TimeB = 0.0;
    double ElapsedA = 0.0;  // s since the first reading of the line's track
    double ElapsedB = 0.0;
    double DistA = 0.0;  // m along the line's track
    double DistB = 0.0;
    double ValueA = 0.0;  // nT
    double ValueB = 0.0;
    double Mistie() const { return ValueA - ValueB; }  // nT
};

// The tracks of every line with at least two enabled readings, in line order. Error text (empty
// on success) when a line's acquisition lacks the chosen source (base-corrected values).
struct LineTracksResult {
    std::vector<LineTrack> Tracks;
    std::string Error;
};
LineTracksResult BuildLineTracks(const CMagSurvey& survey, int source);

// Every crossing of two different tracks, ordered by line A, line B, then along line A. A
// crossing exactly at a reading is counted once. The progress may cancel (empty result, false).
struct CrossoversResult {
    std::vector<Crossover> Crossings;
    bool Cancelled = false;
};
CrossoversResult FindCrossovers(const std::vector<LineTrack>& tracks,
                                const ProgressFn& progress = {});

// The tracks of the survey's lines and their crossovers for a source.
struct CrossoverTable {
    std::vector<LineTrack> Tracks;
    std::vector<Crossover> Crossings;
    std::string Error;  // empty on success
    bool Cancelled = false;
};
CrossoverTable ComputeCrossoverTable(const CMagSurvey& survey, int source,
                                     const ProgressFn& progress = {});

// The crossover table as CSV lines (header first): names, place, times as
// "yyyy-mm-dd hh:mm:ss.sss", values and mis-tie.
std::vector<std::string> CrossoverTableLines(const CMagSurvey& survey,
                                             const std::vector<Crossover>& crossings);

// The tracks as CSV lines (header first): line name, east, north (m), time (s since 1970, to the
// millisecond) and value (nT) of every reading the crossovers are found on, for other tools.
std::vector<std::string> LineTrackLines(const CMagSurvey& survey,
                                        const std::vector<LineTrack>& tracks);

}  // namespace kv
