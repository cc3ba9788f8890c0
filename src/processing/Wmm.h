// World Magnetic Model: coefficient file reader and main-field synthesis (X, Y, Z, F).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Highest degree and order the evaluator supports (the WMM is published to degree 12).
constexpr int kWmmMaxDegree = 12;

// Terms of a model of degree n: (n + 1)(n + 2) / 2, indexed n(n + 1)/2 + m.
constexpr int WmmTermCount(int maxDegree) {
    return (maxDegree + 1) * (maxDegree + 2) / 2;
}
constexpr int WmmIndex(int n, int m) {
    return n * (n + 1) / 2 + m;
}

// Gauss coefficients of one model epoch, in nT and nT/year, indexed by WmmIndex(n, m).
struct WmmModel {
    double Epoch = 0.0;       // decimal year of the main-field coefficients
    std::string Name;         // e.g. "WMM-2020"
    std::string ReleaseDate;  // as written in the header line, may be empty
    int MaxDegree = 0;
    std::vector<double> G, H;    // main field, nT
    std::vector<double> DG, DH;  // secular variation, nT/year
};

struct WmmReadResult {
    WmmModel Model;
    std::string Error;  // empty on success; names the file and the fault otherwise
};

// Reads a coefficient file in the published ".COF" layout: a header line "epoch name [date]",
// rows "n m g h dg dh", closed by a line of 9s.
WmmReadResult ReadWmmCoefficients(const std::string& path);
// The same from text already in memory; `source` names it in error texts.
WmmReadResult ParseWmmCoefficients(std::string_view text, const std::string& source);

// Field components at a point, nT: X north, Y east, Z down (geodetic frame), F total intensity.
struct GeomagneticElements {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double F = 0.0;
};

// Evaluates one model at one date for any number of points without allocating per point.
// Not thread-safe (holds scratch arrays); give each thread its own evaluator.
class WmmEvaluator {
public:
    explicit WmmEvaluator(const WmmModel& model);
    // Adjusts the coefficients linearly from the model epoch to this decimal year.
    void SetDate(double decimalYear);
    double Date() const { return date_; }
    // Geodetic latitude and longitude in degrees, height above the WGS-84 ellipsoid in km.
    GeomagneticElements Evaluate(double latitudeDeg, double longitudeDeg, double heightKm);

private:
    void ComputeLegendre(double sinPhi, double cosPhi);  // of the geocentric latitude

    WmmModel model_;  // own copy: an evaluator never depends on the caller's model living on
    int nMax_;
    double date_ = 0.0;
    std::vector<double> g_, h_;        // time-adjusted coefficients, nT
    std::vector<double> schmidt_;      // Schmidt semi-normalisation factors
    std::vector<double> recursionK_;   // Gauss recursion constants
    std::vector<double> p_, dp_;       // Legendre functions and their latitude derivatives
    std::vector<double> cosM_, sinM_;  // cos(m lambda), sin(m lambda)
    std::vector<double> radiusPower_;  // (a / r)^(n + 2)
};

// One-shot convenience: F and its components for a model, date and geodetic point.
GeomagneticElements EvaluateWmm(const WmmModel& model, double decimalYear, double latitudeDeg,
                                double longitudeDeg, double heightKm);

}  // namespace kv
