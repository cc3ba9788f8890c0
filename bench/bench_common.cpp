// Foundation hot paths: the geodesic inverse on the short lines between consecutive readings
// (against GeographicLib on the same inputs), number reading of logger fields, and the
// date/time parsing of a logger row.
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/Geodesy.h"
#include "common/Nmea.h"
#include "common/Text.h"
#include "common/TimeStamp.h"
#include "model/MagRecord.h"

namespace {

// Endpoints of one geodesic in degrees, start point then end point.
struct Line {
    double Lat1, Lon1, Lat2, Lon2;
};

// Lines of 1 m to 1 km in random directions at latitudes within 85 degrees of the equator.
const std::vector<Line>& ShortLines() {
    // Built on the first call only, with a fixed seed of 42, so every benchmark and every run sees
    // the same 4096 lines.
    static const std::vector<Line> lines = [] {
        // Uses the same ellipsoid constants as the kv functions, so both inverse benchmarks solve
        // the same geodesics.
        const GeographicLib::Geodesic g(kv::kEllipsoidA, kv::kEllipsoidF);
        std::mt19937_64 rng(42);
        // Distances are 10 raised to a uniform 0..3, so each decade from 1 m to 1 km is equally
        // likely: a draw of 1.5 gives about 31.6 m.
        std::uniform_real_distribution<double> lat(-85.0, 85.0), lon(-180.0, 180.0), az(0.0, 360.0),
            logS(0.0, 3.0);
        // 4096 is a power of two, so the loops below can wrap their index with a mask instead of a
        // division.
        std::vector<Line> out(4096);
        for (Line& l : out) {
            l.Lat1 = lat(rng);
            l.Lon1 = lon(rng);
            // Solving the direct problem from a random start, azimuth and distance gives the end
            // point the inverse benchmarks must recover.
            g.Direct(l.Lat1, l.Lon1, az(rng), std::pow(10.0, logS(rng)), l.Lat2, l.Lon2);
        }
        return out;
    }();
    return lines;
}

void BM_GeodesicInverse_Short(benchmark::State& state) {
    const auto& lines = ShortLines();
    std::size_t i = 0;
    for (auto _ : state) {
        const Line& l = lines[i++ & 4095];
        benchmark::DoNotOptimize(
            kv::GeodesicInverse(kv::kEllipsoidA, kv::kEllipsoidF, l.Lat1, l.Lon1, l.Lat2, l.Lon2));
    }
    // One inverse per iteration, so the report shows inverses per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeodesicInverse_Short);

void BM_GeographicLibInverse_Short(benchmark::State& state) {
    // Constructed before the timed loop, so its setup cost is not counted.
    const GeographicLib::Geodesic g(kv::kEllipsoidA, kv::kEllipsoidF);
    const auto& lines = ShortLines();
    std::size_t i = 0;
    for (auto _ : state) {
        const Line& l = lines[i++ & 4095];
        double s12, azi1, azi2;
        g.Inverse(l.Lat1, l.Lon1, l.Lat2, l.Lon2, s12, azi1, azi2);
        // Each output is kept so that none of the work behind it can be dropped.
        benchmark::DoNotOptimize(s12);
        benchmark::DoNotOptimize(azi1);
        benchmark::DoNotOptimize(azi2);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeographicLibInverse_Short);

void BM_GeodesicDirect_Short(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        // The azimuth steps through 0..359 degrees and the distance through 1..1000 m: i = 1234
        // gives 154 degrees and 235 m.
        const double az = static_cast<double>(i % 360), s = 1.0 + static_cast<double>(i % 1000);
        ++i;
        benchmark::DoNotOptimize(
            kv::GeodesicDirect(kv::kEllipsoidA, kv::kEllipsoidF, 37.1, -122.3, az, s));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeodesicDirect_Short);

// Fields as a logger row carries them: positions, field, IMU values, small integers.
const std::vector<std::string>& LoggerNumbers() {
    // Covers the forms a logger writes: signs, padding spaces, an exponent and bare integers.
    static const std::vector<std::string> numbers = {
        "37.1234567", "-122.3456789", "48123.456", "1",      "-0.0123", "12.5",
        "  545.40 ",  "0.9",          "-3.25E-2",  "100.25", "8",       "49012.875",
    };
    return numbers;
}

void BM_ToDouble(benchmark::State& state) {
    const auto& numbers = LoggerNumbers();
    std::size_t i = 0;
    for (auto _ : state) {
        // Cycles through the twelve strings.
        benchmark::DoNotOptimize(kv::ToDouble(numbers[i++ % numbers.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToDouble);

void BM_FromStrings(benchmark::State& state) {
    const std::string date = "2021/05/03", time = "14:07:09.045";
    // The same stamp is overwritten in every iteration.
    kv::CMagBase stamp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::FromStrings(stamp, date, time));
        // Keeps the field that FromStrings writes, so the parse cannot be treated as unused.
        benchmark::DoNotOptimize(stamp.TimeSeconds);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FromStrings);

void BM_ReadImportSentences(benchmark::State& state) {
    // A fixed GGA and RMC pair, so each iteration times the parsing of one pair.
    const std::string gga = "$GNGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*77";
    const std::string rmc =
        "$GNRMC,123519.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A*37";
    for (auto _ : state) {
        const kv::ImportSentenceValues values = kv::ReadImportSentences(gga, rmc);
        benchmark::DoNotOptimize(values.Altitude);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadImportSentences);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
