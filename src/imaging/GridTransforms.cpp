// Wavenumber-domain filtering of potential-field grids (Blakely 1995, "Potential Theory in
// Gravity and Magnetic Applications", ch. 12; Gunn 1975). The grid is made periodic by padding
// with its edge values tapered to zero (cosine roll-off), transformed with FFTW's real-to-complex
// 2-D FFT, multiplied by the filter's response and transformed back.
//
// Notation: x east, y north, z down; k = (kx, ky) the wavenumber (rad/m) in FFTW's forward
// convention exp(-i k.x), so d/dx <-> i kx and, for a field harmonic above its sources,
// d/dz <-> |k| (the field grows toward the sources).
//   upward continuation by h:    exp(-h |k|)                                (Blakely 12.14)
//   vertical derivative order n: |k|^n
//   reduction to the pole:       1 / (theta_m theta_f), theta = d_z + i (d_x kx + d_y ky)/|k|
//                                for the unit vectors d of magnetisation and field (Baranov 1957),
//                                stabilised as conj(T) |T|^2 / (|T|^4 + a^2), a = kRtpStabilisation
//   total gradient amplitude:    sqrt(Tx^2 + Ty^2 + Tz^2)       (Nabighian 1972; Roest et al. 1992)
//   tilt:                        atan(Tz / sqrt(Tx^2 + Ty^2))           (Miller and Singh 1994)
//   micro-levelling:             1 - S(k), S the stripe share (imaging/Decorrugation.cpp)
#include "imaging/GridTransforms.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/HugePages.h"
#include "common/Stretches.h"

namespace kv {

namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.141592653589793;
constexpr double kDegree = kPi / 180.0;

// Floor under |T|^2 = |theta_m theta_f|^2 of a second-order Wiener form: the gain peaks at
// 3^(3/4) / (4 sqrt(a)) = 25.5, which keeps noise along the declination from striping near the
// magnetic equator, while at 20 deg inclination (|T|^2 >= sin^4 20 deg = 0.0137 for induced
// magnetisation) the worst wavenumbers lose only (a / 0.0137)^2 = 0.13 %.
constexpr double kRtpStabilisation = 5e-4;
constexpr int kFftThreads = 2;
constexpr int kMinNodes = 4;  // a shorter axis has no wavenumber content to speak of

std::mutex& PlannerMutex() {
    static std::mutex m;  // FFTW's planner is not thread-safe
    return m;
}

void EnsureFftwThreads() {
    static std::once_flag once;
    std::call_once(once, [] { fftw_init_threads(); });
}

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kRowsPerStretch = 64;  // rows of work worth a thread of their own

struct BufferFree {
    void operator()(double* p) const { std::free(p); }
};

// A padded 4096-node grid is 300 MB: on huge pages it takes 150 page faults instead of 75 000,
// which on this kind of machine cost more than the FFT itself.
double* AllocateOnHugePages(std::size_t count) {
    const std::size_t bytes = (count * sizeof(double) + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, bytes);
    AdviseHugePages(p, bytes);
    return static_cast<double*>(p);
}

// Vector of `count` values whose pages are asked for as huge pages before they are first touched.
std::vector<double> HugePageVector(std::size_t count, double value) {
    std::vector<double> v;
    v.reserve(count);
    AdviseHugePages(v.data(), count * sizeof(double));
    v.assign(count, value);
    return v;
}

// Calls `work(row)` for rows [0, rows) on both cores.
template <typename Fn>
void ForEachRow(int rows, Fn&& work) {
    ForEachStretch(static_cast<std::size_t>(rows), kRowsPerStretch,
                   [&](std::size_t begin, std::size_t end) {
                       for (std::size_t r = begin; r < end; ++r) work(static_cast<int>(r));
                   });
}

// One padded grid in FFTW's in-place real-to-complex layout: each row of Nx reals is followed by
// two spare values, so it holds Nx / 2 + 1 complex numbers after the forward transform.
class PaddedBuffer {
public:
    PaddedBuffer(int ny, int nx)
        : ny_(ny),
          nx_(nx),
          stride_(2 * (nx / 2 + 1)),
          data_(AllocateOnHugePages(static_cast<std::size_t>(ny) * stride_)) {}
    bool Ok() const { return data_ != nullptr; }
    double* Row(int r) { return data_.get() + static_cast<std::size_t>(r) * stride_; }
    Complex* Spectrum() { return reinterpret_cast<Complex*>(data_.get()); }
    std::size_t SpectrumSize() const { return static_cast<std::size_t>(ny_) * (nx_ / 2 + 1); }
    int Ny() const { return ny_; }
    int Nx() const { return nx_; }
    int HalfX() const { return nx_ / 2 + 1; }

    void Transform(bool forward) {
        fftw_plan plan;
        {
            std::lock_guard<std::mutex> lock(PlannerMutex());
            fftw_plan_with_nthreads(kFftThreads);
            auto* c = reinterpret_cast<fftw_complex*>(data_.get());
            plan = forward ? fftw_plan_dft_r2c_2d(ny_, nx_, data_.get(), c, FFTW_ESTIMATE)
                           : fftw_plan_dft_c2r_2d(ny_, nx_, c, data_.get(), FFTW_ESTIMATE);
        }
        fftw_execute(plan);
        std::lock_guard<std::mutex> lock(PlannerMutex());
        fftw_destroy_plan(plan);
    }

private:
    int ny_, nx_, stride_;
    std::unique_ptr<double, BufferFree> data_;
};

// Cosine roll-off from 1 at the grid edge to 0 where the pads of both sides meet.
double Taper(int distance, int pad) {
    if (distance <= 0) return 1.0;
    return 0.5 * (1.0 + std::cos(kPi * std::min(distance, pad) / pad));
}

struct Padding {
    int Left = 0, Bottom = 0;  // nodes before the grid on each axis
    int RightPad = 0, TopPad = 0;
};

// The filled grid minus its mean goes into the buffer; the pad takes the nearest edge node,
// tapered toward the seam. Source index (clamped to the grid) and taper weight of every padded
// index along one axis.
void AxisPlan(int n, int padded, int before, int after, std::vector<int>& index,
              std::vector<double>& weight) {
    index.resize(padded);
    weight.resize(padded);
    for (int i = 0; i < padded; ++i) {
        const int g = i - before;
        index[i] = std::clamp(g, 0, n - 1);
        weight[i] = g < 0 ? Taper(-g, before) : Taper(g - (n - 1), after);
    }
}

void FillPadded(const GridData& g, double mean, const Padding& p, PaddedBuffer& buf) {
    std::vector<int> rowOf, colOf;
    std::vector<double> wy, wx;
    AxisPlan(g.Rows, buf.Ny(), p.Bottom, p.TopPad, rowOf, wy);
    AxisPlan(g.Cols, buf.Nx(), p.Left, p.RightPad, colOf, wx);
    ForEachRow(buf.Ny(), [&](int r) {
        const double* source = &g.Values[static_cast<std::size_t>(rowOf[r]) * g.Cols];
        double* row = buf.Row(r);
        for (int c = 0; c < buf.Nx(); ++c) row[c] = (source[colOf[c]] - mean) * wx[c] * wy[r];
    });
}

// Wavenumber (rad/m) of FFT index i on an axis of n nodes spaced `step` m.
double Wavenumber(int i, int n, double step) {
    const int signedIndex = i <= n / 2 ? i : i - n;
    return 2.0 * kPi * signedIndex / (n * step);
}

// Unit vector (east, north, down) of a direction given by inclination and declination (deg).
struct Direction {
    double East, North, Down;
};
Direction UnitVector(double inclinationDeg, double declinationDeg) {
    const double ci = std::cos(inclinationDeg * kDegree);
    return {ci * std::sin(declinationDeg * kDegree), ci * std::cos(declinationDeg * kDegree),
            std::sin(inclinationDeg * kDegree)};
}

Complex Theta(const Direction& d, double kx, double ky, double k) {
    return {d.Down, (d.East * kx + d.North * ky) / k};
}

// The filter's response at one wavenumber for the single-output operations.
class Response {
public:
    explicit Response(const TransformParams& p)
        : p_(p),
          field_(UnitVector(p.FieldInclination, p.FieldDeclination)),
          mag_(p.Remanent ? UnitVector(p.MagInclination, p.MagDeclination) : field_) {}

    Complex operator()(double kx, double ky, double k) const {
        switch (p_.Op) {
            case TransformOp::Upward:
                return std::exp(-p_.Height * k);
            case TransformOp::VerticalDerivative:
                return p_.Order == 1 ? k : std::pow(k, p_.Order);
            case TransformOp::DerivativeEast:
                return {0.0, kx};
            case TransformOp::DerivativeNorth:
                return {0.0, ky};
            case TransformOp::ReduceToPole: {
                if (k == 0.0) return 1.0;
                const Complex t = Theta(mag_, kx, ky, k) * Theta(field_, kx, ky, k);
                const double t2 = std::norm(t);
                return std::conj(t) * t2 / (t2 * t2 + kRtpStabilisation * kRtpStabilisation);
            }
            case TransformOp::MicroLevel:
                return 1.0 - StripeResponse(p_.Decorrugation, kx, ky);
            default:
                return 0.0;
        }
    }

private:
    TransformParams p_;
    Direction field_, mag_;
};

// Multiplies `from` by a response into `to` (which may be `from`).
template <typename Fn>
void ApplyResponse(PaddedBuffer& from, PaddedBuffer& to, double stepE, double stepN, Fn&& fn) {
    const int ny = from.Ny(), nx = from.Nx(), hx = from.HalfX();
    const Complex* s = from.Spectrum();
    Complex* d = to.Spectrum();
    std::vector<double> kxOf(hx);
    for (int j = 0; j < hx; ++j) kxOf[j] = Wavenumber(j, nx, stepE);
    ForEachRow(ny, [&](int i) {
        const double ky = Wavenumber(i, ny, stepN);
        const std::size_t row = static_cast<std::size_t>(i) * hx;
        for (int j = 0; j < hx; ++j) {
            const double kx = kxOf[j];
            d[row + j] = s[row + j] * fn(kx, ky, std::sqrt(kx * kx + ky * ky));
        }
    });
}

// The grid part of an inverse-transformed buffer, scaled back, plus `offset`.
void Extract(PaddedBuffer& buf, const Padding& p, double offset, GridData& out) {
    const double scale = 1.0 / (static_cast<double>(buf.Nx()) * buf.Ny());
    ForEachRow(out.Rows, [&](int r) {
        const double* row = buf.Row(r + p.Bottom) + p.Left;
        double* to = &out.At(r, 0);
        for (int c = 0; c < out.Cols; ++c) to[c] = row[c] * scale + offset;
    });
}

std::string CheckInput(const GridData& in, const TransformParams& p) {
    if (in.Rows < kMinNodes || in.Cols < kMinNodes)
        return "The grid is too small to transform (at least " + std::to_string(kMinNodes) + " x " +
               std::to_string(kMinNodes) + " nodes).";
    if (in.Values.size() != static_cast<std::size_t>(in.Rows) * in.Cols)
        return "The grid's values do not match its size.";
    if (!(in.StepEast > 0) || !(in.StepNorth > 0) || !std::isfinite(in.StepEast) ||
        !std::isfinite(in.StepNorth))
        return "The grid spacing must be positive.";
    if (p.Op == TransformOp::Upward && !(p.Height >= 0 && std::isfinite(p.Height)))
        return "The continuation height must be zero or more metres.";
    if (p.Op == TransformOp::VerticalDerivative && (p.Order < 1 || p.Order > kMaxDerivativeOrder))
        return "The derivative order must be between 1 and " + std::to_string(kMaxDerivativeOrder) +
               ".";
    if (p.Op == TransformOp::ReduceToPole) {
        const double incl[] = {p.FieldInclination, p.Remanent ? p.MagInclination : 0.0};
        const double decl[] = {p.FieldDeclination, p.Remanent ? p.MagDeclination : 0.0};
        for (int i = 0; i < 2; ++i)
            if (!(std::abs(incl[i]) <= 90.0) || !std::isfinite(decl[i]))
                return "The inclination must lie between -90 and 90 degrees.";
    }
    if (p.Op == TransformOp::MicroLevel) return CheckDecorrugation(p.Decorrugation);
    return {};
}

bool HasData(const GridData& g) {
    return std::any_of(g.Values.begin(), g.Values.end(), [](double v) { return std::isfinite(v); });
}

double Mean(const GridData& g) {
    double sum = 0.0;
    for (double v : g.Values) sum += v;
    return sum / static_cast<double>(g.Values.size());
}

void Reblank(const GridData& in, GridData& out) {
    for (std::size_t i = 0; i < in.Values.size(); ++i)
        if (!std::isfinite(in.Values[i])) out.Values[i] = std::nan("");
}

bool MeanKept(TransformOp op) {
    return op == TransformOp::Upward || op == TransformOp::ReduceToPole ||
           op == TransformOp::MicroLevel;
}

// Total gradient and tilt: three derivatives from one forward spectrum. `out` first gathers the
// squared horizontal gradient, then takes the product.
void GradientProducts(PaddedBuffer& spectrum, const Padding& pad, double stepE, double stepN,
                      TransformOp op, GridData& out, const ProgressFn& progress, bool& cancelled) {
    PaddedBuffer work(spectrum.Ny(), spectrum.Nx());
    if (!work.Ok()) throw std::bad_alloc();
    const double scale = 1.0 / (static_cast<double>(work.Nx()) * work.Ny());
    for (int axis = 0; axis < 3; ++axis) {
        ApplyResponse(spectrum, work, stepE, stepN,
                      [axis](double kx, double ky, double k) -> Complex {
                          return axis == 0 ? Complex{0, kx} : axis == 1 ? Complex{0, ky} : k;
                      });
        work.Transform(false);
        ForEachRow(out.Rows, [&](int r) {
            const double* row = work.Row(r + pad.Bottom) + pad.Left;
            double* to = &out.At(r, 0);
            for (int c = 0; c < out.Cols; ++c) {
                const double d = row[c] * scale;
                if (axis == 0)
                    to[c] = d * d;
                else if (axis == 1)
                    to[c] += d * d;
                else if (op == TransformOp::TotalGradient)
                    to[c] = std::sqrt(to[c] + d * d);
                else
                    to[c] = std::atan2(d, std::sqrt(to[c]));
            }
        });
        if (!Report(progress, 0.3 + 0.2 * axis)) {
            cancelled = true;
            return;
        }
    }
}

}  // namespace

int PaddedSize(int n) {
    const int pad = static_cast<int>(std::ceil(n * kPadFraction));
    for (int m = n + 2 * pad;; ++m) {
        int rest = m;
        for (int f : {2, 3, 5, 7})
            while (rest % f == 0) rest /= f;
        if (rest == 1 && m % 2 == 0) return m;  // even: the real-to-complex layout stays simple
    }
}

void FillBlanks(GridData& g) {
    if (!HasData(g)) return;
    std::vector<std::size_t> blanks;
    for (std::size_t i = 0; i < g.Values.size(); ++i)
        if (!std::isfinite(g.Values[i])) blanks.push_back(i);
    if (blanks.empty()) return;
    // Start: inverse-distance mean of the nearest data along the row and the column (the mean of
    // all data where both are empty).
    const GridData source = g;
    double dataSum = 0.0;
    for (double v : g.Values)
        if (std::isfinite(v)) dataSum += v;
    const double dataMean = dataSum / static_cast<double>(g.Values.size() - blanks.size());
    for (std::size_t i : blanks) {
        const int r = static_cast<int>(i / g.Cols), c = static_cast<int>(i % g.Cols);
        double sw = 0.0, sv = 0.0;
        const int dirs[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        for (const auto& d : dirs)
            for (int s = 1;; ++s) {
                const int rr = r + s * d[0], cc = c + s * d[1];
                if (rr < 0 || rr >= g.Rows || cc < 0 || cc >= g.Cols) break;
                if (std::isfinite(source.At(rr, cc))) {
                    sw += 1.0 / s;
                    sv += source.At(rr, cc) / s;
                    break;
                }
            }
        g.Values[i] = sw > 0 ? sv / sw : dataMean;
    }
    // Relaxation toward the harmonic (minimum-gradient) surface through the data: a fixed number
    // of Gauss-Seidel sweeps over the blank nodes smooths the start without moving any datum.
    constexpr int kSweeps = 60;
    for (int sweep = 0; sweep < kSweeps; ++sweep)
        for (std::size_t i : blanks) {
            const int r = static_cast<int>(i / g.Cols), c = static_cast<int>(i % g.Cols);
            double sum = 0.0;
            int n = 0;
            if (r > 0) sum += g.At(r - 1, c), ++n;
            if (r + 1 < g.Rows) sum += g.At(r + 1, c), ++n;
            if (c > 0) sum += g.At(r, c - 1), ++n;
            if (c + 1 < g.Cols) sum += g.At(r, c + 1), ++n;
            g.Values[i] = sum / n;
        }
}

std::string TransformGrid(const GridData& in, const TransformParams& params, GridData& out,
                          const ProgressFn& progress) {
    if (std::string error = CheckInput(in, params); !error.empty()) return error;
    if (!HasData(in)) return "The grid holds no value to transform.";
    EnsureFftwThreads();

    // Micro-levelling leaves the data's best plane aside: a regional gradient across the lines
    // is constant along them, and its ramp cut off at the grid's edges would look like stripes.
    const GridPlane plane = params.Op == TransformOp::MicroLevel ? FitGridPlane(in) : GridPlane{};
    // Only a grid with blanks or a plane set aside is copied; a full one goes into the FFT as it
    // is.
    GridData filled;
    const bool blanks =
        std::any_of(in.Values.begin(), in.Values.end(), [](double v) { return !std::isfinite(v); });
    const bool copied = blanks || params.Op == TransformOp::MicroLevel;
    if (copied) {
        filled = in;
        AddPlane(filled, plane, -1.0);
        if (blanks) FillBlanks(filled);
    }
    const GridData& source = copied ? filled : in;
    const double mean = Mean(source);
    Padding pad;
    const int ny = PaddedSize(in.Rows), nx = PaddedSize(in.Cols);
    pad.Bottom = (ny - in.Rows) / 2;
    pad.TopPad = ny - in.Rows - pad.Bottom;
    pad.Left = (nx - in.Cols) / 2;
    pad.RightPad = nx - in.Cols - pad.Left;

    PaddedBuffer buf(ny, nx);
    if (!buf.Ok()) return "Not enough memory for the transform.";
    FillPadded(source, mean, pad, buf);
    filled = GridData();
    if (!Report(progress, 0.1)) return "cancelled";
    buf.Transform(true);
    if (!Report(progress, 0.3)) return "cancelled";

    GridData result;
    result.Rows = in.Rows;
    result.Cols = in.Cols;
    result.StepEast = in.StepEast;
    result.StepNorth = in.StepNorth;
    result.Values = HugePageVector(in.Values.size(), 0.0);
    if (params.Op == TransformOp::TotalGradient || params.Op == TransformOp::Tilt) {
        bool cancelled = false;
        try {
            GradientProducts(buf, pad, in.StepEast, in.StepNorth, params.Op, result, progress,
                             cancelled);
        } catch (const std::bad_alloc&) {
            return "Not enough memory for the transform.";
        }
        if (cancelled) return "cancelled";
    } else {
        ApplyResponse(buf, buf, in.StepEast, in.StepNorth, Response(params));
        buf.Transform(false);
        Extract(buf, pad, MeanKept(params.Op) ? mean : 0.0, result);
        AddPlane(result, plane, 1.0);
    }
    Reblank(in, result);
    if (!Report(progress, 1.0)) return "cancelled";
    out = std::move(result);
    return {};
}

}  // namespace kv
