// Along-line transforms in the space domain.
//
// Method: discrete convolution of an equally spaced total-field profile with symmetric filter
// kernels. The vertical-gradient and downward-continuation taps are tabulated space-domain
// operators for a 2-D (line) geometry; the upward-continuation taps are the exact integrals of
// the 2-D Poisson kernel n / (pi (x^2 + n^2)) over each unit sample interval, which gives
// atan(4n / (4 i^2 + 4 n^2 - 1)) / pi (Blakely, Potential Theory in Gravity and Magnetic
// Applications, 1995, ch. 12, upward continuation in the space domain).
// Notation: a input spacing (m), b output spacing (m), N samples, T taps, n or m heights in
// samples.
#include "imaging/AlongLine.h"

#include <cmath>

namespace kv {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kDownwardRows = 4;  // depths of 1..4 samples are tabulated

const std::vector<float> kGradientHalf = {1.2732f,  -0.3979f, -0.1061f, -0.0398f,
                                          -0.0212f, -0.0133f, -0.0091f, -0.0066f,
                                          -0.0051f, -0.004f,  -0.0124f};

const std::vector<float> kDownwardHalf[kDownwardRows] = {
    {5.2604f, -2.2486f, 0.2673f, -0.0603f, -0.019f, -0.0124f, -0.0087f},
    {28.7329f, -17.4602f, 4.2529f, -0.494f, -0.0321f, -0.0221f, -0.016f},
    {128.8949f, -87.845f, 26.9264f, -3.3033f, -0.0384f, -0.0282f, -0.0213f},
    {472.1431f, -333.406f, 113.2697f, -15.1621f, -0.0399f, -0.0311f, -0.0246f},
};

}  // namespace

std::vector<float> MirrorKernel(const std::vector<float>& half) {
    std::vector<float> full;
    if (half.empty()) return full;
    full.reserve(2 * half.size() - 1);
    for (std::size_t i = half.size(); i-- > 1;) full.push_back(half[i]);
    full.insert(full.end(), half.begin(), half.end());
    return full;
}

const std::vector<float>& GradientHalfKernel() {
    return kGradientHalf;
}

const std::vector<float>& DownwardHalfKernel(int m) {
    const int row = m < 1 ? 1 : (m > kDownwardRows ? kDownwardRows : m);
    return kDownwardHalf[row - 1];
}

std::vector<float> UpwardKernel(int n) {
    const long long fourN = 4LL * n;
    const long long fourN2 = 4LL * n * n;
    const int taps = 2 * n + 9;
    std::vector<float> half;
    half.reserve(taps > 0 ? taps : 0);
    for (long long i = 0; i < taps; ++i) {
        const double denominator = static_cast<double>(4 * i * i + fourN2) - 1.0;
        half.push_back(
            static_cast<float>(std::atan(static_cast<double>(fourN) / denominator) / kPi));
    }
    return half;
}

AlongLineProfile ConvolveResample(const std::vector<float>& profile,
                                  const std::vector<float>& kernel, double a, double b) {
    if (b <= 0) b = a;
    AlongLineProfile out;
    const std::size_t n = profile.size();
    const std::size_t taps = kernel.size();
    if (taps == 0 || n < taps) return out;

    const std::size_t count = n - taps + 1;
    std::vector<float> convolved(count);
    std::vector<float> positions(count);
    for (std::size_t i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (std::size_t j = 0; j < taps; ++j) sum += kernel[j] * profile[i + j];
        convolved[i] = sum;
        // Placed half the kernel length T x a / 2 along, not at the centre tap (T - 1) x a / 2:
        // gradient and continuation grids already made carry this half-sample shift, and new
        // ones must line up with them.
        positions[i] =
            static_cast<float>(static_cast<double>(i) * a + static_cast<double>(taps) * a * 0.5);
    }

    const int outputs = static_cast<int>(static_cast<double>(n) * a / b + 0.5);
    const ProfileInterpolator<float> interpolate(positions, convolved);
    out.Values.reserve(outputs > 0 ? outputs : 0);
    out.Positions.reserve(outputs > 0 ? outputs : 0);
    for (int j = 0; j < outputs; ++j) {
        const float x = static_cast<float>(j * b);
        out.Positions.push_back(x);
        out.Values.push_back(interpolate(x));
    }
    return out;
}

AlongLineProfile VerticalGradientFilter(const std::vector<float>& profile, double a, double b) {
    return ConvolveResample(profile, MirrorKernel(kGradientHalf), a, b);
}

AlongLineProfile UpwardContinue(const std::vector<float>& profile, int n, double a) {
    // A height below one sample has no kernel; one sample is the least the image asks for.
    if (n < 1) n = 1;
    // A profile shorter than the kernel gives nothing: skip building a kernel for a huge height.
    const std::size_t taps = 4 * static_cast<std::size_t>(n) + 17;
    if (profile.size() < taps) return {};
    return ConvolveResample(profile, MirrorKernel(UpwardKernel(n)), a, a);
}

AlongLineProfile DownwardContinue(const std::vector<float>& profile, int n, double a) {
    const int m = n <= 0 ? 1 : (n >= kDownwardRows ? kDownwardRows : n);
    return ConvolveResample(profile, MirrorKernel(DownwardHalfKernel(m)), a, a);
}

}  // namespace kv
