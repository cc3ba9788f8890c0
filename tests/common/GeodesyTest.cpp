/*
 * Checks GeodesicInverse, GeodesicDirect, MeridianArc, LocalOffset and the azimuth wrap helpers
 * against GeographicLib's Geodesic built on the same ellipsoid, which serves as the reference. The
 * cases cover points that coincide, lie along a meridian or the equator, cross the date line or
 * come near antipodes, as well as NaN, infinite and polar input. A seeded loop over 20000 random
 * lines measures the largest errors, and each line's direct-then-inverse round trip is checked as
 * it goes.
 */
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "common/Geodesy.h"

namespace kv {
namespace {

// The same ellipsoid is used for the code under test and for the reference, so any difference
// comes from the method.
constexpr double kA = kEllipsoidA;
constexpr double kF = kEllipsoidF;
constexpr double kPi = 3.141592653589793;

// A single reference object, built on first use and shared by every test.
const GeographicLib::Geodesic& Reference() {
    static const GeographicLib::Geodesic g(kA, kF);
    return g;
}

double ReferenceDistance(double lat1, double lon1, double lat2, double lon2) {
    double s12 = 0;
    Reference().Inverse(lat1, lon1, lat2, lon2, s12);
    return s12;
}

// Smallest difference of two angles, degrees.
double AngleError(double a, double b) {
    // For example, 359.9 against 0.1 wraps to -0.2, which gives an error of 0.2.
    return std::fabs(Wrap180(a - b));
}

struct InverseCase {
    const char* name;
    double lat1, lon1, lat2, lon2;
    double distance, az1, az2;
    double tolerance;  // m
};

TEST(GeodesyTest, InverseSpecialCases) {
    // The reference gives the expected distance from the equator to the pole.
    const double quarterMeridian = ReferenceDistance(0, 0, 90, 0);
    // Azimuth2 is the back azimuth, from the second point toward the first. For example, eastward
    // along the equator gives 90 and 270.
    const InverseCase cases[] = {
        {"identical points", 37.1, -122.3, 37.1, -122.3, 0.0, 180.0, 0.0, 0.0},
        {"north along a meridian", 37.1, -122.3, 37.2, -122.3,
         std::fabs(MeridianArc(kA, kF, 37.1 * kPi / 180, 37.2 * kPi / 180)), 0.0, 180.0, 0.0},
        {"south along a meridian", 37.2, -122.3, 37.1, -122.3,
         std::fabs(MeridianArc(kA, kF, 37.2 * kPi / 180, 37.1 * kPi / 180)), 180.0, 0.0, 0.0},
        {"equator to pole", 0, 10, 90, 10, quarterMeridian, 0.0, 180.0, 1e-6},
        {"along the equator east", 0, 0, 0, 1, kA * kPi / 180, 90.0, 270.0, 1e-6},
        {"along the equator west", 0, 1, 0, 0, kA * kPi / 180, 270.0, 90.0, 1e-6},
        {"nearly antipodal off the equator", 0.001 * 180 / kPi, 0, -0.002 * 180 / kPi, 179.9, 0.0,
         0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GeodesicInverseResult g = GeodesicInverse(kA, kF, c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_NEAR(g.Distance, c.distance, c.tolerance);
        // Azimuths in these special cases must be exact to 1e-9 degrees.
        EXPECT_NEAR(g.Azimuth1, c.az1, 1e-9);
        EXPECT_NEAR(g.Azimuth2, c.az2, 1e-9);
    }
}

TEST(GeodesyTest, InverseAcrossTheDateLineAndWithWholeTurns) {
    struct Case {
        double lon1, lon2;
    } cases[] = {{179.9, -179.9}, {-179.9, 179.9}, {10.0, 370.5}, {-350.0, 10.5}, {0.0, 719.5}};
    for (const auto& c : cases) {
        const GeodesicInverseResult g = GeodesicInverse(kA, kF, 45.0, c.lon1, 45.3, c.lon2);
        double s12, azi1, azi2;
        Reference().Inverse(45.0, c.lon1, 45.3, c.lon2, s12, azi1, azi2);
        EXPECT_NEAR(g.Distance, s12, 1e-4) << c.lon1 << ' ' << c.lon2;
        EXPECT_LT(AngleError(g.Azimuth1, azi1), 1e-6) << c.lon1 << ' ' << c.lon2;
        // GeographicLib gives the forward azimuth at the second point, so 180 is added to compare
        // it with the back azimuth.
        EXPECT_LT(AngleError(g.Azimuth2, azi2 + 180.0), 1e-6) << c.lon1 << ' ' << c.lon2;
    }
}

TEST(GeodesyTest, InverseOfEquatorialNearlyAntipodalPointsLeavesTheEquator) {
    for (double dlon : {179.5, 179.8, 179.99, 180.0}) {
        for (double sign : {1.0, -1.0}) {
            const GeodesicInverseResult g = GeodesicInverse(kA, kF, 0, 0, 0, sign * dlon);
            double s12, azi1, azi2;
            Reference().Inverse(0, 0, 0, sign * dlon, s12, azi1, azi2);
            EXPECT_NEAR(g.Distance, s12, 1e-4) << sign * dlon;
            // GeographicLib may pick the southern twin of the northern line taken here.
            EXPECT_LT(std::fabs(std::fabs(Wrap180(g.Azimuth1)) - std::fabs(azi1)), 1e-6);
        }
    }
    // Equatorial points just inside the lift-off limit still follow the equator.
    const double limitDeg = 180.0 * (1.0 - kF);
    const GeodesicInverseResult g = GeodesicInverse(kA, kF, 0, 0, 0, limitDeg - 0.01);
    EXPECT_NEAR(g.Distance, kA * (limitDeg - 0.01) * kPi / 180, 1e-4);
    EXPECT_DOUBLE_EQ(g.Azimuth1, 90.0);
}

TEST(GeodesyTest, BadInputGivesNoCrash) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The result is meaningless, but the calls must return.
    (void)GeodesicInverse(kA, kF, nan, 0, 1, 1);
    (void)GeodesicInverse(kA, kF, 0, inf, 1, 1);
    (void)GeodesicInverse(kA, kF, 90, 0, 90, 45);
    (void)GeodesicDirect(kA, kF, nan, 0, 45, 1000);
    (void)GeodesicDirect(kA, kF, 10, 0, 45, 1e300);
    (void)GeodesicDirect(kA, kF, 10, 0, inf, 1000);
    // Two points at the same pole must give zero distance and an azimuth that is a number.
    const GeodesicInverseResult pole = GeodesicInverse(kA, kF, 90, 0, 90, 45);
    EXPECT_NEAR(pole.Distance, 0.0, 1e-6);
    EXPECT_FALSE(std::isnan(pole.Azimuth1));
}

TEST(GeodesyTest, MeridianArcMatchesTheReference) {
    for (double lat : {-89.9, -45.0, -0.5, 0.0, 1e-9, 10.0, 37.1, 60.0, 85.0, 90.0}) {
        for (double lat0 : {0.0, 20.0, -33.3}) {
            // MeridianArc takes radians and returns a signed arc: negative when lat lies south of
            // lat0. Its size must match the reference along meridian 0 within 1e-6 m.
            const double s = MeridianArc(kA, kF, lat0 * kPi / 180, lat * kPi / 180);
            const double ref = ReferenceDistance(lat0, 0, lat, 0);
            EXPECT_NEAR(std::fabs(s), ref, 1e-6) << lat0 << ' ' << lat;
            EXPECT_EQ(s < 0, lat < lat0) << lat0 << ' ' << lat;
        }
    }
    // Equal latitudes must give exactly zero.
    EXPECT_EQ(MeridianArc(kA, kF, 0.7, 0.7), 0.0);
}

// Random lines from 1 m to 1000 km with both ends within 85 degrees of the equator, measured
// against GeographicLib (exact to round-off).
TEST(GeodesyTest, RandomLinesAgreeWithGeographicLib) {
    constexpr int kLines = 20000;
    // The inverse series are complete to f^4: ~1e-12 of the length, under 1 micrometre here.
    constexpr double kDistanceTolerance = 1e-4;  // m
    constexpr double kAzimuthTolerance = 1e-6;   // degrees
    // Direct then inverse: 1e-6 m, except that the direct series stop at the third power of
    // e'^2 cos^2(alpha0) / 4, which leaves up to ~1e-11 of the length (7 micrometres at
    // 1000 km; the inverse alone is ten times closer).
    constexpr double kRoundTripDistance = 1e-6;   // m
    constexpr double kRoundTripRelative = 1e-11;  // of the length
    // 1e-8 degrees, except on lines of a few metres, where the end point written in double
    // degrees (about 1e-9 m) alone turns the azimuth by ~1e-7 degrees; GeographicLib's own
    // direct-inverse pair shows the same floor.
    constexpr double kRoundTripAzimuth = 1e-8;       // degrees
    constexpr double kRoundTripAzimuthFloor = 3e-7;  // degrees times metres
    // A fixed seed gives the same lines on every run.
    std::mt19937_64 rng(20260513);
    std::uniform_real_distribution<double> latDist(-85.0, 85.0), lonDist(-180.0, 180.0),
        azDist(0.0, 360.0), logS(0.0, 6.0);
    double maxDistErr = 0, maxAz1Err = 0, maxAz2Err = 0, maxRtDist = 0, maxRtAz = 0,
           maxDirectPos = 0, maxRtDistShort = 0, maxRtAzLong = 0;
    int lines = 0;
    while (lines < kLines) {
        const double lat1 = latDist(rng), lon1 = lonDist(rng), az = azDist(rng);
        const double s = std::pow(10.0, logS(rng));
        double lat2, lon2, azi2;
        Reference().Direct(lat1, lon1, az, s, lat2, lon2, azi2);
        // Lines that end beyond 85 degrees are dropped and not counted, and the loop draws until
        // 20000 are kept.
        if (std::fabs(lat2) > 85.0) continue;
        ++lines;

        const GeodesicInverseResult g = GeodesicInverse(kA, kF, lat1, lon1, lat2, lon2);
        double refS, refAz1, refAz2;
        Reference().Inverse(lat1, lon1, lat2, lon2, refS, refAz1, refAz2);
        maxDistErr = std::max(maxDistErr, std::fabs(g.Distance - refS));
        maxAz1Err = std::max(maxAz1Err, AngleError(g.Azimuth1, refAz1));
        maxAz2Err = std::max(maxAz2Err, AngleError(g.Azimuth2, refAz2 + 180.0));
        ASSERT_GE(g.Azimuth1, 0.0);
        ASSERT_LT(g.Azimuth1, 360.0);

        // The direct result is compared with the reference end point by the reference distance
        // between them.
        const GeodesicDirectResult dir = GeodesicDirect(kA, kF, lat1, lon1, az, s);
        maxDirectPos =
            std::max(maxDirectPos, ReferenceDistance(lat2, lon2, dir.Latitude, dir.Longitude));
        const GeodesicInverseResult back =
            GeodesicInverse(kA, kF, lat1, lon1, dir.Latitude, dir.Longitude);
        const double rtDist = std::fabs(back.Distance - s);
        const double rtAz = AngleError(back.Azimuth1, az);
        maxRtDist = std::max(maxRtDist, rtDist);
        maxRtAz = std::max(maxRtAz, rtAz);
        // The short-line and long-line maxima are only printed.
        if (s <= 1e5) maxRtDistShort = std::max(maxRtDistShort, rtDist);
        if (s >= 100) maxRtAzLong = std::max(maxRtAzLong, rtAz);
        // Whichever bound is larger applies. The relative bound takes over above 1e5 m, so 1000 km
        // allows 1e-5 m.
        ASSERT_LT(rtDist, std::max(kRoundTripDistance, kRoundTripRelative * s))
            << lat1 << ' ' << lon1 << ' ' << az << ' ' << s;
        // 3e-7 / s exceeds 1e-8 below 30 m. A 3 m line, for example, allows 1e-7 degrees.
        ASSERT_LT(rtAz, std::max(kRoundTripAzimuth, kRoundTripAzimuthFloor / s))
            << lat1 << ' ' << lon1 << ' ' << az << ' ' << s;
    }
    std::printf(
        "largest errors over %d lines: inverse distance %.3g m, azimuth1 %.3g deg, "
        "azimuth2 %.3g deg; direct position %.3g m; direct+inverse distance %.3g m "
        "(%.3g m up to 100 km), azimuth %.3g deg (%.3g deg from 100 m)\n",
        lines, maxDistErr, maxAz1Err, maxAz2Err, maxDirectPos, maxRtDist, maxRtDistShort, maxRtAz,
        maxRtAzLong);
    // Only the inverse is checked against the reference here, because each round trip was checked
    // inside the loop.
    EXPECT_LT(maxDistErr, kDistanceTolerance);
    EXPECT_LT(maxAz1Err, kAzimuthTolerance);
    EXPECT_LT(maxAz2Err, kAzimuthTolerance);
}

TEST(GeodesyTest, LocalOffsetIsEastAndNorthOfTheOrigin) {
    const LocalXY origin = LocalOffset(37.1, -122.3, 37.1, -122.3);
    EXPECT_EQ(origin.East, 0.0);
    EXPECT_EQ(origin.North, 0.0);
    // The zero northing must be +0, not -0.
    EXPECT_FALSE(std::signbit(origin.North));

    const LocalXY north = LocalOffset(37.1, -122.3, 37.2, -122.3);
    EXPECT_NEAR(north.East, 0.0, 1e-9);
    EXPECT_NEAR(north.North, ReferenceDistance(37.1, -122.3, 37.2, -122.3), 1e-6);

    double s12, azi1, azi2;
    Reference().Inverse(37.1, -122.3, 37.15, -122.2, s12, azi1, azi2);
    const LocalXY ne = LocalOffset(37.1, -122.3, 37.15, -122.2);
    // East and north are the distance times the sine and the cosine of the azimuth, measured
    // clockwise from north.
    EXPECT_NEAR(ne.East, s12 * std::sin(azi1 * kPi / 180), 1e-4);
    EXPECT_NEAR(ne.North, s12 * std::cos(azi1 * kPi / 180), 1e-4);
    EXPECT_GT(ne.East, 0.0);
    EXPECT_GT(ne.North, 0.0);
}

TEST(GeodesyTest, AzimuthHelpers) {
    struct Case {
        double x, wrap360, wrap180;
    } wraps[] = {
        {-30, 330, -30},          {720, 0, 0},      {190, 190, -170},
        {180, 180, 180},          {-180, 180, 180}, {360, 0, 0},
        {359.5, 359.5, -0.5},     {1e-11, 0, 0},    {-1e-11, 0, 0},
        {-720.25, 359.75, -0.25}, {45, 45, 45},
    };
    // Wrap360 lands in [0, 360) and Wrap180 in (-180, 180], so both 180 and -180 give 180. Values
    // of ±1e-11 must give zero rather than a value just under 360.
    for (const auto& c : wraps) {
        EXPECT_DOUBLE_EQ(Wrap360(c.x), c.wrap360) << c.x;
        EXPECT_DOUBLE_EQ(Wrap180(c.x), c.wrap180) << c.x;
    }
    struct DiffCase {
        double a, b, difference;
        double limit;
        bool gap;
    } diffs[] = {
        {350, 10, 20, 45, true},  // unfolded gap 340
        {10, 350, 20, 45, true},  {10, 40, 30, 45, false},    {0, 180, 180, 180, true},
        {-90, 90, 180, 45, true}, {370, 10, 0, 0.001, false}, {10.3, 10.1, 0.2f, 0.1, true},
    };
    for (const auto& c : diffs) {
        // AzimuthDifference folds into 0 to 180, while the gap flag follows the unfolded gap. 350
        // and 10 fold to 20, yet their gap of 340 reaches the limit of 45.
        EXPECT_NEAR(AzimuthDifference(c.a, c.b), c.difference, 1e-5) << c.a << ' ' << c.b;
        EXPECT_EQ(AzimuthGapAtLeast(c.a, c.b, c.limit), c.gap) << c.a << ' ' << c.b;
    }
    // The gap is rounded to single precision before the fold.
    EXPECT_EQ(AzimuthDifference(0.0, 0.1), static_cast<double>(0.1f));
}

}  // namespace
}  // namespace kv
