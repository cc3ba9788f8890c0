// Minimum curvature against GMT's `surface -T0.25` on the same node-registered lattice and the
// same block means: random points of a smooth field and closely sampled survey lines. GMT's
// answers are kept in tests/data so that the comparison runs without GMT; when `gmt` is on the
// PATH it is also run live.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "imaging/MinimumCurvature.h"

#ifndef KELVORATE_TEST_DATA
#define KELVORATE_TEST_DATA "tests/data"
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 41;
constexpr double kCell = 10.0;  // m
constexpr int kEdge = 4;        // nodes left out at each edge, where the edge conditions differ

double Smooth(double x, double y) {
    return 120.0 * std::exp(-((x - 150) * (x - 150) + (y - 230) * (y - 230)) / (2 * 70.0 * 70.0)) -
           60.0 * std::exp(-((x - 290) * (x - 290) + (y - 120) * (y - 120)) / (2 * 50.0 * 50.0)) +
           0.05 * x - 0.02 * y + 15.0 * std::sin(x / 90.0) * std::cos(y / 110.0);
}

// Uniform in [0, 1) from the raw 32-bit generator: the same on every standard library.
double Uniform(std::mt19937& g) {
    return static_cast<double>(g()) / 4294967296.0;
}

std::vector<ScatteredPoint> RandomPoints() {
    std::mt19937 g(11);
    std::vector<ScatteredPoint> p;
    for (int i = 0; i < 900; ++i) {
        const double x = Uniform(g) * 400.0, y = Uniform(g) * 400.0;
        p.push_back({x, y, Smooth(x, y)});
    }
    return p;
}

// Eight east-west lines 50 m apart, a reading every 2 m, wandering a few metres off the line.
std::vector<ScatteredPoint> LinePoints() {
    std::vector<ScatteredPoint> p;
    for (int line = 0; line < 8; ++line)
        for (double x = 0; x <= 400.0; x += 2.0) {
            const double y = 25.0 + 50.0 * line + 3.0 * std::sin(x / 37.0 + line);
            p.push_back({x, y, Smooth(x, y)});
        }
    return p;
}

Lattice TestLattice() {
    return {kNodes, kNodes, 0.0, 0.0, kCell, kCell};
}

bool HasGmt() {
    return std::system("command -v gmt >/dev/null 2>&1") == 0;
}

// GMT's grid for the block means (rows south to north), or empty when it fails.
std::vector<double> RunGmt(const std::vector<ScatteredPoint>& means) {
    const fs::path dir = fs::temp_directory_path() / ("kv_gmt_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream f(dir / "in.xyz");
        f.precision(17);
        for (const auto& m : means) f << m.East << ' ' << m.North << ' ' << m.Value << '\n';
    }
    const std::string region = "-R0/" + std::to_string((kNodes - 1) * kCell) + "/0/" +
                               std::to_string((kNodes - 1) * kCell);
    const std::string cmd = "cd '" + dir.string() + "' && gmt surface in.xyz " + region + " -I" +
                            std::to_string(kCell) +
                            " -T0.25 -Gout.nc >/dev/null 2>&1 && gmt grd2xyz out.nc > out.xyz";
    std::vector<double> grid;
    if (std::system(cmd.c_str()) == 0) {
        grid.assign(kNodes * kNodes, std::nan(""));
        std::ifstream f(dir / "out.xyz");
        double x, y, z;
        while (f >> x >> y >> z)
            grid[static_cast<std::size_t>(std::lround(y / kCell)) * kNodes +
                 std::lround(x / kCell)] = z;
    }
    fs::remove_all(dir);
    return grid;
}

std::string FixturePath(const std::string& name) {
    return std::string(KELVORATE_TEST_DATA) + "/mincurv_gmt_" + name + ".txt";
}

std::vector<double> ReadFixture(const std::string& name) {
    std::ifstream f(FixturePath(name));
    std::vector<double> grid;
    double v;
    while (f >> v) grid.push_back(v);
    return grid;
}

void WriteFixture(const std::string& name, const std::vector<double>& grid) {
    std::ofstream f(FixturePath(name));
    f.precision(7);
    for (int r = 0; r < kNodes; ++r)
        for (int c = 0; c < kNodes; ++c) f << grid[r * kNodes + c] << (c + 1 < kNodes ? ' ' : '\n');
}

// RMS and largest difference away from the edges, as shares of the data range.
void ExpectAgrees(const GridData& ours, const std::vector<double>& gmt,
                  const std::vector<ScatteredPoint>& data, const std::string& what) {
    ASSERT_EQ(gmt.size(), static_cast<std::size_t>(kNodes * kNodes)) << what;
    double lo = 1e300, hi = -1e300;
    for (const auto& p : data) lo = std::min(lo, p.Value), hi = std::max(hi, p.Value);
    double sum = 0, worst = 0;
    int n = 0;
    for (int r = kEdge; r < kNodes - kEdge; ++r)
        for (int c = kEdge; c < kNodes - kEdge; ++c) {
            const double d = ours.At(r, c) - gmt[r * kNodes + c];
            sum += d * d, ++n;
            worst = std::max(worst, std::abs(d));
        }
    const double range = hi - lo;
    EXPECT_LT(std::sqrt(sum / n), 0.005 * range) << what;
    EXPECT_LT(worst, 0.02 * range) << what;
}

TEST(MinimumCurvatureTest, AgreesWithGmtSurfaceOnTheSameLattice) {
    const struct {
        const char* Name;
        std::vector<ScatteredPoint> Points;
    } cases[] = {{"random", RandomPoints()}, {"lines", LinePoints()}};
    const bool gmt = HasGmt();
    for (const auto& c : cases) {
        const std::vector<ScatteredPoint> means = BlockMean(c.Points, TestLattice());
        GridData ours;
        MinCurvReport report;
        ASSERT_EQ(MinimumCurvatureGrid(means, TestLattice(), {}, ours, &report), "");
        EXPECT_LE(report.LastChange, report.Limit) << c.Name;
        if (gmt) {
            const std::vector<double> live = RunGmt(means);
            if (std::getenv("KELVORATE_WRITE_GMT_FIXTURES")) WriteFixture(c.Name, live);
            ExpectAgrees(ours, live, c.Points, std::string(c.Name) + " (gmt now)");
        }
        ExpectAgrees(ours, ReadFixture(c.Name), c.Points, std::string(c.Name) + " (fixture)");
    }
}

// The surface passes through data on nodes, a plane comes back as the plane, the tension
// limits behave, and blanking by distance leaves the data's neighbourhood alone.
TEST(MinimumCurvatureTest, DataPlanesAndBlanking) {
    std::vector<ScatteredPoint> plane;
    for (int r = 0; r < kNodes; r += 5)
        for (int c = 0; c < kNodes; c += 3)
            plane.push_back({c * kCell, r * kCell, 3.0 + 0.2 * c * kCell - 0.1 * r * kCell});
    for (double t : {0.0, 0.25, 1.0}) {
        MinCurvParams p;
        p.Tension = t;
        GridData out;
        ASSERT_EQ(MinimumCurvatureGrid(plane, TestLattice(), p, out), "");
        for (int r = 0; r < kNodes; ++r)
            for (int c = 0; c < kNodes; ++c)
                ASSERT_NEAR(out.At(r, c), 3.0 + 0.2 * c * kCell - 0.1 * r * kCell, 1e-6) << t;
    }

    const std::vector<ScatteredPoint> lines = LinePoints();
    MinCurvParams p;
    p.BlankDistance = 15.0;
    GridData out;
    ASSERT_EQ(MinimumCurvatureGrid(lines, TestLattice(), p, out), "");
    for (const auto& m : BlockMean(lines, TestLattice())) {
        const int r = std::lround(m.North / kCell), c = std::lround(m.East / kCell);
        EXPECT_FALSE(std::isnan(out.At(r, c)));
    }
    int blank = 0;
    for (double v : out.Values) blank += std::isnan(v);
    EXPECT_GT(blank, 0);  // the half-spaces between lines 50 m apart are beyond 15 m

    GridData none;
    EXPECT_NE(MinimumCurvatureGrid({}, TestLattice(), {}, none), "");
    EXPECT_NE(MinimumCurvatureGrid(lines, {3, 3, 0, 0, 1, 1}, {}, none), "");
    MinCurvParams bad;
    bad.Tension = 1.5;
    EXPECT_NE(MinimumCurvatureGrid(lines, TestLattice(), bad, none), "");
    EXPECT_EQ(
        MinimumCurvatureGrid(lines, TestLattice(), {}, none, nullptr, [](double) { return false; }),
        "cancelled");
}

}  // namespace
}  // namespace kv
