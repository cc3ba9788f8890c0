// Attitude, body-frame field and the platform's Tolles-Lawson interference.
#include "simulator/SimPlatform.h"

#include <cmath>
#include <numbers>

namespace kv {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;
constexpr double kFieldScaleNt = 50000.0;  // the compensation's term scale
// Calibration manoeuvres: amplitude (degrees) and period (s) of pitch, roll and yaw, three
// cycles each, as flown in practice (+-5 pitch, +-10 roll, +-5 yaw at 4 to 6 s).
constexpr double kPitchAmpDeg = 5.0, kRollAmpDeg = 10.0, kYawAmpDeg = 5.0;
constexpr double kManoeuvrePeriodS = 5.0;
constexpr int kManoeuvreCycles = 3;
constexpr double kSteadyS = 20.0;        // straight flight before, between and after manoeuvres
constexpr double kTurnRateDegS = 9.0;    // peak rate of the turns between legs
constexpr double kBankPerYawRate = 1.5;  // degrees of bank per degree per second of turn

using Mat3 = std::array<std::array<double, 3>, 3>;

// Body to NED: Rz(yaw) Ry(pitch) Rx(roll).
Mat3 BodyToNed(const SimAttitude& a) {
    const double cr = std::cos(a.Roll * kRad), sr = std::sin(a.Roll * kRad);
    const double cp = std::cos(a.Pitch * kRad), sp = std::sin(a.Pitch * kRad);
    const double cy = std::cos(a.Yaw * kRad), sy = std::sin(a.Yaw * kRad);
    return {{{cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr},
             {sy * cp, sy * sp * sr + cy * cr, sy * sp * cr - cy * sr},
             {-sp, cp * sr, cp * cr}}};
}

}  // namespace

std::array<double, 3> BodyField(const MainFieldVector& ned, const SimAttitude& a) {
    const Mat3 r = BodyToNed(a);
    const double h[3] = {ned.X, ned.Y, ned.Z};
    std::array<double, 3> b{};
    for (int i = 0; i < 3; ++i) b[i] = r[0][i] * h[0] + r[1][i] * h[1] + r[2][i] * h[2];
    return b;
}

std::array<double, 3> BodyRates(const SimAttitude& a) {
    const double cr = std::cos(a.Roll * kRad), sr = std::sin(a.Roll * kRad);
    const double cp = std::cos(a.Pitch * kRad), sp = std::sin(a.Pitch * kRad);
    return {a.RollRate - a.YawRate * sp, a.PitchRate * cr + a.YawRate * cp * sr,
            -a.PitchRate * sr + a.YawRate * cp * cr};
}

SimPlatformField SimPlatformField::Random(SimRandom& rng) {
    SimPlatformField f;
    // Magnitudes of a small drone with its sensor on a short boom: permanent and induced
    // fields of 5 to 20 nT, eddy currents of 1 to 5 nT s, so manoeuvres swing the scalar
    // reading by a few nT.
    const auto signedIn = [&](double lo, double hi) {
        return (rng.Uniform() < 0.5 ? -1.0 : 1.0) * rng.Uniform(lo, hi);
    };
    for (int i = 0; i < 3; ++i) f.beta_[i] = signedIn(5.0, 20.0);
    for (int i = 3; i < 9; ++i) f.beta_[i] = signedIn(5.0, 20.0);
    for (int i = 9; i < 18; ++i) f.beta_[i] = signedIn(1.0, 5.0);
    return f;
}

double SimPlatformField::Interference(const MainFieldVector& ned, const SimAttitude& a) const {
    const std::array<double, 3> b = BodyField(ned, a);
    const double magnitude = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    const double c[3] = {b[0] / magnitude, b[1] / magnitude, b[2] / magnitude};
    // The NED field is fixed while the body turns: db/dt = -omega x b (omega in rad/s).
    const std::array<double, 3> w = BodyRates(a);
    const double o[3] = {w[0] * kRad, w[1] * kRad, w[2] * kRad};
    const double db[3] = {-(o[1] * b[2] - o[2] * b[1]), -(o[2] * b[0] - o[0] * b[2]),
                          -(o[0] * b[1] - o[1] * b[0])};
    double sum = 0.0;
    int k = 0;
    for (int i = 0; i < 3; ++i) sum += beta_[k++] * c[i];
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) sum += beta_[k++] * magnitude * c[i] * c[j] / kFieldScaleNt;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum += beta_[k++] * c[i] * db[j] / kFieldScaleNt;
    return sum;
}

namespace {

// A manoeuvre of `cycles` sines of amplitude amp (degrees) and angular frequency omega (rad/s)
// under a Hann window over its duration, so angle and rate start and end at zero.
void Manoeuvre(double u, double duration, double amp, double omega, double& angle, double& rate) {
    const double w = std::sin(std::numbers::pi * u / duration);
    const double dw = std::numbers::pi / duration * std::sin(2.0 * std::numbers::pi * u / duration);
    angle = amp * std::sin(omega * u) * w * w;
    rate = (amp * omega * std::cos(omega * u) * w * w + amp * std::sin(omega * u) * dw);
}

}  // namespace

std::vector<SimAttitude> CalibrationBoxAttitudes(double rateHz, double orientationDeg,
                                                 std::vector<double>& track) {
    std::vector<SimAttitude> out;
    track.clear();
    const double dt = 1.0 / rateHz;
    const double omega = 2.0 * std::numbers::pi / kManoeuvrePeriodS;
    const double manoeuvreS = kManoeuvreCycles * kManoeuvrePeriodS;
    const double turnS = 2.0 * 90.0 / kTurnRateDegS;  // the mean rate is half the peak
    long step = 0;
    const auto emit = [&](const SimAttitude& a, double trackDeg) {
        out.push_back(a);
        track.push_back(trackDeg);
        ++step;
    };
    for (int leg = 0; leg < 4; ++leg) {
        const double heading = orientationDeg + 90.0 * leg;
        const double legS = kSteadyS + 3.0 * (manoeuvreS + kSteadyS);
        const long legStart = step;
        for (double t = 0.0; t < legS; t = static_cast<double>(step - legStart) * dt) {
            SimAttitude a;
            a.Yaw = heading;
            const double local = t - kSteadyS;
            const int which = local < 0.0 ? -1 : static_cast<int>(local / (manoeuvreS + kSteadyS));
            const double u = local - which * (manoeuvreS + kSteadyS);
            if (which >= 0 && which < 3 && u < manoeuvreS) {
                double angle = 0.0, rate = 0.0;
                const double amp = which == 0   ? kPitchAmpDeg
                                   : which == 1 ? kRollAmpDeg
                                                : kYawAmpDeg;
                Manoeuvre(u, manoeuvreS, amp, omega, angle, rate);
                if (which == 0) a.Pitch = angle, a.PitchRate = rate;
                if (which == 1) a.Roll = angle, a.RollRate = rate;
                if (which == 2) a.Yaw += angle, a.YawRate = rate;
            }
            emit(a, heading);
        }
        if (leg == 3) break;
        // A coordinated turn to the next heading: the yaw rate rises and falls smoothly
        // (1 - cos), and the bank follows it.
        const long turnStart = step;
        for (double t = 0.0; t < turnS; t = static_cast<double>(step - turnStart) * dt) {
            const double phase = 2.0 * std::numbers::pi * t / turnS;
            SimAttitude a;
            a.Yaw = heading + 90.0 * (t / turnS - std::sin(phase) / (2.0 * std::numbers::pi));
            a.YawRate = 90.0 / turnS * (1.0 - std::cos(phase));
            a.Roll = kBankPerYawRate * a.YawRate;
            a.RollRate =
                kBankPerYawRate * 90.0 / turnS * 2.0 * std::numbers::pi / turnS * std::sin(phase);
            emit(a, a.Yaw);
        }
    }
    return out;
}

SimGusts::SimGusts(SimRandom& rng) {
    for (int i = 0; i < 3; ++i) {
        freq_[i] = rng.Uniform(0.15, 0.45);
        phase_[i] = rng.Uniform(0.0, 2.0 * std::numbers::pi);
        amp_[i] = rng.Uniform(1.5, 3.0);
    }
    crabDeg_ = rng.Uniform(-8.0, 8.0);
}

SimAttitude SimGusts::At(double timeS, double trackDeg, double yawRateDegS) const {
    SimAttitude a;
    double* angle[3] = {&a.Pitch, &a.Roll, &a.Yaw};
    double* rate[3] = {&a.PitchRate, &a.RollRate, &a.YawRate};
    for (int i = 0; i < 3; ++i) {
        const double w = 2.0 * std::numbers::pi * freq_[i];
        *angle[i] = amp_[i] * std::sin(w * timeS + phase_[i]);
        *rate[i] = amp_[i] * w * std::cos(w * timeS + phase_[i]);
    }
    a.Yaw += trackDeg + crabDeg_;
    a.YawRate += yawRateDegS;
    a.Roll += kBankPerYawRate * yawRateDegS;  // coordinated turn: bank grows with the rate
    return a;
}

}  // namespace kv
