// Geodesics on an ellipsoid of revolution.
//
// Method and sources:
//  - Inverse: the U.S. National Geodetic Survey program INVERSE (Vincenty 1975 iteration on the
//    auxiliary sphere with the Helmert-Rainsford series in the flattening f to f^4), including
//    its meridional-arc case and its treatment of nearly antipodal points.
//  - Direct: Vincenty's direct formula in the form of the NGS program FORWARD.
//  - Meridian arc: the classical series in the squared eccentricity e^2 up to e^10.
//
// Notation: phi latitude, lambda longitude (radians inside, degrees at the interface), U reduced
// latitude (tan U = (1 - f) tan phi), sigma arc length on the auxiliary sphere, alpha azimuth
// clockwise from north, alpha0 the azimuth where the geodesic crosses the equator
// (sin alpha = cos U1 cos U2 sin lambda / sin sigma = sin alpha0), w = cos^2 alpha0,
// e'^2 = e^2 / (1 - e^2), b = a (1 - f).
#include "common/Geodesy.h"

#include <cmath>

namespace kv {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// Longitude differences and latitudes this small (rad, ~0.3 nm on the ground) count as zero.
constexpr double kZeroAngle = 5e-14;
// Iteration tolerance on lambda and on sigma (rad): ~0.3 nm, below double noise of the series.
constexpr double kConvergence = 5e-14;
// cos^2 alpha0 and sin U below this are treated as zero (equatorial geodesic, equatorial point).
constexpr double kZeroSquared = 5e-15;
// Nearly antipodal points closer than this to the equator (rad, ~45 km) have no solution here.
constexpr double kNearEquator = 0.007;
// The lambda iteration converges by a factor of about f per pass; eight reach the tolerance.
constexpr int kMaxInversePasses = 8;
// The direct iteration converges as fast; the cap only stops a run on NaN or absurd input.
constexpr int kMaxDirectPasses = 100;
// Bisection steps for the equatorial crossing azimuth of the long-line case (2^-80 < 1e-24).
constexpr int kLongLineBisections = 80;

// Helmert-Rainsford coefficients of the longitude series (A) and the distance series (B).
struct LongitudeSeries {
    double A0, A2, A4, A6;
};

LongitudeSeries LongitudeCoefficients(double f, double w) {
    const double f2 = f * f, f3 = f2 * f, f4 = f3 * f;
    const double w2 = w * w, w3 = w2 * w;
    const double t1 = f2 * (1.0 + f + f2) * w / 4.0;
    const double t2 = f3 * (1.0 + 9.0 * f / 4.0) * w2;
    return {f - t1 + 3.0 * t2 / 16.0 - 25.0 * f4 * w3 / 128.0,
            t1 - t2 / 4.0 + 75.0 * f4 * w3 / 256.0, t2 / 32.0 - 15.0 * f4 * w3 / 256.0,
            5.0 * f4 * w3 / 768.0};
}

struct DistanceSeries {
    double B0, B2, B4, B6;
};

DistanceSeries DistanceCoefficients(double z) {
    return {1.0 + z * (1.0 / 4.0 + z * (-3.0 / 64.0 + z * (5.0 / 256.0 - 175.0 * z / 16384.0))),
            z * (-1.0 / 4.0 + z * (1.0 / 16.0 + z * (-15.0 / 512.0 + 35.0 * z / 2048.0))),
            z * z * (-1.0 / 128.0 + z * (3.0 / 512.0 - 35.0 * z / 8192.0)),
            z * z * z * (-1.0 / 1536.0 + 5.0 * z / 6144.0)};
}

// atan2(sin, cos) of an arc of the auxiliary sphere. Lines between consecutive readings are
// metres long, and for them the arctangent series t - t^3/3 + t^5/5 - t^7/7 is exact to
// rounding (for t < 1e-3 the first omitted term is below 1e-24 of the arc) at a fraction of the
// cost of the library call, which dominates the iteration otherwise.
double ArcFromSineCosine(double sinSigma, double cosSigma) {
    constexpr double kSeriesLimit = 1e-3;  // tan(sigma), about 6 km on the ground
    if (cosSigma > 0.0 && sinSigma < kSeriesLimit * cosSigma) {
        const double t = sinSigma / cosSigma;
        const double t2 = t * t;
        return t * (1.0 - t2 * (1.0 / 3.0 - t2 * (1.0 / 5.0 - t2 / 7.0)));
    }
    return std::atan2(sinSigma, cosSigma);
}

// The quantities of one pass of the lambda iteration.
struct AuxiliaryArc {
    double SinLambda, CosLambda, SinSigma, CosSigma, Sigma, SinAlpha, W;
    double Q2, Q4, Q6, R2, R3;
    double LongitudeExcess;  // lambda - (longitude difference) for this lambda, rad
};

AuxiliaryArc EvaluateArc(double f, double sinU1, double cosU1, double sinU2, double cosU2,
                         double lambda) {
    AuxiliaryArc r{};
    r.SinLambda = std::sin(lambda);
    r.CosLambda = std::cos(lambda);
    const double t1 = r.SinLambda * cosU2;
    const double t2 = sinU2 * cosU1 - sinU1 * cosU2 * r.CosLambda;
    r.SinSigma = std::sqrt(t1 * t1 + t2 * t2);
    r.CosSigma = sinU1 * sinU2 + cosU1 * cosU2 * r.CosLambda;
    if (r.SinSigma == 0.0) return r;
    r.Sigma = ArcFromSineCosine(r.SinSigma, r.CosSigma);
    r.SinAlpha = cosU1 * cosU2 * r.SinLambda / r.SinSigma;
    r.W = 1.0 - r.SinAlpha * r.SinAlpha;
    const LongitudeSeries A = LongitudeCoefficients(f, r.W);
    const double q0 = r.W > kZeroSquared ? -2.0 * sinU1 * sinU2 / r.W : 0.0;
    r.Q2 = r.CosSigma + q0;
    r.Q4 = 2.0 * r.Q2 * r.Q2 - 1.0;
    r.Q6 = r.Q2 * (4.0 * r.Q2 * r.Q2 - 3.0);
    r.R2 = 2.0 * r.SinSigma * r.CosSigma;
    r.R3 = r.SinSigma * (3.0 - 4.0 * r.SinSigma * r.SinSigma);
    r.LongitudeExcess = r.SinAlpha * (A.A0 * r.Sigma + A.A2 * r.SinSigma * r.Q2 +
                                      A.A4 * r.R2 * r.Q4 + A.A6 * r.R3 * r.Q6);
    return r;
}

double ToDegrees360(double rad) {
    return (rad < 0.0 ? rad + kTwoPi : rad) * kRadToDeg;
}

// Both points on the equator and further apart than pi (1 - f) in longitude: the shortest line
// leaves the equator and crosses it again at sigma = pi, where every periodic term of the series
// vanishes, so the longitude gained is pi - sin(alpha0) A0 pi. Solve that for sin(alpha0) by
// bisection (the left side grows monotonically from 0 at a meridian to f pi along the equator).
GeodesicInverseResult EquatorialLongLine(double a, double f, double dlonFolded, double d) {
    const double target = kPi - d;  // in [0, f pi]
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < kLongLineBisections; ++i) {
        const double x = 0.5 * (lo + hi);
        const double shortfall = x * LongitudeCoefficients(f, 1.0 - x * x).A0 * kPi;
        (shortfall < target ? lo : hi) = x;
    }
    const double sinAlpha0 = 0.5 * (lo + hi);
    const double w = 1.0 - sinAlpha0 * sinAlpha0;
    const double e2 = f * (2.0 - f);
    const DistanceSeries B = DistanceCoefficients(e2 / (1.0 - e2) * w);
    const double beta = std::asin(sinAlpha0);
    // The northern of the two symmetric lines; eastwards it leaves at beta and returns at
    // 180 - beta, so the reversed azimuth at point 2 is 360 - beta (mirrored westwards).
    double az1 = dlonFolded >= 0.0 ? beta : kTwoPi - beta;
    double az2 = dlonFolded >= 0.0 ? kTwoPi - beta : beta;
    if (az1 >= kTwoPi) az1 -= kTwoPi;
    if (az2 >= kTwoPi) az2 -= kTwoPi;
    return {a * (1.0 - f) * B.B0 * kPi, az1 * kRadToDeg, az2 * kRadToDeg};
}

}  // namespace

double MeridianArc(double a, double f, double lat1Rad, double lat2Rad) {
    const double e2 = f * (2.0 - f);
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2, e10 = e8 * e2;
    const double A = 1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 +
                     11025.0 / 16384.0 * e8 + 43659.0 / 65536.0 * e10;
    const double B = 3.0 / 4.0 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8 +
                     72765.0 / 65536.0 * e10;
    const double C =
        15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8 + 10395.0 / 16384.0 * e10;
    const double D = 35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8 + 31185.0 / 131072.0 * e10;
    const double E = 315.0 / 16384.0 * e8 + 3465.0 / 65536.0 * e10;
    const double F = 693.0 / 131072.0 * e10;

    // From the equator to a pole every sin(2k phi) is zero; rounding of pi/2 must not add noise.
    constexpr double kPoleLow = 1.5707963267948915, kPoleHigh = 1.5707963267949017;
    constexpr double kEquator = 5e-15;
    const double p2 = std::fabs(lat2Rad);
    const bool poleFromEquator = p2 > kPoleLow && p2 < kPoleHigh && std::fabs(lat1Rad) <= kEquator;
    double periodic = 0.0;
    if (!poleFromEquator) {
        auto diff = [&](double k) { return std::sin(k * lat2Rad) - std::sin(k * lat1Rad); };
        periodic = -B / 2.0 * diff(2.0) + C / 4.0 * diff(4.0) - D / 6.0 * diff(6.0) +
                   E / 8.0 * diff(8.0) - F / 10.0 * diff(10.0);
    }
    return a * (1.0 - e2) * (A * (lat2Rad - lat1Rad) + periodic);
}

GeodesicInverseResult GeodesicInverse(double a, double f, double lat1Deg, double lon1Deg,
                                      double lat2Deg, double lon2Deg) {
    // Step 1.
    const double p1 = lat1Deg * kDegToRad, p2 = lat2Deg * kDegToRad;
    const double dlonRaw = (lon2Deg - lon1Deg) * kDegToRad;

    // Step 2: the same meridian.
    if (std::fabs(dlonRaw) < kZeroAngle) {
        const double s = std::fabs(MeridianArc(a, f, p1, p2));
        return p2 > p1 ? GeodesicInverseResult{s, 0.0, 180.0}
                       : GeodesicInverseResult{s, 180.0, 0.0};
    }

    // Step 3: fold the difference into (-pi, pi) and take its size.
    double dlon = dlonRaw;
    if (dlon >= 0.0) {
        if (dlon >= kPi && dlon < kTwoPi) dlon -= kTwoPi;
    } else if (-dlon >= kPi && -dlon < kTwoPi) {
        dlon += kTwoPi;
    }
    double d = std::fabs(dlon);
    if (d > kPi) d = kTwoPi - d;

    // Step 4: nearly antipodal points.
    if (d >= kPi * (1.0 - f)) {
        const double r1 = std::fabs(p1), r2 = std::fabs(p2);
        const bool iterate = (r1 > kNearEquator && r2 > kNearEquator) ||
                             (r1 < kZeroAngle && r2 > kNearEquator) ||
                             (r2 < kZeroAngle && r1 > kNearEquator);
        if (!iterate) {
            if (r1 > kZeroAngle || r2 > kZeroAngle) return {0.0, 0.0, 0.0};
            return EquatorialLongLine(a, f, dlon, d);
        }
    }

    // Step 5: iterate lambda on the auxiliary sphere, from the unfolded difference (the sines
    // and cosines below do not mind a whole turn).
    const double b = a * (1.0 - f);
    // sin U and cos U straight from tan U = (1 - f) tan phi, with no arctangent.
    const double tanU1 = (1.0 - f) * std::tan(p1), tanU2 = (1.0 - f) * std::tan(p2);
    const double cosU1 = 1.0 / std::sqrt(1.0 + tanU1 * tanU1), sinU1 = tanU1 * cosU1;
    const double cosU2 = 1.0 / std::sqrt(1.0 + tanU2 * tanU2), sinU2 = tanU2 * cosU2;

    double lambda = dlonRaw;
    AuxiliaryArc arc{};
    for (int pass = 0; pass < kMaxInversePasses; ++pass) {
        arc = EvaluateArc(f, sinU1, cosU1, sinU2, cosU2, lambda);
        // Coincident points on different longitude labels (a whole turn apart, or both at a
        // pole): no line to measure, the same answer as two identical points.
        if (arc.SinSigma == 0.0) return {0.0, 180.0, 0.0};
        const double lambdaNew = dlonRaw + arc.LongitudeExcess;
        const double change = lambdaNew - lambda;
        lambda = lambdaNew;
        if (std::fabs(change) < kConvergence) {
            // The azimuths take sin and cos of the final lambda rather than of the one before
            // it: the tolerance is an absolute 5e-14 rad, which on a line of metres would tilt
            // them by up to 1e-5 degrees. A first-order turn is exact here (change^2 < 3e-27).
            const double sinLambda = arc.SinLambda + change * arc.CosLambda;
            arc.CosLambda -= change * arc.SinLambda;
            arc.SinLambda = sinLambda;
            break;
        }
    }

    // Step 6: distance.
    const double e2 = f * (2.0 - f);
    const DistanceSeries B = DistanceCoefficients(e2 / (1.0 - e2) * arc.W);
    const double s = b * (B.B0 * arc.Sigma + B.B2 * arc.SinSigma * arc.Q2 + B.B4 * arc.R2 * arc.Q4 +
                          B.B6 * arc.R3 * arc.Q6);

    // Step 7: azimuths, first those of a line along the equator.
    double dl = dlonRaw;
    if (dl > kPi) dl -= kTwoPi;
    if (std::fabs(dl) > kPi) dl += kTwoPi;
    double az1 = dl < 0.0 ? 1.5 * kPi : 0.5 * kPi;
    double az2 = az1 + kPi;
    if (az2 > kTwoPi) az2 -= kTwoPi;
    if (!(std::fabs(sinU1) < kZeroSquared && std::fabs(sinU2) < kZeroSquared)) {
        // tan(alpha1) = sin(lambda) cos U2 / (sin U2 cos U1 - cos(lambda) sin U1 cos U2) with
        // sin(alpha1) = sin(alpha) / cos U1; both share the positive factor 1 / sin(sigma), so
        // the quadrant-correct angle is atan2 of numerator and denominator (likewise alpha2),
        // which also stays defined where sin(lambda) is 0.
        const double n1 = arc.SinLambda * cosU2;
        const double d1 = sinU2 * cosU1 - arc.CosLambda * sinU1 * cosU2;
        const double n2 = arc.SinLambda * cosU1;
        const double d2 = sinU1 * cosU2 - arc.CosLambda * sinU2 * cosU1;
        az1 = std::atan2(n1, d1);
        az2 = kPi - std::atan2(-n2, -d2);
    }

    // Step 8.
    return {s, ToDegrees360(az1), ToDegrees360(az2)};
}

GeodesicDirectResult GeodesicDirect(double a, double f, double lat1Deg, double lon1Deg,
                                    double azimuth1Deg, double distanceM) {
    const double phi1 = lat1Deg * kDegToRad, lambda1 = lon1Deg * kDegToRad;
    const double alpha1 = azimuth1Deg * kDegToRad;

    // Step 1.
    const double r = 1.0 - f;
    double tu = r * std::tan(phi1);
    const double sf = std::sin(alpha1), cf = std::cos(alpha1);
    const double theta = cf != 0.0 ? 2.0 * std::atan2(tu, cf) : 0.0;

    // Step 2.
    const double cu = 1.0 / std::sqrt(tu * tu + 1.0);
    const double su = tu * cu;
    const double sa = cu * sf;
    const double c2a = 1.0 - sa * sa;
    double x = std::sqrt((1.0 / (r * r) - 1.0) * c2a + 1.0) + 1.0;
    x = (x - 2.0) / x;
    double c = (x * x / 4.0 + 1.0) / (1.0 - x);
    const double d = (0.375 * x * x - 1.0) * x;

    // Step 3: iterate the arc length on the auxiliary sphere.
    tu = distanceM / (r * a * c);
    double y = tu;
    double sy = 0, cy = 0, cz = 0, e = 0;
    for (int pass = 0; pass < kMaxDirectPasses; ++pass) {
        sy = std::sin(y);
        cy = std::cos(y);
        cz = std::cos(theta + y);
        e = 2.0 * cz * cz - 1.0;
        c = y;
        x = e * cy;
        y = 2.0 * e - 1.0;
        y = (((4.0 * sy * sy - 3.0) * y * cz * d / 6.0 + x) * d / 4.0 - cz) * sy * d + tu;
        if (!(std::fabs(y - c) > kConvergence)) break;
    }
    // Step 4 uses the functions of the final arc rather than of the one before it, which may
    // differ by the 5e-14 rad tolerance (0.3 micrometre on the ground, a visible tilt on a line
    // of a few metres).
    sy = std::sin(y);
    cy = std::cos(y);
    cz = std::cos(theta + y);
    e = 2.0 * cz * cz - 1.0;

    // Step 4.
    const double beta = cu * cy * cf - su * sy;
    const double phi2 = std::atan2(su * cy + cu * sy * cf, r * std::sqrt(sa * sa + beta * beta));
    const double k = ((4.0 - 3.0 * c2a) * f + 4.0) * c2a * f / 16.0;
    const double lambda2 = lambda1 + std::atan2(sy * sf, cu * cy - su * sy * cf) -
                           (1.0 - k) * ((e * cy * k + cz) * sy * k + y) * sa * f;
    const double backAzimuth = std::atan2(sa, beta) + kPi;

    // Step 5.
    return {phi2 * kRadToDeg, lambda2 * kRadToDeg, backAzimuth * kRadToDeg};
}

LocalXY LocalOffset(double originLat, double originLon, double lat, double lon) {
    const GeodesicInverseResult g =
        GeodesicInverse(kEllipsoidA, kEllipsoidF, originLat, originLon, lat, lon);
    const double az = g.Azimuth1 * kDegToRad;
    // Adding +0.0 turns the -0 of the origin itself (s = 0, azimuth 180) into 0.
    return {g.Distance * std::sin(az) + 0.0, g.Distance * std::cos(az) + 0.0};
}

double Wrap360(double degrees) {
    // Remainders this close to a whole turn are rounding noise of an exact multiple of 360.
    constexpr double kWholeTurnNoise = 1e-10;
    const double r = std::fmod(degrees, 360.0);
    if (std::fabs(r) < kWholeTurnNoise) return 0.0;
    return r < 0.0 ? r + 360.0 : r;
}

double Wrap180(double degrees) {
    const double r = Wrap360(degrees);
    return r > 180.0 ? r - 360.0 : r;
}

namespace {
// The unfolded gap between two azimuths, rounded to single precision as the flight azimuths are.
float AzimuthGap(double a, double b) {
    return static_cast<float>(std::fabs(Wrap360(a) - Wrap360(b)));
}
}  // namespace

double AzimuthDifference(double a, double b) {
    const double d = AzimuthGap(a, b);
    return d <= 180.0 ? d : 360.0 - d;
}

bool AzimuthGapAtLeast(double a, double b, double limitDeg) {
    return Wrap360(AzimuthGap(a, b)) >= limitDeg;
}

}  // namespace kv
