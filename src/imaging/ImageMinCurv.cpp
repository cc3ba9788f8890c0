#include "imaging/ImageMinCurv.h"

#include <cmath>

namespace kv {

namespace {

constexpr std::size_t kMinPolygonVertices = 4;  // a closed outline around at least two lines

void StoreGrid(CMagImage& image, const GridData& grid, const GridGeometry& geo,
               const Polygon& polygon) {
    const bool outlined =
        polygon.X.size() >= kMinPolygonVertices && polygon.X.size() == polygon.Y.size();
    image.Grid.assign(grid.Rows, std::vector<float>(grid.Cols, CMagImage::BlankValue));
    image.ValueMin = 3.4028235e38f;
    image.ValueMax = -3.4028235e38f;
    for (int r = 0; r < grid.Rows; ++r)
        for (int c = 0; c < grid.Cols; ++c) {
            const double v = grid.At(r, c);
            if (!std::isfinite(v) ||
                !(outlined && InsidePolygon(polygon, geo.EastAt(c), geo.NorthAt(r))))
                continue;
            image.Grid[r][c] = static_cast<float>(v);
            image.ValueMin = std::min(image.ValueMin, image.Grid[r][c]);
            image.ValueMax = std::max(image.ValueMax, image.Grid[r][c]);
        }
}

}  // namespace

std::vector<ScatteredPoint> LinePointList(const std::vector<ResampledLine>& lines) {
    std::vector<ScatteredPoint> points;
    for (const auto& l : lines)
        for (std::size_t k = 0; k < l.Values.size() && k < l.East.size() && k < l.North.size(); ++k)
            points.push_back({l.East[k], l.North[k], l.Values[k]});
    return points;
}

std::string MinCurvImageGrid(CMagImage& image, const std::vector<ResampledLine>& lines,
                             const Polygon& polygon, const GridGeometry& geo, double tension,
                             MinCurvReport* report, const ProgressFn& progress) {
    const Lattice lattice{geo.Rows, geo.Cols, geo.East0, geo.North0, geo.StepE, geo.StepN};
    MinCurvParams params;
    params.Tension = tension;
    GridData grid;
    const std::string error =
        MinimumCurvatureGrid(LinePointList(lines), lattice, params, grid, report, progress);
    if (!error.empty()) return error;
    StoreGrid(image, grid, geo, polygon);
    return {};
}

}  // namespace kv
