// The local plane as a coordinate system, the ".prj" sidecar of the text grids and the GeoTIFF
// grid. A grid node is the centre of a GeoTIFF pixel, so the pixel edges lie half a step outside
// the outer nodes, exactly as GIS readers of the node-registered Surfer grid place it.
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "common/Text.h"
#include "export/GdalOutput.h"
#include "export/GeoRaster.h"
#include "export/GisExport.h"
#include "export/GridExport.h"
#include "export/TextExport.h"
#include "imaging/Gridding.h"

namespace kv {

namespace {

constexpr float kBlankFrom = 1e30f;  // grid values at or above this are blank nodes

// Shortest text that reads back to the same double, so the projection centre is exact.
std::string Exact(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool LocalPlaneSrs(OGRSpatialReference& srs, double latDeg, double lonDeg) {
    return srs.importFromProj4(LocalPlaneProj4(latDeg, lonDeg).c_str()) == OGRERR_NONE;
}

// The local plane as WKT in a form GDAL names (none: its own); empty when PROJ cannot build it.
std::string LocalPlaneWkt(double latDeg, double lonDeg, const char* format = nullptr) {
    EnsureGdalRegistered();
    OGRSpatialReference srs;
    if (!LocalPlaneSrs(srs, latDeg, lonDeg)) return {};
    CPLStringList options;
    if (format) options.SetNameValue("FORMAT", format);
    char* wkt = nullptr;
    std::string text;
    if (srs.exportToWkt(&wkt, options.List()) == OGRERR_NONE && wkt) text = wkt;
    CPLFree(wkt);
    return text;
}

// The unit shown with the colour bar, "     (nT)", as a plain unit: "nT".
std::string PlainUnit(const std::string& unit) {
    std::string text = Trim(unit);
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, text.size() - 2);
    return text;
}

// The node geometry of the Surfer grid: first and last node of each axis in single precision,
// as the Surfer header holds them, and the spacing between them in double.
struct PixelFrame {
    int Rows = 0, Cols = 0;
    double GeoTransform[6] = {0, 1, 0, 0, 0, -1};
};

double Spacing(float first, float last, int count, float step) {
    if (count > 1 && last > first) return (static_cast<double>(last) - first) / (count - 1);
    // One node, or no extent along the axis: any positive pixel size keeps the file readable.
    return step > 0 ? step : 1.0;
}

bool MakePixelFrame(const CMagImage& image, PixelFrame& frame) {
    const int rows = image.GridRowCount();
    const int cols = rows ? static_cast<int>(image.Grid.front().size()) : 0;
    if (rows == 0 || cols == 0) return false;
    if (!std::all_of(image.Grid.begin(), image.Grid.end(),
                     [cols](const auto& row) { return static_cast<int>(row.size()) == cols; }))
        return false;
    const GridGeometry g = GridNodes(image, rows, cols);
    const double dE = Spacing(g.EastAt(0), g.EastAt(cols - 1), cols, g.StepE);
    const double dN = Spacing(g.NorthAt(0), g.NorthAt(rows - 1), rows, g.StepN);
    frame.Rows = rows;
    frame.Cols = cols;
    frame.GeoTransform[0] = g.EastAt(0) - dE / 2;
    frame.GeoTransform[1] = dE;
    frame.GeoTransform[3] = static_cast<double>(g.NorthAt(rows - 1)) + dN / 2;
    frame.GeoTransform[5] = -dN;
    return true;
}

void DescribeGrid(GeoRaster& raster, const CMagImage& image, int plotType) {
    const std::string unit = PlainUnit(image.Unit);
    raster.Metadata["TIFFTAG_IMAGEDESCRIPTION"] = image.Title;
    raster.Metadata["TIFFTAG_SOFTWARE"] = "Kelvorate";
    raster.Metadata["TITLE"] = image.Title;
    raster.Metadata["PLOT_TYPE"] = std::to_string(plotType);
    raster.Metadata["UNIT"] = unit;
    raster.Unit = unit;
    raster.Description = image.Title;
}

// Grid rows run south to north in both; blank cells become NaN.
void CopyValues(const CMagImage& image, const PixelFrame& frame, GridData& grid) {
    grid.Rows = frame.Rows;
    grid.Cols = frame.Cols;
    grid.StepEast = frame.GeoTransform[1];
    grid.StepNorth = -frame.GeoTransform[5];
    grid.Values.resize(static_cast<std::size_t>(frame.Rows) * frame.Cols);
    for (int r = 0; r < frame.Rows; ++r)
        for (int c = 0; c < frame.Cols; ++c) {
            const float v = image.Grid[r][c];
            grid.At(r, c) = v >= kBlankFrom ? std::nan("") : v;
        }
}

}  // namespace

std::string LocalPlaneProj4(double cornerLatDeg, double cornerLonDeg) {
    return "+proj=aeqd +lat_0=" + Exact(cornerLatDeg) + " +lon_0=" + Exact(cornerLonDeg) +
           " +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs";
}

std::string LocalPlaneEsriWkt(double cornerLatDeg, double cornerLonDeg) {
    return LocalPlaneWkt(cornerLatDeg, cornerLonDeg, "WKT1_ESRI");
}

std::string PrjPath(const std::string& gridPath) {
    return boost::filesystem::path(gridPath).replace_extension(".prj").string();
}

std::string WriteGridPrj(const std::string& gridPath, const CMagImage& image) {
    const std::string path = PrjPath(gridPath);
    const std::string wkt = LocalPlaneEsriWkt(image.LatMin, image.LonMin);
    if (wkt.empty()) return "Cannot write file:" + path + " (no coordinate system for the corner)";
    return WriteTextLines(path, {wkt});
}

std::string ExportCancelledText(const std::string& path) {
    return "Writing \"" + path + "\" was cancelled.";
}

std::string ImageGeoRaster(const CMagImage& image, int plotType, GeoRaster& raster) {
    PixelFrame frame;
    if (!MakePixelFrame(image, frame)) return "The image has no grid to export.";
    GeoRaster r;
    r.SrsWkt = LocalPlaneWkt(image.LatMin, image.LonMin);
    if (r.SrsWkt.empty()) return "no coordinate system for the corner";
    std::copy(std::begin(frame.GeoTransform), std::end(frame.GeoTransform), r.GeoTransform);
    DescribeGrid(r, image, plotType);
    CopyValues(image, frame, r.Grid);
    r.HasCentre = true;
    r.CentreLatitude = (image.LatMin + image.LatMax) / 2;
    r.CentreLongitude = (image.LonMin + image.LonMax) / 2;
    raster = std::move(r);
    return {};
}

std::string WriteGeoTiffGrid(const std::string& path, const CMagImage& image, int plotType,
                             const ProgressFn& progress) {
    GeoRaster raster;
    const std::string error = ImageGeoRaster(image, plotType, raster);
    if (error == "The image has no grid to export.") return error;
    if (!error.empty()) return "Cannot write file:" + path + " (" + error + ")";
    return WriteGeoRaster(path, raster, progress);
}

}  // namespace kv
