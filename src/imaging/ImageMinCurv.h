// Minimum curvature on an image's nodes: the resampled line points gridded by continuous
// curvature splines in tension instead of inverse distance, blanked by the same line-end outline.
#pragma once

#include <string>
#include <vector>

#include "imaging/Gridding.h"
#include "imaging/MinimumCurvature.h"

namespace kv {

// Every resampled point of the lines, in line order.
std::vector<ScatteredPoint> LinePointList(const std::vector<ResampledLine>& lines);

// Grids the lines' points on the nodes of geo with the tension (0..1), blank outside the polygon
// (everywhere when it has fewer than 4 vertices); sets Grid, ValueMin and ValueMax. Error text,
// "cancelled" (the image then untouched) or empty.
std::string MinCurvImageGrid(CMagImage& image, const std::vector<ResampledLine>& lines,
                             const Polygon& polygon, const GridGeometry& geo, double tension,
                             MinCurvReport* report = nullptr, const ProgressFn& progress = {});

}  // namespace kv
