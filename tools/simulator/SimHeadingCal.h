// The heading-calibration flight of the simulated survey: the box of SimPlatform flown at the
// calibration height away from the survey's targets before the survey, written as a logger file
// ("HeadingCal.csv", standard layout) with the platform's field in every scalar reading.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "simulator/SimPlatform.h"
#include "simulator/Simulator.h"

namespace kv {

// Latitude and longitude (degrees) of a point metres east and north of the survey centre.
using LocalToLatLon = std::function<std::pair<double, double>(double east, double north)>;

// The truth of one logged reading.
struct SimTruthRow {
    std::int64_t TimeMs = 0;
    double InterferenceNt = 0.0;  // the platform's field in the scalar reading
};

struct SimHeadingCalResult {
    std::string Error;
    SimulatedFile File;
    std::vector<SimTruthRow> Truth;
};

// Seconds the box takes at the settings' rate.
double HeadingCalDurationS(const SimulationSettings& s);

// Writes folder/HeadingCal.csv starting at startMs.
SimHeadingCalResult WriteHeadingCalFlight(const std::string& folder, std::int64_t startMs,
                                          const SimulationSettings& s, const LocalToLatLon& geo,
                                          const MainFieldFunction& mainField,
                                          const SimPlatformField& platform, SimRandom& rng);

// Writes the truth of every flight as "File,TimeMs,InterferenceNt" rows.
std::string WritePlatformTruth(
    const std::string& path,
    const std::vector<std::pair<std::string, std::vector<SimTruthRow>>>& flights);

}  // namespace kv
