// Survey lines as comma-separated points at a fixed spacing along each line.
#pragma once

#include <string>
#include <vector>

#include "model/MagSurvey.h"

namespace kv {

// Header then one row per resampled point (line name, lat, lon, easting, northing, field).
// spacingM > 0. Writes Reversed and ResampleSpace into the lines, as gridding does.
std::vector<std::string> BuildXyzRows(CMagSurvey& survey, double spacingM);

}  // namespace kv
