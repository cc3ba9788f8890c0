// The drone as a magnetic platform: its attitude, the fluxgate vector it reads in its body frame,
// and its own field (the Tolles-Lawson model with random coefficients) that adds to the scalar
// reading. The truth of the interference is computed from the attitude and its rates
// analytically, so a compensation that works on time-stamped, finite-difference data is
// checked against an independent answer.
//
// Frames: NED (x north, y east, z down) and the body frame (x forward, y right, z down), reached
// by the yaw-pitch-roll sequence R = Rz(yaw) Ry(pitch) Rx(roll) from body to NED. Body rates
// (p, q, r) about x, y, z are what the gyroscope reads (roll, pitch, yaw rates).
#pragma once

#include <array>
#include <vector>

#include "simulator/SimRandom.h"
#include "simulator/Simulator.h"

namespace kv {

// Attitude and Euler-angle rates, degrees and degrees per second.
struct SimAttitude {
    double Roll = 0.0, Pitch = 0.0, Yaw = 0.0;
    double RollRate = 0.0, PitchRate = 0.0, YawRate = 0.0;
};

// The main-field vector in the body frame, nT.
std::array<double, 3> BodyField(const MainFieldVector& ned, const SimAttitude& a);
// Body rates (p, q, r) of the attitude, degrees per second.
std::array<double, 3> BodyRates(const SimAttitude& a);

// The platform's own field: 18 Tolles-Lawson coefficients in the order and units of the
// compensation (permanent nT; induced nT at 50000 nT; eddy nT s at 50000 nT).
class SimPlatformField {
public:
    static SimPlatformField Random(SimRandom& rng);
    // Interference added to the scalar reading for the main field seen in the attitude, nT.
    double Interference(const MainFieldVector& ned, const SimAttitude& a) const;
    const std::array<double, 18>& Coefficients() const { return beta_; }

private:
    std::array<double, 18> beta_{};
};

// A heading-calibration box: four legs at orientation, orientation + 90, + 180, + 270 degrees,
// each with a pitch, a roll and a yaw manoeuvre between steady stretches, joined by turns. One
// attitude per reading at `rateHz`; the track of each reading (degrees) in `track`.
std::vector<SimAttitude> CalibrationBoxAttitudes(double rateHz, double orientationDeg,
                                                 std::vector<double>& track);

// Survey-flight attitude along a track: heading = track + crab angle from the wind, pitch and roll
// wandering a few degrees with the gusts (random sines), banked in turns (from the yaw rate).
class SimGusts {
public:
    explicit SimGusts(SimRandom& rng);
    SimAttitude At(double timeS, double trackDeg, double yawRateDegS) const;

private:
    std::array<double, 3> freq_{}, phase_{}, amp_{};  // Hz, rad, degrees for pitch, roll, yaw
    double crabDeg_ = 0.0;
};

}  // namespace kv
