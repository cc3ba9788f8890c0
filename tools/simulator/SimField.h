// The magnetic signal of the simulated survey besides the main field: buried induced dipoles,
// the diurnal variation seen by sensor and base station alike, and the heading error of the
// airborne sensor.
#pragma once

#include <vector>

#include "simulator/SimRandom.h"
#include "simulator/Simulator.h"

namespace kv {

// A buried sphere magnetised along the main field (induced magnetisation).
struct SimDipole {
    double East = 0.0;    // m, local survey frame
    double North = 0.0;   // m
    double Depth = 0.0;   // m below ground
    double Moment = 0.0;  // A m^2
};

class SimFieldModel {
public:
    // Draws the sources from `rng` for a survey of the given extent (m) around the centre.
    SimFieldModel(const SimulationSettings& settings, double extentEastM, double extentNorthM,
                  SimRandom& rng);

    // Total-field anomaly (nT) of all dipoles at a point heightAglM above ground.
    double Anomaly(double east, double north, double heightAglM,
                   const MainFieldVector& mainField) const;
    // External field variation (nT) at a time in seconds since 1970 of the logged clock.
    double Diurnal(double timeSeconds) const;
    // Heading error of the airborne sensor (nT) for a heading in degrees.
    double HeadingError(double headingDeg) const;

    const std::vector<SimDipole>& Dipoles() const { return dipoles_; }

private:
    std::vector<SimDipole> dipoles_;
    double diurnalPhase1_ = 0.0, diurnalPhase2_ = 0.0;  // rad
    double headingCos_ = 0.0, headingSin_ = 0.0;        // nT
};

}  // namespace kv
