// Geodesics on the GRS 80 ellipsoid and the local east/north plane of a survey.
#pragma once

namespace kv {

constexpr double kEllipsoidA = 6378137.0;              // semi-major axis, m
constexpr double kEllipsoidF = 0.0033528106811836675;  // flattening (1/298.25722210088)

struct GeodesicInverseResult {
    double Distance = 0;  // m
    double Azimuth1 = 0;  // forward azimuth at point 1, degrees [0, 360)
    double Azimuth2 = 0;  // reversed azimuth at point 2, degrees [0, 360)
};
GeodesicInverseResult GeodesicInverse(double a, double f, double lat1Deg, double lon1Deg,
                                      double lat2Deg, double lon2Deg);

struct GeodesicDirectResult {
    double Latitude = 0;     // degrees
    double Longitude = 0;    // degrees
    double BackAzimuth = 0;  // degrees
};
GeodesicDirectResult GeodesicDirect(double a, double f, double lat1Deg, double lon1Deg,
                                    double azimuth1Deg, double distanceM);

// Signed meridian arc between two latitudes (radians), m.
double MeridianArc(double a, double f, double lat1Rad, double lat2Rad);

struct LocalXY {
    double East = 0;   // m
    double North = 0;  // m
};
LocalXY LocalOffset(double originLat, double originLon, double lat, double lon);

double Wrap360(double degrees);
double Wrap180(double degrees);
double AzimuthDifference(double a, double b);
bool AzimuthGapAtLeast(double a, double b, double limitDeg);

}  // namespace kv
