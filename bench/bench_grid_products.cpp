// Grid products: a wavenumber-domain transform of a 4096 x 4096 grid (padded to 6144 x 6144),
// and minimum curvature of 1 000 000 scattered points onto 2000 x 2000 nodes beside GMT's
// `surface -T0.25` on the same points and lattice (run as a process when `gmt` is on the PATH;
// its time includes reading the points and writing the grid, as ours excludes nothing either).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "imaging/GridTransforms.h"
#include "imaging/MinimumCurvature.h"

namespace {

using namespace kv;

// A smooth test surface: a Gaussian bump centred at (900, 1200) on a sinusoidal background, used
// both for the transform grid and for the scattered points.
double Field(double x, double y) {
    return 80.0 * std::exp(-((x - 900) * (x - 900) + (y - 1200) * (y - 1200)) / 2e5) +
           20.0 * std::sin(x / 150.0) * std::cos(y / 230.0);
}

void BM_Transform4096(benchmark::State& state) {
    GridData g;
    g.Rows = g.Cols = 4096;
    g.StepEast = g.StepNorth = 1.0;
    g.Values.resize(std::size_t(4096) * 4096);
    for (int r = 0; r < 4096; ++r)
        for (int c = 0; c < 4096; ++c) g.At(r, c) = Field(c * 0.5, r * 0.5);
    TransformParams p;
    // The argument registered below chooses the operation, so one function times each of the three
    // transforms.
    p.Op = static_cast<TransformOp>(state.range(0));
    p.Height = 10.0;
    GridData out;
    // The output grid is reused, so memory for it is allocated only by the first call.
    for (auto _ : state) benchmark::DoNotOptimize(TransformGrid(g, p, out));
    state.SetLabel(TransformOpName(p.Op));
}
// Three runs, one for each transform, each timed once by wall clock.
BENCHMARK(BM_Transform4096)
    ->Arg(int(TransformOp::Upward))
    ->Arg(int(TransformOp::VerticalDerivative))
    ->Arg(int(TransformOp::TotalGradient))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

constexpr int kPoints = 1000000;
constexpr int kNodes = 2000;
constexpr double kCell = 1.0;  // m

std::vector<ScatteredPoint> Points() {
    std::mt19937 g(3);
    std::vector<ScatteredPoint> p(kPoints);
    for (auto& q : p) {
        // A 32-bit draw divided by 2^32 lies in [0, 1). Scaled by 1999 m it places each point
        // within the lattice span.
        q.East = g() / 4294967296.0 * (kNodes - 1) * kCell;
        q.North = g() / 4294967296.0 * (kNodes - 1) * kCell;
        q.Value = Field(q.East, q.North);
    }
    return p;
}

void BM_MinCurv1M(benchmark::State& state) {
    // The points are made before the timed loop, so generating them is not counted.
    const auto points = Points();
    const Lattice lattice{kNodes, kNodes, 0, 0, kCell, kCell};
    GridData out;
    MinCurvReport report;
    for (auto _ : state)
        benchmark::DoNotOptimize(MinimumCurvatureGrid(points, lattice, {}, out, &report));
    state.counters["iterations"] = report.Iterations;
}
BENCHMARK(BM_MinCurv1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_GmtSurface1M(benchmark::State& state) {
    // command -v fails when gmt is not on the PATH, and the benchmark is then skipped.
    if (std::system("command -v gmt >/dev/null 2>&1") != 0) {
        state.SkipWithError("gmt is not installed");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() / "kv_bench_surface";
    std::filesystem::create_directories(dir);
    {
        // The scope closes the file, so gmt reads complete data.
        std::ofstream f(dir / "in.xyz");
        // Ten significant digits keep the point coordinates at sub-millimetre precision.
        f.precision(10);
        for (const auto& q : Points()) f << q.East << ' ' << q.North << ' ' << q.Value << '\n';
    }
    // (2000 - 1) x 1 m gives a 1999 m extent, written as a decimal string.
    const std::string max = std::to_string((kNodes - 1) * kCell);
    // Runs in the scratch folder over region 0..max on both axes with the same spacing. It writes
    // out.nc and discards the output.
    const std::string cmd = "cd '" + dir.string() + "' && gmt surface in.xyz -R0/" + max + "/0/" +
                            max + " -I" + std::to_string(kCell) +
                            " -T0.25 -Gout.nc >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("gmt surface failed");
    // Removes the points and the output grid together.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GmtSurface1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
