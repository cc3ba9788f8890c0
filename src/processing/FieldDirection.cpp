// Inclination I = atan2(Z, H) and declination D = atan2(Y, X), H = hypot(X, Y), from the
// model's geodetic components X (north), Y (east), Z (down).
#include "processing/FieldDirection.h"

#include <cmath>

#include "processing/WmmFiles.h"

namespace kv {

namespace {
constexpr double kDegPerRad = 180.0 / 3.141592653589793;
}  // namespace

std::string MainFieldDirection(const std::string& coefficientDir, double latitudeDeg,
                               double longitudeDeg, double decimalYear, FieldDirection& direction) {
    const double year = ModelEvaluationDate(decimalYear);
    WmmModel model;
    if (std::string error =
            LoadCoefficientFile(coefficientDir, CoefficientFileForYear(year), model);
        !error.empty())
        return error;
    const GeomagneticElements e = EvaluateWmm(model, year, latitudeDeg, longitudeDeg, 0.0);
    direction.InclinationDeg = std::atan2(e.Z, std::hypot(e.X, e.Y)) * kDegPerRad;
    direction.DeclinationDeg = std::atan2(e.Y, e.X) * kDegPerRad;
    return {};
}

}  // namespace kv
