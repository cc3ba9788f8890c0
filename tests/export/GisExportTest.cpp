// The GIS products read back through GDAL: the GeoTIFF against the Surfer grid and the geodesics,
// the ".prj" sidecars, the GeoPackage against the CSV exports, and the failures.
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/Geodesy.h"
#include "document/KelvorateDoc.h"
#include "export/ExportFixture.h"
#include "export/GisExport.h"
#include "export/GisFixture.h"
#include "export/GridExport.h"
#include "imaging/Gridding.h"
#include "imaging/SurveyFixture.h"

namespace kv {
namespace {

using namespace fixture;

constexpr double kPositionToleranceM = 1e-3;  // GDAL's placement of a node against the geodesic
constexpr double kRadToDeg = 180.0 / 3.141592653589793;

// 64 x 64 nodes over some 3 km by 2.5 km south-west of Sydney, the south-west corner blank.
CMagImage KilometreImage() {
    CMagImage image;
    image.EastMin = -40.5f;
    image.EastMax = 2999.5f;
    image.NorthMin = 15.25f;
    image.NorthMax = 2575.25f;
    image.LatMin = kLat;
    image.LonMin = kLon;
    image.Title = "Total Field";
    image.Unit = "     (nT)";
    image.Grid.assign(64, std::vector<float>(64));
    image.ValueMin = 3e38f;
    image.ValueMax = -3e38f;
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            float& v = image.Grid[r][c];
            if (r + c < 10) {
                v = CMagImage::BlankValue;
                continue;
            }
            v = 50000.0f + 0.37f * r - 0.61f * c + 4.0f * std::sin(0.3f * r * c);
            image.ValueMin = std::min(image.ValueMin, v);
            image.ValueMax = std::max(image.ValueMax, v);
        }
    return image;
}

std::vector<float> BandValues(GDALDataset& ds) {
    const int cols = ds.GetRasterXSize(), rows = ds.GetRasterYSize();
    std::vector<float> values(static_cast<std::size_t>(cols) * rows);
    EXPECT_EQ(ds.GetRasterBand(1)->RasterIO(GF_Read, 0, 0, cols, rows, values.data(), cols, rows,
                                            GDT_Float32, 0, 0, nullptr),
              CE_None);
    return values;
}

TEST(GeoTiff, HoldsTheSurferGridsValuesNodesAndBlanks) {
    ScratchFolder dir;
    const CMagImage image = KilometreImage();
    ASSERT_EQ(WriteSurferGrid(dir.File("field.grd"), image), "");
    ASSERT_EQ(WriteGeoTiffGrid(dir.File("field.tif"), image, 4), "");
    const DatasetPtr tif = OpenGdal(dir.File("field.tif"), GDAL_OF_RASTER);
    const DatasetPtr grd = OpenGdal(dir.File("field.grd"), GDAL_OF_RASTER);
    ASSERT_TRUE(tif && grd);
    EXPECT_STREQ(tif->GetDriver()->GetDescription(), "GTiff");
    EXPECT_EQ(tif->GetRasterXSize(), 64);
    EXPECT_EQ(tif->GetRasterYSize(), 64);
    EXPECT_EQ(tif->GetRasterBand(1)->GetRasterDataType(), GDT_Float32);
    int hasNoData = 0;
    // Stored as the single-precision value the blank pixels hold.
    EXPECT_EQ(tif->GetRasterBand(1)->GetNoDataValue(&hasNoData),
              static_cast<double>(static_cast<float>(kSurferBlank)));
    EXPECT_TRUE(hasNoData);

    std::array<double, 6> tifFrame{}, grdFrame{};
    ASSERT_EQ(tif->GetGeoTransform(tifFrame.data()), CE_None);
    ASSERT_EQ(grd->GetGeoTransform(grdFrame.data()), CE_None);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(tifFrame[i], grdFrame[i], 1e-9) << i;

    const std::vector<float> a = BandValues(*tif), b = BandValues(*grd);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.back(), image.Grid[0][63]);                   // last pixel: the south-east node
    EXPECT_EQ(a.front(), image.Grid[63][0]);                  // first pixel: the north-west node
    EXPECT_EQ(a[63 * 64], static_cast<float>(kSurferBlank));  // the blank south-west corner

    // Title, plot type and unit travel with the file; nothing is left beside it.
    EXPECT_STREQ(tif->GetMetadataItem("TITLE"), "Total Field");
    EXPECT_STREQ(tif->GetMetadataItem("PLOT_TYPE"), "4");
    EXPECT_STREQ(tif->GetRasterBand(1)->GetUnitType(), "nT");
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"field.grd", "field.grd.txt", "field.tif"}));
}

// GDAL's own transformation from the file's coordinate system puts a node where the geodesic from
// the corner along the node's azimuth and distance ends.
TEST(GeoTiff, NodesLieOnTheGeodesicsFromTheCorner) {
    ScratchFolder dir;
    const CMagImage image = KilometreImage();
    ASSERT_EQ(WriteGeoTiffGrid(dir.File("field.tif"), image, 4), "");
    const DatasetPtr tif = OpenGdal(dir.File("field.tif"), GDAL_OF_RASTER);
    ASSERT_TRUE(tif);
    const OGRSpatialReference* fileSrs = tif->GetSpatialRef();
    ASSERT_NE(fileSrs, nullptr);
    OGRSpatialReference wgs84;
    ASSERT_EQ(wgs84.importFromEPSG(4326), OGRERR_NONE);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> toWgs84(
        OGRCreateCoordinateTransformation(fileSrs, &wgs84));
    ASSERT_TRUE(toWgs84);
    std::array<double, 6> t{};
    ASSERT_EQ(tif->GetGeoTransform(t.data()), CE_None);

    const GridGeometry nodes = GridNodes(image, 64, 64);
    const std::pair<int, int> cases[] = {{0, 0}, {63, 63}, {41, 17}};  // (row, column)
    double worst = 0;
    for (auto [r, c] : cases) {
        const int y = 63 - r;  // pixel rows run north to south
        double x = t[0] + (c + 0.5) * t[1], n = t[3] + (y + 0.5) * t[5];
        ASSERT_TRUE(toWgs84->Transform(1, &x, &n));
        const double east = nodes.EastAt(c), north = nodes.NorthAt(r);
        const auto expected =
            GeodesicDirect(kEllipsoidA, kEllipsoidF, kLat, kLon,
                           Wrap360(std::atan2(east, north) * kRadToDeg), std::hypot(east, north));
        const double miss =
            GeodesicInverse(kEllipsoidA, kEllipsoidF, expected.Latitude, expected.Longitude, n, x)
                .Distance;
        EXPECT_LT(miss, kPositionToleranceM) << r << "," << c;
        worst = std::max(worst, miss);
    }
    RecordProperty("worst_miss_mm", std::to_string(worst * 1000));
    std::printf("GeoTIFF nodes: largest distance from the geodesic position %.6f mm\n",
                worst * 1000);
}

// The text grids gain a ".prj" of the same coordinate system as the GeoTIFF; ".tif" paths of the
// grid command write a GeoTIFF.
TEST(GridPrj, TextGridsCarryTheGeoTiffsCoordinateSystem) {
    ScratchFolder dir;
    CKelvorateDoc doc;
    AddFlightLine(doc.Survey, StraightFlight("Flight1", 0, 0, 0, 5, 40, Constant), "L1");
    AddFlightLine(doc.Survey, StraightFlight("", 50, 195, 180, 5, 40, Constant), "L2");
    EXPECT_TRUE(doc.ExportGrid(4, dir.File("field.grd")).empty());
    EXPECT_TRUE(doc.ExportGrid(4, dir.File("nodes.csv")).empty());
    EXPECT_TRUE(doc.ExportGrid(4, dir.File("field.TIF")).empty());
    EXPECT_EQ(PrjPath(dir.File("field.grd")), dir.File("field.prj"));
    const DatasetPtr tif = OpenGdal(dir.File("field.TIF"), GDAL_OF_RASTER);
    ASSERT_TRUE(tif && tif->GetSpatialRef());
    for (const char* prj : {"field.prj", "nodes.prj"}) {
        const std::string text = ReadAll(dir.File(prj));
        EXPECT_EQ(text.substr(0, 7), "PROJCS[") << prj;
        EXPECT_NE(text.find("Azimuthal_Equidistant"), std::string::npos) << prj;
        OGRSpatialReference fromPrj;
        ASSERT_EQ(fromPrj.SetFromUserInput(dir.File(prj).c_str()), OGRERR_NONE) << prj;
        EXPECT_TRUE(fromPrj.IsSame(tif->GetSpatialRef())) << prj;
    }
    // The notes beside the text grids name that same coordinate system.
    const std::string notes[] = {ReadAll(dir.File("field.grd.txt")),
                                 ReadAll(dir.File("nodes.csv"))};
    for (const std::string& note : notes) {
        EXPECT_EQ(note.find("no map projection"), std::string::npos) << note;
        const std::size_t at = note.find("Coordinate system: ");
        ASSERT_NE(at, std::string::npos) << note;
        const std::size_t from = at + std::strlen("Coordinate system: ");
        const std::string proj = note.substr(from, note.find('\r', from) - from);
        OGRSpatialReference fromNote;
        ASSERT_EQ(fromNote.SetFromUserInput(proj.c_str()), OGRERR_NONE) << proj;
        EXPECT_TRUE(fromNote.IsSame(tif->GetSpatialRef())) << proj;
    }
    EXPECT_EQ(LocalPlaneProj4(-33.5, 151.25),
              "+proj=aeqd +lat_0=-33.5 +lon_0=151.25 +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs");
}

}  // namespace
}  // namespace kv
