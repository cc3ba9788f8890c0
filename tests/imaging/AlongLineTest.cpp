#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "imaging/AlongLine.h"

namespace kv {
namespace {

constexpr double kPi = 3.141592653589793;

float Sum(const std::vector<float>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0f);
}

TEST(MirrorKernel, MirrorsAroundTheCentreTap) {
    EXPECT_EQ(MirrorKernel({1, 2, 3}), (std::vector<float>{3, 2, 1, 2, 3}));
    EXPECT_EQ(MirrorKernel({7}), (std::vector<float>{7}));
    EXPECT_TRUE(MirrorKernel({}).empty());
    EXPECT_EQ(MirrorKernel(GradientHalfKernel()).size(), 21u);
}

// A constant field through each kernel comes out scaled by the kernel's tap sum everywhere,
// including the margins that repeat the nearest convolved value.
TEST(AlongLineTransforms, ConstantProfileScalesByTapSum) {
    const std::vector<float> flat(200, 100.0f);
    struct Case {
        const char* name;
        AlongLineProfile out;
        double expected;  // nT
    } cases[] = {
        {"gradient", VerticalGradientFilter(flat, 1.0, 1.0), 100 * 0.0422},
        {"downward m=3", DownwardContinue(flat, 3, 2.0), 100 * 0.2753},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.out.Values.size(), flat.size()) << c.name;
        for (float v : c.out.Values) EXPECT_NEAR(v, c.expected, 1e-3) << c.name;  // float taps
    }
}

// n outside 1..3 chooses the nearest tabulated depth.
TEST(AlongLineTransforms, DownwardDepthChoosesKernelRow) {
    const std::vector<float> flat(100, 1.0f);
    const std::pair<int, int> nToRow[] = {{-2, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {9, 4}};
    for (auto [n, row] : nToRow) {
        const auto out = DownwardContinue(flat, n, 1.0);
        ASSERT_FALSE(out.Values.empty());
        EXPECT_NEAR(out.Values[50], Sum(MirrorKernel(DownwardHalfKernel(row))), 1e-3) << n;
    }
}

TEST(UpwardKernel, TapsAreIntegralsOfThePoissonKernel) {
    const auto k1 = UpwardKernel(1);
    ASSERT_EQ(k1.size(), 11u);
    EXPECT_EQ(MirrorKernel(k1).size(), 21u);
    EXPECT_NEAR(k1[0], 0.2952, 1e-4);
    EXPECT_FLOAT_EQ(k1[0], static_cast<float>(std::atan(4.0 / 3.0) / kPi));
    EXPECT_FLOAT_EQ(k1[1], static_cast<float>(std::atan(4.0 / 7.0) / kPi));
    const auto k10 = UpwardKernel(10);
    ASSERT_EQ(k10.size(), 29u);  // 57 taps for 10 m at 1 m
    EXPECT_FLOAT_EQ(k10[28], static_cast<float>(std::atan(40.0 / (4.0 * 28 * 28 + 400 - 1)) / kPi));
}

TEST(ConvolveResample, ShortProfileGivesNothing) {
    const auto out = VerticalGradientFilter(std::vector<float>(20, 1.0f), 1.0, 1.0);
    EXPECT_TRUE(out.Values.empty());
    EXPECT_TRUE(out.Positions.empty());
    EXPECT_EQ(VerticalGradientFilter(std::vector<float>(21, 1.0f), 1.0, 1.0).Values.size(), 21u);
}

TEST(ConvolveResample, OutputCountFollowsLengthAndSpacing) {
    const auto out = VerticalGradientFilter(std::vector<float>(101, 1.0f), 1.0, 2.0);
    ASSERT_EQ(out.Values.size(), 51u);
    EXPECT_FLOAT_EQ(out.Positions[50], 100.0f);
    const auto same = ConvolveResample(std::vector<float>(30, 1.0f), {1.0f}, 1.0, 0.0);
    EXPECT_EQ(same.Values.size(), 30u);  // b <= 0 takes a
}

// Convolved values sit at i x a + T x a / 2: with the kernel (0, 1, 0) on a ramp, value i + 1
// lies at i + 1.5, half a sample beyond its input sample.
TEST(ConvolveResample, ConvolvedValuesSitHalfTheKernelLengthIn) {
    std::vector<float> ramp(10);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    const auto out = ConvolveResample(ramp, {0.0f, 1.0f, 0.0f}, 1.0, 1.0);
    const std::vector<float> expected = {1.0f, 1.0f, 1.5f, 2.5f, 3.5f,
                                         4.5f, 5.5f, 6.5f, 7.5f, 8.0f};
    ASSERT_EQ(out.Values.size(), expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j) {
        EXPECT_FLOAT_EQ(out.Values[j], expected[j]) << j;
        EXPECT_FLOAT_EQ(out.Positions[j], static_cast<float>(j));
    }
}

TEST(InterpolateAt, EndsNodesPairsAndNearlyEqualPositions) {
    const std::vector<double> pos = {0, 1, 3, 3, 5};
    const std::vector<double> val = {0, 10, 40, 50, 70};
    struct Case {
        double x, expected;
    } cases[] = {{-1, 0}, {0, 0}, {0.5, 5}, {1, 10}, {2, 25}, {3, 40}, {4, 60}, {5, 70}, {9, 70}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(InterpolateAt(pos, val, c.x), c.expected) << c.x;
    // Two positions closer than 1e-20 give the mean of their values.
    EXPECT_DOUBLE_EQ(InterpolateAt<double>({0, 1e-21, 3}, {0, 10, 40}, 5e-22), 5.0);
}

// A track that comes back on itself: a node at x wins over any pair, then the first pair from
// the start that encloses x.
TEST(InterpolateAt, TrackThatComesBack) {
    const std::vector<double> pos = {0, 4, 2, 6, 5.5};
    const std::vector<double> val = {0, 10, 20, 40, 30};
    struct Case {
        double x, expected;
    } cases[] = {{3, 7.5}, {2, 20}, {4, 10}, {5, 35}, {5.5, 30}, {5.8, 30}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(InterpolateAt(pos, val, c.x), c.expected) << c.x;
    // The same answers from one interpolator reused for every lookup.
    const ProfileInterpolator<double> interpolate(pos, val);
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(interpolate(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace kv
