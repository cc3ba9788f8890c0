// Portable random numbers for the survey simulator: the same seed gives the same survey with
// every standard library. std::mt19937_64 is fully specified by the standard; its distributions
// are not, so uniform and normal variates are derived here from the raw 64-bit output.
//
// Normal variates: Box-Muller transform (Box and Muller 1958), both values of a pair used.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace kv {

class SimRandom {
public:
    explicit SimRandom(std::uint64_t seed) : engine_(seed) {}

    // Uniform in [0, 1): the top 53 bits of one engine output.
    double Uniform() {
        constexpr double kTwoPowMinus53 = 1.0 / 9007199254740992.0;
        return static_cast<double>(engine_() >> 11) * kTwoPowMinus53;
    }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // Integer in [low, high].
    int UniformInt(int low, int high) {
        const double span = static_cast<double>(high - low + 1);
        const int k = low + static_cast<int>(Uniform() * span);
        return k > high ? high : k;
    }

    // Standard normal variate.
    double Normal() {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        const double u1 = 1.0 - Uniform();  // (0, 1]: keeps log finite
        const double u2 = Uniform();
        const double radius = std::sqrt(-2.0 * std::log(u1));
        const double angle = 2.0 * std::numbers::pi * u2;
        spare_ = radius * std::sin(angle);
        hasSpare_ = true;
        return radius * std::cos(angle);
    }
    double Normal(double sigma) { return sigma * Normal(); }

private:
    std::mt19937_64 engine_;
    double spare_ = 0.0;
    bool hasSpare_ = false;
};

}  // namespace kv
