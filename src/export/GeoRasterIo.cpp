// Reading any single-band GDAL raster as a grid and writing a grid as a float GeoTIFF. GDAL rows
// run north to south in a north-up file; grid rows run south to north.
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <memory>
#include <vector>

#include "export/GdalOutput.h"
#include "export/GeoRaster.h"
#include "export/GisExport.h"
#include "export/GridExport.h"

namespace kv {

namespace {

// The write test compares the magnitude, so values at or below -1e30 are also written as blank.
constexpr float kBlankFrom = 1e30f;  // float values at or above this are blank nodes

std::string Refused(const std::string& path, const std::string& why) {
    return "Cannot read grid file:" + path + " (" + why + ")";
}

// Collects GDAL's first failure on this thread while a file is read.
struct ReadCapture {
    std::string First;
    // This is declared after First, so First already exists when the handler is pushed and may
    // write to it.
    CPLErrorHandlerPusher Pusher{&ReadCapture::Handle, this};
    static void CPL_STDCALL Handle(CPLErr level, CPLErrorNum, const char* message) {
        auto* self = static_cast<ReadCapture*>(CPLGetErrorHandlerUserData());
        if (level >= CE_Failure && self && self->First.empty())
            self->First = message ? message : "";
    }
};

void ReadCentre(const OGRSpatialReference& srs, GeoRaster& raster) {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> ct(
        OGRCreateCoordinateTransformation(&srs, &wgs84));
    if (!ct) return;
    const double* g = raster.GeoTransform;
    // Half the columns and rows gives the grid centre in file units. For example, g[0]=1000,
    // g[1]=10 and Cols=100 give x=1500. A south-up transform gives the same point.
    double x = g[0] + g[1] * raster.Grid.Cols / 2.0;
    double y = g[3] + g[5] * raster.Grid.Rows / 2.0;
    // When the transform fails, HasCentre stays false.
    if (ct->Transform(1, &x, &y)) {
        raster.HasCentre = true;
        raster.CentreLongitude = x;
        raster.CentreLatitude = y;
    }
}

// The coordinate system: WKT kept; metres per unit of a projected one (0 when geographic).
std::string ReadSrs(GDALDataset& ds, GeoRaster& raster, double& metresPerUnit) {
    // A file with no coordinate system is taken to be in metres already.
    metresPerUnit = 1.0;
    const OGRSpatialReference* srs = ds.GetSpatialRef();
    if (!srs) return {};
    if (srs->IsGeographic()) return "geographic coordinates; the grid must be in metres";
    metresPerUnit = srs->GetLinearUnits();
    char* wkt = nullptr;
    if (srs->exportToWkt(&wkt) == OGRERR_NONE && wkt) raster.SrsWkt = wkt;
    CPLFree(wkt);
    ReadCentre(*srs, raster);
    return {};
}

std::string ReadValues(GDALRasterBand& band, bool southUp, GridData& grid) {
    int hasNoData = 0;
    const double noData = band.GetNoDataValue(&hasNoData);
    std::vector<double> row(grid.Cols);
    for (int y = 0; y < grid.Rows; ++y) {
        if (band.RasterIO(GF_Read, 0, y, grid.Cols, 1, row.data(), grid.Cols, 1, GDT_Float64, 0, 0,
                          nullptr) != CE_None)
            return "unreadable row " + std::to_string(y);
        // A north-up file's first row is the northernmost, so with Rows=3, file row 0 fills grid
        // row 2.
        const int r = southUp ? y : grid.Rows - 1 - y;
        for (int c = 0; c < grid.Cols; ++c) {
            const double v = row[c];
            const bool blank =
                !std::isfinite(v) ||
                (hasNoData && (v == noData || static_cast<float>(v) == static_cast<float>(noData)));
            grid.At(r, c) = blank ? std::nan("") : v;
        }
    }
    return {};
}

void ReadMetadata(GDALDataset& ds, GeoRaster& raster) {
    if (char** md = ds.GetMetadata())
        for (int i = 0; md[i]; ++i) {
            char* key = nullptr;
            // The key is allocated and must be freed, while the value points into the metadata
            // string itself.
            const char* value = CPLParseNameValue(md[i], &key);
            if (key && value) raster.Metadata[key] = value;
            CPLFree(key);
        }
}

}  // namespace

std::string ReadGeoRaster(const std::string& path, GeoRaster& raster) {
    EnsureGdalRegistered();
    ReadCapture capture;
    std::unique_ptr<GDALDataset, DatasetCloser> ds(
        GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!ds)
        return Refused(path, capture.First.empty() ? "not a raster GDAL reads" : capture.First);
    if (ds->GetRasterCount() != 1)
        return Refused(path, std::to_string(ds->GetRasterCount()) + " bands; one is needed");
    GeoRaster r;
    if (ds->GetGeoTransform(r.GeoTransform) != CE_None) return Refused(path, "no georeferencing");
    double* g = r.GeoTransform;
    if (g[2] != 0.0 || g[4] != 0.0) return Refused(path, "a rotated grid");
    // Written as !(>0) so that a NaN pixel width is refused as well.
    if (!(g[1] > 0) || g[5] == 0.0) return Refused(path, "no positive pixel size");
    r.Grid.Rows = ds->GetRasterYSize();
    r.Grid.Cols = ds->GetRasterXSize();
    double metresPerUnit = 1.0;
    // This must run before the steps are set, because it supplies metresPerUnit. For example, 10
    // file units at 0.3048 m per unit give StepEast 3.048 m. The GeoTransform stays in file units.
    if (std::string why = ReadSrs(*ds, r, metresPerUnit); !why.empty()) return Refused(path, why);
    r.Grid.StepEast = g[1] * metresPerUnit;
    r.Grid.StepNorth = std::abs(g[5]) * metresPerUnit;
    const bool southUp = g[5] > 0;
    try {
        // A grid too large for memory is refused instead of ending the program.
        r.Grid.Values.resize(static_cast<std::size_t>(r.Grid.Rows) * r.Grid.Cols);
    } catch (const std::bad_alloc&) {
        return Refused(path, "too large for memory");
    }
    GDALRasterBand* band = ds->GetRasterBand(1);
    if (std::string why = ReadValues(*band, southUp, r.Grid); !why.empty())
        return Refused(path, capture.First.empty() ? why : capture.First);
    if (southUp) {  // keep the file's place, written north-up
        // The origin moves to the north edge and the pixel height becomes negative. For example,
        // g[3]=5000, g[5]=10 and Rows=100 become g[3]=6000, g[5]=-10, matching the south-to-north
        // rows already filled.
        g[3] += g[5] * r.Grid.Rows;
        g[5] = -g[5];
    }
    ReadMetadata(*ds, r);
    if (const char* unit = band->GetUnitType()) r.Unit = unit;
    if (const char* text = band->GetDescription()) r.Description = text;
    // The caller's raster changes only on success; a refusal leaves it as it was.
    raster = std::move(r);
    return {};
}

std::string WriteGeoRaster(const std::string& path, const GeoRaster& raster,
                           const ProgressFn& progress) {
    const GridData& grid = raster.Grid;
    if (grid.Rows <= 0 || grid.Cols <= 0 ||
        grid.Values.size() != static_cast<std::size_t>(grid.Rows) * grid.Cols)
        return "The grid is empty.";
    GdalOutput out(path);
    GDALDriver* driver = GdalOutput::Driver("GTiff");
    if (!driver) return out.DriverMissing("GTiff");
    if (const std::string& refused = out.Begin(); !refused.empty()) return refused;
    CPLStringList options;
    options.SetNameValue("COMPRESS", "DEFLATE");
    DatasetPtr ds(driver->Create(out.TempPath().c_str(), grid.Cols, grid.Rows, 1, GDT_Float32,
                                 options.List()));
    if (!ds) return out.OpenError();
    ds->SetGeoTransform(const_cast<double*>(raster.GeoTransform));
    if (!raster.SrsWkt.empty()) {
        OGRSpatialReference srs;
        if (srs.importFromWkt(raster.SrsWkt.c_str()) == OGRERR_NONE) ds->SetSpatialRef(&srs);
    }
    for (const auto& [key, value] : raster.Metadata)
        ds->SetMetadataItem(key.c_str(), value.c_str());
    GDALRasterBand* band = ds->GetRasterBand(1);
    band->SetNoDataValue(kSurferBlank);
    band->SetUnitType(raster.Unit.c_str());
    if (!raster.Description.empty()) band->SetDescription(raster.Description.c_str());
    std::vector<float> row(grid.Cols);
    bool written = true, cancelled = false;
    for (int y = 0; y < grid.Rows && written && !cancelled; ++y) {
        // GeoTIFF rows run from the north, so file row 0 takes the grid's last row.
        const int r = grid.Rows - 1 - y;
        for (int c = 0; c < grid.Cols; ++c) {
            const double v = grid.At(r, c);
            // NaN, infinities and magnitudes of 1e30 or more become the nodata value set above.
            row[c] = std::isfinite(v) && std::abs(v) < kBlankFrom
                         ? static_cast<float>(v)
                         : static_cast<float>(kSurferBlank);
        }
        written = band->RasterIO(GF_Write, 0, y, grid.Cols, 1, row.data(), grid.Cols, 1,
                                 GDT_Float32, 0, 0, nullptr) == CE_None;
        // Progress is reported after each row, as (y + 1) / Rows. A cancel stops the loop after
        // the current row.
        cancelled = !Continue(progress, static_cast<double>(y + 1) / grid.Rows);
    }
    // The dataset must close before returning, even on a cancel, so that GdalOutput's destructor
    // can remove the unfinished staging file.
    ds.reset();  // closing flushes the last strips: a full disk shows here
    if (cancelled) return ExportCancelledText(path);
    if (!written || out.Failed()) return out.WriteError();
    return out.Commit();
}

}  // namespace kv
