// Calibration and survey flights of a simulated platform, as readings, with the true
// interference of every reading.
#pragma once

#include <cmath>
#include <vector>

#include "model/MagRecord.h"
#include "simulator/SimPlatform.h"

namespace kv::testing {

struct PlatformFlight {
    std::vector<CMagRecord> Records;
    std::vector<double> Truth;    // nT, the platform's field
    std::vector<double> Anomaly;  // nT, the ground's
};

inline constexpr MainFieldVector kTestField{20500.0, 1500.0, 44200.0, 48805.0};
inline constexpr double kScalarNoiseNt = 0.02;
inline constexpr double kFluxgateNoiseNt = 1.0;

// One reading a tenth of a second from `index`; scalar = |main field| + anomaly + interference.
inline CMagRecord PlatformReading(const SimPlatformField& platform, const SimAttitude& a,
                                  double track, long index, double anomalyNt, SimRandom& rng,
                                  double& truth) {
    CMagRecord r;
    const long ms = 1000000L + 100L * index;
    r.TimeSeconds = 1622000000 + ms / 1000;
    r.Milliseconds = static_cast<std::uint16_t>(ms % 1000);
    truth = platform.Interference(kTestField, a);
    r.Mag = static_cast<float>(kTestField.F + anomalyNt + truth + rng.Normal(kScalarNoiseNt));
    const auto body = BodyField(kTestField, a);
    r.CompassX = static_cast<float>(body[0] + rng.Normal(kFluxgateNoiseNt));
    r.CompassY = static_cast<float>(body[1] + rng.Normal(kFluxgateNoiseNt));
    r.CompassZ = static_cast<float>(body[2] + rng.Normal(kFluxgateNoiseNt));
    const auto rates = BodyRates(a);
    r.GyroscopeX = static_cast<float>(rates[0]);
    r.GyroscopeY = static_cast<float>(rates[1]);
    r.GyroscopeZ = static_cast<float>(rates[2]);
    r.Track = static_cast<float>(std::fmod(track + 720.0, 360.0));
    r.MagValid = true;
    return r;
}

// The calibration box at 10 Hz.
inline PlatformFlight CalibrationFlight(const SimPlatformField& platform, SimRandom& rng,
                                        double orientationDeg = 10.0) {
    std::vector<double> track;
    const std::vector<SimAttitude> attitudes = CalibrationBoxAttitudes(10.0, orientationDeg, track);
    PlatformFlight f;
    for (std::size_t k = 0; k < attitudes.size(); ++k) {
        double truth = 0.0;
        f.Records.push_back(PlatformReading(platform, attitudes[k], track[k], static_cast<long>(k),
                                            0.0, rng, truth));
        f.Truth.push_back(truth);
    }
    return f;
}

// Survey lines back and forth at 15 / 195 degrees with gusts, over a gentle anomaly; the turns
// between them are not logged.
inline PlatformFlight SurveyFlight(const SimPlatformField& platform, SimRandom& rng, int lines,
                                   double lineSeconds) {
    const SimGusts gusts(rng);
    PlatformFlight f;
    long index = 0;
    for (int line = 0; line < lines; ++line) {
        const double track = line % 2 ? 195.0 : 15.0;
        for (double t = 0.0; t < lineSeconds; t += 0.1, ++index) {
            const double seconds = 0.1 * static_cast<double>(index);
            const double anomaly = 30.0 * std::sin(2.0 * 3.141592653589793 * seconds / 60.0);
            double truth = 0.0;
            f.Records.push_back(PlatformReading(platform, gusts.At(seconds, track, 0.0), track,
                                                index, anomaly, rng, truth));
            f.Truth.push_back(truth);
            f.Anomaly.push_back(anomaly);
        }
        index += 300;  // the turn is not logged: 30 s without readings
    }
    return f;
}

}  // namespace kv::testing
