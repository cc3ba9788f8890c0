// Field of a point dipole: B = mu0/(4 pi) (3 (m.r^) r^ - m) / r^3 (e.g. Blakely 1995, Potential
// Theory in Gravity and Magnetic Applications, eq. 4.13); the total-field anomaly is its projection
// on the main-field direction, valid while the anomaly is small against the main field.
// Frame: north, east, down.
#include "simulator/SimField.h"

#include <cmath>
#include <numbers>

namespace kv {

namespace {

constexpr double kMu0Over4PiNtM = 100.0;  // mu0 / (4 pi) = 1e-7 T m/A, in nT m/A
constexpr int kDipoleCount = 4;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Solar-quiet daily variation of F at mid latitudes: a dip of some 20 nT around local noon.
constexpr double kSqAmplitudeNt = 18.0;
constexpr double kSqCentreSecondsOfDay = 12.5 * 3600.0;
// Two pulsations on top, minutes to tens of minutes.
constexpr double kPulsation1Nt = 2.5, kPulsation1PeriodS = 1500.0;
constexpr double kPulsation2Nt = 1.2, kPulsation2PeriodS = 380.0;
// Heading error amplitude of a well compensated drone installation.
constexpr double kHeadingErrorNt = 3.0;

}  // namespace

SimFieldModel::SimFieldModel(const SimulationSettings& settings, double extentEastM,
                             double extentNorthM, SimRandom& rng) {
    (void)settings;
    // Sources in the middle part of the survey so that every one is crossed by several lines.
    for (int i = 0; i < kDipoleCount; ++i) {
        SimDipole d;
        d.East = rng.Uniform(-0.35, 0.35) * extentEastM;
        d.North = rng.Uniform(-0.35, 0.35) * extentNorthM;
        d.Depth = rng.Uniform(1.0, 4.0);
        // 2 000 to 40 000 A m^2: a few nT to some 60 nT at 40 m flying height.
        d.Moment = 2000.0 * std::pow(20.0, rng.Uniform());
        dipoles_.push_back(d);
    }
    diurnalPhase1_ = rng.Uniform(0.0, 2.0 * std::numbers::pi);
    diurnalPhase2_ = rng.Uniform(0.0, 2.0 * std::numbers::pi);
    const double psi = rng.Uniform(0.0, 2.0 * std::numbers::pi);
    headingCos_ = kHeadingErrorNt * std::cos(psi);
    headingSin_ = kHeadingErrorNt * std::sin(psi);
}

double SimFieldModel::Anomaly(double east, double north, double heightAglM,
                              const MainFieldVector& mainField) const {
    if (mainField.F <= 0.0) return 0.0;
    const double fn = mainField.X / mainField.F;
    const double fe = mainField.Y / mainField.F;
    const double fd = mainField.Z / mainField.F;
    double total = 0.0;
    for (const SimDipole& d : dipoles_) {
        const double rn = north - d.North;
        const double re = east - d.East;
        const double rd = -(heightAglM + d.Depth);  // sensor above the source: negative down
        const double r2 = rn * rn + re * re + rd * rd;
        const double r = std::sqrt(r2);
        const double mDotR = d.Moment * (fn * rn + fe * re + fd * rd) / r;  // m . r^
        const double fDotR = (fn * rn + fe * re + fd * rd) / r;             // f^ . r^
        // B . f^ with m = Moment f^.
        total += kMu0Over4PiNtM * (3.0 * mDotR * fDotR - d.Moment) / (r2 * r);
    }
    return total;
}

double SimFieldModel::Diurnal(double timeSeconds) const {
    const double secondsOfDay = std::fmod(timeSeconds, kSecondsPerDay);
    const double sq =
        -kSqAmplitudeNt *
        std::cos(2.0 * std::numbers::pi * (secondsOfDay - kSqCentreSecondsOfDay) / kSecondsPerDay);
    const double p1 =
        kPulsation1Nt *
        std::sin(2.0 * std::numbers::pi * timeSeconds / kPulsation1PeriodS + diurnalPhase1_);
    const double p2 =
        kPulsation2Nt *
        std::sin(2.0 * std::numbers::pi * timeSeconds / kPulsation2PeriodS + diurnalPhase2_);
    return sq + p1 + p2;
}

double SimFieldModel::HeadingError(double headingDeg) const {
    const double h = headingDeg * kDegToRad;
    return headingCos_ * std::cos(h) + headingSin_ * std::sin(h);
}

MainFieldFunction ConstantMainField(double totalNt) {
    return [totalNt](double latDeg, double, double, double) {
        const double lat = latDeg * kDegToRad;
        const double inclination = std::atan(2.0 * std::tan(lat));
        MainFieldVector v;
        v.F = totalNt;
        v.X = totalNt * std::cos(inclination);
        v.Y = 0.0;
        v.Z = totalNt * std::sin(inclination);
        return v;
    };
}

}  // namespace kv
