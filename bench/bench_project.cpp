// Save and open throughput of a ".Mag" project of 1 000 000 readings (KELVORATE_BENCH_READINGS
// asks for another count, 10000000 for ten million), and the peak resident memory of each
// operation (VmHWM, reset before the run through /proc/self/clear_refs).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchMemory.h"
#include "model/ProjectFile.h"

namespace {

// The reading count comes from KELVORATE_BENCH_READINGS. atol gives 0 when the variable is unset
// or not a number, and any value below 1000 falls back to 1 000 000. For example, "500" gives a
// million and "10000000" gives ten million.
const int kRecords = [] {
    const char* readings = std::getenv("KELVORATE_BENCH_READINGS");
    const long n = readings ? std::atol(readings) : 0;
    return n >= 1000 ? static_cast<int>(n) : 1000000;
}();
constexpr int kAcquisitions = 4;
constexpr int kLinesPerAcquisition = 500;

using bench::PeakResidentMiB;
using bench::ResetPeak;
using bench::ResidentMiB;

// A survey of realistic readings: full GGA and RMC sentences, every number filled.
kv::CMagSurvey MakeSurvey() {
    kv::CMagSurvey s;
    s.CurrentAcq = 0;
    // Integer division drops any remainder. For example, 1 000 002 readings give 250 000 per
    // acquisition.
    const int perAcq = kRecords / kAcquisitions;
    for (int a = 0; a < kAcquisitions; ++a) {
        kv::CMagAcq& acq = s.Acquisitions.emplace_back();
        acq.Name = "Flight_" + std::to_string(a + 1);
        acq.Records.resize(perAcq);
        for (int i = 0; i < perAcq; ++i) {
            kv::CMagRecord& r = acq.Records[static_cast<std::size_t>(i)];
            // Time and milliseconds follow the record index at 10 Hz. i = 37 is 3 s and 700 ms
            // past the start.
            r.TimeSeconds = 1765000000 + i / 10;
            r.Milliseconds = static_cast<std::uint16_t>((i % 10) * 100);
            // Field values cycle through 997 steps of 0.01 nT, so the written values vary rather
            // than repeat.
            r.Mag = 57000.0f + static_cast<float>(i % 997) * 0.01f;
            r.FltMag = r.Mag;
            r.Base = 56990.0f;
            r.MagValid = true;
            r.Latitude = -33.85 + i * 1e-6;
            r.Longitude = 151.2 + (i % 500) * 1e-5;
            // Local positions lay each acquisition out as a grid 500 readings wide.
            r.LocalX = static_cast<float>(i % 500);
            r.LocalY = static_cast<float>(i / 500);
            r.Altitude = 120.5f;
            r.Track = 90.0f;
            // Every reading carries the same full GGA and RMC sentence pair, so each stores
            // sentence text of realistic length.
            acq.Records.SetSentences(
                static_cast<std::size_t>(i),
                "$GNGGA,123519.00,3351.1234,S,15112.3456,E,1,12,0.9,120.5,M,22.2,M,,*6E",
                "$GNRMC,123519.00,A,3351.1234,S,15112.3456,E,10.5,45.0,131226,,,A*52");
        }
        for (int l = 0; l < kLinesPerAcquisition; ++l) {
            kv::SurveyLine line;
            line.Acquisition = &acq;
            line.AcqIndex = a;
            line.Name = std::to_string(l);
            // Each acquisition is split into 500 equal consecutive lines. With 250 000 readings
            // each, line l covers readings 500·l through 500·l + 499.
            line.StartIndex = l * (perAcq / kLinesPerAcquisition);
            line.EndIndex = line.StartIndex + perAcq / kLinesPerAcquisition - 1;
            s.Lines.push_back(line);
        }
    }
    return s;
}

// The count is part of the file name, so runs at different sizes write different files. main
// deletes the file once every benchmark has finished.
std::string BenchPath() {
    return (std::filesystem::temp_directory_path() /
            ("kv_bench_project_" + std::to_string(kRecords) + ".Mag"))
        .string();
}

void BM_SaveProject(benchmark::State& state) {
    const kv::CMagSurvey survey = MakeSurvey();
    const kv::ProjectDocSettings settings;
    const std::string path = BenchPath();
    // Resident memory is taken once the survey is built, before any writing. It is reported as
    // survey_MiB.
    const double before = ResidentMiB();
    // The peak is reset here, so peak_MiB reflects only the save loop on top of the survey already
    // in memory.
    ResetPeak();
    for (auto _ : state) {
        const std::string error = kv::WriteProjectFile(path, survey, settings);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    // Throughput counts the final file size once per iteration.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.counters["survey_MiB"] = before;
    state.counters["peak_MiB"] = PeakResidentMiB();
    // Dividing by 1 << 20 converts bytes to MiB.
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}
// Three fixed iterations on wall-clock time, since the cost includes disk writes that CPU time
// would miss.
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenProject(benchmark::State& state) {
    const std::string path = BenchPath();
    // The file left by BM_SaveProject is reused when present; otherwise it is written here,
    // outside the timing.
    if (!std::filesystem::exists(path)) {
        const kv::CMagSurvey survey = MakeSurvey();
        kv::WriteProjectFile(path, survey, kv::ProjectDocSettings{});
    }
    ::malloc_trim(0);  // the generator's freed survey is not part of opening
    // Resident memory is measured after the trim, so before_MiB excludes the survey just used for
    // writing.
    const double before = ResidentMiB();
    ResetPeak();
    for (auto _ : state) {
        auto contents = std::make_unique<kv::ProjectContents>();
        const std::string error = kv::ReadProjectFile(path, *contents);
        if (!error.empty()) state.SkipWithError(error.c_str());
        // Reading the acquisition count keeps the decoded contents from being optimised away.
        benchmark::DoNotOptimize(contents->Survey.Acquisitions.size());
        state.PauseTiming();  // freeing the survey is not part of opening
        // Freeing the contents and trimming the heap lets each iteration start from the same
        // resident size, so the peak reflects a single open.
        contents.reset();
        ::malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.counters["before_MiB"] = before;
    state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Decoding alone, from bytes already in memory.
void BM_DecodeProjectFromMemory(benchmark::State& state) {
    // The survey is encoded once into memory before timing. The temporary survey is released once
    // the bytes exist.
    const std::vector<std::uint8_t> bytes =
        kv::EncodeProject(MakeSurvey(), kv::ProjectDocSettings{});
    for (auto _ : state) {
        auto contents = std::make_unique<kv::ProjectContents>();
        // The decode result is not checked. Only its time is measured.
        kv::DecodeProject(bytes.data(), bytes.size(), *contents);
        state.PauseTiming();
        contents.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeProjectFromMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Encoding alone, without the disk: the writer's own cost.
void BM_EncodeProjectToMemory(benchmark::State& state) {
    const kv::CMagSurvey survey = MakeSurvey();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // The sink only counts the bytes handed to it and returns true. bytes therefore
        // accumulates over all iterations, which is the total that SetBytesProcessed expects.
        kv::WriteProjectStream(survey, kv::ProjectDocSettings{},
                               [&](const std::uint8_t*, std::size_t n) {
                                   bytes += static_cast<std::int64_t>(n);
                                   return true;
                               });
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_EncodeProjectToMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The temporary project file is deleted after all benchmarks have run.
    std::remove(BenchPath().c_str());
    return 0;
}
