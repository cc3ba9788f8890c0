// The local plane as a coordinate system, the ".prj" sidecar of the text grids and the GeoTIFF
// grid. A grid node is the centre of a GeoTIFF pixel, so the pixel edges lie half a step outside
// the outer nodes, exactly as GIS readers of the node-registered Surfer grid place it.
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <charconv>
#include <memory>
#include <vector>

#include "common/Text.h"
#include "export/GdalOutput.h"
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

void DescribeGrid(GDALDataset& ds, const CMagImage& image, int plotType) {
    const std::string unit = PlainUnit(image.Unit);
    ds.SetMetadataItem("TIFFTAG_IMAGEDESCRIPTION", image.Title.c_str());
    ds.SetMetadataItem("TIFFTAG_SOFTWARE", "Kelvorate");
    ds.SetMetadataItem("TITLE", image.Title.c_str());
    ds.SetMetadataItem("PLOT_TYPE", std::to_string(plotType).c_str());
    ds.SetMetadataItem("UNIT", unit.c_str());
    GDALRasterBand* band = ds.GetRasterBand(1);
    band->SetNoDataValue(kSurferBlank);
    band->SetUnitType(unit.c_str());
    band->SetDescription(image.Title.c_str());
}

// Grid rows run south to north, GeoTIFF rows north to south.
bool WriteRows(GDALDataset& ds, const CMagImage& image, const PixelFrame& frame,
               const ProgressFn& progress, bool& cancelled) {
    std::vector<float> row(static_cast<std::size_t>(frame.Cols));
    GDALRasterBand* band = ds.GetRasterBand(1);
    for (int y = 0; y < frame.Rows; ++y) {
        const std::vector<float>& source = image.Grid[frame.Rows - 1 - y];
        std::transform(source.begin(), source.end(), row.begin(), [](float v) {
            return v >= kBlankFrom ? static_cast<float>(kSurferBlank) : v;
        });
        if (band->RasterIO(GF_Write, 0, y, frame.Cols, 1, row.data(), frame.Cols, 1, GDT_Float32, 0,
                           0, nullptr) != CE_None)
            return false;
        if (!Continue(progress, static_cast<double>(y + 1) / frame.Rows)) {
            cancelled = true;
            return false;
        }
    }
    return true;
}

}  // namespace

std::string LocalPlaneProj4(double cornerLatDeg, double cornerLonDeg) {
    return "+proj=aeqd +lat_0=" + Exact(cornerLatDeg) + " +lon_0=" + Exact(cornerLonDeg) +
           " +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs";
}

std::string LocalPlaneEsriWkt(double cornerLatDeg, double cornerLonDeg) {
    EnsureGdalRegistered();
    OGRSpatialReference srs;
    if (!LocalPlaneSrs(srs, cornerLatDeg, cornerLonDeg)) return {};
    const char* options[] = {"FORMAT=WKT1_ESRI", nullptr};
    char* wkt = nullptr;
    std::string text;
    if (srs.exportToWkt(&wkt, options) == OGRERR_NONE && wkt) text = wkt;
    CPLFree(wkt);
    return text;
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

std::string WriteGeoTiffGrid(const std::string& path, const CMagImage& image, int plotType,
                             const ProgressFn& progress) {
    PixelFrame frame;
    if (!MakePixelFrame(image, frame)) return "The image has no grid to export.";
    GdalOutput out(path);
    GDALDriver* driver = GdalOutput::Driver("GTiff");
    if (!driver) return out.DriverMissing("GTiff");
    OGRSpatialReference srs;
    if (!LocalPlaneSrs(srs, image.LatMin, image.LonMin))
        return "Cannot write file:" + path + " (no coordinate system for the corner)";

    CPLStringList options;
    options.SetNameValue("COMPRESS", "DEFLATE");
    DatasetPtr ds(driver->Create(out.TempPath().c_str(), frame.Cols, frame.Rows, 1, GDT_Float32,
                                 options.List()));
    if (!ds) return out.OpenError();
    ds->SetGeoTransform(frame.GeoTransform);
    ds->SetSpatialRef(&srs);
    DescribeGrid(*ds, image, plotType);
    bool cancelled = false;
    const bool written = WriteRows(*ds, image, frame, progress, cancelled);
    ds.reset();  // closing flushes the last strips: a full disk shows here
    if (cancelled) return ExportCancelledText(path);
    if (!written || out.Failed()) return out.WriteError();
    return out.Commit();
}

}  // namespace kv
