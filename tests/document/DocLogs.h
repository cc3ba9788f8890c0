// Small flight logs and base files for the document's tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../import/ImportFixtures.h"

namespace kv::testing {

// A 10 Hz log of `count` rows starting at `startMs` after 14:00, flying north 1 m per reading.
inline std::string Log(long startMs, int count, double startLat = 45.0, double magStep = 1.0,
                       double lon = -75.0) {
    std::vector<std::string> lines{kStandardHeader};
    for (int i = 0; i < count; ++i) {
        LogRow r;
        r.Time = ClockAt(startMs + 100L * i);
        r.Latitude = startLat + i * 9e-6;
        r.Longitude = lon;
        r.Mag = 50000.0 + magStep * (i % 7);
        lines.push_back(StandardRow(r, i + 1));
    }
    return Lines(lines);
}

// A Bexora base file with one reading a second from `fromS` to `toS` after 14:00.
inline std::string BexoraFile(long fromS, long toS, double main, double backup) {
    std::string text = "Date,Time,MainSensor,BackupSensor\n";
    for (long t = fromS; t <= toS; ++t)
        text += std::string("2021/05/03,") + ClockAt(t * 1000) + "," + std::to_string(main + t) +
                "," + std::to_string(backup + t) + "\n";
    return text;
}

// The bytes of a file.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kv::testing
