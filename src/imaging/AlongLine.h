// Along-line field transforms: space-domain convolution of an equally spaced profile with a
// fixed symmetric kernel (vertical gradient, upward and downward continuation), then linear
// re-sampling of the convolved values onto an equally spaced output spacing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kv {

// Values sampled along a line and their distances from the line start (m).
struct AlongLineProfile {
    std::vector<float> Values;
    std::vector<float> Positions;  // m
};

// Full kernel of 2L - 1 taps from a half kernel k[0..L-1] (k[0] the centre tap).
std::vector<float> MirrorKernel(const std::vector<float>& half);

// Tabulated half kernels: vertical gradient (11 taps) and downward continuation by m = 1..4
// samples (7 taps; m outside 1..4 is clamped).
const std::vector<float>& GradientHalfKernel();
const std::vector<float>& DownwardHalfKernel(int m);

// Half kernel of upward continuation by n samples: L = 2n + 9 taps, k[i] = integral of the
// Poisson kernel over [i - 1/2, i + 1/2].
std::vector<float> UpwardKernel(int n);

// Valid convolution of `profile` (spacing a, m) with `kernel`, re-sampled at spacing b (m;
// b <= 0 takes a). Empty when the profile has fewer samples than the kernel has taps.
AlongLineProfile ConvolveResample(const std::vector<float>& profile,
                                  const std::vector<float>& kernel, double a, double b);

// nT per input spacing a, output spacing b.
AlongLineProfile VerticalGradientFilter(const std::vector<float>& profile, double a, double b);
// Continuation by n samples of spacing a (m); output spacing a.
AlongLineProfile UpwardContinue(const std::vector<float>& profile, int n, double a);
AlongLineProfile DownwardContinue(const std::vector<float>& profile, int n, double a);

// Linear interpolation in a (position, value) table: the first value at or before the first
// position, the last at or after the last position; otherwise the value of the first node equal
// to x or the linear value of the first consecutive pair (from the start) enclosing x, the mean
// of the pair when its positions are closer than 1e-20. `nonDecreasing` tells that the
// positions never decrease, which allows a binary search with the same result.
template <typename T>
T InterpolateAt(const std::vector<T>& pos, const std::vector<T>& val, T x, bool nonDecreasing) {
    constexpr T kSameNode = T(1e-20);  // nodes this close are one node
    const std::size_t n = pos.size();
    if (n == 0) return T(0);
    if (x <= pos[0]) return val[0];
    if (x >= pos[n - 1]) return val[n - 1];
    auto between = [&](std::size_t i) {
        const T span = pos[i + 1] - pos[i];
        if (std::abs(span) < kSameNode) return (val[i] + val[i + 1]) / T(2);
        return val[i] + (val[i + 1] - val[i]) * (x - pos[i]) / span;
    };
    if (nonDecreasing) {
        const auto k =
            static_cast<std::size_t>(std::lower_bound(pos.begin(), pos.end(), x) - pos.begin());
        return pos[k] == x ? val[k] : between(k - 1);
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (x == pos[i]) return val[i];
        if ((pos[i] < x && x < pos[i + 1]) || (pos[i + 1] < x && x < pos[i])) return between(i);
    }
    return val[n - 1];
}

}  // namespace kv
