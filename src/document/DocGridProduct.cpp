// Grid products of an image plot type by inverse distance or minimum curvature, written to a
// file without touching the image or the project.
#include <algorithm>
#include <boost/algorithm/string/predicate.hpp>
#include <cmath>

#include "document/GridProducts.h"
#include "document/KelvorateDoc.h"
#include "export/GisExport.h"
#include "export/GridExport.h"
#include "imaging/Gridding.h"

namespace kv {

namespace {

constexpr int kMinNodes = 8;
constexpr int kMaxNodes = 8192;  // per axis: 67 M nodes, half a gigabyte of doubles

std::vector<ScatteredPoint> Flatten(const std::vector<ResampledLine>& lines) {
    std::vector<ScatteredPoint> points;
    for (const auto& l : lines)
        for (std::size_t k = 0; k < l.Values.size() && k < l.East.size() && k < l.North.size(); ++k)
            points.push_back({l.East[k], l.North[k], l.Values[k]});
    return points;
}

// Rows and columns of the product: the image's resolution, or cells of cellM over the extent
// (the extent then grows to whole cells, so that the image's node rule gives that spacing).
bool ProductSize(CMagImage& image, double cellM, int& rows, int& cols) {
    if (cellM <= 0) {
        rows = cols = std::clamp(image.Resolution, kMinNodes, kMaxNodes);
        return true;
    }
    cols = static_cast<int>(std::floor((image.EastMax - image.EastMin) / cellM)) + 1;
    rows = static_cast<int>(std::floor((image.NorthMax - image.NorthMin) / cellM)) + 1;
    if (cols > kMaxNodes || rows > kMaxNodes) return false;
    cols = std::max(cols, kMinNodes);
    rows = std::max(rows, kMinNodes);
    image.EastMax = static_cast<float>(image.EastMin + cols * cellM);
    image.NorthMax = static_cast<float>(image.NorthMin + rows * cellM);
    return true;
}

void StoreProduct(CMagImage& image, const GridData& grid, const GridGeometry& geo,
                  const Polygon& polygon, bool outlined) {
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

std::string WriteProduct(const std::string& path, const CMagImage& image, int plotType,
                         const ProgressFn& progress) {
    using boost::algorithm::iends_with;
    if (iends_with(path, ".tif") || iends_with(path, ".tiff"))
        return WriteGeoTiffGrid(path, image, plotType, progress);
    std::string error =
        iends_with(path, ".csv") ? WriteGridCsv(path, image) : WriteSurferGrid(path, image);
    if (error.empty()) error = WriteGridPrj(path, image);
    return error;
}

}  // namespace

std::vector<std::string> CKelvorateDoc::ExportGridProduct(int plotType, const std::string& path,
                                                          const GridProductParams& params,
                                                          MinCurvReport* report,
                                                          const ProgressFn& progress) {
    if (params.Method == GridMethod::InverseDistance) return ExportGrid(plotType, path, progress);
    const CMagImage* image = ImageOfPlotType(plotType);
    if (!image) return {"The plot is not an image."};
    if (std::string refused = RefuseOverwritingProject(path); !refused.empty()) return {refused};
    CMagImage product = *image;
    if (product.ResampleSpace <= 0) product.ResampleSpace = Profile.ResampleSpace;
    std::vector<ResampledLine> lines;
    if (!GridLines(product, Survey, plotType, UpwardHeight, DownwardHeight, lines,
                   SubProgress(progress, 0.0, 0.1)))
        return {"The survey has no lines to grid."};
    Polygon polygon;
    const bool outlined = BoundaryPolygon(lines, polygon) && polygon.X.size() >= 4;
    int rows = 0, cols = 0;
    if (!ProductSize(product, params.CellM, rows, cols))
        return {"The cell size gives more than " + std::to_string(kMaxNodes) +
                " nodes along an axis."};
    const GridGeometry geo = GridNodes(product, rows, cols);
    const Lattice lattice{rows, cols, geo.East0, geo.North0, geo.StepE, geo.StepN};
    MinCurvParams mc;
    mc.Tension = params.Tension;
    GridData grid;
    const std::string error = MinimumCurvatureGrid(Flatten(lines), lattice, mc, grid, report,
                                                   SubProgress(progress, 0.1, 0.9));
    if (error == "cancelled") return {ExportCancelledText(path)};
    if (!error.empty()) return {error};
    StoreProduct(product, grid, geo, polygon, outlined);
    SetImageTitle(product, plotType, UpwardHeight, DownwardHeight);
    if (std::string failed = WriteProduct(path, product, plotType, SubProgress(progress, 0.9, 1.0));
        !failed.empty())
        return {failed};
    return {};
}

}  // namespace kv
