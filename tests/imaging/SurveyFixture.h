// Small surveys for gridding and export tests: straight flights of equally spaced readings.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "common/Geodesy.h"
#include "model/MagSurvey.h"
#include "processing/SurveyLines.h"

namespace kv::fixture {

constexpr double kLat = -33.5;   // degrees
constexpr double kLon = 151.25;  // degrees

// Where a point lies east/north (m) of (kLat, kLon), on the geodesic plane of the survey.
inline GeodesicDirectResult At(double eastM, double northM) {
    const double d = std::hypot(eastM, northM);
    const double az = std::atan2(eastM, northM) * 180.0 / 3.141592653589793;
    return GeodesicDirect(kEllipsoidA, kEllipsoidF, kLat, kLon, Wrap360(az), d);
}

// count readings every spacingM metres from (eastM, northM) along azimuthDeg; field value(k) nT
// in both Mag and FltMag.
inline CMagAcq StraightFlight(const std::string& name, double eastM, double northM,
                              double azimuthDeg, double spacingM, int count,
                              const std::function<float(int)>& value) {
    CMagAcq acq;
    acq.Name = name;
    const auto start = At(eastM, northM);
    for (int k = 0; k < count; ++k) {
        const auto p = GeodesicDirect(kEllipsoidA, kEllipsoidF, start.Latitude, start.Longitude,
                                      azimuthDeg, k * spacingM);
        CMagRecord r;
        r.TimeSeconds = 1620050829 + k;
        r.Milliseconds = static_cast<std::uint16_t>((k * 100) % 1000);
        r.MagValid = true;
        r.Latitude = p.Latitude;
        r.Longitude = p.Longitude;
        r.Mag = r.FltMag = value(k);
        acq.Records.push_back(r);
    }
    return acq;
}

// Appends the acquisition and a line over all its records.
inline void AddFlightLine(CMagSurvey& survey, CMagAcq acq, const std::string& lineName) {
    survey.Acquisitions.push_back(std::move(acq));
    CMagAcq& stored = survey.Acquisitions.back();
    const int index = static_cast<int>(survey.Acquisitions.size()) - 1;
    SurveyLine line;
    ComputeLineStats(line, stored, index, 0, static_cast<int>(stored.Records.size()) - 1, lineName);
    survey.Lines.push_back(line);
}

inline float Constant(int) {
    return 50000.0f;
}

}  // namespace kv::fixture
