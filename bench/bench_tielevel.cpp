// Tie-line levelling and quality-control benchmarks: crossovers of 2 000 survey lines with 20
// tie lines and the least-squares solve with two unknowns per line (target 0.2 s together), and
// quality control of 10 000 000 readings (target 1 s).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "processing/QualityControl.h"
#include "processing/SurveyLines.h"
#include "processing/TieLevelling.h"

namespace kv {
namespace {

constexpr int kLines = 2000;
constexpr int kTies = 20;
constexpr int kPerLine = 200;  // readings, 5 m apart over 1 km
constexpr int kPerTie = 4000;  // readings, 5 m apart over 20 km
constexpr double kSpacingM = 10.0;

// Survey lines meander a little (as flown lines do), so that the drift model is determined.
std::vector<LineTrack> SurveyTracks() {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> offset(-5.0, 5.0);
    // The same smooth synthetic field is sampled on every track, so values at crossings agree
    // apart from each track's offset.
    auto field = [](double e, double n) {
        return 30.0 * std::sin(e / 300.0) * std::cos(n / 200.0);
    };
    std::vector<LineTrack> tracks;
    for (int l = 0; l < kLines + kTies; ++l) {
        LineTrack t;
        t.Line = l;
        const int count = l < kLines ? kPerLine : kPerTie;
        // A constant offset in [-5, 5) is drawn for each track and added to all of its values.
        const double level = offset(rng);
        for (int k = 0; k < count; ++k) {
            double e, n;
            if (l < kLines) {
                n = 5.0 * k;
                // Survey line l runs north from 0 to 995 m at east 10·l, with a 2 m sinusoidal
                // wobble.
                e = kSpacingM * l + 2.0 * std::sin(n / 90.0 + l);
            } else {
                // Ties step 5.01 m east, from -20 m at k = 0 to about 20 015 m at k = 3999. This
                // passes beyond both edges of the survey lines.
                e = -20.0 + 5.0 * k * (kLines * kSpacingM + 40.0) / (5.0 * kPerTie);
                // Tie t lies at north 25 + 50·t, which is 25 to 975 m for 20 ties, inside the
                // survey lines' 0 to 995 m.
                n = 25.0 + 50.0 * (l - kLines) + 2.0 * std::sin(e / 110.0 + l);
            }
            t.East.push_back(e);
            t.North.push_back(n);
            // Each track starts 3600 s after the previous one and advances 1 s per reading.
            t.Time.push_back(1.75e9 + 3600.0 * l + k);
            t.Dist.push_back(
                k == 0 ? 0.0 : t.Dist.back() + std::hypot(e - t.East[k - 1], n - t.North[k - 1]));
            t.Value.push_back(field(e, n) + level);
            t.Latitude.push_back(0.0);
            t.Longitude.push_back(0.0);
        }
        tracks.push_back(std::move(t));
    }
    return tracks;
}

void BM_CrossoversAndDriftSolve(benchmark::State& state) {
    const std::vector<LineTrack> tracks = SurveyTracks();
    std::size_t crossings = 0;
    for (auto _ : state) {
        const auto x = FindCrossovers(tracks).Crossings;
        // The solve receives the total track count, 2020, and the distance-based drift model.
        const TieLevelResult r = SolveTieLevelling(x, kLines + kTies, TieModel::Distance);
        benchmark::DoNotOptimize(r.After.Rms);
        crossings = x.size();
        if (!r.Error.empty()) state.SkipWithError(r.Error.c_str());
    }
    state.counters["crossings"] = static_cast<double>(crossings);
}
// A two-second minimum time gives enough repetitions of this short-running pair.
BENCHMARK(BM_CrossoversAndDriftSolve)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Ten acquisitions of 1 000 000 readings at 10 Hz, each cut into 100 lines 5 km long.
CMagSurvey QcSurvey() {
    CMagSurvey s;
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (int a = 0; a < 10; ++a) {
        CMagAcq acq;
        acq.Name = std::to_string(a).insert(0, 1, 'A');  // no literal: GCC 12 -Wrestrict
        acq.HasBase = true;
        acq.Records.resize(1000000);
        for (int i = 0; i < 1000000; ++i) {
            CMagRecord& r = acq.Records[i];
            // Each acquisition is cut into 100 lines of 10 000 readings.
            const int line = i / 10000, along = i % 10000;
            // Acquisitions start 200 000 s apart. Each spans 100 000 s at 10 Hz, so their times
            // never overlap.
            r.TimeSeconds = 1750000000 + a * 200000 + i / 10;
            r.Milliseconds = static_cast<std::uint16_t>(i % 10 * 100);
            r.MagValid = true;
            // Lines sit 20 m apart in x, numbered across acquisitions as a·100 + line, so the ten
            // acquisitions lie side by side.
            r.LocalX = static_cast<float>((a * 100 + line) * 20.0);
            // Odd lines run south from 5000 m and even lines run north from 0, at 0.5 m per
            // reading over 0 to 4999.5 m.
            r.LocalY = static_cast<float>(line % 2 ? 5000.0 - 0.5 * along : 0.5 * along);
            r.Mag = 50000.0f + noise(rng);
            // The base value climbs 0.001 nT per reading and resets every 3000 readings, ranging
            // over 0 to 2.999 nT above 49990.
            r.Base = 49990.0f + 0.001f * static_cast<float>(i % 3000);
            r.Altitude = 100.0f;
        }
        s.Acquisitions.push_back(std::move(acq));
    }
    int k = 0;
    for (CMagAcq& acq : s.Acquisitions) {
        for (int line = 0; line < 100; ++line)
            AddLine(s, acq, k, line * 10000, line * 10000 + 9999, std::to_string(k * 100 + line));
        ++k;
    }
    return s;
}

void BM_QualityControl10M(benchmark::State& state) {
    // The 10-million-reading survey is built once, outside the timing.
    const CMagSurvey survey = QcSurvey();
    for (auto _ : state) {
        const QcReport r = RunQualityControl(survey, QcThresholds{});
        benchmark::DoNotOptimize(r.Survey.Readings);
    }
}
BENCHMARK(BM_QualityControl10M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kv

BENCHMARK_MAIN();
