// The flight plan of the simulated survey and the drone's path along it, sampled at the logger
// rate. Positions are metres east and north of the survey centre.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/SimRandom.h"
#include "simulator/Simulator.h"

namespace kv {

// One straight leg from waypoint to waypoint.
struct SimPlanLeg {
    double East0 = 0.0, North0 = 0.0;  // m
    double East1 = 0.0, North1 = 0.0;  // m
    std::string Kind;                  // see SimulatedLeg
    bool Turn = false;                 // a half circle from the start to the end point
    double EntryAzimuth = 0.0;         // degrees: direction of flight entering a turn
    double PauseAfterS = 0.0;          // logger paused while the drone waits at the leg's end
};

struct SimPlannedFlight {
    std::string Name;  // file stem
    int CsvFormat = 0;
    std::vector<SimPlanLeg> Legs;
    bool HasDropout = false;  // a GNSS outage part way along the first leg
};

// The three flights: survey lines in two flights, tie lines in a third.
std::vector<SimPlannedFlight> PlanFlights(const SimulationSettings& settings);

// Width (across lines) and length (along lines) of the surveyed block, m.
double SurveyWidthM(const SimulationSettings& settings);

// One logged instant of a flight.
struct SimSample {
    std::int64_t TimeMs = 0;  // ms since 1970 of the logged clock
    double East = 0.0;        // m, true position
    double North = 0.0;       // m
    double HeightAgl = 0.0;   // m above ground
    double Heading = 0.0;     // degrees, direction the drone faces
    double Course = 0.0;      // degrees, direction of travel (last one while hovering)
    double Speed = 0.0;       // m/s
    double YawRate = 0.0;     // degrees/s
    bool Turn = false;        // turning between lines: the sensor is out of its working range
    bool Dropout = false;     // no GNSS fix: the logger writes its inertial position
    double ImuEast = 0.0;     // m, inertial position error during a dropout
    double ImuNorth = 0.0;
};

struct SimFlownFlight {
    std::vector<SimSample> Samples;
    std::vector<SimulatedLeg> Legs;
    double PauseSeconds = 0.0;
    std::int64_t EndMs = 0;  // end of the flight, ms since 1970
};

// Flies the legs at the settings' speed and rate, starting at startMs; heights vary around the
// mean flying height.
SimFlownFlight FlyPlan(const SimPlannedFlight& plan, std::int64_t startMs,
                       const SimulationSettings& settings, SimRandom& rng);

}  // namespace kv
