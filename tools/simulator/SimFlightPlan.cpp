// Lawnmower survey: straight lines flown at constant speed, joined by half-circle turns whose
// diameter is the line spacing; tie lines across them are joined the same way. The block is
// described in a frame of "along" (the line azimuth) and "across" (90 degrees clockwise) metres
// centred on the survey centre.
#include "simulator/SimFlightPlan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kPauseS = 240.0;               // the pilot's pause in the second flight
constexpr double kTieMarginM = 10.0;            // tie lines reach past the outer survey lines
constexpr double kDropoutStartFraction = 0.45;  // where along the first line GNSS drops out
constexpr double kDropoutS = 2.5;
constexpr double kImuDriftEastMps = 0.2, kImuDriftNorthMps = -0.12;  // inertial drift, m/s

double Wrap(double degrees) {
    const double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

double ChordAzimuth(const SimPlanLeg& leg) {
    return Wrap(std::atan2(leg.East1 - leg.East0, leg.North1 - leg.North0) / kDegToRad);
}

double ChordLength(const SimPlanLeg& leg) {
    return std::hypot(leg.East1 - leg.East0, leg.North1 - leg.North0);
}

double PathLength(const SimPlanLeg& leg) {
    return leg.Turn ? 0.5 * std::numbers::pi * ChordLength(leg) : ChordLength(leg);
}

// Position and direction of flight after `fraction` of a leg.
struct Pose {
    double East, North, Azimuth;
};

Pose PoseOnLeg(const SimPlanLeg& leg, double fraction) {
    if (!leg.Turn) {
        return {leg.East0 + fraction * (leg.East1 - leg.East0),
                leg.North0 + fraction * (leg.North1 - leg.North0), ChordAzimuth(leg)};
    }
    // Half circle about the chord's midpoint, turning towards the end point: the drone leaves
    // along EntryAzimuth and arrives flying the opposite way.
    const double ce = 0.5 * (leg.East0 + leg.East1), cn = 0.5 * (leg.North0 + leg.North1);
    const double re = leg.East0 - ce, rn = leg.North0 - cn;
    const double entryE = std::sin(leg.EntryAzimuth * kDegToRad);
    const double entryN = std::cos(leg.EntryAzimuth * kDegToRad);
    // Rotating (re, rn) clockwise (on the map) moves it along (rn, -re).
    const double sense = (rn * entryE - re * entryN) >= 0 ? 1.0 : -1.0;  // +1 clockwise
    const double phi = sense * std::numbers::pi * fraction;
    const double e = ce + re * std::cos(phi) + rn * std::sin(phi);
    const double n = cn - re * std::sin(phi) + rn * std::cos(phi);
    return {e, n, Wrap(leg.EntryAzimuth + sense * 180.0 * fraction)};
}

struct Frame {
    double alongE, alongN;    // unit vector along the lines
    double acrossE, acrossN;  // unit vector across the lines (90 degrees clockwise)
    double East(double u, double v) const { return u * alongE + v * acrossE; }
    double North(double u, double v) const { return u * alongN + v * acrossN; }
};

Frame MakeFrame(double azimuthDeg) {
    const double a = azimuthDeg * kDegToRad;
    return {std::sin(a), std::cos(a), std::cos(a), -std::sin(a)};
}

SimPlanLeg StraightLeg(const Frame& f, double u0, double v0, double u1, double v1,
                       const char* kind) {
    SimPlanLeg leg;
    leg.East0 = f.East(u0, v0);
    leg.North0 = f.North(u0, v0);
    leg.East1 = f.East(u1, v1);
    leg.North1 = f.North(u1, v1);
    leg.Kind = kind;
    return leg;
}

// The turn from the end of `from` to the start of the next straight leg at (e1, n1).
SimPlanLeg TurnLeg(const SimPlanLeg& from, double e1, double n1) {
    SimPlanLeg leg;
    leg.East0 = from.East1;
    leg.North0 = from.North1;
    leg.East1 = e1;
    leg.North1 = n1;
    leg.Kind = "turn";
    leg.Turn = true;
    leg.EntryAzimuth = ChordAzimuth(from);
    return leg;
}

// Straight legs alternately in opposite directions, each joined to the next by a turn.
std::vector<SimPlanLeg> JoinWithTurns(const std::vector<SimPlanLeg>& straight) {
    std::vector<SimPlanLeg> legs;
    for (std::size_t i = 0; i < straight.size(); ++i) {
        if (i > 0) legs.push_back(TurnLeg(straight[i - 1], straight[i].East0, straight[i].North0));
        legs.push_back(straight[i]);
    }
    return legs;
}

std::vector<SimPlanLeg> LineLegs(const SimulationSettings& s, const Frame& f, int first, int last) {
    const double halfL = 0.5 * s.LineLength;
    const double halfW = 0.5 * SurveyWidthM(s);
    std::vector<SimPlanLeg> straight;
    for (int i = first; i < last; ++i) {
        const double v = -halfW + i * s.LineSpacing;
        const double u0 = (i % 2 == 0) ? -halfL : halfL;
        straight.push_back(StraightLeg(f, u0, v, -u0, v, "line"));
    }
    return JoinWithTurns(straight);
}

std::vector<SimPlanLeg> TieLegs(const SimulationSettings& s, const Frame& f) {
    const double halfL = 0.5 * s.LineLength;
    const double halfW = 0.5 * SurveyWidthM(s) + kTieMarginM;
    const int n = std::max(1, s.TieLineCount);
    std::vector<SimPlanLeg> straight;
    for (int j = 0; j < n; ++j) {
        const double u = -halfL + s.LineLength * (2.0 * j + 1.0) / (2.0 * n);
        const double v0 = (j % 2 == 0) ? -halfW : halfW;
        straight.push_back(StraightLeg(f, u, v0, u, -v0, "tie"));
    }
    return JoinWithTurns(straight);
}

}  // namespace

double SurveyWidthM(const SimulationSettings& settings) {
    return (settings.LineCount - 1) * settings.LineSpacing;
}

std::vector<SimPlannedFlight> PlanFlights(const SimulationSettings& settings) {
    const Frame f = MakeFrame(settings.LineAzimuth);
    const int firstFlightLines = (settings.LineCount + 1) / 2;
    std::vector<SimPlannedFlight> flights(3);
    flights[0].Name = "Flight1";
    flights[0].CsvFormat = 0;
    flights[0].Legs = LineLegs(settings, f, 0, firstFlightLines);
    flights[0].HasDropout = true;

    flights[1].Name = "Flight2";
    flights[1].CsvFormat = 1;
    flights[1].Legs = LineLegs(settings, f, firstFlightLines, settings.LineCount);
    // The pilot pauses the mission at the end of the flight's first line; the logger pauses too.
    if (flights[1].Legs.size() > 1) flights[1].Legs[0].PauseAfterS = kPauseS;

    flights[2].Name = "Flight3";
    flights[2].CsvFormat = 2;
    flights[2].Legs = TieLegs(settings, f);
    return flights;
}

namespace {

// A piece of the time line of a flight: flying a leg, or waiting at its end with the logger off.
struct Phase {
    double StartS = 0.0, EndS = 0.0;  // s from the flight start
    int Leg = 0;
    bool LoggerPaused = false;
};

std::vector<Phase> BuildPhases(const SimPlannedFlight& plan, double speed) {
    std::vector<Phase> phases;
    double t = 0.0;
    for (std::size_t i = 0; i < plan.Legs.size(); ++i) {
        const double duration = PathLength(plan.Legs[i]) / speed;
        phases.push_back({t, t + duration, static_cast<int>(i), false});
        t += duration;
        if (plan.Legs[i].PauseAfterS > 0.0 && i + 1 < plan.Legs.size()) {
            phases.push_back({t, t + plan.Legs[i].PauseAfterS, static_cast<int>(i), true});
            t += plan.Legs[i].PauseAfterS;
        }
    }
    return phases;
}

}  // namespace

SimFlownFlight FlyPlan(const SimPlannedFlight& plan, std::int64_t startMs,
                       const SimulationSettings& settings, SimRandom& rng) {
    SimFlownFlight flown;
    const std::vector<Phase> phases = BuildPhases(plan, settings.Speed);
    if (phases.empty()) return flown;
    const double totalS = phases.back().EndS;
    const double heightPhase1 = rng.Uniform(0.0, 2.0 * std::numbers::pi);
    const double heightPhase2 = rng.Uniform(0.0, 2.0 * std::numbers::pi);

    // GNSS outage part way along the first leg.
    double dropoutStart = -1.0, dropoutEnd = -1.0;
    if (plan.HasDropout) {
        dropoutStart = kDropoutStartFraction * phases[0].EndS;
        dropoutEnd = dropoutStart + kDropoutS;
    }

    std::size_t p = 0;
    for (long long k = 0;; ++k) {
        const double msOffset = std::round(static_cast<double>(k) * 1000.0 / settings.SampleRate);
        const double t = msOffset / 1000.0;
        if (t > totalS) break;
        while (p + 1 < phases.size() && t > phases[p].EndS) ++p;
        const Phase& ph = phases[p];
        if (ph.LoggerPaused) continue;
        const SimPlanLeg& leg = plan.Legs[ph.Leg];
        const double duration = ph.EndS - ph.StartS;
        const double fraction =
            duration > 0 ? std::clamp((t - ph.StartS) / duration, 0.0, 1.0) : 1.0;
        const Pose pose = PoseOnLeg(leg, fraction);
        SimSample s;
        s.TimeMs = startMs + static_cast<std::int64_t>(msOffset);
        s.East = pose.East;
        s.North = pose.North;
        s.Heading = pose.Azimuth;
        s.Course = pose.Azimuth;
        s.Speed = settings.Speed;
        s.Turn = leg.Turn;
        s.YawRate = leg.Turn && duration > 0 ? 180.0 / duration : 0.0;
        s.HeightAgl =
            settings.HeightAgl + 2.0 * std::sin(2.0 * std::numbers::pi * t / 37.0 + heightPhase1) +
            0.8 * std::sin(2.0 * std::numbers::pi * t / 11.0 + heightPhase2) + rng.Normal(0.05);
        if (t >= dropoutStart && t < dropoutEnd) {
            s.Dropout = true;
            s.ImuEast = kImuDriftEastMps * (t - dropoutStart);
            s.ImuNorth = kImuDriftNorthMps * (t - dropoutStart);
        }
        flown.Samples.push_back(s);
    }

    for (const Phase& ph : phases) {
        if (ph.LoggerPaused) {
            flown.PauseSeconds += ph.EndS - ph.StartS;
            continue;
        }
        const SimPlanLeg& leg = plan.Legs[ph.Leg];
        SimulatedLeg out;
        out.Kind = leg.Kind;
        out.Azimuth = ChordAzimuth(leg);
        out.Length = PathLength(leg);
        out.StartTime = static_cast<double>(startMs) / 1000.0 + ph.StartS;
        out.EndTime = static_cast<double>(startMs) / 1000.0 + ph.EndS;
        flown.Legs.push_back(out);
    }
    flown.EndMs = startMs + static_cast<std::int64_t>(std::llround(totalS * 1000.0));
    return flown;
}

}  // namespace kv
