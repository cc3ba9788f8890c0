// kelvorate-cli grid products: a transform of a raster that another tool wrote keeps its
// georeferencing and gives the engine's answer; unusable rasters are refused with a reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/CliCommands.h"
#include "export/GeoRaster.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// UTM zone 32N as an ESRI ".prj" beside an ASCII grid, the way a GIS writes it.
constexpr char kUtm32Prj[] =
    "PROJCS[\"WGS_1984_UTM_Zone_32N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",9.0],PARAMETER[\"Scale_Factor\",0.9996],"
    "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
constexpr char kGeographicPrj[] =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

constexpr int kN = 64;
constexpr double kCell = 25.0;                          // m
constexpr double kWest = 650000.0, kSouth = 5320000.0;  // m, UTM

class CliGrid : public ::testing::Test {
protected:
    fs::path dir_ = fs::temp_directory_path() / ("kv_cli_grid_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }
    std::string P(const std::string& name) const { return (dir_ / name).string(); }

    int Run(const std::vector<std::string>& words, std::string* err = nullptr) {
        std::ostringstream out, error;
        CliIo io{out, error, false, {}};
        const int status = RunCli(words, io);
        if (err) *err = error.str();
        return status;
    }

    // An Arc/Info ASCII grid of a smooth anomaly, with a nodata hole and a ".prj".
    std::string WriteAsciiGrid(const std::string& name, const char* prj) {
        std::ofstream f(P(name + ".asc"));
        f << "ncols " << kN << "\nnrows " << kN << "\nxllcorner " << kWest << "\nyllcorner "
          << kSouth << "\ncellsize " << kCell << "\nNODATA_value -9999\n";
        for (int y = 0; y < kN; ++y) {  // first row is the northernmost
            for (int x = 0; x < kN; ++x) {
                const double dx = (x - 30.5) * kCell, dy = (kN - 1 - y - 33.5) * kCell;
                const double v =
                    (x < 3 && y < 3) ? -9999.0 : 200.0 * 1e4 / (1e4 + dx * dx + dy * dy);
                f << v << (x + 1 < kN ? " " : "\n");
            }
        }
        std::ofstream(P(name + ".prj")) << prj;
        return P(name + ".asc");
    }
};

TEST_F(CliGrid, TransformKeepsTheGeoreferencingAndGivesTheEnginesAnswer) {
    const std::string in = WriteAsciiGrid("field", kUtm32Prj);
    std::string err;
    ASSERT_EQ(Run({"transform", in, P("vd.tif"), "--op", "vd"}, &err), 0) << err;
    GeoRaster source, result;
    ASSERT_EQ(ReadGeoRaster(in, source), "");
    ASSERT_EQ(ReadGeoRaster(P("vd.tif"), result), "");
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(result.GeoTransform[i], source.GeoTransform[i]);
    EXPECT_NE(result.SrsWkt.find("UTM"), std::string::npos);
    EXPECT_EQ(result.Unit, "nT/m");
    EXPECT_EQ(result.Metadata["TRANSFORM"], "vd");

    TransformParams p;
    p.Op = TransformOp::VerticalDerivative;
    GridData want;
    ASSERT_EQ(TransformGrid(source.Grid, p, want), "");
    ASSERT_EQ(result.Grid.Rows, kN);
    for (std::size_t i = 0; i < want.Values.size(); ++i) {
        if (std::isnan(want.Values[i])) {
            EXPECT_TRUE(std::isnan(result.Grid.Values[i])) << i;  // the hole stays blank
            continue;
        }
        EXPECT_NEAR(result.Grid.Values[i], want.Values[i], 1e-6 * std::abs(want.Values[i]) + 1e-9);
    }
}

TEST_F(CliGrid, ReductionToThePoleTakesTheModelDirectionUnlessGiven) {
    const std::string in = WriteAsciiGrid("field", kUtm32Prj);
    std::ostringstream out, error;
    CliIo io{out, error, false, {}};
    ASSERT_EQ(RunCli({"transform", in, P("rtp.tif"), "--op", "rtp", "--date", "2025-06-01"}, io), 0)
        << error.str();
    // Central Europe in 2025: inclination about 64 degrees, declination about 4 degrees east.
    EXPECT_NE(out.str().find("inclination 6"), std::string::npos) << out.str();
    EXPECT_EQ(Run({"transform", in, P("rtp2.tif"), "--op", "rtp", "--inclination", "64",
                   "--declination", "4"}),
              0);
}

TEST_F(CliGrid, UnusableInputIsRefusedWithTheFileAndTheReason) {
    const std::string geographic = WriteAsciiGrid("geo", kGeographicPrj);
    const std::string utm = WriteAsciiGrid("utm", kUtm32Prj);
    struct Case {
        std::vector<std::string> Words;
        int Status;
        std::string Says;
    } cases[] = {
        {{"transform", P("missing.tif"), P("o.tif"), "--op", "vd"}, kExitFailure, "missing.tif"},
        {{"transform", geographic, P("o.tif"), "--op", "vd"}, kExitFailure, "geographic"},
        {{"transform", utm, P("o.tif"), "--op", "sideways"}, kExitUsage, "--op"},
        {{"transform", utm, P("o.tif"), "--op", "upward"}, kExitUsage, "--height"},
        {{"transform", utm, P("o.tif"), "--op", "rtp", "--inclination", "30"},
         kExitUsage,
         "--declination"},
        {{"transform", utm, P("o.tif"), "--op", "vd", "--order", "9"}, kExitUsage, "--order"},
        // A raster file knows no survey lines.
        {{"transform", utm, P("o.tif"), "--op", "microlevel"}, kExitFailure, "direction"},
        {{"transform", utm, P("o.tif"), "--op", "microlevel", "--direction", "0"},
         kExitFailure,
         "cutoff"},
        {{"transform", utm, P("o.tif"), "--op", "microlevel", "--cutoff", "0"},
         kExitUsage,
         "--cutoff"},
        {{"transform", utm, P("o.tif"), "--op", "vd", "--direction", "0"},
         kExitUsage,
         "microlevel"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(Run(c.Words, &err), c.Status) << c.Words[1] << " " << c.Words[4];
        EXPECT_NE(err.find(c.Says), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(P("o.tif")));
}

// Micro-levelling of a project's image takes the lines' direction and spacing from the survey,
// and takes far more from a survey flown with a level error on every line than from the same
// survey without. What it reports is what it took.
TEST_F(CliGrid, MicroLevellingOfAProjectsImage) {
    double removedRms[2] = {0, 0};
    for (int offsets = 0; offsets < 2; ++offsets) {
        const std::string name = offsets ? "offsets" : "level";
        const std::string sim = P(name), project = P(name) + ".Mag", result = P(name) + ".tif";
        std::vector<std::string> simulate = {"simulate", sim, "--seed", "1"};
        if (offsets) simulate.push_back("--line-offsets");
        ASSERT_EQ(Run(simulate), 0);
        ASSERT_EQ(Run({"import", project, sim + "/Flight1.csv", sim + "/Flight2.csv"}), 0);
        ASSERT_EQ(Run({"autolines", project}), 0);
        std::ostringstream out, error;
        {
            CliIo io{out, error, false, {}};  // holds the project's lock until it goes
            ASSERT_EQ(RunCli({"transform", project, result, "--op", "microlevel"}, io), 0)
                << error.str();
        }
        // The simulator flies its lines at 15 degrees, 20 m apart.
        EXPECT_NE(out.str().find("lines at 15.0 degrees; stripes shorter than 80 m across the "
                                 "lines and longer than 400 m along them"),
                  std::string::npos)
            << out.str();
        ASSERT_EQ(Run({"export-grid", project, P("image.tif"), "--plot", "4"}), 0);
        GeoRaster image, levelled;
        ASSERT_EQ(ReadGeoRaster(P("image.tif"), image), "");
        ASSERT_EQ(ReadGeoRaster(result, levelled), "");
        EXPECT_EQ(levelled.Metadata["TRANSFORM"], "microlevel");
        EXPECT_EQ(levelled.Unit, "nT");
        ASSERT_EQ(levelled.Grid.Values.size(), image.Grid.Values.size());
        GridData stored = image.Grid;  // the GeoTIFF holds 32-bit floats
        const GridChange change = CompareGrids(stored, levelled.Grid);
        char said[64];
        std::snprintf(said, sizeof said, "Removed %.3f nT RMS", change.Rms);
        EXPECT_NE(out.str().find(said), std::string::npos) << out.str();
        removedRms[offsets] = change.Rms;
    }
    EXPECT_GT(removedRms[1], 2.0 * removedRms[0]);
}

// Minimum curvature on the image's lattice: the same nodes and the same blank outline as the
// inverse-distance image, values close to it inside; --cell sets the spacing.
TEST_F(CliGrid, MinimumCurvatureGridsOnTheImageLatticeWithItsOutline) {
    const std::string project = P("s.Mag");
    ASSERT_EQ(Run({"simulate", P("sim"), "--lines", "4", "--line-length", "120", "--seed", "4"}),
              0);
    ASSERT_EQ(Run({"import", project, P("sim/Flight1.csv"), P("sim/Flight2.csv")}), 0);
    ASSERT_EQ(Run({"autolines", project}), 0);
    std::string err;
    ASSERT_EQ(Run({"grid", project, P("idw.tif")}, &err), 0) << err;
    ASSERT_EQ(Run({"grid", project, P("mc.tif"), "--method", "mincurv"}, &err), 0) << err;
    GeoRaster idw, mc;
    ASSERT_EQ(ReadGeoRaster(P("idw.tif"), idw), "");
    ASSERT_EQ(ReadGeoRaster(P("mc.tif"), mc), "");
    ASSERT_EQ(mc.Grid.Values.size(), idw.Grid.Values.size());
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(mc.GeoTransform[i], idw.GeoTransform[i]);
    double lo = 1e300, hi = -1e300, sum = 0;
    int n = 0;
    for (std::size_t i = 0; i < idw.Grid.Values.size(); ++i) {
        ASSERT_EQ(std::isnan(mc.Grid.Values[i]), std::isnan(idw.Grid.Values[i])) << i;
        if (std::isnan(idw.Grid.Values[i])) continue;
        lo = std::min(lo, idw.Grid.Values[i]), hi = std::max(hi, idw.Grid.Values[i]);
        sum += std::pow(mc.Grid.Values[i] - idw.Grid.Values[i], 2), ++n;
    }
    ASSERT_GT(n, 0);
    EXPECT_LT(std::sqrt(sum / n), 0.2 * (hi - lo));  // two interpolators of the same lines

    ASSERT_EQ(Run({"grid", project, P("mc.grd"), "--method", "mincurv", "--cell", "5"}, &err), 0)
        << err;
    std::ifstream grd(P("mc.grd"));
    std::string tag;
    int cols = 0, rows = 0;
    grd >> tag >> cols >> rows;
    EXPECT_EQ(tag, "DSAA");
    EXPECT_GT(cols, 8);
    EXPECT_EQ(Run({"grid", project, P("x.tif"), "--method", "spline"}), kExitUsage);
    EXPECT_EQ(Run({"grid", project, P("x.tif"), "--cell", "5"}), kExitUsage);
}

}  // namespace
}  // namespace kv
