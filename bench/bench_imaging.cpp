// Gridding speed: inverse-distance gridding of 512 x 512 nodes over every point (20 000 and
// 100 000 points), side by side with gdal_grid's inverse distance to a power (power 2, no
// smoothing, no search radius: every point counts) on the same points and nodes, and the time of
// preparing a 500-line survey image at 256 x 256 (resampling, geodesic placement, gridding).
// gdal_grid is run as a process; its time includes reading the points and writing the raster,
// shown separately as the time of a 1 x 1 grid over the same points.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "common/Geodesy.h"
#include "imaging/Gridding.h"
#include "model/MagSurvey.h"
#include "processing/SurveyLines.h"

namespace {

using namespace kv;

constexpr int kNodes = 512;
constexpr float kAreaM = 2000.0f;  // side of the surveyed square, m

// Points along 100 east-west lines over the square, total field around 50 000 nT.
std::vector<ResampledLine> SurveyPoints(int count) {
    constexpr int kLines = 100;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(-2.0f, 2.0f), anomaly(-150.0f, 150.0f);
    std::vector<ResampledLine> lines(kLines);
    const int perLine = count / kLines;
    for (int l = 0; l < kLines; ++l)
        for (int k = 0; k < perLine; ++k) {
            lines[l].East.push_back(kAreaM * k / perLine);
            lines[l].North.push_back(kAreaM * l / kLines + jitter(rng));
            lines[l].Values.push_back(50000.0f + anomaly(rng));
        }
    return lines;
}

CMagImage GridFrame() {
    CMagImage image;
    image.Resolution = kNodes;
    image.IdwPower = 2;
    image.EastMin = 0;
    image.EastMax = kAreaM;
    image.NorthMin = 0;
    image.NorthMax = kAreaM;
    return image;
}

Polygon Everywhere() {
    return {{-10, 3000, 3000, -10, -10}, {-10, -10, 3000, 3000, -10}};
}

std::map<int, double> gKelvorateSeconds, gGdalSeconds, gGdalOverheadSeconds;

void BM_IdwGrid512(benchmark::State& state) {
    const auto lines = SurveyPoints(static_cast<int>(state.range(0)));
    const Polygon poly = Everywhere();
    double best = 1e300;
    for (auto _ : state) {
        CMagImage image = GridFrame();
        const auto t0 = std::chrono::steady_clock::now();
        IdwGrid(image, lines, poly);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(image.Grid.data());
    }
    gKelvorateSeconds[static_cast<int>(state.range(0))] = best;
    state.counters["points"] = static_cast<double>(state.range(0));
    state.counters["node_point_pairs_per_s"] = benchmark::Counter(
        double(kNodes) * kNodes * state.range(0) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdwGrid512)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Largest relative difference of the fast grid from the plain double-precision grid (64 x 64
// nodes over 20 000 points), for each power; reported as counters, not timed.
void BM_FastGridError(benchmark::State& state) {
    const auto lines = SurveyPoints(20000);
    const Polygon poly = Everywhere();
    const int power = static_cast<int>(state.range(0));
    double worst = 0;
    for (auto _ : state) {
        CMagImage fast = GridFrame(), plain = GridFrame();
        fast.Resolution = plain.Resolution = 64;
        fast.IdwPower = plain.IdwPower = power;
        IdwGrid(fast, lines, poly);
        IdwGridReference(plain, lines, poly);
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
                worst = std::max(worst, std::abs(double(fast.Grid[r][c]) - plain.Grid[r][c]) /
                                            std::abs(double(plain.Grid[r][c])));
    }
    state.counters["max_rel_error"] = worst;
}
BENCHMARK(BM_FastGridError)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Writes the points as CSV with a VRT naming x, y and z; returns the VRT path.
std::string WriteGdalPoints(const std::vector<ResampledLine>& lines, const std::string& folder) {
    const std::string csv = folder + "/pts.csv";
    std::ofstream out(csv);
    out << "x,y,z\n";
    out.precision(9);
    for (const auto& l : lines)
        for (std::size_t k = 0; k < l.Values.size(); ++k)
            out << l.East[k] << ',' << l.North[k] << ',' << l.Values[k] << '\n';
    const std::string vrt = folder + "/pts.vrt";
    std::ofstream v(vrt);
    v << "<OGRVRTDataSource><OGRVRTLayer name=\"pts\"><SrcDataSource>" << csv
      << "</SrcDataSource><SrcLayer>pts</SrcLayer><GeometryType>wkbPoint</GeometryType>"
         "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/>"
         "</OGRVRTLayer></OGRVRTDataSource>\n";
    return vrt;
}

// gdal_grid over the same nodes: pixel centres at EastMin + c x step, like the image's nodes.
std::string GdalCommand(const std::string& vrt, const std::string& out, int size) {
    const double step = kAreaM / kNodes;
    const double lo = -step / 2, hi = lo + size * step;
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer,
                  "gdal_grid -q --config GDAL_NUM_THREADS ALL_CPUS -ot Float32 -of GTiff "
                  "-a invdist:power=2:smoothing=0 -txe %.6f %.6f -tye %.6f %.6f -outsize %d %d "
                  "'%s' '%s' > /dev/null 2>&1",
                  lo, hi, lo, hi, size, size, vrt.c_str(), out.c_str());
    return buffer;
}

double TimeCommand(const std::string& command) {
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return rc == 0 ? s : -1.0;
}

// Largest relative difference between gdal_grid's raster and the image grid on the same nodes.
double DifferenceFromGdal(const std::vector<ResampledLine>& lines, const std::string& tif,
                          const std::string& folder) {
    const std::string xyz = folder + "/out.xyz";
    if (std::system(
            ("gdal_translate -q -of XYZ '" + tif + "' '" + xyz + "' > /dev/null 2>&1").c_str()))
        return -1.0;
    CMagImage image = GridFrame();
    IdwGrid(image, lines, Everywhere());
    const double step = kAreaM / kNodes;
    std::ifstream in(xyz);
    double x, y, z, worst = 0;
    while (in >> x >> y >> z) {
        const int c = static_cast<int>(std::lround(x / step)),
                  r = static_cast<int>(std::lround(y / step));
        if (r < 0 || r >= kNodes || c < 0 || c >= kNodes) return -1.0;
        worst =
            std::max(worst, std::abs(z - image.Grid[r][c]) / std::abs(double(image.Grid[r][c])));
    }
    return worst;
}

void BM_GdalGrid512(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (std::system("command -v gdal_grid > /dev/null 2>&1") != 0) {
        state.SkipWithError("gdal_grid not found: nothing to compare with");
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    const auto lines = SurveyPoints(count);
    const std::string vrt = WriteGdalPoints(lines, folder.string());
    const std::string tif = (folder / "out.tif").string();
    double best = 1e300;
    for (auto _ : state) {
        const double s = TimeCommand(GdalCommand(vrt, tif, kNodes));
        if (s < 0) {
            state.SkipWithError("gdal_grid failed");
            break;
        }
        best = std::min(best, s);
        state.SetIterationTime(s);
    }
    gGdalSeconds[count] = best;
    if (count <= 20000)
        state.counters["max_rel_diff_from_image"] = DifferenceFromGdal(lines, tif, folder.string());
    gGdalOverheadSeconds[count] = TimeCommand(GdalCommand(vrt, tif, 1));
    state.counters["points"] = count;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_GdalGrid512)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// 500 east-west lines of 500 m, 10 m apart, readings every metre, flown back and forth.
CMagSurvey FiveHundredLines() {
    constexpr int kLines = 500, kReadings = 501;
    constexpr double kLat0 = -33.5, kLon0 = 151.25, kLineSpacingM = 10.0, kReadingSpacingM = 1.0;
    CMagSurvey survey;
    survey.Acquisitions.emplace_back();
    CMagAcq& acq = survey.Acquisitions.back();
    acq.Name = "Bench";
    for (int l = 0; l < kLines; ++l) {
        const auto west =
            GeodesicDirect(kEllipsoidA, kEllipsoidF, kLat0, kLon0, 0.0, l * kLineSpacingM);
        const bool east = l % 2 == 0;
        const auto start =
            east ? west
                 : GeodesicDirect(kEllipsoidA, kEllipsoidF, west.Latitude, west.Longitude, 90.0,
                                  (kReadings - 1) * kReadingSpacingM);
        for (int k = 0; k < kReadings; ++k) {
            const auto p = GeodesicDirect(kEllipsoidA, kEllipsoidF, start.Latitude, start.Longitude,
                                          east ? 90.0 : 270.0, k * kReadingSpacingM);
            CMagRecord r;
            r.MagValid = true;
            r.Latitude = p.Latitude;
            r.Longitude = p.Longitude;
            r.Mag = r.FltMag = 50000.0f + 50.0f * std::sin(0.01f * k) * std::cos(0.02f * l);
            acq.Records.push_back(r);
        }
    }
    for (int l = 0; l < kLines; ++l) {
        SurveyLine line;
        std::string name = "L";
        name += std::to_string(l);
        ComputeLineStats(line, acq, 0, l * kReadings, (l + 1) * kReadings - 1, name);
        survey.Lines.push_back(line);
    }
    return survey;
}

void BM_Prepare500Lines256(benchmark::State& state) {
    CMagSurvey survey = FiveHundredLines();
    for (auto _ : state) {
        CMagImage image;
        image.Resolution = 256;
        image.Prepare(survey, 4, 2.0, 10.0, 4.0);
        benchmark::DoNotOptimize(image.Grid.data());
    }
}
BENCHMARK(BM_Prepare500Lines256)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The resampling and geodesic placement part of the preparation alone.
void BM_GridLines500Lines(benchmark::State& state) {
    CMagSurvey survey = FiveHundredLines();
    std::size_t points = 0;
    for (auto _ : state) {
        CMagImage image;
        image.ResampleSpace = 2.0;
        std::vector<ResampledLine> lines;
        GridLines(image, survey, 4, 10.0, 4.0, lines);
        points = 0;
        for (const auto& l : lines) points += l.Values.size();
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_GridLines500Lines)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio to gdal_grid's whole run, and to its gridding alone (its run less the run of a
    // 1 x 1 grid over the same points: starting, reading the points and writing the file).
    std::printf("\nGridding 512 x 512 nodes, best of runs (s):\n");
    std::printf("%10s %12s %12s %18s %14s %20s\n", "points", "Kelvorate", "gdal_grid",
                "gdal 1x1 (I/O)", "Kelvorate/gdal", "Kelvorate/gdal grid");
    for (const auto& [count, ours] : gKelvorateSeconds) {
        const auto g = gGdalSeconds.find(count);
        if (g == gGdalSeconds.end()) continue;
        const double overhead = gGdalOverheadSeconds[count];
        std::printf("%10d %12.3f %12.3f %18.3f %14.2f %20.2f\n", count, ours, g->second, overhead,
                    ours / g->second, ours / (g->second - overhead));
    }
    if (gGdalSeconds.empty()) std::printf("gdal_grid not run (see above).\n");
    return 0;
}
