// Products for GIS tools (QGIS, ArcGIS): a GeoTIFF of an image's grid, a ".prj" beside the text
// grids, and a GeoPackage of the whole survey. Each carries its coordinate system.
//
// The local east/north plane of the survey (geodesic distance s and forward azimuth a1 from the
// corner: east = s sin a1, north = s cos a1) is exactly the ellipsoidal azimuthal equidistant
// projection centred on the corner, so the grids are georeferenced by
// "+proj=aeqd +lat_0=<corner latitude> +lon_0=<corner longitude> +x_0=0 +y_0=0 +datum=WGS84
// +units=m" instead of a note.
//
// Files are written through GDAL into a hidden temporary file in the destination's folder that
// replaces the destination only when complete: a failure or a cancel leaves no partial file and
// keeps an earlier file of that name.
#pragma once

#include <string>

#include "imaging/MagImage.h"
#include "model/MagSurvey.h"

namespace kv {

// Layer names of the survey GeoPackage.
inline constexpr char kGpkgReadingsLayer[] = "readings";
inline constexpr char kGpkgLinesLayer[] = "lines";
inline constexpr char kGpkgTracksLayer[] = "tracks";

// The PROJ definition of the local plane centred on a corner (degrees).
std::string LocalPlaneProj4(double cornerLatDeg, double cornerLonDeg);

// The same coordinate system as WKT in the ESRI form that ".prj" files carry; empty when PROJ
// cannot build it.
std::string LocalPlaneEsriWkt(double cornerLatDeg, double cornerLonDeg);

// The ".prj" sidecar of a grid file: the same folder and stem, extension ".prj".
std::string PrjPath(const std::string& gridPath);

// Writes PrjPath(gridPath) with the ESRI WKT of the image's gridding corner. Error text.
std::string WriteGridPrj(const std::string& gridPath, const CMagImage& image);

// One 32-bit float band with the node geometry of the Surfer grid (each node the centre of a
// pixel, north up), blank nodes as nodata 1.70141e38, the local plane as coordinate system, the
// title, unit and plot type (4, 8, 9, 10) as metadata. Progress runs 0..1; a cancel returns
// ExportCancelledText(path). Error text (empty on success).
std::string WriteGeoTiffGrid(const std::string& path, const CMagImage& image, int plotType,
                             const ProgressFn& progress = {});

// The same grid, georeferencing and metadata as a raster in memory (blank nodes NaN), with the
// centre of the records' extent as its geographic centre. Error text (empty on success).
struct GeoRaster;
std::string ImageGeoRaster(const CMagImage& image, int plotType, GeoRaster& raster);

// Three layers in geographic WGS 84: every reading as a point, every survey line along its track
// from its first to its last reading, every acquisition's flight track. Field names and units are
// listed in the README. Error text (empty on success).
std::string WriteSurveyGeoPackage(const std::string& path, const CMagSurvey& survey,
                                  const ProgressFn& progress = {});

// What a cancelled GIS export reports.
std::string ExportCancelledText(const std::string& path);

}  // namespace kv
