// Level errors of the simulated lines.
#include "simulator/SimLineErrors.h"

#include "simulator/SimRandom.h"

namespace kv {

namespace {

// Separates the line errors' random stream from the survey's own (same seed, other numbers).
constexpr std::uint64_t kLineErrorStream = 0x9e3779b97f4a7c15ull;

}  // namespace

void AssignLineErrors(std::vector<SimulatedLeg>& legs, const SimulationSettings& s,
                      int flightIndex) {
    if (!s.LineOffsets) return;
    // Mixing the flight index into the seed gives each flight its own sequence, so flights with
    // equal leg counts still differ.
    SimRandom rng(s.Seed ^ (kLineErrorStream * static_cast<std::uint64_t>(flightIndex + 1)));
    for (SimulatedLeg& leg : legs) {
        // Turns draw nothing, so each line's numbers depend only on how many lines and ties come
        // before it.
        if (leg.Kind != "line" && leg.Kind != "tie") continue;
        leg.LevelOffsetNt = rng.Uniform(-s.LineOffsetNt, s.LineOffsetNt);
        leg.LevelDriftNtPerKm = rng.Uniform(-s.LineDriftNtPerKm, s.LineDriftNtPerKm);
    }
}

double LineErrorAt(const std::vector<SimulatedLeg>& legs, double timeS) {
    for (const SimulatedLeg& leg : legs) {
        // The first matching leg wins, and its bounds are inclusive, so a time on a shared
        // endpoint belongs to the earlier leg.
        if (leg.Kind == "turn" || timeS < leg.StartTime || timeS > leg.EndTime) continue;
        const double span = leg.EndTime - leg.StartTime;
        const double alongKm =
            span > 0.0 ? leg.Length * (timeS - leg.StartTime) / span / 1000.0 : 0.0;
        return leg.LevelOffsetNt + leg.LevelDriftNtPerKm * alongKm;
    }
    // A time in a turn, a pause or outside the flight gets no error.
    return 0.0;
}

}  // namespace kv
