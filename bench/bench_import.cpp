// Whole-file import of a large flight log: reading, parsing, sorting, azimuths, GNSS
// interpolation, accelerations, statistics and the low-pass filter, with the peak memory.
// The log (1 000 000 standard-layout rows with both NMEA sentences, about 250 MB) is generated
// once into the temp folder; KELVORATE_BENCH_LOG names another log to read instead (a flight of
// the ten-million-reading survey of scripts/perf-survey.sh, say).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchMemory.h"
#include "common/Nmea.h"
#include "import/LoggerCsv.h"
#include "processing/LowPass.h"

namespace {

constexpr long kRows = 1000000;
constexpr double kRateHz = 10.0;
constexpr double kCutoffHz = 0.2;

std::string LogPath() {
    // A fixed name, so the generated log stays in the temporary folder and later runs reuse it.
    return (std::filesystem::temp_directory_path() / "kv_bench_import_1M_v4.csv").string();
}

// Survey lines 500 m long, 50 m apart, flown at 10 m/s and sampled at 10 Hz.
void WriteLog(const std::string& path) {
    // When the file cannot be opened nothing is written.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    // The header line ends in CRLF, as do the data rows below.
    std::fputs(
        "Counter,Date,Time,Latitude,Longitude,Mag,MagValid,CompassX,CompassY,CompassZ,"
        "GyroscopeX,GyroscopeY,GyroscopeZ,AccelerometerX,AccelerometerY,AccelerometerZ,"
        "ImuTemperature,Track,LocationSource,Hdop,FixQuality,SatellitesUsed,Altitude,"
        "HeightOverEllipsoid,SpeedOverGround,MagneticVariation,VariationDirection,"
        "ModeIndicator,GgaSentence,RmcSentence,Event\r\n",
        f);
    // Degrees of latitude per metre.
    constexpr double kDegPerMetre = 1.0 / 111132.0;
    constexpr long kPerLine = 500;  // readings per 500 m line
    // Row i is the i-th tenth of a second of the run.
    for (long i = 0; i < kRows; ++i) {
        const long tenths = i;  // 10 Hz from 2021-05-03 00:00:00
        const long secondsOfRun = tenths / 10;
        // 1 000 000 rows span 100 000 s, so the dates run from day 3 into day 4.
        const int day = 3 + static_cast<int>(secondsOfRun / 86400);
        const long sod = secondsOfRun % 86400;
        const long line = i / kPerLine;
        const long along = (line % 2 == 0) ? i % kPerLine : kPerLine - 1 - i % kPerLine;
        const double lat = 45.0 + along * 1.0 * kDegPerMetre;
        const double lon = -75.0 + line * 50.0 * kDegPerMetre * 1.41;
        // A slow 15 nT swing plus a fast 0.3 nT ripple, so the low-pass filter has something to
        // remove.
        const double mag = 51234.0 + 15.0 * std::sin(i * 0.001) + 0.3 * std::sin(i * 1.3);
        const double alt = 120.0 + 3.0 * std::sin(i * 0.0007);
        char gga[128], rmc[128];
        // The GGA body without its $ and checksum. Its time carries hundredths as tenths times 10:
        // i = 36125 gives 010012.50.
        std::snprintf(gga, sizeof gga,
                      "GNGGA,%02ld%02ld%02ld.%02ld,4500.0000,N,07500.0000,W,4,17,0.8,%.2f,M,-34.1,"
                      "M,,",
                      sod / 3600, sod / 60 % 60, sod % 60, (tenths % 10) * 10, alt);
        // The RMC course is 0 or 180 degrees, following the direction of the line.
        std::snprintf(rmc, sizeof rmc,
                      "GNRMC,%02ld%02ld%02ld.%02ld,A,4500.0000,N,07500.0000,W,19.4,%.1f,030521,,,D",
                      sod / 3600, sod / 60 % 60, sod % 60, (tenths % 10) * 10,
                      line % 2 ? 180.0 : 0.0);
        // The milliseconds are tenths times 100. Each sentence is rebuilt as '$body*checksum' in
        // apostrophes, with the checksum computed from the body by NmeaChecksum.
        std::fprintf(f,
                     "%ld,2021/05/%02d,%02ld:%02ld:%02ld.%03ld,%.7f,%.7f,%.2f,1,12,-3,40,"
                     "0,0,0,0,0,9.8,27,%.0f,G,0.8,4,17,%.1f,-34.1,19.4,"
                     "0.0, ,D,'$%s*%s','$%s*%s',0\r\n",
                     i, day, sod / 3600, sod / 60 % 60, sod % 60, (tenths % 10) * 100, lat, lon,
                     mag, line % 2 ? 180.0 : 0.0, alt, gga, kv::NmeaChecksum(gga).c_str(), rmc,
                     kv::NmeaChecksum(rmc).c_str());
    }
    std::fclose(f);
}

const char* OtherLog() {
    return std::getenv("KELVORATE_BENCH_LOG");
}

const std::string& EnsureLog() {
    static const std::string path = [] {
        // A log named by the environment is read as it is and never generated or overwritten.
        if (OtherLog()) return std::string(OtherLog());
        const std::string p = LogPath();
        std::error_code ec;
        // Regenerates the log when it is missing (ec is set) or smaller than 200 MB. A smaller
        // file is not a complete log.
        if (std::filesystem::file_size(p, ec) < 200u * 1000u * 1000u || ec) WriteLog(p);
        return p;
    }();
    return path;
}

void BM_ImportLoggerCsv(benchmark::State& state) {
    const std::string& path = EnsureLog();
    // The size of the log in MiB.
    const double fileMb = std::filesystem::file_size(path) / 1048576.0;
    // Taken before the first import, so the counters show how much the import adds to the peak.
    const double rssBefore = bench::PeakResidentMiB();
    double arrayMb = 0.0, sentencesMb = 0.0;
    std::size_t records = 0;
    for (auto _ : state) {
        kv::CMagAcq acq;
        // The low-pass filter is passed in and applied with the 0.2 Hz cutoff as part of the
        // import.
        const std::string error = kv::ImportLoggerCsv(acq, kCutoffHz, path, kv::ApplyLowPass);
        if (!error.empty()) state.SkipWithError(error.c_str());
        records = acq.Records.size();
        // Uses capacity rather than size, so spare slots reserved by the array count toward its
        // memory.
        arrayMb = acq.Records.capacity() * sizeof(kv::CMagRecord) / 1048576.0;
        sentencesMb = static_cast<double>(acq.Records.Sentences.Bytes()) / 1048576.0;
        benchmark::DoNotOptimize(acq.Records.data());
        // Only the generated log has a known rate and base mode. A log named by the environment
        // skips this check.
        if (!OtherLog() && (acq.SampleRate != kRateHz || acq.BaseMode != 3))
            state.SkipWithError("not filtered");
    }
    // The peak since start-up, which includes both iterations.
    const double peak = bench::PeakResidentMiB();
    state.counters["records"] = static_cast<double>(records);
    state.counters["file_MB"] = fileMb;
    state.counters["record_array_MB"] = arrayMb;
    state.counters["sentence_text_MB"] = sentencesMb;
    state.counters["peak_rss_MB"] = peak;
    state.counters["rss_before_MB"] = rssBefore;
    // For example, a 200 MB record array and a 250 MB file give a target of 750 MB.
    state.counters["target_MB"] = 2.5 * arrayMb + fileMb;
    state.counters["target_with_text_MB"] = 2.5 * (arrayMb + sentencesMb) + fileMb;
}
BENCHMARK(BM_ImportLoggerCsv)->Unit(benchmark::kMillisecond)->Iterations(2);

// Best of `kRepeats` pandas read_csv parses of the log, timed inside the Python process, in s;
// negative when python3 or pandas is not there. The sentences are quoted with apostrophes.
constexpr int kRepeats = 3;

double PandasReadCsvSeconds(const std::string& path) {
    // Debian's own interpreter, where python3-pandas installs; a python3 earlier on the PATH
    // (a version manager's) may lack it.
    const std::string python =
        std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The script prints -1 when pandas cannot be imported; otherwise it prints the best of
    // kRepeats parses. The quote character is the apostrophe that wraps the sentences.
    const std::string command =
        python +
        " -c \"import sys, time\n"
        "try:\n import pandas\n"
        "except ImportError:\n print(-1); sys.exit()\n"
        "best = 1e9\n"
        "for _ in range(" +
        std::to_string(kRepeats) +
        "):\n"
        " t = time.perf_counter(); pandas.read_csv(sys.argv[1], quotechar=\\\"'\\\")\n"
        " best = min(best, time.perf_counter() - t)\n"
        "print(best)\" '" +
        path + "' 2>/dev/null";
    // Reads the number the script prints on its standard output.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1.0;
    double seconds = -1.0;
    // Any output that is not a number counts as missing.
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1.0;
    pclose(pipe);
    return seconds;
}

// The whole import beside pandas parsing the same file, in one run on this machine.
void BM_ImportBesidePandas(benchmark::State& state) {
    const std::string& path = EnsureLog();
    double importBest = 1e9, pandas = -1.0;
    for (auto _ : state) {
        // The import is repeated kRepeats times and the best time kept, matching pandas' best of
        // the same count.
        for (int i = 0; i < kRepeats; ++i) {
            const auto start = std::chrono::steady_clock::now();
            kv::CMagAcq acq;
            const std::string error = kv::ImportLoggerCsv(acq, kCutoffHz, path, kv::ApplyLowPass);
            if (!error.empty()) state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(acq.Records.data());
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            importBest = std::min(importBest, took.count());
        }
        // Pandas times itself inside Python, so the start-up of the interpreter is not counted.
        pandas = PandasReadCsvSeconds(path);
    }
    state.counters["import_s"] = importBest;
    // A negative value means python3 or pandas was not found.
    if (pandas > 0.0) {
        state.counters["pandas_read_csv_s"] = pandas;
        state.counters["ratio"] = importBest / pandas;
        std::printf("pandas read_csv: %.3f s, Kelvorate import: %.3f s, ratio %.3f\n", pandas,
                    importBest, importBest / pandas);
    } else {
        std::printf(
            "pandas read_csv: skipped (python3 with pandas not found), Kelvorate import: "
            "%.3f s\n",
            importBest);
    }
}
BENCHMARK(BM_ImportBesidePandas)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LowPass1M(benchmark::State& state) {
    kv::CMagAcq acq;
    acq.SampleRate = kRateHz;
    acq.Records.resize(kRows);
    // Only Mag is filled; the filter writes its result to FltMag.
    for (long i = 0; i < kRows; ++i) acq.Records[i].Mag = 51234.0f + 15.0f * std::sin(i * 0.001f);
    for (auto _ : state) {
        // Each iteration filters the same records again in place.
        kv::ApplyLowPass(acq, kCutoffHz);
        benchmark::DoNotOptimize(acq.Records[kRows / 2].FltMag);
    }
}
BENCHMARK(BM_LowPass1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
