// An image's grid for GIS and mapping tools: Surfer 6 ASCII grid and a CSV of nodes.
// Eastings and northings are metres of the local frame from the gridding corner.
#pragma once

#include <string>

#include "imaging/MagImage.h"

namespace kv {

constexpr double kSurferBlank = 1.70141e38;  // blank node value of Surfer grids

// "DSAA" grid, node-registered, rows south to north, plus a sidecar path + ".txt" giving the
// corner latitude/longitude. Error text (empty on success).
std::string WriteSurferGrid(const std::string& path, const CMagImage& image);

// "East,North,Value" rows of non-blank nodes after comment lines naming the corner.
std::string WriteGridCsv(const std::string& path, const CMagImage& image);

}  // namespace kv
