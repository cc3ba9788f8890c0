// Micro-levelling on an analytic fixture: a smooth field (two buried-source bells over a regional
// gradient) plus a constant level error on every survey line, spread between neighbour lines as
// a gridding of the lines spreads it. The filter is linear, so the smooth field and the stripes
// are passed through it separately and each is judged on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "imaging/Decorrugation.h"
#include "imaging/GridTransforms.h"

namespace kv {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kNodes = 160;         // per axis
constexpr double kStep = 5.0;       // m
constexpr double kSpacingM = 20.0;  // between survey lines
constexpr double kStripeNt = 2.0;   // line levels uniform in +-kStripeNt

GridData Grid(const std::function<double(double, double)>& f) {
    GridData g;
    g.Rows = g.Cols = kNodes;
    g.StepEast = g.StepNorth = kStep;
    g.Values.resize(static_cast<std::size_t>(kNodes) * kNodes);
    for (int r = 0; r < kNodes; ++r)
        for (int c = 0; c < kNodes; ++c) g.At(r, c) = f(c * kStep, r * kStep);
    return g;
}

GridData SmoothField() {
    auto bell = [](double e, double n, double e0, double n0, double sigma, double amp) {
        return amp * std::exp(-((e - e0) * (e - e0) + (n - n0) * (n - n0)) / (2 * sigma * sigma));
    };
    return Grid([&](double e, double n) {
        return 0.05 * e - 0.03 * n + bell(e, n, 300, 420, 90, 120) + bell(e, n, 560, 250, 70, -60);
    });
}

// Lines along azimuthDeg, kSpacingM apart, each with its own level: +-headingNt by the direction
// it was flown in (lines flown to and fro) plus a random level in +-randomNt. Between two lines
// the level goes linearly from one to the other.
GridData Stripes(double azimuthDeg, double headingNt, double randomNt, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> level(-randomNt, randomNt);
    std::vector<double> levels(200);
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = (i % 2 ? headingNt : -headingNt) + level(rng);
    const double t = azimuthDeg * kPi / 180.0, reach = kNodes * kStep * 1.5;
    return Grid([&](double e, double n) {
        const double across = (e * std::cos(t) - n * std::sin(t) + reach) / kSpacingM;
        const int i = static_cast<int>(std::floor(across));
        const double f = across - i;
        return levels[i] * (1 - f) + levels[i + 1] * f;
    });
}

double SumSquares(const GridData& g) {
    double s = 0.0;
    for (double v : g.Values) s += v * v;
    return s;
}

GridData MicroLevel(const GridData& in, const DecorrugationParams& d) {
    TransformParams p;
    p.Op = TransformOp::MicroLevel;
    p.Decorrugation = d;
    GridData out;
    EXPECT_EQ(TransformGrid(in, p, out), "");
    return out;
}

// Lines flown to and fro leave levels alternating with the direction (heading error, lag): the
// filter takes nearly all of them. Random levels have as much energy at long wavelengths across
// the lines as at short ones; the part longer than the cutoff is indistinguishable from the
// ground's field and stays (about half of it at four line spacings).
TEST(Decorrugation, RemovesStripesAndKeepsTheSmoothField) {
    const GridData smooth = SmoothField();
    const auto [lo, hi] = std::minmax_element(smooth.Values.begin(), smooth.Values.end());
    const double range = *hi - *lo;
    struct Case {
        double HeadingNt, RandomNt, MinRemoved;
    };
    for (const Case& k : {Case{1.5, 0.5, 0.90}, Case{0.0, 2.0, 0.38}})
        for (double azimuth : {90.0, 0.0, 30.0, 135.0}) {
            SCOPED_TRACE(testing::Message()
                         << "azimuth " << azimuth << ", heading " << k.HeadingNt << " nT");
            const DecorrugationParams d = DefaultDecorrugation(azimuth, kSpacingM);
            const GridData stripes = Stripes(azimuth, k.HeadingNt, k.RandomNt, 7);
            const GridData left = MicroLevel(stripes, d);
            EXPECT_GE(1.0 - SumSquares(left) / SumSquares(stripes), k.MinRemoved);
            const GridChange change = CompareGrids(smooth, MicroLevel(smooth, d));
            EXPECT_LT(change.Rms, 0.001 * range);
            // On the sum, what is removed is the stripes' share (the filter is linear).
            GridData sum = smooth;
            for (std::size_t i = 0; i < sum.Values.size(); ++i) sum.Values[i] += stripes.Values[i];
            const GridChange removed = CompareGrids(sum, MicroLevel(sum, d));
            const GridChange fromStripes = CompareGrids(stripes, left);
            EXPECT_NEAR(removed.Rms, fromStripes.Rms, change.Rms + 1e-9);
            EXPECT_GT(removed.MaxAbs, 0.5 * k.HeadingNt + 0.2 * k.RandomNt);
        }
}

TEST(Decorrugation, KeepsBlanksAndThePlane) {
    GridData g = Grid([](double e, double n) { return 50000.0 + 0.2 * e - 0.1 * n; });
    const GridData plane = g;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40 - r; ++c) g.At(r, c) = std::nan("");
    const GridData out = MicroLevel(g, DefaultDecorrugation(90.0, kSpacingM));
    for (std::size_t i = 0; i < g.Values.size(); ++i) {
        if (std::isnan(g.Values[i]))
            EXPECT_TRUE(std::isnan(out.Values[i]));
        else
            EXPECT_NEAR(out.Values[i], plane.Values[i], 1e-6);
    }
}

TEST(Decorrugation, RefusesBadParameters) {
    const GridData g = SmoothField();
    const double nan = std::nan("");
    for (const DecorrugationParams& d :
         {DecorrugationParams{90, 0, 400}, DecorrugationParams{90, 80, -1},
          DecorrugationParams{nan, 80, 400}, DecorrugationParams{90, nan, 400}}) {
        TransformParams p;
        p.Op = TransformOp::MicroLevel;
        p.Decorrugation = d;
        GridData out;
        EXPECT_NE(TransformGrid(g, p, out), "");
    }
}

}  // namespace
}  // namespace kv
