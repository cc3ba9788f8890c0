// A lattice of a reference corner's geodesic offsets over a survey's box, for confirming stored
// local offsets at a fraction of a geodesic each.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

#include "common/CpuFeatures.h"
#include "common/Geodesy.h"
#include "common/Stretches.h"
#include "model/MagRecord.h"
#include "model/MagSurvey.h"

#if KV_AVX2_BUILDS
#include <immintrin.h>
#endif

namespace kv {

// The corner's geodesic offsets at the nodes of a lattice over the survey's box, interpolated
// by cubic convolution in latitude and longitude. The interpolation's error is measured at nine
// points of every cell, and a lattice that cannot vouch for a tenth of a millimetre is not used.
// Each cell keeps its interpolant as a bicubic polynomial, so a reading costs two Horner
// evaluations.
class OffsetLattice {
public:
    bool Build(double originLat, double originLon, const PositionBox& box, int cells) {
        // Over longer lines the geodesics' own series leave sub-millimetre ripples that no
        // lattice follows: such surveys are measured reading by reading.
        if (box.MaxLat - box.MinLat > kMaxSpanDeg || box.MaxLon - box.MinLon > kMaxSpanDeg)
            return false;
        lat0_ = box.MinLat;
        lon0_ = box.MinLon;
        rows_ = box.MaxLat > box.MinLat ? cells : 1;
        cols_ = box.MaxLon > box.MinLon ? cells : 1;
        // An axis without extent (one reading, or a line along a parallel) gets a step of about
        // a centimetre, so the checks stay beside the readings.
        dLat_ = box.MaxLat > box.MinLat ? (box.MaxLat - box.MinLat) / rows_ : kCollapsedStepDeg;
        dLon_ = box.MaxLon > box.MinLon ? (box.MaxLon - box.MinLon) / cols_ : kCollapsedStepDeg;
        perLat_ = 1.0 / dLat_;
        perLon_ = 1.0 / dLon_;
        // Positions a few subnormals apart give steps whose reciprocals overflow: no cell could
        // be found for a reading.
        if (!std::isfinite(perLat_) || !std::isfinite(perLon_)) return false;
        // Nodes run one beyond the box on every side, for the cubic's outer weights.
        const int nodeCols = cols_ + 3;
        std::vector<LocalXY> nodes(static_cast<std::size_t>(rows_ + 3) * nodeCols);
        ForEachStretch(static_cast<std::size_t>(rows_ + 3), RowsPerThread(nodeCols),
                       [&](std::size_t from, std::size_t to) {
                           for (std::size_t r = from; r < to; ++r)
                               for (int j = 0; j < nodeCols; ++j)
                                   nodes[r * nodeCols + j] = LocalOffset(
                                       originLat, originLon, NodeLat(static_cast<int>(r) - 1),
                                       NodeLon(j - 1));
                       });
        cells_.resize(static_cast<std::size_t>(rows_) * cols_);
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < cols_; ++j)
                cells_[static_cast<std::size_t>(i) * cols_ + j] =
                    CellOf(&nodes[static_cast<std::size_t>(i) * nodeCols + j], nodeCols);
        // The cubic's error peaks about a fifth of a cell from each node and vanishes at the
        // midpoint for a pure third-order bend: every cell is measured at both peaks and the
        // middle of each axis. The rows of cells are shared among the cores; a lattice already
        // known to fail is not measured further.
        constexpr double kChecks[] = {0.2113, 0.5, 0.7887};
        constexpr double kWorstAllowed = (kMaxBound - kRoundingAllowance) / 2;
        std::vector<double> worst(
            StretchCount(static_cast<std::size_t>(rows_), RowsPerThread(cols_ * 9)), 0.0);
        std::atomic<bool> failed{false};
        ForEachNumberedStretch(
            static_cast<std::size_t>(rows_), worst.size(),
            [&](std::size_t k, std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to && !failed; ++i)
                    for (int j = 0; j < cols_; ++j)
                        for (const double fu : kChecks)
                            for (const double fv : kChecks) {
                                const double lat = NodeLat(static_cast<int>(i)) + fu * dLat_;
                                const double lon = NodeLon(j) + fv * dLon_;
                                const LocalXY exact = LocalOffset(originLat, originLon, lat, lon);
                                const LocalXY guess = At(lat, lon);
                                const double east = std::fabs(exact.East - guess.East);
                                const double north = std::fabs(exact.North - guess.North);
                                // A NaN fails too.
                                if (!(east <= kWorstAllowed && north <= kWorstAllowed)) {
                                    failed = true;
                                    return;
                                }
                                worst[k] = std::max({worst[k], east, north});
                            }
            });
        if (failed) return false;
        // Twice the worst error seen, for the points between the ones measured.
        bound_ = 2.0 * *std::max_element(worst.begin(), worst.end()) + kRoundingAllowance;
        return bound_ <= kMaxBound;
    }

    // For a finite position inside the box.
    LocalXY At(double lat, double lon) const {
        const double u = (lat - lat0_) * perLat_, v = (lon - lon0_) * perLon_;
        // Both are at least zero inside the box: truncation is the floor.
        const int i = std::min(static_cast<int>(u), rows_ - 1);
        const int j = std::min(static_cast<int>(v), cols_ - 1);
        const double t = u - i, s = v - j;
        const Cell& c = cells_[static_cast<std::size_t>(i) * cols_ + j];
        // East and north side by side.
        Pair xy{0.0, 0.0};
        for (int a = 3; a >= 0; --a) {
            const Pair* row = c.Terms[a];
            xy = xy * t + (((row[3] * s + row[2]) * s + row[1]) * s + row[0]);
        }
        return {xy[0], xy[1]};
    }

#if KV_AVX2_BUILDS
    // Four readings side by side, each lane computed as At and Holds compute it: bit k is set
    // when reading k holds. 0 (the readings then go one by one) unless all four lie in `box`
    // (the lattice's own) and in one cell.
    KV_TARGET_AVX2 unsigned HoldingFour(const CMagRecord* r, const PositionBox& box) const {
        const __m256d lat =
            _mm256_set_pd(r[3].Latitude, r[2].Latitude, r[1].Latitude, r[0].Latitude);
        const __m256d lon =
            _mm256_set_pd(r[3].Longitude, r[2].Longitude, r[1].Longitude, r[0].Longitude);
        const __m256d inside = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(lat, _mm256_set1_pd(box.MinLat), _CMP_GE_OQ),
                          _mm256_cmp_pd(lat, _mm256_set1_pd(box.MaxLat), _CMP_LE_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(lon, _mm256_set1_pd(box.MinLon), _CMP_GE_OQ),
                          _mm256_cmp_pd(lon, _mm256_set1_pd(box.MaxLon), _CMP_LE_OQ)));
        if (_mm256_movemask_pd(inside) != 0xF) return 0;
        const __m256d u =
            _mm256_mul_pd(_mm256_sub_pd(lat, _mm256_set1_pd(lat0_)), _mm256_set1_pd(perLat_));
        const __m256d v =
            _mm256_mul_pd(_mm256_sub_pd(lon, _mm256_set1_pd(lon0_)), _mm256_set1_pd(perLon_));
        const __m128i i = _mm_min_epi32(_mm256_cvttpd_epi32(u), _mm_set1_epi32(rows_ - 1));
        const __m128i j = _mm_min_epi32(_mm256_cvttpd_epi32(v), _mm_set1_epi32(cols_ - 1));
        const int i0 = _mm_cvtsi128_si32(i), j0 = _mm_cvtsi128_si32(j);
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(i, _mm_set1_epi32(i0)),
                                           _mm_cmpeq_epi32(j, _mm_set1_epi32(j0)));
        if (_mm_movemask_epi8(same) != 0xFFFF) return 0;
        const __m256d t = _mm256_sub_pd(u, _mm256_cvtepi32_pd(i));
        const __m256d s = _mm256_sub_pd(v, _mm256_cvtepi32_pd(j));
        const Cell& c = cells_[static_cast<std::size_t>(i0) * cols_ + j0];
        __m256d east = _mm256_setzero_pd(), north = _mm256_setzero_pd();
        for (int a = 3; a >= 0; --a) {
            const Pair* row = c.Terms[a];
            __m256d pe = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(row[3][0]), s),
                                       _mm256_set1_pd(row[2][0]));
            __m256d pn = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(row[3][1]), s),
                                       _mm256_set1_pd(row[2][1]));
            pe = _mm256_add_pd(_mm256_mul_pd(pe, s), _mm256_set1_pd(row[1][0]));
            pn = _mm256_add_pd(_mm256_mul_pd(pn, s), _mm256_set1_pd(row[1][1]));
            pe = _mm256_add_pd(_mm256_mul_pd(pe, s), _mm256_set1_pd(row[0][0]));
            pn = _mm256_add_pd(_mm256_mul_pd(pn, s), _mm256_set1_pd(row[0][1]));
            east = _mm256_add_pd(_mm256_mul_pd(east, t), pe);
            north = _mm256_add_pd(_mm256_mul_pd(north, t), pn);
        }
        const __m256d x = _mm256_set_pd(r[3].LocalX, r[2].LocalX, r[1].LocalX, r[0].LocalX);
        const __m256d y = _mm256_set_pd(r[3].LocalY, r[2].LocalY, r[1].LocalY, r[0].LocalY);
        const __m256d holds = _mm256_and_pd(HoldsFour(x, east), HoldsFour(y, north));
        return static_cast<unsigned>(_mm256_movemask_pd(holds));
    }

    // Holds on four lanes.
    KV_TARGET_AVX2 __m256d HoldsFour(__m256d stored, __m256d guess) const {
        const __m256d sign = _mm256_set1_pd(-0.0);
        const __m256d off = _mm256_andnot_pd(sign, _mm256_sub_pd(stored, guess));
        const __m256d allowed = _mm256_add_pd(
            _mm256_mul_pd(_mm256_andnot_pd(sign, guess), _mm256_set1_pd(kTwoUnitsInLastPlace)),
            _mm256_set1_pd(bound_));
        return _mm256_cmp_pd(off, allowed, _CMP_LE_OQ);
    }
#endif

    // Whether a stored single-precision offset is the rounding of the geodesic the lattice
    // stands for: within 2^-23 of its size (one to two units in its last place) and the
    // lattice's own error. Taken from the guess, so no stored value widens its own tolerance.
    bool Holds(float stored, double guess) const {
        return std::fabs(static_cast<double>(stored) - guess) <=
               std::fabs(guess) * kTwoUnitsInLastPlace + bound_;
    }

private:
    // A thread of its own costs more than a few hundred geodesics on another core save.
    static std::size_t RowsPerThread(int geodesicsPerRow) {
        constexpr int kGeodesicsPerThread = 256;
        return static_cast<std::size_t>((kGeodesicsPerThread + geodesicsPerRow - 1) /
                                        geodesicsPerRow);
    }
    static constexpr double kRoundingAllowance = 1e-6;  // m
    static constexpr double kMaxBound = 1e-4;           // m
    static constexpr double kMaxSpanDeg = 2.0;
    static constexpr double kCollapsedStepDeg = 1e-7;
    static constexpr double kTwoUnitsInLastPlace = 0x1p-23;

    // East and north of one term, evaluated together.
    using Pair = double __attribute__((vector_size(16)));
    // Terms[a][b] multiplies t^a s^b, t and s being the fractions of the cell in latitude and
    // longitude.
    struct Cell {
        Pair Terms[4][4] = {};
    };

    // The Catmull-Rom cubic through four nodes, p(t) = sum of kPower[a][n] p_n t^a between the
    // second and third: exact for the offsets' quadratic bend (the meridians' convergence).
    static constexpr double kPower[4][4] = {{0.0, 1.0, 0.0, 0.0},
                                            {-0.5, 0.0, 0.5, 0.0},
                                            {1.0, -2.5, 2.0, -0.5},
                                            {-0.5, 1.5, -1.5, 0.5}};

    // The cell whose south-west node is `sw` (rows of `stride` nodes).
    static Cell CellOf(const LocalXY* sw, int stride) {
        // The sixteen nodes around the cell, from one south-west of its corner.
        const LocalXY* first = sw;
        Pair along[4][4] = {};  // [node row][power of s]
        for (int n = 0; n < 4; ++n)
            for (int b = 0; b < 4; ++b)
                for (int m = 0; m < 4; ++m) {
                    const LocalXY& p = first[n * stride + m];
                    along[n][b] += kPower[b][m] * Pair{p.East, p.North};
                }
        Cell c;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                for (int n = 0; n < 4; ++n) c.Terms[a][b] += kPower[a][n] * along[n][b];
        return c;
    }
    double NodeLat(int i) const {
        return lat0_ + i * dLat_;
    }
    double NodeLon(int j) const {
        return lon0_ + j * dLon_;
    }

    double lat0_ = 0, lon0_ = 0, dLat_ = 1, dLon_ = 1, perLat_ = 1, perLon_ = 1, bound_ = 0;
    int rows_ = 1, cols_ = 1;
    std::vector<Cell> cells_;
};

}  // namespace kv
