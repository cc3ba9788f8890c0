// Minimum curvature on an image's nodes: the resampled line points gridded by continuous
// curvature splines in tension instead of inverse distance, blanked by the same line-end outline.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "imaging/Gridding.h"
#include "imaging/MinimumCurvature.h"

namespace kv {

// Puts the finite nodes of `grid` that keep(row, column) accepts into the image's float grid,
// blank elsewhere, and sets the image's value range from them.
template <typename Keep>
void StoreGridInImage(CMagImage& image, const GridData& grid, Keep&& keep) {
    image.Grid.assign(grid.Rows, std::vector<float>(grid.Cols, CMagImage::BlankValue));
    image.ValueMin = 3.4028235e38f;
    image.ValueMax = -3.4028235e38f;
    for (int r = 0; r < grid.Rows; ++r)
        for (int c = 0; c < grid.Cols; ++c) {
            const double v = grid.At(r, c);
            if (!std::isfinite(v) || !keep(r, c)) continue;
            const float f = static_cast<float>(v);
            image.Grid[r][c] = f;
            image.ValueMin = std::min(image.ValueMin, f);
            image.ValueMax = std::max(image.ValueMax, f);
        }
}

// Every resampled point of the lines, in line order.
std::vector<ScatteredPoint> LinePointList(const std::vector<ResampledLine>& lines);

// Grids the lines' points on the nodes of geo with the tension (0..1), blank outside the polygon
// (everywhere when it has fewer than 4 vertices); sets Grid, ValueMin and ValueMax. Error text,
// "cancelled" (the image then untouched) or empty.
std::string MinCurvImageGrid(CMagImage& image, const std::vector<ResampledLine>& lines,
                             const Polygon& polygon, const GridGeometry& geo, double tension,
                             MinCurvReport* report = nullptr, const ProgressFn& progress = {});

}  // namespace kv
