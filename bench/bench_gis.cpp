// The survey GeoPackage of 1 000 000 readings beside the time-series CSV export of the same
// survey, and the GeoTIFF of a 512 x 512 grid. Files go to the system's temporary folder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "BenchMemory.h"
#include "export/CsvExport.h"
#include "export/GisExport.h"

namespace {

// Four flights of 250 000 readings give the 1 000 000 readings of the survey.
constexpr int kFlights = 4;
constexpr int kReadingsPerFlight = 250000;
// 250 000 / 500 gives 500 lines per flight, 2000 lines in all.
constexpr int kReadingsPerLine = 500;          // 50 s at 10 Hz: a 250 m line at 5 m/s
constexpr double kDegreesPerReading = 4.5e-6;  // about 0.5 m north
constexpr double kLineSpacingDeg = 2.7e-4;     // about 20 m east

// A lawn-mower survey flown at 10 Hz: straight north-south lines, each a survey line, base
// station attached and the GNSS sentences logged, as the logger writes them.
kv::CMagSurvey MakeSurvey() {
    kv::CMagSurvey s;
    // Marks the first acquisition as current.
    s.CurrentAcq = 0;
    for (int a = 0; a < kFlights; ++a) {
        kv::CMagAcq& acq = s.Acquisitions.emplace_back();
        acq.Name = "Flight" + std::to_string(a + 1);
        acq.HasBase = true;
        acq.Records.resize(kReadingsPerFlight);
        for (int i = 0; i < kReadingsPerFlight; ++i) {
            const int line = i / kReadingsPerLine, along = i % kReadingsPerLine;
            const int step = line % 2 == 0 ? along : kReadingsPerLine - 1 - along;
            kv::CMagRecord& r = acq.Records[static_cast<std::size_t>(i)];
            // Each flight starts a day (86400 s) after the one before, with one second for every
            // ten readings.
            r.TimeSeconds = 1765000000 + a * 86400 + i / 10;
            r.Milliseconds = static_cast<std::uint16_t>((i % 10) * 100);
            r.Latitude = -33.85 + step * kDegreesPerReading;
            r.Longitude = 151.2 + (a * 500 + line) * kLineSpacingDeg;
            r.Mag = 57000.0f + 30.0f * static_cast<float>(std::sin(i * 1e-3));
            r.FltMag = r.Mag + 0.01f;
            // The base value ramps over 600 readings and then starts again.
            r.Base = 56990.0f + static_cast<float>(i % 600) * 0.01f;
            // Every 997th reading is invalid, the first of each flight included.
            r.MagValid = i % 997 != 0;
            r.Altitude = 120.5f;
            // Every reading carries the same GGA and RMC text, so the sentence storage is as large
            // as the logger would make it.
            acq.Records.SetSentences(
                static_cast<std::size_t>(i),
                "$GNGGA,123519.00,3351.1234,S,15112.3456,E,1,12,0.9,120.5,M,22.2,M,,*6E",
                "$GNRMC,123519.00,A,3351.1234,S,15112.3456,E,10.5,45.0,131226,,,A*52");
        }
        // One survey line for each 500-reading block, with inclusive ends: l = 2 covers readings
        // 1000 to 1499.
        for (int l = 0; l < kReadingsPerFlight / kReadingsPerLine; ++l) {
            kv::SurveyLine line;
            line.Acquisition = &acq;
            line.AcqIndex = a;
            line.Name = std::to_string(a + 1) + "-" + std::to_string(l + 1);
            line.StartIndex = l * kReadingsPerLine;
            line.EndIndex = line.StartIndex + kReadingsPerLine - 1;
            // The azimuth alternates with the direction of flight set above.
            line.Azimuth = l % 2 == 0 ? 0.0 : 180.0;
            line.Length = 250.0;
            // The level correction cycles through 0, 0.1 and on up to 0.6.
            line.LevelCorrection = 0.1 * (l % 7);
            s.Lines.push_back(line);
        }
    }
    return s;
}

const kv::CMagSurvey& Survey() {
    // Built once and shared by the CSV and GeoPackage benchmarks, so building the survey is never
    // timed.
    static const kv::CMagSurvey survey = MakeSurvey();
    return survey;
}

std::string TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void Report(benchmark::State& state, const std::string& path) {
    // Bytes divided by 2^20 give MiB. The size must be read before the file is removed. The peak
    // includes the survey in memory.
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["peak_MiB"] = bench::PeakResidentMiB();
    // Removing the file keeps the temporary folder from filling over repeated runs.
    std::filesystem::remove(path);
}

void BM_TimeSeriesCsv(benchmark::State& state) {
    const kv::CMagSurvey& survey = Survey();
    const std::string path = TempFile("kv_bench_survey.csv");
    for (auto _ : state) {
        // Each iteration overwrites the same file.
        const std::string error = kv::WriteTimeSeriesCsv(path, survey);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.counters["readings"] = kFlights * kReadingsPerFlight;
    Report(state, path);
}
// Exactly three iterations, timed by wall clock.
BENCHMARK(BM_TimeSeriesCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SurveyGeoPackage(benchmark::State& state) {
    const kv::CMagSurvey& survey = Survey();
    const std::string path = TempFile("kv_bench_survey.gpkg");
    for (auto _ : state) {
        const std::string error = kv::WriteSurveyGeoPackage(path, survey);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.counters["readings"] = kFlights * kReadingsPerFlight;
    Report(state, path);
}
BENCHMARK(BM_SurveyGeoPackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GeoTiffGrid512(benchmark::State& state) {
    kv::CMagImage image;
    // Sets both EastMax and NorthMax to 2000.
    image.EastMax = image.NorthMax = 2000.0f;
    image.LatMin = -33.85;
    image.LonMin = 151.2;
    image.Title = "Total Field";
    image.Unit = "     (nT)";
    // 512 rows of 512 nodes, all zero until the loop below fills them.
    image.Grid.assign(512, std::vector<float>(512));
    for (int r = 0; r < 512; ++r)
        for (int c = 0; c < 512; ++c)
            image.Grid[r][c] = 57000.0f + 30.0f * static_cast<float>(std::sin(r * 0.05) * c * 0.01);
    const std::string path = TempFile("kv_bench_grid.tif");
    for (auto _ : state) {
        const std::string error = kv::WriteGeoTiffGrid(path, image, 4);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    // Reports the size of the GeoTIFF from the last iteration, then deletes it.
    Report(state, path);
}
BENCHMARK(BM_GeoTiffGrid512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
