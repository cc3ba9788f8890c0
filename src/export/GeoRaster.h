// Single-band grids in GIS raster files (GeoTIFF and whatever else GDAL reads), with their
// georeferencing, for the grid transforms: read a grid, transform it, write it back in place.
#pragma once

#include <map>
#include <string>

#include "common/Progress.h"
#include "imaging/GridTransforms.h"

namespace kv {

struct GeoRaster {
    GridData Grid;  // row 0 south; blank nodes NaN; steps in metres
    // GDAL's affine transform of the north-up file: x = [0] + col [1], y = [3] + row [5], pixel
    // corners; [5] negative.
    double GeoTransform[6] = {0, 1, 0, 0, 0, -1};
    std::string SrsWkt;  // coordinate system, empty when the file has none
    std::map<std::string, std::string> Metadata;
    std::string Unit;         // of the band's values
    std::string Description;  // of the band
    // Geographic position of the grid centre (degrees, WGS 84), when the coordinate system
    // converts to it.
    bool HasCentre = false;
    double CentreLatitude = 0, CentreLongitude = 0;
};

// Reads band 1 of a single-band raster that GDAL opens. Refuses (error text naming the file)
// several bands, rotated or sheared grids and geographic coordinates (a transform needs metres);
// projected units other than metres are converted. The nodata value and NaN become blank.
std::string ReadGeoRaster(const std::string& path, GeoRaster& raster);

// A GeoTIFF of one 32-bit float band, blank nodes as nodata 1.70141e38, deflate-compressed,
// with the raster's transform, coordinate system, metadata and unit. Progress 0..1; a cancel
// returns ExportCancelledText(path). Error text (empty on success).
std::string WriteGeoRaster(const std::string& path, const GeoRaster& raster,
                           const ProgressFn& progress = {});

}  // namespace kv
