/*
 * Grids resampled line points by minimum curvature and writes the result into an image.
 * MinCurvImageGrid flattens the lines with LinePointList, grids them on the image's node lattice,
 * and then StoreGrid keeps only the nodes inside the outline.
 */
#include "imaging/ImageMinCurv.h"

#include <cmath>

namespace kv {

namespace {

constexpr std::size_t kMinPolygonVertices = 4;  // a closed outline around at least two lines

void StoreGrid(CMagImage& image, const GridData& grid, const GridGeometry& geo,
               const Polygon& polygon) {
    // An outline that fails these checks makes keep reject every node, so the whole image comes
    // out blank.
    const bool outlined =
        polygon.X.size() >= kMinPolygonVertices && polygon.X.size() == polygon.Y.size();
    StoreGridInImage(image, grid, [&](int r, int c) {
        return outlined && InsidePolygon(polygon, geo.EastAt(c), geo.NorthAt(r));
    });
}

}  // namespace

std::vector<ScatteredPoint> LinePointList(const std::vector<ResampledLine>& lines) {
    std::vector<ScatteredPoint> points;
    // Each line contributes only as many points as its shortest array holds; extra entries are
    // ignored.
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
    // Returning before StoreGrid leaves the image's Grid and value range unchanged on any error,
    // including a cancel.
    if (!error.empty()) return error;
    StoreGrid(image, grid, geo, polygon);
    return {};
}

}  // namespace kv
