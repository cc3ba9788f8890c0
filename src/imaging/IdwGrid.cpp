// Inverse-distance-weighted gridding (Shepard 1968) over every resampled point, blanked outside
// the line-end polygon by the even-odd (crossing number) rule.
//
// The result is that of the plain method: for each node, d = |node - point| in single
// precision, w = d^-p, value = sum(w v) / sum(w), a node on a point takes the point's value.
// Speed comes from the layout, not from a different method: the points sit in contiguous
// float arrays; the inner loop runs eight points per AVX2 instruction for two nodes of a row at
// once, sharing the row's squared north differences (p = 1, 2 in single precision with
// Newton-refined reciprocals, partial sums widened to double every 128 points; higher powers in
// double, where d^-p would leave the float range); two threads share the rows. Where the
// processor has AVX-512, sixteen points per instruction for four nodes at once, the points
// taken in chunks that stay in the first-level cache while every node of the row passes over
// them. Against the double-precision reference the relative difference stays near 1e-7.
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "imaging/Gridding.h"

namespace kv {

namespace {

constexpr float kLargestFloat = 3.4028235e38f;
constexpr std::size_t kBlock = 128;   // points summed in float before widening to double
constexpr float kFarAway = 1e18f;     // padding points: weight ~1e-36, value 0
constexpr std::size_t kChunk = 2048;  // points per pass of a row: 24 KB of E, N^2 and V
constexpr int kQuad = 4;              // nodes per pass of the AVX-512 loop
constexpr int kWorkers = 2;
constexpr auto kProgressInterval = std::chrono::milliseconds(30);

struct PointArrays {
    std::vector<float> E, N, V;  // padded to a multiple of kBlock
    std::vector<float> Dev;      // V - Mean: the sums then carry the anomaly, not the ~50 000 nT
    std::size_t Count = 0;       // real points
    double Mean = 0.0;           // of the real values, for a node without weight
};

PointArrays Flatten(const std::vector<ResampledLine>& lines) {
    PointArrays p;
    double sum = 0.0;
    for (const auto& l : lines)
        for (std::size_t k = 0; k < l.Values.size() && k < l.East.size() && k < l.North.size();
             ++k) {
            p.E.push_back(l.East[k]);
            p.N.push_back(l.North[k]);
            p.V.push_back(l.Values[k]);
            sum += l.Values[k];
        }
    p.Count = p.V.size();
    p.Mean = p.Count ? sum / static_cast<double>(p.Count) : 0.0;
    const std::size_t padded = (p.Count + kBlock - 1) / kBlock * kBlock;
    p.E.resize(padded, kFarAway);
    p.N.resize(padded, kFarAway);
    p.V.resize(padded, 0.0f);
    p.Dev.resize(padded, 0.0f);
    for (std::size_t i = 0; i < p.Count; ++i) p.Dev[i] = static_cast<float>(p.V[i] - p.Mean);
    return p;
}

constexpr int kMinResolution = 8;
constexpr int kMaxResolution = 4096;    // a resolution read from a file is kept in bounds
constexpr int kResolutionMultiple = 8;  // whole 32-bit words per row of the 4-bit bitmap

bool Inside(const Polygon& poly, float east, float north) {
    bool inside = false;
    const std::size_t n = poly.X.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = poly.X[i], yi = poly.Y[i], xj = poly.X[j], yj = poly.Y[j];
        if ((yi > north) != (yj > north) && east < (xj - xi) * (north - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// Distance as the method has it: single precision.
inline float Distance(float east, float north, float pe, float pn) {
    const float dn = north - pn;
    const float de = east - pe;
    return std::sqrt(dn * dn + de * de);
}

// The plain node value: weights and sums in double, first coincident point wins.
float NodeReference(const PointArrays& p, float east, float north, int power) {
    double sw = 0.0, swv = 0.0;
    for (std::size_t i = 0; i < p.Count; ++i) {
        const float d = Distance(east, north, p.E[i], p.N[i]);
        if (d == 0.0f) return p.V[i];
        const double w = std::pow(static_cast<double>(d), -power);
        sw += w;
        swv += w * p.V[i];
    }
    return static_cast<float>(sw == 0.0 ? p.Mean : swv / sw);
}

__attribute__((target("avx2,fma"))) inline double HorizontalSum(__m256d a) {
    const __m128d s = _mm_add_pd(_mm256_castpd256_pd128(a), _mm256_extractf128_pd(a, 1));
    return _mm_cvtsd_f64(_mm_add_sd(s, _mm_unpackhi_pd(s, s)));
}

__attribute__((target("avx2,fma"))) inline __m256 Weight12(__m256 d2, int power) {
    const __m256 two = _mm256_set1_ps(2.0f);
    if (power == 2) {
        const __m256 r = _mm256_rcp_ps(d2);
        return _mm256_mul_ps(r, _mm256_fnmadd_ps(d2, r, two));  // one Newton step: ~1e-7
    }
    const __m256 y = _mm256_rsqrt_ps(d2);
    const __m256 yy = _mm256_mul_ps(y, y);
    const __m256 h =
        _mm256_fnmadd_ps(_mm256_mul_ps(_mm256_set1_ps(0.5f), d2), yy, _mm256_set1_ps(1.5f));
    return _mm256_mul_ps(y, h);
}

// Adds eight float partial sums to two double accumulators.
__attribute__((target("avx2,fma"))) inline void Widen(__m256d& lo, __m256d& hi, __m256 x) {
    lo = _mm256_add_pd(lo, _mm256_cvtps_pd(_mm256_castps256_ps128(x)));
    hi = _mm256_add_pd(hi, _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)));
}

// Powers 1 and 2 in single precision for two nodes of one row at once: the squared north
// differences of the row (dn2) are shared, so a point costs a subtraction, a fused multiply-add
// and the refined reciprocal per node. A node on a point makes its sums NaN (0 x inf in the
// Newton step), which the caller detects instead of testing every distance here.
__attribute__((target("avx2,fma"))) void SumsLowPowerPair(const PointArrays& p, const float* dn2,
                                                          float east0, float east1, int power,
                                                          double sums[4]) {
    const __m256 ce0 = _mm256_set1_ps(east0), ce1 = _mm256_set1_ps(east1);
    const __m256 zero = _mm256_setzero_ps();
    __m256d acc[8];
    for (auto& a : acc) a = _mm256_setzero_pd();
    const float* E = p.E.data();
    const float* V = p.Dev.data();
    for (std::size_t b = 0; b < p.V.size(); b += kBlock) {
        __m256 w0 = zero, v0 = zero, w1 = zero, v1 = zero;
        for (std::size_t i = b; i < b + kBlock; i += 8) {
            const __m256 e = _mm256_loadu_ps(E + i);
            const __m256 n2 = _mm256_loadu_ps(dn2 + i);
            const __m256 v = _mm256_loadu_ps(V + i);
            const __m256 de0 = _mm256_sub_ps(ce0, e);
            const __m256 de1 = _mm256_sub_ps(ce1, e);
            const __m256 r0 = Weight12(_mm256_fmadd_ps(de0, de0, n2), power);
            const __m256 r1 = Weight12(_mm256_fmadd_ps(de1, de1, n2), power);
            w0 = _mm256_add_ps(w0, r0);
            w1 = _mm256_add_ps(w1, r1);
            v0 = _mm256_fmadd_ps(r0, v, v0);
            v1 = _mm256_fmadd_ps(r1, v, v1);
        }
        Widen(acc[0], acc[1], w0);
        Widen(acc[2], acc[3], v0);
        Widen(acc[4], acc[5], w1);
        Widen(acc[6], acc[7], v1);
    }
    for (int k = 0; k < 4; ++k) sums[k] = HorizontalSum(_mm256_add_pd(acc[2 * k], acc[2 * k + 1]));
}

// The masked forms with every lane set: the unmasked intrinsics start from an undefined register,
// which the compiler warns of.
constexpr __mmask16 kAllLanes = 0xFFFF;
constexpr __mmask8 kAllPairs = 0xFF;

__attribute__((target("avx512f,avx2,fma"))) inline __m512 Weight12x16(__m512 d2, int power) {
    if (power == 2) {
        const __m512 r = _mm512_maskz_rcp14_ps(kAllLanes, d2);
        return _mm512_mul_ps(r, _mm512_fnmadd_ps(d2, r, _mm512_set1_ps(2.0f)));
    }
    const __m512 y = _mm512_maskz_rsqrt14_ps(kAllLanes, d2);
    const __m512 h = _mm512_fnmadd_ps(_mm512_mul_ps(_mm512_set1_ps(0.5f), d2), _mm512_mul_ps(y, y),
                                      _mm512_set1_ps(1.5f));
    return _mm512_mul_ps(y, h);
}

__attribute__((target("avx512f,avx2,fma"))) inline void Widen16(__m512d& lo, __m512d& hi,
                                                                __m512 x) {
    const __m512d bits = _mm512_castps_pd(x);
    const __m256 low = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(kAllPairs, bits, 0));
    const __m256 high = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(kAllPairs, bits, 1));
    lo = _mm512_add_pd(lo, _mm512_maskz_cvtps_pd(kAllPairs, low));
    hi = _mm512_add_pd(hi, _mm512_maskz_cvtps_pd(kAllPairs, high));
}

__attribute__((target("avx512f,avx2,fma"))) inline double HorizontalSum16(__m512d a) {
    return HorizontalSum(_mm256_add_pd(_mm512_maskz_extractf64x4_pd(kAllPairs, a, 0),
                                       _mm512_maskz_extractf64x4_pd(kAllPairs, a, 1)));
}

// Powers 1 and 2 for four nodes of one row over the points [from, to) (whole blocks), sixteen
// points per instruction; adds (weight sum, weighted sum) of node k to sums[2k], sums[2k + 1].
// The same single-precision terms as the AVX2 loop, with 14-bit reciprocal estimates before the
// Newton step instead of 12-bit ones.
__attribute__((target("avx512f,avx2,fma"))) void SumsLowPowerQuad(
    const PointArrays& p, const float* dn2, std::size_t from, std::size_t to,
    const float east[kQuad], int power, double sums[2 * kQuad]) {
    __m512 ce[kQuad];
    __m512d acc[4 * kQuad];
    for (int k = 0; k < kQuad; ++k) ce[k] = _mm512_set1_ps(east[k]);
    for (auto& a : acc) a = _mm512_setzero_pd();
    const float* E = p.E.data();
    const float* V = p.Dev.data();
    for (std::size_t b = from; b < to; b += kBlock) {
        __m512 w[kQuad], v[kQuad];
        for (int k = 0; k < kQuad; ++k) w[k] = v[k] = _mm512_setzero_ps();
        for (std::size_t i = b; i < b + kBlock; i += 16) {
            const __m512 e = _mm512_loadu_ps(E + i);
            const __m512 n2 = _mm512_loadu_ps(dn2 + i);
            const __m512 val = _mm512_loadu_ps(V + i);
            for (int k = 0; k < kQuad; ++k) {
                const __m512 de = _mm512_sub_ps(ce[k], e);
                const __m512 r = Weight12x16(_mm512_fmadd_ps(de, de, n2), power);
                w[k] = _mm512_add_ps(w[k], r);
                v[k] = _mm512_fmadd_ps(r, val, v[k]);
            }
        }
        for (int k = 0; k < kQuad; ++k) {
            Widen16(acc[4 * k], acc[4 * k + 1], w[k]);
            Widen16(acc[4 * k + 2], acc[4 * k + 3], v[k]);
        }
    }
    for (int k = 0; k < 2 * kQuad; ++k)
        sums[k] += HorizontalSum16(_mm512_add_pd(acc[2 * k], acc[2 * k + 1]));
}

// Powers 3..10: d in single precision as the method has it, d^-p and the sums in double.
__attribute__((target("avx2,fma"))) bool SumsHighPower(const PointArrays& p, float east,
                                                       float north, int power, double& sw,
                                                       double& swv) {
    const __m256 ce = _mm256_set1_ps(east), cn = _mm256_set1_ps(north);
    const __m256 zero = _mm256_setzero_ps();
    const __m256d one = _mm256_set1_pd(1.0);
    __m256d aw0 = _mm256_setzero_pd(), aw1 = aw0, av0 = aw0, av1 = aw0;
    for (std::size_t i = 0; i < p.V.size(); i += 8) {
        const __m256 de = _mm256_sub_ps(ce, _mm256_loadu_ps(p.E.data() + i));
        const __m256 dn = _mm256_sub_ps(cn, _mm256_loadu_ps(p.N.data() + i));
        const __m256 d2 = _mm256_fmadd_ps(dn, dn, _mm256_mul_ps(de, de));
        if (_mm256_movemask_ps(_mm256_cmp_ps(d2, zero, _CMP_EQ_OQ))) return false;
        const __m256 d = _mm256_sqrt_ps(d2);
        const __m256d d0 = _mm256_cvtps_pd(_mm256_castps256_ps128(d));
        const __m256d d1 = _mm256_cvtps_pd(_mm256_extractf128_ps(d, 1));
        __m256d q0 = d0, q1 = d1;
        for (int k = 1; k < power; ++k) {
            q0 = _mm256_mul_pd(q0, d0);
            q1 = _mm256_mul_pd(q1, d1);
        }
        const __m256d w0 = _mm256_div_pd(one, q0), w1 = _mm256_div_pd(one, q1);
        const __m256 v = _mm256_loadu_ps(p.Dev.data() + i);
        aw0 = _mm256_add_pd(aw0, w0);
        aw1 = _mm256_add_pd(aw1, w1);
        av0 = _mm256_fmadd_pd(w0, _mm256_cvtps_pd(_mm256_castps256_ps128(v)), av0);
        av1 = _mm256_fmadd_pd(w1, _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)), av1);
    }
    sw = HorizontalSum(_mm256_add_pd(aw0, aw1));
    swv = HorizontalSum(_mm256_add_pd(av0, av1));
    return true;
}

// Node value from its sums; a node on a point (or so near one that its weight overflows the
// single-precision sums) is decided by the plain method.
float FromSums(const PointArrays& p, double sw, double swv, float east, float north, int power) {
    if (!std::isfinite(sw) || !std::isfinite(swv)) {
        for (std::size_t i = 0; i < p.Count; ++i)
            if (Distance(east, north, p.E[i], p.N[i]) == 0.0f) return p.V[i];
        return NodeReference(p, east, north, power);
    }
    return static_cast<float>(sw == 0.0 ? p.Mean : p.Mean + swv / sw);
}

struct RowJob {
    const PointArrays* Points = nullptr;
    const Polygon* Poly = nullptr;
    GridGeometry Geo;
    int Power = 2;
    bool Blank = false;  // polygon too small: every node blank
    bool Avx2 = false;
    bool Avx512 = false;
    std::vector<std::vector<float>>* Out = nullptr;
    std::atomic<int> NextRow{0};
    std::atomic<int> DoneRows{0};
    std::atomic<bool> Cancel{false};
};

// Scratch of one worker, sized once per gridding.
struct RowScratch {
    std::vector<float> Dn2;    // squared north difference of every point to the row
    std::vector<int> Inside;   // columns of the row inside the polygon
    std::vector<double> Sums;  // weight sum and weighted sum of each inside column
    std::vector<float> East;   // of each inside column, padded to whole quadruples
};

// The AVX-512 row: chunks of points outer, quadruples of columns inner, so that a chunk is
// read from memory once per row rather than once per node pair.
void RowLowPower512(RowJob& job, RowScratch& scratch, float north, float* out) {
    const PointArrays& p = *job.Points;
    const std::size_t n = scratch.Inside.size();
    const std::size_t quads = (n + kQuad - 1) / kQuad;
    scratch.Sums.assign(quads * 2 * kQuad, 0.0);
    std::vector<float>& east = scratch.East;
    east.resize(quads * kQuad);
    for (std::size_t k = 0; k < east.size(); ++k)
        east[k] = job.Geo.EastAt(scratch.Inside[std::min(k, n - 1)]);
    for (std::size_t from = 0; from < p.V.size(); from += kChunk) {
        const std::size_t to = std::min(from + kChunk, p.V.size());
        for (std::size_t q = 0; q < quads; ++q)
            SumsLowPowerQuad(p, scratch.Dn2.data(), from, to, &east[q * kQuad], job.Power,
                             &scratch.Sums[q * 2 * kQuad]);
    }
    for (std::size_t k = 0; k < n; ++k)
        out[scratch.Inside[k]] =
            FromSums(p, scratch.Sums[2 * k], scratch.Sums[2 * k + 1], east[k], north, job.Power);
}

void ComputeRow(RowJob& job, RowScratch& scratch, int r) {
    const PointArrays& p = *job.Points;
    float* out = (*job.Out)[r].data();
    const float north = job.Geo.NorthAt(r);
    scratch.Inside.clear();
    for (int c = 0; c < job.Geo.Cols; ++c) {
        out[c] = CMagImage::BlankValue;
        if (!job.Blank && Inside(*job.Poly, job.Geo.EastAt(c), north)) scratch.Inside.push_back(c);
    }
    if (scratch.Inside.empty()) return;
    if (!job.Avx2 || p.Count == 0 || job.Power > 2) {
        for (int c : scratch.Inside) {
            const float east = job.Geo.EastAt(c);
            double sw = 0.0, swv = 0.0;
            const bool clear =
                job.Avx2 && p.Count != 0 && SumsHighPower(p, east, north, job.Power, sw, swv);
            out[c] = clear ? FromSums(p, sw, swv, east, north, job.Power)
                           : NodeReference(p, east, north, job.Power);
        }
        return;
    }
    for (std::size_t i = 0; i < p.V.size(); ++i) {
        const float dn = north - p.N[i];
        scratch.Dn2[i] = dn * dn;
    }
    if (job.Avx512) {
        RowLowPower512(job, scratch, north, out);
        return;
    }
    for (std::size_t k = 0; k < scratch.Inside.size(); k += 2) {
        const int c0 = scratch.Inside[k];
        const int c1 = k + 1 < scratch.Inside.size() ? scratch.Inside[k + 1] : c0;
        const float e0 = job.Geo.EastAt(c0), e1 = job.Geo.EastAt(c1);
        double sums[4];
        SumsLowPowerPair(p, scratch.Dn2.data(), e0, e1, job.Power, sums);
        out[c0] = FromSums(p, sums[0], sums[1], e0, north, job.Power);
        out[c1] = FromSums(p, sums[2], sums[3], e1, north, job.Power);
    }
}

void Work(RowJob& job) {
    RowScratch scratch;
    scratch.Dn2.resize(job.Points->V.size());
    scratch.Inside.reserve(job.Geo.Cols);
    scratch.Sums.reserve(2 * (job.Geo.Cols + kQuad));
    scratch.East.reserve(job.Geo.Cols + kQuad);
    for (int r = job.NextRow++; r < job.Geo.Rows && !job.Cancel; r = job.NextRow++) {
        ComputeRow(job, scratch, r);
        ++job.DoneRows;
    }
}

// Runs the rows on two threads while the calling thread reports progress.
bool RunRows(RowJob& job, const ProgressFn& progress) {
    std::vector<std::thread> workers;
    try {
        for (int i = 0; i < kWorkers; ++i) workers.emplace_back(Work, std::ref(job));
    } catch (const std::system_error&) {
        // No thread to be had: the calling thread does the remaining rows itself.
    }
    if (workers.empty()) Work(job);
    while (progress && job.DoneRows < job.Geo.Rows && !job.Cancel) {
        if (!progress(static_cast<double>(job.DoneRows) / job.Geo.Rows)) job.Cancel = true;
        if (!job.Cancel) std::this_thread::sleep_for(kProgressInterval);
    }
    for (auto& t : workers) t.join();
    if (!job.Cancel && progress && !progress(1.0)) job.Cancel = true;
    return !job.Cancel;
}

void StoreGrid(CMagImage& image, std::vector<std::vector<float>>&& grid) {
    image.ValueMin = kLargestFloat;
    image.ValueMax = -kLargestFloat;
    for (const auto& row : grid)
        for (float v : row)
            if (v != CMagImage::BlankValue) {
                image.ValueMin = std::min(image.ValueMin, v);
                image.ValueMax = std::max(image.ValueMax, v);
            }
    image.Grid = std::move(grid);
}

constexpr std::size_t kMinPolygonVertices = 4;

}  // namespace

bool InsidePolygon(const Polygon& polygon, float east, float north) {
    return Inside(polygon, east, north);
}

GridGeometry GridNodes(const CMagImage& image, int rows, int cols) {
    GridGeometry g;
    g.Rows = rows;
    g.Cols = cols;
    g.East0 = image.EastMin;
    g.North0 = image.NorthMin;
    g.StepE = (image.EastMax - image.EastMin) / static_cast<float>(cols);
    g.StepN = (image.NorthMax - image.NorthMin) / static_cast<float>(rows);
    return g;
}

GridGeometry ImageGeometry(const CMagImage& image) {
    const int n = std::clamp(image.Resolution, kMinResolution, kMaxResolution) /
                  kResolutionMultiple * kResolutionMultiple;
    return GridNodes(image, n, n);
}

bool IdwGrid(CMagImage& image, const std::vector<ResampledLine>& lines, const Polygon& polygon,
             const ProgressFn& progress) {
    const PointArrays points = Flatten(lines);
    RowJob job;
    job.Points = &points;
    job.Poly = &polygon;
    job.Geo = ImageGeometry(image);
    job.Power = std::clamp(image.IdwPower, 1, 10);  // a power read from a file stays in range
    job.Blank = polygon.X.size() < kMinPolygonVertices || polygon.X.size() != polygon.Y.size();
    job.Avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    job.Avx512 = job.Avx2 && __builtin_cpu_supports("avx512f");
    std::vector<std::vector<float>> grid(job.Geo.Rows, std::vector<float>(job.Geo.Cols));
    job.Out = &grid;
    if (!RunRows(job, progress)) return false;
    StoreGrid(image, std::move(grid));
    return true;
}

void IdwGridReference(CMagImage& image, const std::vector<ResampledLine>& lines,
                      const Polygon& polygon) {
    const PointArrays points = Flatten(lines);
    const GridGeometry geo = ImageGeometry(image);
    const bool blank = polygon.X.size() < kMinPolygonVertices;
    std::vector<std::vector<float>> grid(geo.Rows, std::vector<float>(geo.Cols));
    for (int r = 0; r < geo.Rows; ++r)
        for (int c = 0; c < geo.Cols; ++c) {
            const float east = geo.EastAt(c), north = geo.NorthAt(r);
            grid[r][c] =
                (blank || !Inside(polygon, east, north))
                    ? CMagImage::BlankValue
                    : NodeReference(points, east, north, std::clamp(image.IdwPower, 1, 10));
        }
    StoreGrid(image, std::move(grid));
}

}  // namespace kv
