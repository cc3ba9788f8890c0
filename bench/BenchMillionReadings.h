// The survey the drawing benchmarks share: one acquisition of a million readings flown as
// back-and-forth east-west lines at 10 Hz, every 97th reading disabled. KELVORATE_BENCH_READINGS
// asks for another count (10000000 for ten million), still on 100 lines.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "document/KelvorateDoc.h"

namespace kv::bench {

constexpr int kLines = 100;
inline const int kPerLine = [] {
    const char* readings = std::getenv("KELVORATE_BENCH_READINGS");
    const long n = readings ? std::atol(readings) : 0;
    return n >= 2 * kLines ? static_cast<int>(n / kLines) : 10000;  // 1 000 000 readings in all
}();
constexpr double kLineLengthM = 2000.0;
constexpr double kLineGapM = 10.0;
constexpr double kMetrePerDegLat = 110946.0, kMetrePerDegLon = 92925.0;  // near 33.5 S

inline void FillMillionReadings(CKelvorateDoc& d) {
    CMagAcq& acq = d.Survey.Acquisitions.emplace_back();
    acq.Name = "Bench";
    acq.Records.resize(static_cast<std::size_t>(kLines) * kPerLine);
    std::size_t i = 0;
    for (int k = 0; k < kLines; ++k)
        for (int j = 0; j < kPerLine; ++j, ++i) {
            const double along = kLineLengthM * j / (kPerLine - 1);
            CMagRecord& r = acq.Records[i];
            r.Latitude = -33.5 + k * kLineGapM / kMetrePerDegLat;
            r.Longitude = 151.0 + ((k % 2) ? kLineLengthM - along : along) / kMetrePerDegLon;
            r.TimeSeconds = 1700000000 + static_cast<std::int64_t>(i / 10);
            r.Milliseconds = static_cast<std::uint16_t>((i % 10) * 100);
            r.Mag = 50000.0f + 20.0f * std::sin(static_cast<float>(i) * 1e-3f);
            r.FltMag = r.Mag;
            r.Altitude = 100.0f;
            r.Track = (k % 2) ? -90.0f : 90.0f;
            r.MagValid = i % 97 != 0;
        }
    d.Survey.CurrentAcq = 0;
}

}  // namespace kv::bench
