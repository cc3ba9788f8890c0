// The simulated heading-calibration flight and the platform truth file.
#include "simulator/SimHeadingCal.h"

#include <boost/filesystem.hpp>
#include <cmath>
#include <numbers>

#include "simulator/SimFileOut.h"
#include "simulator/SimWriters.h"

namespace kv {

namespace {

constexpr double kCalHeightMslM = 600.0;  // high and away from the targets: a quiet field
constexpr double kCalOffsetEastM = -2500.0, kCalOffsetNorthM = -2500.0;
constexpr double kBoxOrientationDeg = 0.0;  // legs north, east, south, west
constexpr double kScalarNoiseNt = 0.02;
constexpr double kFluxgateNoiseNt = 1.0;
constexpr double kGyroNoiseDegS = 0.05;
constexpr double kMpsToKnots = 3600.0 / 1852.0;
constexpr double kDegToRad = std::numbers::pi / 180.0;

}  // namespace

// The duration is found by generating the whole box and dividing its sample count by the rate; it
// passes the same orientation as WriteHeadingCalFlight, so it matches the rows that function
// writes, and the track it fills is thrown away.
double HeadingCalDurationS(const SimulationSettings& s) {
    std::vector<double> track;
    return static_cast<double>(
               CalibrationBoxAttitudes(s.SampleRate, kBoxOrientationDeg, track).size()) /
           s.SampleRate;
}

SimHeadingCalResult WriteHeadingCalFlight(const std::string& folder, std::int64_t startMs,
                                          const SimulationSettings& s, const LocalToLatLon& geo,
                                          const MainFieldFunction& mainField,
                                          const SimPlatformField& platform, SimRandom& rng) {
    SimHeadingCalResult out;
    const std::string path = (boost::filesystem::path(folder) / "HeadingCal.csv").string();
    out.File = {path, "standard", 0};
    out.Error = WriteSimulatedFile(path, [&](std::ostream& file) {
        file << LoggerHeader(0);
        std::vector<double> track;
        const std::vector<SimAttitude> box =
            CalibrationBoxAttitudes(s.SampleRate, kBoxOrientationDeg, track);
        // The date becomes a decimal year with months as twelfths and days as 365ths, so Month 7,
        // Day 1 gives Year + 0.5.
        const double year = s.Year + (s.Month - 1) / 12.0 + (s.Day - 1) / 365.0;
        double east = kCalOffsetEastM, north = kCalOffsetNorthM;
        const double stepS = 1.0 / s.SampleRate;
        for (std::size_t i = 0; i < box.size(); ++i) {
            SimLogRow row;
            row.Counter = static_cast<long long>(i) + 1;
            // Each row's time comes from its index rather than a running sum, so rounding never
            // builds up: at 10 Hz, row index 3 lands at startMs + 300.
            row.TimeMs = startMs + static_cast<std::int64_t>(std::llround(1000.0 * i * stepS));
            // The position is taken before this row's step is added, so the first row sits exactly
            // at the calibration offset.
            const auto [lat, lon] = geo(east, north);
            row.Latitude = lat;
            row.Longitude = lon;
            row.AltitudeMsl = kCalHeightMslM;
            row.GeoidSeparation = 47.3;
            // The main-field function is given height in kilometres, 600 m becoming 0.6.
            const MainFieldVector main = mainField(lat, lon, kCalHeightMslM * 0.001, year);
            const double interference = platform.Interference(main, box[i]);
            // Only the interference, without the noise, goes into the truth, so a compensation can
            // be scored against the field it should remove.
            row.Mag = main.F + interference + rng.Normal(kScalarNoiseNt);
            const auto body = BodyField(main, box[i]);
            const auto rates = BodyRates(box[i]);
            for (int k = 0; k < 3; ++k) {
                row.Compass[k] =
                    (body[k] + rng.Normal(kFluxgateNoiseNt)) / 100.0;  // logged in 100 nT
                row.Gyro[k] = rates[k] + rng.Normal(kGyroNoiseDegS);
            }
            row.Accel[2] = -1.0;
            row.ImuTemperature = 30.0;
            row.Course = track[i];
            row.Hdop = 0.7;
            row.Satellites = 20;
            row.SpeedKnots = s.Speed * kMpsToKnots;
            file << LoggerRow(row, 0);
            out.Truth.push_back({row.TimeMs, interference});
            ++out.File.Rows;
            // The path is advanced along the track, not the yaw, so yaw manoeuvres swing the
            // heading without bending the flown line; only the turns change direction.
            east += s.Speed * stepS * std::sin(track[i] * kDegToRad);
            north += s.Speed * stepS * std::cos(track[i] * kDegToRad);
        }
    });
    return out;
}

std::string WritePlatformTruth(
    const std::string& path,
    const std::vector<std::pair<std::string, std::vector<SimTruthRow>>>& flights) {
    // One header is followed by the rows of each flight in the order given, with interference to
    // four decimals.
    return WriteSimulatedFile(path, [&](std::ostream& file) {
        file << "File,TimeMs,InterferenceNt\n";
        for (const auto& [name, rows] : flights)
            for (const SimTruthRow& r : rows)
                file << name << "," << r.TimeMs << "," << Fixed(r.InterferenceNt, 4) << "\n";
    });
}

}  // namespace kv
