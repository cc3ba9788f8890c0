// Direction of the main geomagnetic field (World Magnetic Model) at a place and date: what the
// reduction to the pole needs when the user gives no direction.
#pragma once

#include <string>

namespace kv {

struct FieldDirection {
    double InclinationDeg = 0.0;  // positive downward
    double DeclinationDeg = 0.0;  // clockwise from geographic north
};

// Evaluates the model file that covers the decimal year (WMM2020 before 2025, WMM2025 from
// then; dates before 2020 take 2020.0) from coefficientDir at the geodetic position, height 0.
// Error text naming a missing or unreadable coefficient file, or empty.
std::string MainFieldDirection(const std::string& coefficientDir, double latitudeDeg,
                               double longitudeDeg, double decimalYear, FieldDirection& direction);

}  // namespace kv
