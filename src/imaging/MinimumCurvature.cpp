// Continuous curvature splines in tension (Smith and Wessel 1990, Geophysics 55, 293-305), as in
// GMT's `surface`: the grid u solves (1 - T) del^4 u - T del^2 u = 0 away from the data, with the
// edge conditions (1 - T) d2u/dn2 + T du/dn = 0, d(del^2 u)/dn = 0 and d2u/dxdy = 0 at corners,
// and each node that holds a datum passes through it.
//
// Notation: grid units (one node step per axis), e2 = (StepEast / StepNorth)^2 weighs the north
// differences; T the tension; u(r, c) the node values with two rows of ghost nodes around the
// grid that carry the edge conditions. Steps:
//   1. block mean: one mean position and value per cell centred on a node;
//   2. the best-fitting plane is removed (it satisfies the interior equation, not the tension
//      edge condition) and added back at the end;
//   3. lattice levels from a stride of 2^k nodes down to 1: each level starts from the coarser
//      one (bilinear), then successive over-relaxation until no node moves more than the limit;
//      a datum off its node enters through a first-order Taylor expansion about the node;
//   4. optional blanking of nodes far from every datum.
// Two threads relax alternate bands of rows: a band's 13-node stencil reaches two rows, so bands
// of at least two rows never read what the other thread is writing, and the result does not
// depend on the thread timing.
#include "imaging/MinimumCurvature.h"

#include <Eigen/Dense>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <thread>

namespace kv {

namespace {

constexpr double kOverRelaxation = 1.4;  // GMT's; faster than Gauss-Seidel, still stable
constexpr int kMinIntervals = 8;         // a coarser lattice than this carries no shape
constexpr int kBandRows = 16;            // >= 2: the stencil reaches two rows
constexpr int kGhost = 2;
constexpr int kThreads = 2;
constexpr auto kProgressInterval = std::chrono::milliseconds(30);

struct Datum {
    double A = 0, B = 0;  // offset from the node east and north, grid units (|A|, |B| <= 0.5)
    double Value = 0;
    bool Present = false;
};

// One level: the node array with ghosts and the data of its nodes.
struct Level {
    int Rows = 0, Cols = 0, Stride = 1, Width = 0;
    std::vector<double> U;
    std::vector<Datum> Data;  // Rows x Cols
    double& At(int r, int c) {
        return U[static_cast<std::size_t>(r + kGhost) * Width + c + kGhost];
    }
    double At(int r, int c) const {
        return U[static_cast<std::size_t>(r + kGhost) * Width + c + kGhost];
    }
};

struct Plane {
    double A = 0, B = 0, C = 0;  // value = A + B x + C y, x and y in fine grid units
    double At(double x, double y) const { return A + B * x + C * y; }
};

Plane FitPlane(const std::vector<ScatteredPoint>& pts, const Lattice& g, double& rms) {
    Eigen::Matrix3d m = Eigen::Matrix3d::Zero();
    Eigen::Vector3d v = Eigen::Vector3d::Zero();
    for (const auto& p : pts) {
        const Eigen::Vector3d row(1.0, (p.East - g.East0) / g.StepEast,
                                  (p.North - g.North0) / g.StepNorth);
        m += row * row.transpose();
        v += row * p.Value;
    }
    Plane plane;
    if (pts.size() >= 3 && std::abs(m.determinant()) > 1e-12 * m.trace() * m.trace() * m.trace()) {
        const Eigen::Vector3d s = m.ldlt().solve(v);
        plane = {s[0], s[1], s[2]};
    } else {
        plane.A = v[0] / std::max(1.0, m(0, 0));
    }
    double sum = 0;
    for (const auto& p : pts) {
        const double d =
            p.Value - plane.At((p.East - g.East0) / g.StepEast, (p.North - g.North0) / g.StepNorth);
        sum += d * d;
    }
    rms = pts.empty() ? 0.0 : std::sqrt(sum / pts.size());
    return plane;
}

// The data of a level: for each node the nearest point (residual from the plane).
void AssignData(Level& lv, const std::vector<ScatteredPoint>& pts, const std::vector<double>& res,
                const Lattice& g) {
    lv.Data.assign(static_cast<std::size_t>(lv.Rows) * lv.Cols, Datum{});
    std::vector<double> best(lv.Data.size(), 1e300);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double x = (pts[i].East - g.East0) / (g.StepEast * lv.Stride);
        const double y = (pts[i].North - g.North0) / (g.StepNorth * lv.Stride);
        const int c = std::clamp(static_cast<int>(std::lround(x)), 0, lv.Cols - 1);
        const int r = std::clamp(static_cast<int>(std::lround(y)), 0, lv.Rows - 1);
        const double a = std::clamp(x - c, -0.5, 0.5), b = std::clamp(y - r, -0.5, 0.5);
        const std::size_t k = static_cast<std::size_t>(r) * lv.Cols + c;
        if (a * a + b * b < best[k]) {
            best[k] = a * a + b * b;
            lv.Data[k] = {a, b, res[i], true};
        }
    }
}

// Edge conditions written into the ghost nodes (grid units along each axis).
void UpdateGhosts(Level& lv, double tension, double e2) {
    const int R = lv.Rows, C = lv.Cols;
    // (1 - T) d2u/dn2 + T du/dn = 0: u(-1) = (4 (1 - T) u(0) + (3T - 2) u(1)) / (2 - T).
    const double k0 = 4.0 * (1.0 - tension) / (2.0 - tension);
    const double k1 = (3.0 * tension - 2.0) / (2.0 - tension);
    for (int r = 0; r < R; ++r) {
        lv.At(r, -1) = k0 * lv.At(r, 0) + k1 * lv.At(r, 1);
        lv.At(r, C) = k0 * lv.At(r, C - 1) + k1 * lv.At(r, C - 2);
    }
    for (int c = 0; c < C; ++c) {
        lv.At(-1, c) = k0 * lv.At(0, c) + k1 * lv.At(1, c);
        lv.At(R, c) = k0 * lv.At(R - 1, c) + k1 * lv.At(R - 2, c);
    }
    // d2u/dxdy = 0 at the corners.
    lv.At(-1, -1) = lv.At(-1, 1) + lv.At(1, -1) - lv.At(1, 1);
    lv.At(-1, C) = lv.At(-1, C - 2) + lv.At(1, C) - lv.At(1, C - 2);
    lv.At(R, -1) = lv.At(R, 1) + lv.At(R - 2, -1) - lv.At(R - 2, 1);
    lv.At(R, C) = lv.At(R, C - 2) + lv.At(R - 2, C) - lv.At(R - 2, C - 2);
    // d(del^2 u)/dn = 0: the Laplacians one node inside and one outside the edge agree.
    const double ex = 2.0 * (1.0 + e2), ey = 2.0 * (1.0 + 1.0 / e2);
    for (int r = 0; r < R; ++r) {
        lv.At(r, -2) =
            lv.At(r, 2) + ex * (lv.At(r, -1) - lv.At(r, 1)) +
            e2 * (lv.At(r + 1, 1) + lv.At(r - 1, 1) - lv.At(r + 1, -1) - lv.At(r - 1, -1));
        lv.At(r, C + 1) =
            lv.At(r, C - 3) + ex * (lv.At(r, C) - lv.At(r, C - 2)) +
            e2 * (lv.At(r + 1, C - 2) + lv.At(r - 1, C - 2) - lv.At(r + 1, C) - lv.At(r - 1, C));
    }
    for (int c = 0; c < C; ++c) {
        lv.At(-2, c) =
            lv.At(2, c) + ey * (lv.At(-1, c) - lv.At(1, c)) +
            (lv.At(1, c + 1) + lv.At(1, c - 1) - lv.At(-1, c + 1) - lv.At(-1, c - 1)) / e2;
        lv.At(R + 1, c) =
            lv.At(R - 3, c) + ey * (lv.At(R, c) - lv.At(R - 2, c)) +
            (lv.At(R - 2, c + 1) + lv.At(R - 2, c - 1) - lv.At(R, c + 1) - lv.At(R, c - 1)) / e2;
    }
}

// Coefficients of the interior equation, solved for the centre node.
struct Stencil {
    double X1, X2, Y1, Y2, D, Centre;  // neighbour weights and 1 / centre weight
    Stencil(double t, double e2) {
        const double b = 1.0 - t;
        // del^4: x+-1 -4(1+e2), x+-2 1, y+-1 -4e2(1+e2), y+-2 e2^2, diagonals 2e2, centre
        // 6 + 8e2 + 6e2^2; del^2: x+-1 1, y+-1 e2, centre -2(1+e2).
        X1 = -(b * (-4.0 * (1.0 + e2)) - t);
        Y1 = -(b * (-4.0 * e2 * (1.0 + e2)) - t * e2);
        X2 = -b;
        Y2 = -b * e2 * e2;
        D = -b * 2.0 * e2;
        Centre = 1.0 / (b * (6.0 + 8.0 * e2 + 6.0 * e2 * e2) + t * 2.0 * (1.0 + e2));
    }
};

// One node's new value: the datum's Taylor condition where one lies, else the interior equation.
inline double NodeValue(const Level& lv, const Stencil& s, int r, int c) {
    const std::size_t w = lv.Width;
    const double* u = &lv.U[static_cast<std::size_t>(r + kGhost) * w + c + kGhost];
    const Datum& d = lv.Data[static_cast<std::size_t>(r) * lv.Cols + c];
    if (d.Present) {
        // First-order Taylor condition with central slopes: the neighbours' gains sum to
        // |A| + |B| <= 1, so the data nodes never amplify a disturbance of their neighbours.
        return d.Value - d.A * (u[1] - u[-1]) / 2 - d.B * (u[w] - u[-w]) / 2;
    }
    const double sum = s.X1 * (u[1] + u[-1]) + s.Y1 * (u[w] + u[-w]) + s.X2 * (u[2] + u[-2]) +
                       s.Y2 * (u[2 * w] + u[-2 * w]) +
                       s.D * (u[w + 1] + u[w - 1] + u[1 - w] + u[-1 - w]);
    return sum * s.Centre;
}

double RelaxBand(Level& lv, const Stencil& s, int band) {
    double change = 0.0;
    const int r1 = std::min(lv.Rows, (band + 1) * kBandRows);
    for (int r = band * kBandRows; r < r1; ++r)
        for (int c = 0; c < lv.Cols; ++c) {
            double& u = lv.At(r, c);
            const double target = NodeValue(lv, s, r, c);
            const bool datum = lv.Data[static_cast<std::size_t>(r) * lv.Cols + c].Present;
            const double next = datum ? target : u + kOverRelaxation * (target - u);
            change = std::max(change, std::abs(next - u));
            u = next;
        }
    return change;
}

struct RelaxResult {
    int Iterations = 0;
    double Change = 0;
    bool Cancelled = false;
};

// Over-relaxes a level until the largest change is within the limit, on two threads.
RelaxResult Relax(Level& lv, double tension, double e2, double limit, int maxIterations,
                  const std::function<bool()>& keepGoing) {
    const Stencil s(tension, e2);
    const int bands = (lv.Rows + kBandRows - 1) / kBandRows;
    double changes[kThreads] = {0, 0};
    RelaxResult result;
    bool stop = false;
    std::atomic<bool> cancel{false};
    int phase = 0;
    UpdateGhosts(lv, tension, e2);
    auto done = [&]() noexcept {
        if (phase++ % 2 == 0) return;  // between the even and the odd bands
        UpdateGhosts(lv, tension, e2);
        result.Change = std::max(changes[0], changes[1]);
        changes[0] = changes[1] = 0;
        ++result.Iterations;
        if (result.Change <= limit || result.Iterations >= maxIterations) stop = true;
        if (cancel) stop = result.Cancelled = true;
    };
    std::barrier sync(kThreads, done);
    // Progress is told from the calling thread (t = 0) only, at most every kProgressInterval.
    auto lastTold = std::chrono::steady_clock::time_point{};  // the first sweep tells
    auto work = [&](int t) {
        while (!stop) {
            for (int parity = 0; parity < 2; ++parity) {
                for (int b = parity + 2 * t; b < bands; b += 2 * kThreads)
                    changes[t] = std::max(changes[t], RelaxBand(lv, s, b));
                if (t == 0 && parity == 0 &&
                    std::chrono::steady_clock::now() - lastTold > kProgressInterval) {
                    lastTold = std::chrono::steady_clock::now();
                    if (!keepGoing()) cancel = true;
                }
                sync.arrive_and_wait();
            }
        }
    };
    std::thread helper(work, 1);
    work(0);
    helper.join();
    return result;
}

// The next finer level from a coarser one: shared nodes copied, the others bilinear.
void Refine(const Level& coarse, Level& fine) {
    for (int r = 0; r < fine.Rows; ++r)
        for (int c = 0; c < fine.Cols; ++c) {
            const double y = std::min(r / 2.0, coarse.Rows - 1.0);
            const double x = std::min(c / 2.0, coarse.Cols - 1.0);
            const int r0 = std::min(static_cast<int>(y), coarse.Rows - 2);
            const int c0 = std::min(static_cast<int>(x), coarse.Cols - 2);
            const double fy = y - r0, fx = x - c0;
            fine.At(r, c) =
                (1 - fy) * ((1 - fx) * coarse.At(r0, c0) + fx * coarse.At(r0, c0 + 1)) +
                fy * ((1 - fx) * coarse.At(r0 + 1, c0) + fx * coarse.At(r0 + 1, c0 + 1));
        }
}

Level MakeLevel(const Lattice& g, int stride) {
    Level lv;
    lv.Stride = stride;
    lv.Rows = (g.Rows - 1) / stride + 1;
    lv.Cols = (g.Cols - 1) / stride + 1;
    lv.Width = lv.Cols + 2 * kGhost;
    lv.U.assign(static_cast<std::size_t>(lv.Rows + 2 * kGhost) * lv.Width, 0.0);
    return lv;
}

int CoarsestStride(const Lattice& g) {
    int s = 1;
    while ((g.Rows - 1) / (2 * s) >= kMinIntervals && (g.Cols - 1) / (2 * s) >= kMinIntervals)
        s *= 2;
    return s;
}

// Blank nodes farther than `distance` (m) from every node holding a datum: two-pass chamfer
// distance (3-4 weights, within 8 % of Euclidean) in units of the smaller step.
void BlankFar(const Level& fine, const Lattice& g, double distance, GridData& out) {
    const double unit = std::min(g.StepEast, g.StepNorth);
    const double wx = g.StepEast / unit, wy = g.StepNorth / unit, wd = std::hypot(wx, wy);
    std::vector<double> d(fine.Data.size(), 1e300);
    for (std::size_t i = 0; i < d.size(); ++i)
        if (fine.Data[i].Present) d[i] = 0.0;
    const int R = fine.Rows, C = fine.Cols;
    auto at = [&](int r, int c) -> double& { return d[static_cast<std::size_t>(r) * C + c]; };
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            double& v = at(r, c);
            if (c > 0) v = std::min(v, at(r, c - 1) + wx);
            if (r > 0) v = std::min(v, at(r - 1, c) + wy);
            if (r > 0 && c > 0) v = std::min(v, at(r - 1, c - 1) + wd);
            if (r > 0 && c + 1 < C) v = std::min(v, at(r - 1, c + 1) + wd);
        }
    for (int r = R - 1; r >= 0; --r)
        for (int c = C - 1; c >= 0; --c) {
            double& v = at(r, c);
            if (c + 1 < C) v = std::min(v, at(r, c + 1) + wx);
            if (r + 1 < R) v = std::min(v, at(r + 1, c) + wy);
            if (r + 1 < R && c + 1 < C) v = std::min(v, at(r + 1, c + 1) + wd);
            if (r + 1 < R && c > 0) v = std::min(v, at(r + 1, c - 1) + wd);
        }
    for (std::size_t i = 0; i < d.size(); ++i)
        if (d[i] * unit > distance) out.Values[i] = std::nan("");
}

}  // namespace

std::vector<ScatteredPoint> BlockMean(const std::vector<ScatteredPoint>& points, const Lattice& g) {
    struct Sum {
        double E = 0, N = 0, V = 0;
        int Count = 0;
    };
    std::vector<Sum> cells(static_cast<std::size_t>(g.Rows) * g.Cols);
    for (const auto& p : points) {
        const double x = (p.East - g.East0) / g.StepEast, y = (p.North - g.North0) / g.StepNorth;
        if (!(x >= -0.5 && x < g.Cols - 0.5 && y >= -0.5 && y < g.Rows - 0.5)) continue;
        if (!std::isfinite(p.Value)) continue;
        Sum& s = cells[static_cast<std::size_t>(std::lround(y)) * g.Cols + std::lround(x)];
        s.E += p.East, s.N += p.North, s.V += p.Value, ++s.Count;
    }
    std::vector<ScatteredPoint> means;
    for (const Sum& s : cells)
        if (s.Count) means.push_back({s.E / s.Count, s.N / s.Count, s.V / s.Count});
    return means;
}

std::string MinimumCurvatureGrid(const std::vector<ScatteredPoint>& points, const Lattice& g,
                                 const MinCurvParams& params, GridData& out, MinCurvReport* report,
                                 const ProgressFn& progress) {
    if (g.Rows < 4 || g.Cols < 4) return "The grid needs at least 4 x 4 nodes.";
    if (!(g.StepEast > 0) || !(g.StepNorth > 0)) return "The grid spacing must be positive.";
    if (!(params.Tension >= 0.0 && params.Tension <= 1.0))
        return "The tension must lie between 0 and 1.";
    const std::vector<ScatteredPoint> means = BlockMean(points, g);
    if (means.empty()) return "No data point lies on the grid.";

    double rms = 0.0;
    const Plane plane = FitPlane(means, g, rms);
    std::vector<double> residual(means.size());
    for (std::size_t i = 0; i < means.size(); ++i)
        residual[i] = means[i].Value - plane.At((means[i].East - g.East0) / g.StepEast,
                                                (means[i].North - g.North0) / g.StepNorth);
    // A datum-free change this small moves nothing a map shows; an exact plane still stops.
    const double limit = std::max(params.ConvergenceShare * rms, 1e-12);
    const double e2 = (g.StepEast / g.StepNorth) * (g.StepEast / g.StepNorth);

    MinCurvReport rep;
    rep.Limit = limit;
    const int coarsest = CoarsestStride(g);
    int levelCount = 0;
    for (int s = coarsest; s >= 1; s /= 2) ++levelCount;
    Level level;
    for (int s = coarsest, done = 0; s >= 1; s /= 2, ++done) {
        Level next = MakeLevel(g, s);
        if (s != coarsest) Refine(level, next);
        AssignData(next, means, residual, g);
        const auto keepGoing = [&, done] { return Report(progress, (done + 0.5) / levelCount); };
        const RelaxResult r =
            Relax(next, params.Tension, e2, limit, params.MaxIterations, keepGoing);
        if (r.Cancelled) return "cancelled";
        rep.Iterations += r.Iterations;
        rep.LastChange = r.Change;
        ++rep.Levels;
        level = std::move(next);
    }

    GridData result;
    result.Rows = g.Rows;
    result.Cols = g.Cols;
    result.StepEast = g.StepEast;
    result.StepNorth = g.StepNorth;
    result.Values.resize(static_cast<std::size_t>(g.Rows) * g.Cols);
    for (int r = 0; r < g.Rows; ++r)
        for (int c = 0; c < g.Cols; ++c) result.At(r, c) = level.At(r, c) + plane.At(c, r);
    if (params.BlankDistance > 0) BlankFar(level, g, params.BlankDistance, result);
    if (!Report(progress, 1.0)) return "cancelled";
    out = std::move(result);
    if (report) *report = rep;
    return {};
}

}  // namespace kv
