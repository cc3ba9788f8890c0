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
#include "imaging/ImageMinCurv.h"

namespace kv {

namespace {

constexpr int kMinNodes = 8;
constexpr int kMaxNodes = 8192;  // per axis: 67 M nodes, half a gigabyte of doubles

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
    CMagImage* image = ImageOfPlotType(plotType);
    if (!image) return {"The plot is not an image."};
    // The image's own grid when it is made the way asked for.
    if (params.Method == GridMethod::InverseDistance &&
        StoredGridding(plotType).Method == GridMethod::InverseDistance)
        return ExportGrid(plotType, path, progress);
    if (std::string refused = RefuseOverwritingProject(path); !refused.empty()) return {refused};
    CMagImage product = *image;
    if (product.ResampleSpace <= 0) product.ResampleSpace = Profile.ResampleSpace;
    std::vector<ResampledLine> lines;
    if (!GridLines(product, Survey, plotType, UpwardHeight, DownwardHeight, lines,
                   SubProgress(progress, 0.0, 0.1)))
        return {"The survey has no lines to grid."};
    Polygon polygon;
    BoundaryPolygon(lines, polygon);
    std::string error;
    if (params.Method == GridMethod::InverseDistance) {
        if (!IdwGrid(product, lines, polygon, SubProgress(progress, 0.1, 0.9))) error = "cancelled";
    } else {
        int rows = 0, cols = 0;
        if (!ProductSize(product, params.CellM, rows, cols))
            return {"The cell size gives more than " + std::to_string(kMaxNodes) +
                    " nodes along an axis."};
        error = MinCurvImageGrid(product, lines, polygon, GridNodes(product, rows, cols),
                                 params.Tension, report, SubProgress(progress, 0.1, 0.9));
    }
    if (error == "cancelled") return {ExportCancelledText(path)};
    if (!error.empty()) return {error};
    SetImageTitle(product, plotType, UpwardHeight, DownwardHeight);
    if (std::string failed = WriteProduct(path, product, plotType, SubProgress(progress, 0.9, 1.0));
        !failed.empty())
        return {failed};
    return {};
}

}  // namespace kv
