// Processing benchmarks on a simulated survey: background removal and automatic line generation
// over 1 000 000 readings (targets 1 s and 0.2 s), a whole flight selected for line editing, level
// corrections over 10 000 lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "common/TimeStamp.h"
#include "processing/AutoLines.h"
#include "processing/BackgroundField.h"
#include "processing/EditSelection.h"
#include "processing/LevelCorrection.h"
#include "processing/Wmm.h"

namespace kv {
namespace {

// Each flown line plus its turn leg holds kPerLine + kPerTurn = 1000 readings, so 1000 of them
// make the million readings.
constexpr int kLines = 1000;
constexpr int kPerLine = 960;  // readings along a line
constexpr int kPerTurn = 40;   // readings in each turn: 1 000 000 in all
// At 0.5 m between readings, a line of 960 readings runs 479.5 m north or south.
constexpr double kStepM = 0.5;
constexpr double kSpacingM = 18.0;  // crossing legs shorter than the 20 m minimum line

// Lines flown alternately north and south 18 m apart, joined by short eastward legs, at 10 Hz.
CMagSurvey SimulatedSurvey() {
    CMagSurvey s;
    CMagAcq a;
    a.Name = "sim";
    a.HasBase = true;
    // Reserving the exact total of 1000 × 1000 records lets every push_back below append without
    // reallocating.
    a.Records.reserve(static_cast<size_t>(kLines) * (kPerLine + kPerTurn));
    const std::int64_t t0 = UnixSeconds(2024, 6, 1, 8, 0, 0);
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    for (int line = 0; line < kLines; ++line) {
        const bool north = line % 2 == 0;
        const double x = line * kSpacingM;
        for (int i = 0; i < kPerLine + kPerTurn; ++i) {
            CMagRecord r;
            const int n = static_cast<int>(a.Records.size());
            // The time comes from the running record count at 10 Hz. For example, n = 25 gives t0
            // + 2 s and 500 ms.
            r.TimeSeconds = t0 + n / 10;
            r.Milliseconds = static_cast<std::uint16_t>((n % 10) * 100);
            r.MagValid = true;
            double east = x, northM;
            if (i < kPerLine) {
                northM = north ? i * kStepM : (kPerLine - 1 - i) * kStepM;
                r.Track = north ? 0.0f : 180.0f;
            } else {  // cross over east to the next line
                // The turn keeps the end northing of the line just flown and steps east in 18/41 m
                // increments. i = 960..999 gives offsets 1/41 to 40/41 of 18 m, so the last turn
                // reading stops just short of the next line's x.
                northM = north ? (kPerLine - 1) * kStepM : 0.0;
                east = x + (i - kPerLine + 1) * (kSpacingM / (kPerTurn + 1));
                r.Track = 90.0f;
            }
            r.LocalX = static_cast<float>(east);
            r.LocalY = static_cast<float>(northM);
            // Local metres are turned into degrees by dividing by fixed metres-per-degree figures
            // from an origin at 45, -75.
            r.Latitude = 45.0 + northM / 111132.0;
            r.Longitude = -75.0 + east / 78847.0;
            r.Altitude = 120.0f;
            // Odd lines read 5 nT higher than even ones, plus Gaussian noise with σ 0.3 nT. This
            // gives a level step between the two flight directions.
            r.Mag = 54000.0f + 5.0f * (line % 2) + noise(rng);
            r.FltMag = r.Mag;
            r.Base = 54010.0f;
            a.Records.push_back(r);
        }
    }
    s.Acquisitions.push_back(std::move(a));
    // The single acquisition is made current, as the processing calls expect a current
    // acquisition.
    s.CurrentAcq = 0;
    return s;
}

CMagSurvey& Survey() {
    // A function-local static is built once, on first use, and shared by every benchmark below.
    // Changes one benchmark makes, such as the lines GenerateLines stores, are still there for the
    // next.
    static CMagSurvey s = SimulatedSurvey();
    return s;
}

void BM_BackgroundToggle1M(benchmark::State& state) {
    CMagSurvey& s = Survey();
    const std::string dir = ProgramDirectory();
    for (auto _ : state) {
        // Each call flips the background state of the shared survey. An error string stops the
        // run.
        const std::string err = ToggleBackgroundField(s, dir);
        if (!err.empty()) {
            state.SkipWithError(err.c_str());
            break;
        }
    }
    // After an odd number of iterations the background is still removed. One more call puts the
    // shared survey back before the other benchmarks use it.
    if (s.BackgroundRemoved) ToggleBackgroundField(s, dir);
    state.SetItemsProcessed(state.iterations() *
                            static_cast<int64_t>(s.Acquisitions.front().Records.size()));
}
BENCHMARK(BM_BackgroundToggle1M)->Unit(benchmark::kMillisecond);

void BM_WmmEvaluate(benchmark::State& state) {
    // The coefficients are read from the WMM2020.COF file beside the program binary.
    const auto read = ReadWmmCoefficients(ProgramDirectory() + "/WMM2020.COF");
    WmmEvaluator ev(read.Model);
    ev.SetDate(2024.5);
    double lat = -60.0, sum = 0.0;
    for (auto _ : state) {
        sum += ev.Evaluate(lat, 20.0, 0.1).F;
        // Latitude sweeps from -60 to 60 in 0.001° steps and then wraps back. Successive
        // evaluations therefore fall on different points, about 120 000 per sweep.
        lat = lat > 60.0 ? -60.0 : lat + 0.001;
    }
    // Keeping sum observable stops the compiler from dropping the evaluations.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WmmEvaluate);

void BM_FindLineSegments1M(benchmark::State& state) {
    const CMagAcq& a = Survey().Acquisitions.front();
    size_t lines = 0;
    // The final 20.0 is the minimum line length that the 18 m turn legs fall below. The counter
    // keeps the segment count from the last iteration.
    for (auto _ : state) lines = FindLineSegments(a, 0, 45.0, 5.0, 20.0).size();
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_FindLineSegments1M)->Unit(benchmark::kMillisecond);

void BM_GenerateLines1M(benchmark::State& state) {
    CMagSurvey& s = Survey();
    // The generated lines are stored in the shared survey's Lines, which the counter reads after
    // the loop.
    for (auto _ : state) GenerateLines(s, 0, true, 45.0, 5.0, 20.0);
    state.counters["lines"] = static_cast<double>(s.Lines.size());
}
BENCHMARK(BM_GenerateLines1M)->Unit(benchmark::kMillisecond);

// The whole flight selected in advanced edit, flown out from a take-off point in the middle of
// the area: the readings of the ferry leg all lie well inside the far pair's distance.
void BM_SplitSelection1M(benchmark::State& state) {
    // The flight is built once: a 3000-reading ferry leg from mid-area to the first corner,
    // followed by every survey reading. midX = 0.5 × 1000 × 18 = 9000 m and midY = 0.5 × 960 × 0.5
    // = 240 m.
    static const CMagAcq flight = [] {
        const CMagAcq& lines = Survey().Acquisitions.front();
        CMagAcq a;
        constexpr int kFerry = 3000;
        const CMagRecord& corner = lines.Records.front();
        const float midX = 0.5f * kLines * kSpacingM, midY = 0.5f * kPerLine * kStepM;
        for (int i = 0; i < kFerry; ++i) {
            CMagRecord r = corner;
            // f falls from 1 at i = 0 to 1/3000, so the ferry starts at the middle and ends beside
            // the corner.
            const float f = 1.0f - static_cast<float>(i) / kFerry;
            r.LocalX = corner.LocalX + f * midX;
            r.LocalY = corner.LocalY + f * midY;
            // Times run back from the corner in whole seconds. i = 0 is 300 s earlier, and each 10
            // readings share one second because of integer division.
            r.TimeSeconds = corner.TimeSeconds - (kFerry - i) / 10;
            a.Records.push_back(r);
        }
        a.Records.AppendFrom(lines.Records, 0, lines.Records.size());
        return a;
    }();
    SelectionSegment s;
    s.Acquisition = &flight;
    // Every one of the 1 003 000 readings is selected.
    for (int i = 0; i < static_cast<int>(flight.Records.size()); ++i) s.Records.push_back(i);
    for (auto _ : state) SplitSelection(s, true);
    // s.Length as left by the last call is reported.
    state.counters["length_m"] = s.Length;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.Records.size()));
}
BENCHMARK(BM_SplitSelection1M)->Unit(benchmark::kMillisecond);

void BM_ComputeLevelCorrections10k(benchmark::State& state) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<SurveyLine> lines(10000);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines alternate between headings near 0° and near 180°, each within 4°. They sit 25 m
        // apart in x, with midpoints near y = 240 and median fields of 54000 to 54010 nT.
        lines[i].Azimuth = (i % 2) ? 180.0 + 4 * u(rng) : 4 * u(rng);
        lines[i].MidX = 25.0 * static_cast<double>(i);
        lines[i].MidY = 240.0 + u(rng);
        lines[i].MedianMag = 54000.0 + 10 * u(rng);
    }
    // Shuffling makes the input order differ from the spatial order.
    std::shuffle(lines.begin(), lines.end(), rng);
    CMagSurvey s;
    for (auto _ : state) {
        // A fresh copy of the same lines is restored outside the timing, so every timed call
        // starts from identical input.
        state.PauseTiming();
        s.Lines = lines;
        state.ResumeTiming();
        ComputeLevelCorrections(s, false);
    }
}
BENCHMARK(BM_ComputeLevelCorrections10k)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv

BENCHMARK_MAIN();
