// Inclination I = atan2(Z, H) and declination D = atan2(Y, X), H = hypot(X, Y), from the
// model's geodetic components X (north), Y (east), Z (down).
#include "processing/FieldDirection.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cmath>

#include "processing/Wmm.h"

namespace kv {

namespace {
constexpr double kFirstEpoch = 2020.0;   // WMM2020
constexpr double kSecondEpoch = 2025.0;  // WMM2025
constexpr double kDegPerRad = 180.0 / 3.141592653589793;
}  // namespace

std::string MainFieldDirection(const std::string& coefficientDir, double latitudeDeg,
                               double longitudeDeg, double decimalYear, FieldDirection& direction) {
    const double year = std::max(decimalYear, kFirstEpoch);
    const char* name = year < kSecondEpoch ? "WMM2020.COF" : "WMM2025.COF";
    const std::string path = (boost::filesystem::path(coefficientDir) / name).string();
    boost::system::error_code ec;
    if (!boost::filesystem::is_regular_file(path, ec))
        return "World Magnetic Model coefficient file not found: " + path;
    const WmmReadResult read = ReadWmmCoefficients(path);
    if (!read.Error.empty()) return "World Magnetic Model coefficients unreadable: " + read.Error;
    const GeomagneticElements e = EvaluateWmm(read.Model, year, latitudeDeg, longitudeDeg, 0.0);
    direction.InclinationDeg = std::atan2(e.Z, std::hypot(e.X, e.Y)) * kDegPerRad;
    direction.DeclinationDeg = std::atan2(e.Y, e.X) * kDegPerRad;
    return {};
}

}  // namespace kv
