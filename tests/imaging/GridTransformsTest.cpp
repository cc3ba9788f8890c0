// Grid transforms against the exact fields of a buried dipole and of a uniformly magnetised
// prism, observed on a plane: every expected grid is computed from the closed-form source, not
// from another transform. The outer kEdge nodes are left out of every comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <utility>

#include "imaging/GridTransforms.h"

namespace kv {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;
constexpr int kEdge = 6;
constexpr int kNodes = 200;     // per axis
constexpr double kStep = 10.0;  // m

struct Vec {
    double X, Y, Z;  // east, north, down
};
Vec Unit(double inclDeg, double declDeg) {
    return {std::cos(inclDeg * kDeg) * std::sin(declDeg * kDeg),
            std::cos(inclDeg * kDeg) * std::cos(declDeg * kDeg), std::sin(inclDeg * kDeg)};
}

// Second derivatives of the Newtonian potential of a unit source, d_a d_b (1/r): a point
// (dipole) or a rectangular prism (closed forms of Nagy et al. 2000), as a symmetric tensor.
using Tensor = std::array<double, 6>;  // xx, yy, zz, xy, xz, yz

Tensor PointTensor(const Vec& q, const Vec& p) {
    const double x = q.X - p.X, y = q.Y - p.Y, z = q.Z - p.Z;
    const double r2 = x * x + y * y + z * z, r5 = std::pow(r2, 2.5);
    return {(3 * x * x - r2) / r5, (3 * y * y - r2) / r5, (3 * z * z - r2) / r5,
            3 * x * y / r5,        3 * x * z / r5,        3 * y * z / r5};
}

struct Prism {
    double X1, X2, Y1, Y2, Z1, Z2;  // m, z down
};

Tensor PrismTensor(const Prism& b, const Vec& p) {
    Tensor t{};
    const double xs[2] = {b.X1 - p.X, b.X2 - p.X}, ys[2] = {b.Y1 - p.Y, b.Y2 - p.Y},
                 zs[2] = {b.Z1 - p.Z, b.Z2 - p.Z};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                const double s = (i + j + k) % 2 == 1 ? 1.0 : -1.0;  // + at the far corner
                const double x = xs[i], y = ys[j], z = zs[k];
                const double r = std::sqrt(x * x + y * y + z * z);
                t[0] -= s * std::atan(y * z / (x * r));
                t[1] -= s * std::atan(x * z / (y * r));
                t[2] -= s * std::atan(x * y / (z * r));
                t[3] += s * std::log(z + r);
                t[4] += s * std::log(y + r);
                t[5] += s * std::log(x + r);
            }
    return t;
}

// Total-field anomaly f . (T m) of a source with moment (or magnetisation) m along `mag`.
double Anomaly(const Tensor& t, const Vec& f, const Vec& m, double scale) {
    const double bx = t[0] * m.X + t[3] * m.Y + t[4] * m.Z;
    const double by = t[3] * m.X + t[1] * m.Y + t[5] * m.Z;
    const double bz = t[4] * m.X + t[5] * m.Y + t[2] * m.Z;
    return scale * (f.X * bx + f.Y * by + f.Z * bz);
}

// A source as a function of the observation point, for a field and magnetisation direction.
using Field = std::function<double(const Vec&)>;

constexpr double kCentre = kNodes * kStep / 2;
Field Dipole(const Vec& f, const Vec& m) {
    const Vec source{kCentre + 3.0, kCentre - 7.0, 60.0};
    return [=](const Vec& p) { return Anomaly(PointTensor(source, p), f, m, 2e7); };
}
// Edges half-way between nodes, where the closed forms are regular.
Field PrismField(const Vec& f, const Vec& m) {
    const Prism b{kCentre - 55, kCentre + 45, kCentre - 35, kCentre + 25, 45, 95};
    return [=](const Vec& p) { return Anomaly(PrismTensor(b, p), f, m, 100.0); };
}

// Derivatives of the exact field by central differences of 1 cm: the truncation error,
// h^2 f''' / 6 with f''' ~ f / depth^3, is below 1e-8 of the field.
double Derivative(const Field& f, Vec p, int axis) {
    constexpr double h = 0.01;
    Vec a = p, b = p;
    (axis == 0 ? a.X : axis == 1 ? a.Y : a.Z) -= h;
    (axis == 0 ? b.X : axis == 1 ? b.Y : b.Z) += h;
    return (f(b) - f(a)) / (2 * h);
}

GridData Sample(const std::function<double(const Vec&)>& fn) {
    GridData g;
    g.Rows = g.Cols = kNodes;
    g.StepEast = g.StepNorth = kStep;
    g.Values.resize(kNodes * kNodes);
    for (int r = 0; r < kNodes; ++r)
        for (int c = 0; c < kNodes; ++c) g.At(r, c) = fn({c * kStep, r * kStep, 0.0});
    return g;
}

struct Misfit {
    double Rms = 0, Max = 0, Peak = 0;  // of the difference, and the expected field's |max|
};
Misfit Compare(const GridData& got, const GridData& want) {
    Misfit m;
    double sum = 0;
    int n = 0;
    for (int r = kEdge; r < kNodes - kEdge; ++r)
        for (int c = kEdge; c < kNodes - kEdge; ++c) {
            const double d = got.At(r, c) - want.At(r, c);
            sum += d * d;
            ++n;
            m.Max = std::max(m.Max, std::abs(d));
            m.Peak = std::max(m.Peak, std::abs(want.At(r, c)));
        }
    m.Rms = std::sqrt(sum / n);
    return m;
}

GridData Transform(const GridData& in, const TransformParams& p) {
    GridData out;
    const std::string error = TransformGrid(in, p, out);
    EXPECT_EQ(error, "");
    return out;
}

TEST(GridTransformsTest, PrismClosedFormMatchesSummedDipoles) {
    const Prism b{-20, 30, -10, 15, 40, 70};
    const Vec f = Unit(60, 10);
    constexpr int n = 40;  // midpoint rule, error ~ (cell / distance)^2 / 24
    for (const Vec p : {Vec{0, 0, 0}, Vec{45, -30, -5}}) {
        double sum = 0;
        const double dx = (b.X2 - b.X1) / n, dy = (b.Y2 - b.Y1) / n, dz = (b.Z2 - b.Z1) / n;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) {
                    const Vec q{b.X1 + (i + 0.5) * dx, b.Y1 + (j + 0.5) * dy,
                                b.Z1 + (k + 0.5) * dz};
                    sum += Anomaly(PointTensor(q, p), f, f, dx * dy * dz);
                }
        EXPECT_NEAR(Anomaly(PrismTensor(b, p), f, f, 1.0), sum, 1e-3 * std::abs(sum));
    }
}

struct Source {
    const char* Name;
    Field (*Make)(const Vec&, const Vec&);
};
const Source kSources[] = {{"dipole", Dipole}, {"prism", PrismField}};

// Upward continuation within 0.01 % of the maximum; first vertical derivative (positive down)
// within 0.5 % RMS of its maximum.
TEST(GridTransformsTest, ContinuationAndVerticalDerivative) {
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.Name);
        const Vec dir = Unit(60, 10);
        const Field field = s.Make(dir, dir);
        const GridData obs = Sample(field);
        TransformParams up;
        up.Op = TransformOp::Upward;
        up.Height = 20.0;
        const Misfit mu = Compare(Transform(obs, up), Sample([&](Vec p) {
                                      return field({p.X, p.Y, -20.0});
                                  }));
        EXPECT_LT(mu.Max, 1e-4 * mu.Peak);

        TransformParams vd;
        vd.Op = TransformOp::VerticalDerivative;
        const Misfit mv =
            Compare(Transform(obs, vd), Sample([&](Vec p) { return Derivative(field, p, 2); }));
        EXPECT_LT(mv.Rms, 5e-3 * mv.Peak);
    }
}

// Reduction to the pole of induced anomalies within 0.5 % of the maximum.
TEST(GridTransformsTest, ReductionToThePole) {
    const Vec pole = Unit(90, 0);
    for (const Source& s : kSources)
        for (const double incl : {60.0, -45.0, 20.0}) {
            SCOPED_TRACE(std::string(s.Name) + " at " + std::to_string(incl));
            const Vec dir = Unit(incl, 12.0);
            TransformParams p;
            p.Op = TransformOp::ReduceToPole;
            p.FieldInclination = incl;
            p.FieldDeclination = 12.0;
            const Misfit m =
                Compare(Transform(Sample(s.Make(dir, dir)), p), Sample(s.Make(pole, pole)));
            EXPECT_LT(m.Max, 5e-3 * m.Peak);
        }
}

// Total gradient within 1 % RMS of its maximum; tilt within 0.05 rad wherever the total
// gradient exceeds 1 % of its maximum; the horizontal derivatives on the way.
TEST(GridTransformsTest, GradientProducts) {
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.Name);
        const Vec dir = Unit(-45, 20);
        const Field field = s.Make(dir, dir);
        const GridData obs = Sample(field);
        auto grad = [&](int axis) {
            return Sample([&, axis](Vec p) { return Derivative(field, p, axis); });
        };
        const GridData gx = grad(0), gy = grad(1), gz = grad(2);
        GridData tga = gx, tilt = gx;
        for (std::size_t i = 0; i < tga.Values.size(); ++i) {
            const double h = std::hypot(gx.Values[i], gy.Values[i]);
            tga.Values[i] = std::hypot(h, gz.Values[i]);
            tilt.Values[i] = std::atan2(gz.Values[i], h);
        }
        TransformParams p;
        for (auto [op, want] : {std::pair{TransformOp::DerivativeEast, &gx},
                                std::pair{TransformOp::DerivativeNorth, &gy},
                                std::pair{TransformOp::TotalGradient, &std::as_const(tga)}}) {
            p.Op = op;
            const Misfit m = Compare(Transform(obs, p), *want);
            EXPECT_LT(m.Rms, 1e-2 * m.Peak) << TransformOpName(op);
        }
        p.Op = TransformOp::Tilt;
        const GridData got = Transform(obs, p);
        const double floor = 0.01 * Compare(tga, tga).Peak;
        double worst = 0;
        for (int r = kEdge; r < kNodes - kEdge; ++r)
            for (int c = kEdge; c < kNodes - kEdge; ++c)
                if (tga.At(r, c) > floor)
                    worst = std::max(worst, std::abs(got.At(r, c) - tilt.At(r, c)));
        EXPECT_LT(worst, 0.05);
    }
}

// Blank nodes come back blank, the data nodes of a continued field stay close to the exact
// answer, and a grid of nothing or bad parameters is refused with a reason.
TEST(GridTransformsTest, BlanksAndRefusals) {
    const Vec dir = Unit(60, 10);
    const Field field = Dipole(dir, dir);
    GridData obs = Sample(field);
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 40 - r; ++c) obs.At(r, c) = std::nan("");  // a blank corner
    TransformParams up;
    up.Op = TransformOp::Upward;
    up.Height = 10.0;
    const GridData got = Transform(obs, up);
    const GridData want = Sample([&](Vec p) { return field({p.X, p.Y, -10.0}); });
    for (std::size_t i = 0; i < got.Values.size(); ++i)
        EXPECT_EQ(std::isnan(got.Values[i]), std::isnan(obs.Values[i]));
    EXPECT_LT(std::abs(got.At(100, 100) - want.At(100, 100)), 1e-3 * std::abs(want.At(100, 100)));

    GridData out;
    GridData empty = obs;
    std::fill(empty.Values.begin(), empty.Values.end(), std::nan(""));
    EXPECT_NE(TransformGrid(empty, up, out), "");
    GridData tiny = obs;
    tiny.Rows = 2;
    EXPECT_NE(TransformGrid(tiny, up, out), "");
    TransformParams bad[3];
    bad[0].Height = -5.0;
    bad[1].Op = TransformOp::VerticalDerivative;
    bad[1].Order = 0;
    bad[2].Op = TransformOp::ReduceToPole;
    bad[2].FieldInclination = 95.0;
    for (const TransformParams& p : bad) EXPECT_NE(TransformGrid(obs, p, out), "");
    EXPECT_EQ(TransformGrid(obs, up, out, [](double) { return false; }), "cancelled");
}

// White noise reduced to the pole at low inclinations, down to the equator where the plain
// filter is infinite along the declination: the gain stays bounded, so no stripes grow out of it.
TEST(GridTransformsTest, LowLatitudeReductionDoesNotStripe) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    GridData g = Sample([&](const Vec&) { return noise(random); });
    for (const double incl : {20.0, -20.0, 5.0, 0.0}) {
        TransformParams p;
        p.Op = TransformOp::ReduceToPole;
        p.FieldInclination = incl;
        p.FieldDeclination = 30.0;
        const GridData out = Transform(g, p);
        double sum = 0;
        for (double v : out.Values) sum += v * v;
        EXPECT_LT(std::sqrt(sum / out.Values.size()), 10.0) << incl;  // input RMS 1
    }
}

// A transform of a derivative grid is labelled in its own unit, not the total field's.
TEST(GridTransformsTest, UnitsFollowTheInputGrid) {
    struct Case {
        TransformOp op;
        int order;
        const char* input;
        const char* unit;
    };
    const Case cases[] = {
        {TransformOp::Upward, 1, "nT", "nT"},
        {TransformOp::Upward, 1, "nT/m", "nT/m"},
        {TransformOp::ReduceToPole, 1, "", "nT"},
        {TransformOp::VerticalDerivative, 1, "nT", "nT/m"},
        {TransformOp::VerticalDerivative, 2, "nT", "nT/m^2"},
        {TransformOp::VerticalDerivative, 1, "nT/m", "nT/m^2"},
        {TransformOp::DerivativeEast, 1, "nT/m^2", "nT/m^3"},
        {TransformOp::TotalGradient, 1, "nT/m", "nT/m^2"},
        {TransformOp::TotalGradient, 1, "counts", "counts/m"},
        {TransformOp::Tilt, 1, "nT/m", "rad"},
        {TransformOp::MicroLevel, 1, "nT/m", ""},
    };
    for (const Case& c : cases) {
        TransformParams p;
        p.Op = c.op;
        p.Order = c.order;
        EXPECT_EQ(TransformUnit(p, c.input), c.unit) << TransformTitle(p) << " of " << c.input;
    }
}

TEST(GridTransformsTest, PaddingIsAQuarterPerSideAndFactorsWell) {
    for (int n : {4, 100, 200, 511, 4096}) {
        const int m = PaddedSize(n);
        EXPECT_GE(m, n + 2 * static_cast<int>(std::ceil(n * kPadFraction))) << n;
        int rest = m;
        for (int f : {2, 3, 5, 7})
            while (rest % f == 0) rest /= f;
        EXPECT_EQ(rest, 1) << m;
    }
}

}  // namespace
}  // namespace kv
