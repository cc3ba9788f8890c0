// World Magnetic Model main-field synthesis.
//
// Method: spherical-harmonic expansion of the geomagnetic potential to degree and order 12 with
// Schmidt semi-normalised associated Legendre functions, as laid out in the WMM technical report
// (NOAA NCEI / BGS, "The US/UK World Magnetic Model for 2020-2025", Chulliat et al. 2020,
// sections 1.2 and 1.3). Legendre functions come from the Gauss-normalised recursion in the
// colatitude; the Schmidt factors scale the coefficients instead of the functions.
//
// Notation:
//   lambda   longitude; phi geodetic latitude; phi' geocentric (spherical) latitude
//   r        geocentric radius, km; a = 6371.2 km the model's reference radius
//   g, h     Gauss coefficients at the requested date: g(t) = g(t0) + (t - t0) dg, nT
//   P(n, m)  Legendre function of sin(phi'), Gauss-normalised; S(n, m) P(n, m) is the Schmidt
//            semi-normalised one, and S is applied to g and h once per date
//   dP       derivative of P in the colatitude theta = 90 deg - phi'
//   X', Y', Z'  north, east, down components in the spherical frame; X, Y, Z after rotation
//               by (phi' - phi) into the geodetic frame; F = sqrt(X^2 + Y^2 + Z^2)
#include "processing/Wmm.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "common/Text.h"

namespace kv {
namespace {

// WGS-84 ellipsoid and the model's reference radius, as published with the model.
constexpr double kSemiMajorKm = 6378.137;
constexpr double kEccentricitySquared = 0.006694380004260592;
constexpr double kReferenceRadiusKm = 6371.2;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// At the pole the east component divides by cos(phi') = 0; nudging the point 1e-10 rad (0.6 mm)
// off the pole keeps it finite and changes F far below the 0.1 nT of the published values.
constexpr double kMinCosLatitude = 1e-10;

bool ParseDouble(std::string_view token, double& value) {
    return ParseExactNumber(token, value);
}
bool ParseInt(std::string_view token, int& value) {
    return ParseExactNumber(token, value);
}

std::vector<std::string_view> SplitBlanks(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool IsTerminator(std::string_view token) {
    return token.size() >= 4 && token.find_first_not_of('9') == std::string_view::npos;
}

}  // namespace

WmmReadResult ParseWmmCoefficients(std::string_view text, const std::string& source) {
    WmmReadResult result;
    WmmModel& model = result.Model;
    const int terms = WmmTermCount(kWmmMaxDegree);
    model.G.assign(terms, 0.0);
    model.H.assign(terms, 0.0);
    model.DG.assign(terms, 0.0);
    model.DH.assign(terms, 0.0);
    std::vector<bool> seen(terms, false);
    bool haveHeader = false;
    bool closed = false;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size() && !closed) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        auto tokens = SplitBlanks(line);
        if (tokens.empty()) continue;
        const std::string where = source + ", line " + std::to_string(lineNo) + ": ";
        if (!haveHeader) {
            if (!ParseDouble(tokens[0], model.Epoch) || tokens.size() < 2) {
                result.Error = where + "expected the header \"epoch model-name\"";
                return result;
            }
            model.Name = std::string(tokens[1]);
            if (tokens.size() > 2) model.ReleaseDate = std::string(tokens[2]);
            haveHeader = true;
            continue;
        }
        if (IsTerminator(tokens[0])) {
            closed = true;
            break;
        }
        int n = 0, m = 0;
        double v[4];
        if (tokens.size() != 6 || !ParseInt(tokens[0], n) || !ParseInt(tokens[1], m) ||
            !ParseDouble(tokens[2], v[0]) || !ParseDouble(tokens[3], v[1]) ||
            !ParseDouble(tokens[4], v[2]) || !ParseDouble(tokens[5], v[3])) {
            result.Error = where + "expected \"n m g h dg dh\"";
            return result;
        }
        if (n < 1 || n > kWmmMaxDegree || m < 0 || m > n) {
            result.Error = where + "degree or order out of range";
            return result;
        }
        const int k = WmmIndex(n, m);
        model.G[k] = v[0];
        model.H[k] = v[1];
        model.DG[k] = v[2];
        model.DH[k] = v[3];
        seen[k] = true;
        model.MaxDegree = std::max(model.MaxDegree, n);
    }
    if (!haveHeader) {
        result.Error = source + ": no coefficients";
        return result;
    }
    if (model.MaxDegree < 1) {
        result.Error = source + ": no coefficient rows";
        return result;
    }
    // A truncated file would silently give a wrong field: every term up to the degree must be
    // there.
    for (int n = 1; n <= model.MaxDegree; ++n)
        for (int m = 0; m <= n; ++m)
            if (!seen[WmmIndex(n, m)]) {
                result.Error = source + ": coefficient n=" + std::to_string(n) +
                               " m=" + std::to_string(m) + " is missing";
                return result;
            }
    const int used = WmmTermCount(model.MaxDegree);
    model.G.resize(used);
    model.H.resize(used);
    model.DG.resize(used);
    model.DH.resize(used);
    return result;
}

WmmReadResult ReadWmmCoefficients(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        WmmReadResult result;
        result.Error = "Cannot open coefficient file " + path;
        return result;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return ParseWmmCoefficients(buffer.str(), path);
}

WmmEvaluator::WmmEvaluator(const WmmModel& model)
    : model_(model), nMax_(std::clamp(model.MaxDegree, 0, kWmmMaxDegree)) {
    const int terms = WmmTermCount(nMax_);
    g_.assign(terms, 0.0);
    h_.assign(terms, 0.0);
    p_.assign(terms, 0.0);
    dp_.assign(terms, 0.0);
    schmidt_.assign(terms, 0.0);
    recursionK_.assign(terms, 0.0);
    cosM_.assign(nMax_ + 1, 0.0);
    sinM_.assign(nMax_ + 1, 0.0);
    radiusPower_.assign(nMax_ + 1, 0.0);

    // Schmidt factors S(n,0) = S(n-1,0)(2n-1)/n, S(n,m) = S(n,m-1) sqrt((n-m+1)(1+[m=1])/(n+m)).
    schmidt_[0] = 1.0;
    for (int n = 1; n <= nMax_; ++n) {
        schmidt_[WmmIndex(n, 0)] = schmidt_[WmmIndex(n - 1, 0)] * (2.0 * n - 1.0) / n;
        for (int m = 1; m <= n; ++m) {
            const double twice = (m == 1) ? 2.0 : 1.0;
            schmidt_[WmmIndex(n, m)] =
                schmidt_[WmmIndex(n, m - 1)] * std::sqrt((n - m + 1) * twice / (n + m));
        }
    }
    for (int n = 2; n <= nMax_; ++n)
        for (int m = 0; m <= n - 2; ++m)
            recursionK_[WmmIndex(n, m)] =
                ((n - 1.0) * (n - 1.0) - double(m) * m) / ((2.0 * n - 1.0) * (2.0 * n - 3.0));
    SetDate(model.Epoch);
}

void WmmEvaluator::SetDate(double decimalYear) {
    date_ = decimalYear;
    const double dt = decimalYear - model_.Epoch;
    const int terms = WmmTermCount(nMax_);
    const int given = static_cast<int>(
        std::min({model_.G.size(), model_.H.size(), model_.DG.size(), model_.DH.size()}));
    for (int k = 0; k < terms && k < given; ++k) {
        g_[k] = schmidt_[k] * (model_.G[k] + dt * model_.DG[k]);
        h_[k] = schmidt_[k] * (model_.H[k] + dt * model_.DH[k]);
    }
}

// Gauss-normalised P(n,m)(cos theta) and dP/dtheta by the recursion in n for each order m; the
// Schmidt factors are already folded into the time-adjusted coefficients (SetDate).
void WmmEvaluator::ComputeLegendre(double sinPhi, double cosPhi) {
    const double x = sinPhi;  // cos(theta)
    const double z = cosPhi;  // sin(theta)
    double* p = p_.data();
    double* dp = dp_.data();
    p[0] = 1.0;
    dp[0] = 0.0;
    for (int m = 0; m <= nMax_; ++m) {
        const int kmm = WmmIndex(m, m);
        if (m > 0) {
            const int k1 = WmmIndex(m - 1, m - 1);
            p[kmm] = z * p[k1];
            dp[kmm] = z * dp[k1] + x * p[k1];
        }
        if (m + 1 > nMax_) break;
        const int k = WmmIndex(m + 1, m);
        p[k] = x * p[kmm];
        dp[k] = x * dp[kmm] - z * p[kmm];
        for (int n = m + 2; n <= nMax_; ++n) {
            const int kn = WmmIndex(n, m);
            const int k1 = WmmIndex(n - 1, m);
            const int k2 = WmmIndex(n - 2, m);
            const double kk = recursionK_[kn];
            p[kn] = x * p[k1] - kk * p[k2];
            dp[kn] = x * dp[k1] - z * p[k1] - kk * dp[k2];
        }
    }
}

GeomagneticElements WmmEvaluator::Evaluate(double latitudeDeg, double longitudeDeg,
                                           double heightKm) {
    // Geodetic to geocentric spherical coordinates on the WGS-84 ellipsoid.
    const double lat = latitudeDeg * kDegToRad;
    const double sinLat = std::sin(lat);
    const double cosLat = std::cos(lat);
    const double rc = kSemiMajorKm / std::sqrt(1.0 - kEccentricitySquared * sinLat * sinLat);
    const double xp = (rc + heightKm) * cosLat;
    const double zp = (rc * (1.0 - kEccentricitySquared) + heightKm) * sinLat;
    const double r = std::sqrt(xp * xp + zp * zp);
    double sinPhi = zp / r;  // sin(phi')
    double cosPhi = xp / r;  // cos(phi') >= 0
    if (!(cosPhi >= kMinCosLatitude)) {
        cosPhi = kMinCosLatitude;
        sinPhi = std::copysign(std::sqrt(1.0 - cosPhi * cosPhi), sinPhi);
    }

    // (a/r)^(n+2) and cos/sin(m lambda) by recurrence.
    const double ratio = kReferenceRadiusKm / r;
    radiusPower_[0] = ratio * ratio;
    for (int n = 1; n <= nMax_; ++n) radiusPower_[n] = radiusPower_[n - 1] * ratio;
    const double lon = longitudeDeg * kDegToRad;
    const double cosLon = std::cos(lon);
    const double sinLon = std::sin(lon);
    cosM_[0] = 1.0;
    sinM_[0] = 0.0;
    for (int m = 1; m <= nMax_; ++m) {
        cosM_[m] = cosM_[m - 1] * cosLon - sinM_[m - 1] * sinLon;
        sinM_[m] = cosM_[m - 1] * sinLon + sinM_[m - 1] * cosLon;
    }

    ComputeLegendre(sinPhi, cosPhi);

    double bx = 0.0, by = 0.0, bz = 0.0;
    for (int n = 1; n <= nMax_; ++n) {
        double sx = 0.0, sy = 0.0, sz = 0.0;
        for (int m = 0; m <= n; ++m) {
            const int k = WmmIndex(n, m);
            const double cosTerm = g_[k] * cosM_[m] + h_[k] * sinM_[m];
            const double sinTerm = g_[k] * sinM_[m] - h_[k] * cosM_[m];
            sz += cosTerm * p_[k];
            sy += m * sinTerm * p_[k];
            sx += cosTerm * dp_[k];
        }
        bz -= radiusPower_[n] * (n + 1) * sz;
        by += radiusPower_[n] * sy;
        bx += radiusPower_[n] * sx;  // north: d/dphi' = -d/dtheta
    }
    by /= cosPhi;

    // Rotate from the geocentric to the geodetic frame by psi = phi' - phi (angle-difference
    // identities on the sines and cosines already at hand).
    const double sinPsi = sinPhi * cosLat - cosPhi * sinLat;
    const double cosPsi = cosPhi * cosLat + sinPhi * sinLat;
    GeomagneticElements e;
    e.X = bx * cosPsi - bz * sinPsi;
    e.Y = by;
    e.Z = bx * sinPsi + bz * cosPsi;
    e.F = std::sqrt(e.X * e.X + e.Y * e.Y + e.Z * e.Z);
    return e;
}

GeomagneticElements EvaluateWmm(const WmmModel& model, double decimalYear, double latitudeDeg,
                                double longitudeDeg, double heightKm) {
    WmmEvaluator evaluator(model);
    evaluator.SetDate(decimalYear);
    return evaluator.Evaluate(latitudeDeg, longitudeDeg, heightKm);
}

}  // namespace kv
