// Heading compensation on 1 000 000 readings: the fit on a calibration flight of that length
// (target 1 s) and the model applied to a survey of that length (target 0.2 s).
#include <benchmark/benchmark.h>

#include <cmath>

#include "processing/Compensation.h"
#include "simulator/SimPlatform.h"

namespace kv {
namespace {

constexpr std::size_t kReadings = 1000000;
constexpr MainFieldVector kField{20500.0, 1500.0, 44200.0, 48805.0};

// The simulator's calibration box flown over and over at 10 Hz with its platform field.
std::vector<CMagRecord> CalibrationReadings() {
    SimRandom rng(1);
    const SimPlatformField platform = SimPlatformField::Random(rng);
    std::vector<double> track;
    const std::vector<SimAttitude> box = CalibrationBoxAttitudes(10.0, 10.0, track);
    std::vector<CMagRecord> records(kReadings);
    for (std::size_t i = 0; i < kReadings; ++i) {
        const std::size_t k = i % box.size();
        CMagRecord& r = records[i];
        r.TimeSeconds = 1600000000 + static_cast<std::int64_t>(i / 10);
        r.Milliseconds = static_cast<std::uint16_t>(i % 10 * 100);
        const auto body = BodyField(kField, box[k]);
        r.CompassX = static_cast<float>(body[0] + rng.Normal(1.0));
        r.CompassY = static_cast<float>(body[1] + rng.Normal(1.0));
        r.CompassZ = static_cast<float>(body[2] + rng.Normal(1.0));
        const auto rates = BodyRates(box[k]);
        r.GyroscopeX = static_cast<float>(rates[0]);
        r.GyroscopeY = static_cast<float>(rates[1]);
        r.GyroscopeZ = static_cast<float>(rates[2]);
        r.Track = static_cast<float>(std::fmod(track[k] + 360.0, 360.0));
        r.Mag =
            static_cast<float>(kField.F + platform.Interference(kField, box[k]) + rng.Normal(0.02));
        r.MagValid = true;
    }
    return records;
}

const std::vector<CMagRecord>& Readings() {
    static const std::vector<CMagRecord> records = CalibrationReadings();
    return records;
}

void BM_FitMillionCalibrationReadings(benchmark::State& state) {
    const auto& records = Readings();
    CompensationReport report;
    for (auto _ : state) {
        const std::string error = FitCompensation(records, CompensationOptions(), report);
        if (!error.empty()) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(report.Model.Coefficients.data());
    }
    state.counters["improvement"] = report.ImprovementRatio;
    state.counters["lambda"] = report.Lambda;
}
BENCHMARK(BM_FitMillionCalibrationReadings)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyToMillionReadings(benchmark::State& state) {
    CMagAcq acq;
    // Simulated readings carry no sentences: they go in as a reader's new records.
    for (const CMagRecord& r : Readings()) acq.Records.push_back(r);
    CompensationReport report;
    FitCompensation(std::vector<CMagRecord>(acq.Records.begin(), acq.Records.begin() + 60000),
                    CompensationOptions(), report);
    for (auto _ : state) {
        ApplyCompensation(acq, report.Model);
        benchmark::DoNotOptimize(acq.Records.data());
    }
}
BENCHMARK(BM_ApplyToMillionReadings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kv

BENCHMARK_MAIN();
