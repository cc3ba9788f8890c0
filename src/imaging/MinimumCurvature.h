// Gridding by continuous curvature splines in tension (Smith and Wessel 1990), the method of
// GMT's `surface`: scattered values are reduced to one mean per cell, then the grid is relaxed
// from a coarse lattice to the final one.
#pragma once

#include <string>
#include <vector>

#include "common/Progress.h"
#include "imaging/GridTransforms.h"

namespace kv {

struct ScatteredPoint {
    double East = 0, North = 0;  // m
    double Value = 0;
};

// The lattice: node (r, c) at (East0 + c StepEast, North0 + r StepNorth), node-registered.
struct Lattice {
    int Rows = 0, Cols = 0;
    double East0 = 0, North0 = 0;        // m
    double StepEast = 1, StepNorth = 1;  // m
};

struct MinCurvParams {
    double Tension = 0.25;  // 0 (minimum curvature) .. 1 (harmonic); interior and edges
    // Iteration stops when no node changes by more than this share of the data's RMS deviation
    // from their best-fitting plane (GMT's default limit).
    double ConvergenceShare = 1e-4;
    int MaxIterations = 500;  // per lattice level
    // Nodes farther than this (m) from every cell that holds data become blank; 0 keeps all.
    double BlankDistance = 0.0;
};

// What the relaxation did, for a report: iterations summed over the levels, the last level's
// largest change and the limit it was held to (both in the data's unit).
struct MinCurvReport {
    int Levels = 0;
    int Iterations = 0;
    double LastChange = 0;
    double Limit = 0;
};

// One mean (position and value) per lattice cell centred on a node, for points within half a
// step of the lattice; points outside are dropped.
std::vector<ScatteredPoint> BlockMean(const std::vector<ScatteredPoint>& points,
                                      const Lattice& lattice);

// Grids the points onto the lattice (blank nodes NaN when BlankDistance is set). Error text
// (no point, too small a lattice, bad tension), "cancelled", or empty.
std::string MinimumCurvatureGrid(const std::vector<ScatteredPoint>& points, const Lattice& lattice,
                                 const MinCurvParams& params, GridData& out,
                                 MinCurvReport* report = nullptr, const ProgressFn& progress = {});

}  // namespace kv
