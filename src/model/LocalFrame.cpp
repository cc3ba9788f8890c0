// Local east/north metres of every reading, measured geodesically from one origin: by default
// the south-west corner of the survey's bounding box.
#include "model/LocalFrame.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "common/CpuFeatures.h"
#include "common/Geodesy.h"
#include "common/Stretches.h"

namespace kv {

namespace {

constexpr std::size_t kReadingsPerStretch = 16384;

// The print of one stretch of readings; a survey's print chains its stretches' prints in
// order, over the stretches of kReadingsPerStretch, however the stretch was walked.
constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

inline std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ v) * kFnvPrime;
}

struct StretchPrint {
    std::uint64_t Pos = kFnvOffset, Local = kFnvOffset;
    PositionSpan Span;

    void Add(const CMagRecord& r) {
        Pos = Mix(Pos, std::bit_cast<std::uint64_t>(r.Latitude) ^
                           std::rotl(std::bit_cast<std::uint64_t>(r.Longitude), 29));
        Local = Mix(Local, (std::uint64_t{std::bit_cast<std::uint32_t>(r.LocalX)} << 32) |
                               std::bit_cast<std::uint32_t>(r.LocalY));
        // Written as tests that a NaN fails, so it never replaces a bound.
        const double east = r.LocalX, north = r.LocalY;
        if (east < Span.EastMin) Span.EastMin = east;
        if (east > Span.EastMax) Span.EastMax = east;
        if (north < Span.NorthMin) Span.NorthMin = north;
        if (north > Span.NorthMax) Span.NorthMax = north;
        if (r.Latitude < Span.LatMin) Span.LatMin = r.Latitude;
        if (r.Latitude > Span.LatMax) Span.LatMax = r.Latitude;
        if (r.Longitude < Span.LonMin) Span.LonMin = r.Longitude;
        if (r.Longitude > Span.LonMax) Span.LonMax = r.Longitude;
    }
};

// Starts the print of a survey; AddStretches adds one acquisition's stretches in order.
PositionPrint StartPrint() {
    PositionPrint print;
    print.PositionHash = kFnvOffset;
    print.LocalHash = kFnvOffset;
    return print;
}

void AddStretches(PositionPrint& print, const std::vector<StretchPrint>& parts) {
    PositionSpan& span = print.Spans.emplace_back();
    for (const StretchPrint& p : parts) {
        print.PositionHash = Mix(print.PositionHash, p.Pos);
        print.LocalHash = Mix(print.LocalHash, p.Local);
        span.Include(p.Span);
    }
    // The reference corner is the south-west corner of the box of every acquisition's span.
    print.CornerLat = std::min(print.CornerLat, span.LatMin);
    print.CornerLon = std::min(print.CornerLon, span.LonMin);
}

PositionBox BoxOf(const CMagSurvey& survey) {
    PositionBox box;
    for (const CMagAcq& acq : survey.Acquisitions) {
        const CMagRecord* records = acq.Records.data();
        std::vector<PositionBox> parts(StretchCount(acq.Records.size(), kReadingsPerStretch));
        ForEachNumberedStretch(acq.Records.size(), parts.size(),
                               [&](std::size_t k, std::size_t from, std::size_t to) {
                                   PositionBox b;  // kept in registers
                                   for (std::size_t i = from; i < to; ++i)
                                       b.Add(records[i].Latitude, records[i].Longitude);
                                   parts[k] = b;
                               });
        for (const PositionBox& b : parts) box.Add(b);
    }
    return box;
}

}  // namespace

void PositionSpan::Include(const PositionSpan& o) {
    EastMin = std::min(EastMin, o.EastMin), EastMax = std::max(EastMax, o.EastMax);
    NorthMin = std::min(NorthMin, o.NorthMin), NorthMax = std::max(NorthMax, o.NorthMax);
    LatMin = std::min(LatMin, o.LatMin), LatMax = std::max(LatMax, o.LatMax);
    LonMin = std::min(LonMin, o.LonMin), LonMax = std::max(LonMax, o.LonMax);
}

bool PositionPrint::SamePositions(const PositionPrint& o) const {
    return CornerLat == o.CornerLat && CornerLon == o.CornerLon &&
           PositionHash == o.PositionHash && LocalHash == o.LocalHash;
}

PositionPrint PrintPositions(const CMagSurvey& survey) {
    PositionPrint print = StartPrint();
    for (const CMagAcq& acq : survey.Acquisitions) {
        const CMagRecord* records = acq.Records.data();
        std::vector<StretchPrint> parts(StretchCount(acq.Records.size(), kReadingsPerStretch));
        ForEachNumberedStretch(acq.Records.size(), parts.size(),
                               [&](std::size_t k, std::size_t from, std::size_t to) {
                                   StretchPrint part;  // kept in registers
                                   for (std::size_t i = from; i < to; ++i) part.Add(records[i]);
                                   parts[k] = part;
                               });
        AddStretches(print, parts);
    }
    return print;
}

std::optional<LatLon> ReferenceCorner(const CMagSurvey& survey) {
    if (survey.Acquisitions.empty()) return std::nullopt;
    // Latitude and longitude are minimised independently: a corner of the box, not a reading.
    const PositionBox box = BoxOf(survey);
    return LatLon{box.MinLat, box.MinLon};
}

bool UpdateLocalXY(CMagSurvey& survey, double originLat, double originLon) {
    if (survey.Acquisitions.empty()) return false;
    // An origin off the globe asks for the reference corner.
    if (originLat > 90.0 || originLon > 180.0) {
        const LatLon corner = *ReferenceCorner(survey);
        originLat = corner.Latitude;
        originLon = corner.Longitude;
    }
    // Each reading's offset is its own geodesic: the readings are shared among the cores.
    for (CMagAcq& acq : survey.Acquisitions) {
        CMagRecord* records = acq.Records.data();
        ForEachStretch(
            acq.Records.size(), kReadingsPerStretch, [&](std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) {
                    CMagRecord& r = records[i];
                    const LocalXY xy = LocalOffset(originLat, originLon, r.Latitude, r.Longitude);
                    r.LocalX = static_cast<float>(xy.East);
                    r.LocalY = static_cast<float>(xy.North);
                }
            });
    }
    ++survey.PositionGeneration;
    return true;
}

namespace {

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
        ForEachStretch(static_cast<std::size_t>(rows_ + 3), 1, [&](std::size_t from, std::size_t to) {
            for (std::size_t r = from; r < to; ++r)
                for (int j = 0; j < nodeCols; ++j)
                    nodes[r * nodeCols + j] = LocalOffset(
                        originLat, originLon, NodeLat(static_cast<int>(r) - 1), NodeLon(j - 1));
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
        std::vector<double> worst(StretchCount(static_cast<std::size_t>(rows_), 1), 0.0);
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

    // Whether a stored single-precision offset is the rounding of the geodesic the lattice
    // stands for: within 2^-23 of its size (one to two units in its last place) and the
    // lattice's own error. Taken from the guess, so no stored value widens its own tolerance.
    bool Holds(float stored, double guess) const {
        return std::fabs(static_cast<double>(stored) - guess) <=
               std::fabs(guess) * kTwoUnitsInLastPlace + bound_;
    }

private:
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
    static constexpr double kPower[4][4] = {
        {0.0, 1.0, 0.0, 0.0}, {-0.5, 0.0, 0.5, 0.0}, {1.0, -2.5, 2.0, -0.5}, {-0.5, 1.5, -1.5, 0.5}};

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
    double NodeLat(int i) const { return lat0_ + i * dLat_; }
    double NodeLon(int j) const { return lon0_ + j * dLon_; }

    double lat0_ = 0, lon0_ = 0, dLat_ = 1, dLon_ = 1, perLat_ = 1, perLon_ = 1, bound_ = 0;
    int rows_ = 1, cols_ = 1;
    std::vector<Cell> cells_;
};

// An offset a pass from a guessed box replaced, kept to put back should the guess prove wrong.
struct Replaced {
    CMagRecord* Record;
    float LocalX, LocalY;
};
// A pass from a guess gives up beyond this many readings measured again in a stretch: a stale
// guess must not cost a geodesic per reading.
constexpr std::size_t kMostReplacedOnAGuess = 4096;

// Confirms (or measures again) n readings and takes their print; returns how many were measured
// again. A pass from a guessed box (`replaced` given) keeps what it replaces and gives up, setting
// `gaveUp`, at a reading outside the box or when too many are measured again. Built for any
// processor and for AVX2.
[[gnu::always_inline]] inline std::size_t ConfirmLoop(const OffsetLattice& lattice, bool usable,
                                                      const PositionBox& box, CMagRecord* records,
                                                      std::size_t n, StretchPrint& print,
                                                      std::vector<Replaced>* replaced,
                                                      std::atomic<bool>& gaveUp) {
    std::size_t measured = 0;
    StretchPrint part;  // kept in registers
    for (std::size_t i = 0; i < n; ++i) {
        CMagRecord& r = records[i];
        // The box holds every finite position; the lattice has nothing to say of the others.
        bool holds = false;
        if (usable && std::isfinite(r.Latitude) && std::isfinite(r.Longitude)) {
            if (replaced && !(r.Latitude >= box.MinLat && r.Latitude <= box.MaxLat &&
                              r.Longitude >= box.MinLon && r.Longitude <= box.MaxLon)) {
                gaveUp = true;
                return measured;
            }
            const LocalXY guess = lattice.At(r.Latitude, r.Longitude);
            holds = lattice.Holds(r.LocalX, guess.East) && lattice.Holds(r.LocalY, guess.North);
        }
        if (!holds) {
            if (replaced) {
                if (replaced->size() >= kMostReplacedOnAGuess || gaveUp) {
                    gaveUp = true;
                    return measured;
                }
                replaced->push_back({&r, r.LocalX, r.LocalY});
            }
            const LocalXY xy = LocalOffset(box.MinLat, box.MinLon, r.Latitude, r.Longitude);
            r.LocalX = static_cast<float>(xy.East);
            r.LocalY = static_cast<float>(xy.North);
            ++measured;
        }
        part.Add(r);
    }
    print = part;
    return measured;
}
std::size_t ConfirmStretch(const OffsetLattice& lattice, bool usable, const PositionBox& box,
                           CMagRecord* records, std::size_t n, StretchPrint& print,
                           std::vector<Replaced>* replaced, std::atomic<bool>& gaveUp) {
    return ConfirmLoop(lattice, usable, box, records, n, print, replaced, gaveUp);
}
KV_TARGET_AVX2 std::size_t ConfirmStretchAvx2(const OffsetLattice& lattice, bool usable,
                                              const PositionBox& box, CMagRecord* records,
                                              std::size_t n, StretchPrint& print,
                                              std::vector<Replaced>* replaced,
                                              std::atomic<bool>& gaveUp) {
    return ConfirmLoop(lattice, usable, box, records, n, print, replaced, gaveUp);
}

// The box of every acquisition's span.
PositionBox BoxOfPrint(const PositionPrint& print) {
    PositionBox box;
    for (const PositionSpan& s : print.Spans) box.Add({s.LatMin, s.LonMin, s.LatMax, s.LonMax});
    return box;
}

// One confirming pass from the south-west corner of `box`. From a guessed box the pass is taken
// back, and nothing returned, when the guess proves wrong: a reading outside it, or a corner
// that is not the readings' own.
std::optional<std::size_t> ConfirmFrom(CMagSurvey& survey, const PositionBox& box, bool guessed,
                                       PositionPrint* print) {
    // The coarsest lattice that vouches for the box: a drone survey needs a few cells, an
    // aircraft survey a degree across a few hundred.
    OffsetLattice lattice;
    bool usable = false;
    for (const int cells : {8, 32, 128, 256})
        if ((usable = lattice.Build(box.MinLat, box.MinLon, box, cells))) break;
    if (guessed && !usable) return std::nullopt;  // a guess saves nothing without a lattice
    std::atomic<std::size_t> measured{0};
    std::atomic<bool> gaveUp{false};
    const bool avx2 = HasAvx2();
    PositionPrint confirmed = StartPrint();
    std::vector<std::vector<Replaced>> replaced;  // by stretch, of every acquisition
    for (CMagAcq& acq : survey.Acquisitions) {
        CMagRecord* records = acq.Records.data();
        std::vector<StretchPrint> parts(StretchCount(acq.Records.size(), kReadingsPerStretch));
        const std::size_t first = replaced.size();
        replaced.resize(first + parts.size());
        ForEachNumberedStretch(
            acq.Records.size(), parts.size(), [&](std::size_t k, std::size_t from, std::size_t to) {
                measured += (avx2 ? ConfirmStretchAvx2 : ConfirmStretch)(
                    lattice, usable, box, records + from, to - from, parts[k],
                    guessed ? &replaced[first + k] : nullptr, gaveUp);
            });
        if (gaveUp) break;
        AddStretches(confirmed, parts);
    }
    if (guessed && (gaveUp || confirmed.CornerLat != box.MinLat ||
                    confirmed.CornerLon != box.MinLon)) {
        for (const std::vector<Replaced>& list : replaced)
            for (const Replaced& r : list) {
                r.Record->LocalX = r.LocalX;
                r.Record->LocalY = r.LocalY;
            }
        return std::nullopt;
    }
    survey.BoxGuess = BoxOfPrint(confirmed);
    ++survey.PositionGeneration;
    if (print) *print = std::move(confirmed);
    return measured.load();
}

}  // namespace

std::size_t ConfirmLocalXY(CMagSurvey& survey, PositionPrint* print) {
    if (survey.Acquisitions.empty()) {
        if (print) *print = PrintPositions(survey);
        return 0;
    }
    // The box last seen whole spares a pass to measure it, when it still holds.
    if (survey.BoxGuess && !survey.BoxGuess->Empty())
        if (const auto measured = ConfirmFrom(survey, *survey.BoxGuess, true, print))
            return *measured;
    const PositionBox box = BoxOf(survey);
    if (box.Empty()) {
        // Nothing finite to measure from: every offset is whatever the geodesics make of it.
        UpdateLocalXY(survey, kReferenceCornerMarker, kReferenceCornerMarker);
        survey.BoxGuess.reset();
        if (print) *print = PrintPositions(survey);
        std::size_t n = 0;
        for (const CMagAcq& acq : survey.Acquisitions) n += acq.Records.size();
        return n;
    }
    return *ConfirmFrom(survey, box, false, print);
}

}  // namespace kv
