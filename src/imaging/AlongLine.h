// Along-line field transforms: space-domain convolution of an equally spaced profile with a
// fixed symmetric kernel (vertical gradient, upward and downward continuation), then linear
// re-sampling of the convolved values onto an equally spaced output spacing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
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
// to x, else the linear value of the first consecutive pair (from the start) enclosing x in
// either order (a track may come back), the mean of the pair when its positions are closer
// than 1e-20. `T` is float or double.
//
// Every lookup costs O(log n): the first enclosing pair is always (K - 1, K) with K the first
// node beyond x (all nodes before K lie at or below x), found in the running maximum of the
// positions; the first equal node is found in the positions sorted with their indices.
template <typename T>
class ProfileInterpolator {
public:
    ProfileInterpolator(const std::vector<T>& pos, const std::vector<T>& val)
        : pos_(pos), val_(val) {
        for (std::size_t i = 1; i < pos.size(); ++i)
            if (pos[i] < pos[i - 1]) nonDecreasing_ = false;
        if (nonDecreasing_) return;
        runningMax_.resize(pos.size());
        byPosition_.resize(pos.size());
        for (std::size_t i = 0; i < pos.size(); ++i) {
            runningMax_[i] = i ? std::max(runningMax_[i - 1], pos[i]) : pos[i];
            byPosition_[i] = {pos[i], i};
        }
        std::sort(byPosition_.begin(), byPosition_.end());
    }

    T operator()(T x) const {
        constexpr T kSameNode = T(1e-20);  // nodes this close are one node
        const std::size_t n = pos_.size();
        if (n == 0) return T(0);
        if (x <= pos_[0]) return val_[0];
        if (x >= pos_[n - 1]) return val_[n - 1];
        const std::vector<T>& ascending = nonDecreasing_ ? pos_ : runningMax_;
        const std::size_t k = static_cast<std::size_t>(
            std::upper_bound(ascending.begin(), ascending.end(), x) - ascending.begin());
        if (nonDecreasing_) {
            if (pos_[k - 1] == x) {  // the first of equal nodes
                const auto first = std::lower_bound(pos_.begin(), pos_.end(), x);
                return val_[static_cast<std::size_t>(first - pos_.begin())];
            }
        } else {
            const auto equal = std::lower_bound(byPosition_.begin(), byPosition_.end(),
                                                std::pair<T, std::size_t>{x, 0});
            if (equal != byPosition_.end() && equal->first == x) return val_[equal->second];
        }
        if (k == 0 || k >= n) return val_[n - 1];
        const T span = pos_[k] - pos_[k - 1];
        if (std::abs(span) < kSameNode) return (val_[k - 1] + val_[k]) / T(2);
        return val_[k - 1] + (val_[k] - val_[k - 1]) * (x - pos_[k - 1]) / span;
    }

private:
    const std::vector<T>& pos_;
    const std::vector<T>& val_;
    bool nonDecreasing_ = true;
    std::vector<T> runningMax_;
    std::vector<std::pair<T, std::size_t>> byPosition_;
};

// One lookup (builds the interpolator).
template <typename T>
T InterpolateAt(const std::vector<T>& pos, const std::vector<T>& val, T x) {
    return ProfileInterpolator<T>(pos, val)(x);
}

}  // namespace kv
