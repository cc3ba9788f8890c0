// Lawnmower survey with waypoint corners: the drone flies each leg at constant speed, stops at
// the waypoint, yaws to the next leg while hovering, and flies on.
#include "cli/SimFlightPlan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

namespace {

// Azimuths in this code are in degrees, clockwise from north.
constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kCornerHoverS = 1.5;          // waiting and yawing at each waypoint
constexpr double kPauseS = 240.0;              // the pilot's pause in the second flight
constexpr double kTieMarginM = 10.0;           // tie lines reach past the outer survey lines
// The dropout begins at 45 % of the first leg's travel time. With a 100 s leg it runs from 45 s to
// 47.5 s.
constexpr double kDropoutStartFraction = 0.45; // where along the first leg GNSS drops out
constexpr double kDropoutS = 2.5;
// These rates grow the offset linearly from the dropout start. After 2 s the offset is 0.4 m east
// and -0.24 m north.
constexpr double kImuDriftEastMps = 0.2, kImuDriftNorthMps = -0.12;  // inertial drift, m/s

// atan2(dE, dN) gives the azimuth clockwise from north. A leg heading due east gives 90, and a leg
// heading due west gives -90, which is moved to 270.
double LegAzimuth(const SimPlanLeg& leg) {
    double az = std::atan2(leg.East1 - leg.East0, leg.North1 - leg.North0) / kDegToRad;
    return az < 0 ? az + 360.0 : az;
}

double LegLength(const SimPlanLeg& leg) {
    return std::hypot(leg.East1 - leg.East0, leg.North1 - leg.North0);
}

// Signed shortest turn from a to b, degrees in (-180, 180].
double TurnAngle(double a, double b) {
    // For a = 350 and b = 10, fmod gives -340, which becomes 20. For a = 10 and b = 350, 340
    // becomes -20. An exact -180 becomes 180.
    double d = std::fmod(b - a, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

// The local line frame: u runs along the lines and v across them. Each point is the u and v
// components added together.
struct Frame {
    double alongE, alongN;    // unit vector along the lines
    double acrossE, acrossN;  // unit vector across the lines (90 degrees clockwise)
    double Point(double u, double v, bool east) const {
        return east ? u * alongE + v * acrossE : u * alongN + v * acrossN;
    }
};

Frame MakeFrame(double azimuthDeg) {
    const double a = azimuthDeg * kDegToRad;
    // At azimuth 0 the along vector is north (0, 1) and the across vector is east (1, 0), which is
    // 90 degrees clockwise.
    return {std::sin(a), std::cos(a), std::cos(a), -std::sin(a)};
}

SimPlanLeg MakeLeg(const Frame& f, double u0, double v0, double u1, double v1, const char* kind) {
    SimPlanLeg leg;
    leg.East0 = f.Point(u0, v0, true);
    leg.North0 = f.Point(u0, v0, false);
    leg.East1 = f.Point(u1, v1, true);
    leg.North1 = f.Point(u1, v1, false);
    leg.Kind = kind;
    return leg;
}

// Lines first..last-1 of the block, alternating direction, joined by cross legs.
std::vector<SimPlanLeg> LineLegs(const SimulationSettings& s, const Frame& f, int first,
                                 int last) {
    const double halfL = 0.5 * s.LineLength;
    const double halfW = 0.5 * SurveyWidthM(s);
    std::vector<SimPlanLeg> legs;
    for (int i = first; i < last; ++i) {
        const double v = -halfW + i * s.LineSpacing;
        const double u0 = (i % 2 == 0) ? -halfL : halfL;
        legs.push_back(MakeLeg(f, u0, v, -u0, v, "line"));
        // A cross leg follows every line except the last, so each flight ends at the end of a
        // line.
        if (i + 1 < last) legs.push_back(MakeLeg(f, -u0, v, -u0, v + s.LineSpacing, "cross"));
    }
    return legs;
}

std::vector<SimPlanLeg> TieLegs(const SimulationSettings& s, const Frame& f) {
    const double halfL = 0.5 * s.LineLength;
    const double halfW = 0.5 * SurveyWidthM(s) + kTieMarginM;
    // At least one tie line is flown, even when TieLineCount is zero or negative.
    const int n = std::max(1, s.TieLineCount);
    std::vector<SimPlanLeg> legs;
    for (int j = 0; j < n; ++j) {
        // Each tie sits at the centre of one of n equal parts of the line length. With L = 400 and
        // n = 2, the ties are at u = -100 and u = 100.
        const double u = -halfL + s.LineLength * (2.0 * j + 1.0) / (2.0 * n);
        // The ties alternate direction and reach kTieMarginM past the outer lines. Transit legs
        // run along the end where the previous tie finished.
        const double v0 = (j % 2 == 0) ? -halfW : halfW;
        legs.push_back(MakeLeg(f, u, v0, u, -v0, "tie"));
        if (j + 1 < n) {
            const double uNext = -halfL + s.LineLength * (2.0 * j + 3.0) / (2.0 * n);
            legs.push_back(MakeLeg(f, u, -v0, uNext, -v0, "transit"));
        }
    }
    return legs;
}

}  // namespace

double SurveyWidthM(const SimulationSettings& settings) {
    // This is the distance between the outer lines, for example 4 * 20 = 80 m for 5 lines. It is 0
    // for a single line.
    return (settings.LineCount - 1) * settings.LineSpacing;
}

std::vector<SimPlannedFlight> PlanFlights(const SimulationSettings& settings) {
    const Frame f = MakeFrame(settings.LineAzimuth);
    // The first flight takes half the lines, rounded up: 5 lines give 3 and 4 lines give 2. The
    // second flight takes the rest.
    const int firstFlightLines = (settings.LineCount + 1) / 2;
    std::vector<SimPlannedFlight> flights(3);
    flights[0].Name = "Flight1";
    flights[0].CsvFormat = 0;
    flights[0].Legs = LineLegs(settings, f, 0, firstFlightLines);
    flights[0].HasDropout = true;
    flights[0].HasSpikes = true;

    flights[1].Name = "Flight2";
    flights[1].CsvFormat = 1;
    flights[1].Legs = LineLegs(settings, f, firstFlightLines, settings.LineCount);
    flights[1].HasSpikes = true;
    // The pilot pauses the mission at the end of the flight's first line; the logger pauses too.
    if (flights[1].Legs.size() > 1) flights[1].Legs[0].PauseAfterS = kPauseS;

    flights[2].Name = "Flight3";
    flights[2].CsvFormat = 2;
    flights[2].Legs = TieLegs(settings, f);
    return flights;
}

namespace {

// A piece of the time line of a flight: travelling along a leg or waiting at its end.
struct Phase {
    double StartS = 0.0, EndS = 0.0;  // s from the flight start
    int Leg = 0;
    bool Hover = false;
    bool LoggerPaused = false;
};

// Builds the flight's time line. Each leg is flown at constant speed, and every leg except the
// last is followed by a kCornerHoverS hover, then by any logger-paused hover. For example, a 100 m
// leg at 5 m/s takes 0 to 20 s, the hover 20 to 21.5 s, and the next leg starts at 21.5 s.
std::vector<Phase> BuildPhases(const SimPlannedFlight& plan, double speed) {
    std::vector<Phase> phases;
    double t = 0.0;
    for (std::size_t i = 0; i < plan.Legs.size(); ++i) {
        const double travel = LegLength(plan.Legs[i]) / speed;
        phases.push_back({t, t + travel, static_cast<int>(i), false, false});
        t += travel;
        // No hover is added after the last leg. So every hover phase has a following leg, which
        // FlyPlan relies on when it reads Legs[Leg + 1].
        if (i + 1 == plan.Legs.size()) break;
        phases.push_back({t, t + kCornerHoverS, static_cast<int>(i), true, false});
        t += kCornerHoverS;
        if (plan.Legs[i].PauseAfterS > 0.0) {
            phases.push_back({t, t + plan.Legs[i].PauseAfterS, static_cast<int>(i), true, true});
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
    // Both height phases are drawn before any sample, so the swell differs between flights.
    const double heightPhase1 = rng.Uniform(0.0, 2.0 * std::numbers::pi);
    const double heightPhase2 = rng.Uniform(0.0, 2.0 * std::numbers::pi);

    // Dropout window on the first leg.
    double dropoutStart = -1.0, dropoutEnd = -1.0;
    if (plan.HasDropout) {
        // Without a dropout the window stays at -1 to -1, so t < dropoutEnd is false for every
        // sample.
        dropoutStart = kDropoutStartFraction * phases[0].EndS;
        dropoutEnd = dropoutStart + kDropoutS;
    }

    std::size_t p = 0;
    for (long long k = 0;; ++k) {
        // Sample times are rounded to whole milliseconds. At 3 Hz they are 0, 333, 667 and 1000
        // ms. A sample exactly at totalS is still taken.
        const double msOffset = std::round(static_cast<double>(k) * 1000.0 / settings.SampleRate);
        const double t = msOffset / 1000.0;
        if (t > totalS) break;
        while (p + 1 < phases.size() && t > phases[p].EndS) ++p;
        const Phase& ph = phases[p];
        // Samples in a logger pause are dropped before any random draw, leaving a gap in TimeMs.
        if (ph.LoggerPaused) continue;
        const SimPlanLeg& leg = plan.Legs[ph.Leg];
        const double az = LegAzimuth(leg);
        SimSample s;
        s.TimeMs = startMs + static_cast<std::int64_t>(msOffset);
        // While hovering, the drone stays at the leg's end and its heading turns linearly. For a
        // turn from 0 to 180, the heading is 90 at 0.75 s and the yaw rate is 120 deg/s. The
        // fraction is clamped because sampling can fall past the hover's end.
        if (ph.Hover) {
            s.East = leg.East1;
            s.North = leg.North1;
            const double nextAz = LegAzimuth(plan.Legs[ph.Leg + 1]);
            const double fraction = std::clamp((t - ph.StartS) / kCornerHoverS, 0.0, 1.0);
            const double turn = TurnAngle(az, nextAz);
            s.Heading = std::fmod(az + turn * fraction + 360.0, 360.0);
            s.YawRate = ph.LoggerPaused ? 0.0 : turn / kCornerHoverS;
            s.Course = az;
            s.Speed = 0.0;
            s.Hover = true;
        } else {
            const double travelled =
                std::clamp((t - ph.StartS) * settings.Speed, 0.0, LegLength(leg));
            const double fraction = LegLength(leg) > 0 ? travelled / LegLength(leg) : 0.0;
            s.East = leg.East0 + fraction * (leg.East1 - leg.East0);
            s.North = leg.North0 + fraction * (leg.North1 - leg.North0);
            s.Heading = az;
            s.Course = az;
            s.Speed = settings.Speed;
        }
        // The height is HeightAgl plus two swells: 2 m with a 37 s period and 0.8 m with an 11 s
        // period. rng.Normal(0.05) is added on top.
        s.HeightAgl = settings.HeightAgl + 2.0 * std::sin(2.0 * std::numbers::pi * t / 37.0 +
                                                          heightPhase1) +
                      0.8 * std::sin(2.0 * std::numbers::pi * t / 11.0 + heightPhase2) +
                      rng.Normal(0.05);
        if (t >= dropoutStart && t < dropoutEnd) {
            s.Dropout = true;
            // The inertial offset starts at 0 when the dropout begins and is at most about 2.5 s
            // of drift: 0.5 m east and -0.3 m north.
            s.ImuEast = kImuDriftEastMps * (t - dropoutStart);
            s.ImuNorth = kImuDriftNorthMps * (t - dropoutStart);
        }
        flown.Samples.push_back(s);
    }

    // Each travel phase becomes one SimulatedLeg with absolute times in seconds. Only
    // logger-paused hovers add to PauseSeconds; corner hovers are counted in neither.
    for (const Phase& ph : phases) {
        if (ph.Hover) {
            if (ph.LoggerPaused) flown.PauseSeconds += ph.EndS - ph.StartS;
            continue;
        }
        const SimPlanLeg& leg = plan.Legs[ph.Leg];
        SimulatedLeg out;
        out.Kind = leg.Kind;
        out.Azimuth = LegAzimuth(leg);
        out.Length = LegLength(leg);
        out.StartTime = static_cast<double>(startMs) / 1000.0 + ph.StartS;
        out.EndTime = static_cast<double>(startMs) / 1000.0 + ph.EndS;
        flown.Legs.push_back(out);
    }
    // The end time is the last phase's end, rounded to a whole millisecond from startMs.
    flown.EndMs = startMs + static_cast<std::int64_t>(std::llround(totalS * 1000.0));
    return flown;
}

}  // namespace kv
