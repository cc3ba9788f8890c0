// Level errors of the simulated lines: each survey and tie line flown with its own offset and a
// drift along it, as an uncompensated sensor or a badly levelled system gives them, for the
// tie-line levelling to find again.
#pragma once

#include <vector>

#include "simulator/Simulator.h"

namespace kv {

// Gives every "line" and "tie" leg of a flight an offset (uniform within the settings' bound,
// nT) and a drift (nT/km); nothing when the settings ask for no line errors. Drawn from a stream
// of their own, so the rest of the survey is the same with and without them.
void AssignLineErrors(std::vector<SimulatedLeg>& legs, const SimulationSettings& settings,
                      int flightIndex);

// The level error at a time (s since 1970) of the flight: offset + drift x distance flown along
// the leg, 0 off the straight legs.
double LineErrorAt(const std::vector<SimulatedLeg>& legs, double timeS);

}  // namespace kv
