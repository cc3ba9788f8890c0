// Local east/north metres of every reading, measured geodesically from one origin: by default
// the south-west corner of the survey's bounding box.
#include "model/LocalFrame.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "common/CpuFeatures.h"
#include "common/Geodesy.h"
#include "common/Stretches.h"
#include "model/OffsetLattice.h"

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
        Chain(r);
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
    // The fingerprints alone.
    void Chain(const CMagRecord& r) {
        Pos = Mix(Pos, std::bit_cast<std::uint64_t>(r.Latitude) ^
                           std::rotl(std::bit_cast<std::uint64_t>(r.Longitude), 29));
        Local = Mix(Local, (std::uint64_t{std::bit_cast<std::uint32_t>(r.LocalX)} << 32) |
                               std::bit_cast<std::uint32_t>(r.LocalY));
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

// One acquisition's readings gathered by stretch on all cores: `add(part, record)` for each
// reading, in order within its stretch; the parts in stretch order.
template <typename Part, typename Add>
std::vector<Part> ByStretch(const CMagAcq& acq, Add add) {
    const CMagRecord* records = acq.Records.data();
    std::vector<Part> parts(StretchCount(acq.Records.size(), kReadingsPerStretch));
    ForEachNumberedStretch(acq.Records.size(), parts.size(),
                           [&](std::size_t k, std::size_t from, std::size_t to) {
                               Part part;  // kept in registers
                               for (std::size_t i = from; i < to; ++i) add(part, records[i]);
                               parts[k] = part;
                           });
    return parts;
}

PositionBox BoxOf(const CMagSurvey& survey) {
    const auto add = [](PositionBox& part, const CMagRecord& r) {
        part.Add(r.Latitude, r.Longitude);
    };
    PositionBox box;
    for (const CMagAcq& acq : survey.Acquisitions)
        for (const PositionBox& b : ByStretch<PositionBox>(acq, add)) box.Add(b);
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
    return CornerLat == o.CornerLat && CornerLon == o.CornerLon && PositionHash == o.PositionHash &&
           LocalHash == o.LocalHash;
}

PositionPrint PrintPositions(const CMagSurvey& survey) {
    PositionPrint print = StartPrint();
    for (const CMagAcq& acq : survey.Acquisitions)
        AddStretches(print, ByStretch<StretchPrint>(
                                acq, [](StretchPrint& part, const CMagRecord& r) { part.Add(r); }));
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

// An offset a pass from a guessed box replaced, kept to put back should the guess prove wrong.
struct Replaced {
    CMagRecord* Record;
    float LocalX, LocalY;
};
// A pass from a guess gives up beyond this many readings measured again in a stretch: a stale
// guess must not cost a geodesic per reading.
constexpr std::size_t kMostReplacedOnAGuess = 4096;

#if KV_AVX2_BUILDS
// The spans of readings taken four at a time, a lane each, folded into a stretch's print at its
// end. Minimum and maximum keep the bound where a value is NaN, as StretchPrint::Add does.
struct SpanLanes {
    __m256d EastMin, EastMax, NorthMin, NorthMax, LatMin, LatMax, LonMin, LonMax;
};
KV_TARGET_AVX2 inline void StartLanes(SpanLanes& l) {
    l.EastMin = l.NorthMin = l.LatMin = l.LonMin = _mm256_set1_pd(kSpanStart);
    l.EastMax = l.NorthMax = l.LatMax = l.LonMax = _mm256_set1_pd(-kSpanStart);
}
KV_TARGET_AVX2 inline void AddFour(StretchPrint& part, SpanLanes& l, const CMagRecord* r) {
    for (int k = 0; k < 4; ++k) part.Chain(r[k]);
    const __m256d east = _mm256_set_pd(r[3].LocalX, r[2].LocalX, r[1].LocalX, r[0].LocalX);
    const __m256d north = _mm256_set_pd(r[3].LocalY, r[2].LocalY, r[1].LocalY, r[0].LocalY);
    const __m256d lat = _mm256_set_pd(r[3].Latitude, r[2].Latitude, r[1].Latitude, r[0].Latitude);
    const __m256d lon =
        _mm256_set_pd(r[3].Longitude, r[2].Longitude, r[1].Longitude, r[0].Longitude);
    // The value first: where it is NaN, the bound (the second operand) stays.
    l.EastMin = _mm256_min_pd(east, l.EastMin), l.EastMax = _mm256_max_pd(east, l.EastMax);
    l.NorthMin = _mm256_min_pd(north, l.NorthMin), l.NorthMax = _mm256_max_pd(north, l.NorthMax);
    l.LatMin = _mm256_min_pd(lat, l.LatMin), l.LatMax = _mm256_max_pd(lat, l.LatMax);
    l.LonMin = _mm256_min_pd(lon, l.LonMin), l.LonMax = _mm256_max_pd(lon, l.LonMax);
}
KV_TARGET_AVX2 inline void FoldLanes(const SpanLanes& l, PositionSpan& span) {
    alignas(32) double v[8][4];
    _mm256_store_pd(v[0], l.EastMin), _mm256_store_pd(v[1], l.EastMax);
    _mm256_store_pd(v[2], l.NorthMin), _mm256_store_pd(v[3], l.NorthMax);
    _mm256_store_pd(v[4], l.LatMin), _mm256_store_pd(v[5], l.LatMax);
    _mm256_store_pd(v[6], l.LonMin), _mm256_store_pd(v[7], l.LonMax);
    double* bounds[8] = {&span.EastMin, &span.EastMax, &span.NorthMin, &span.NorthMax,
                         &span.LatMin,  &span.LatMax,  &span.LonMin,   &span.LonMax};
    for (int q = 0; q < 8; ++q)
        for (const double x : v[q])
            *bounds[q] = q % 2 ? std::max(*bounds[q], x) : std::min(*bounds[q], x);
}
#endif

// Confirms (or measures again) n readings and takes their print; returns how many were measured
// again. A pass from a guessed box (`replaced` given) keeps what it replaces and gives up, setting
// `gaveUp`, at a reading outside the box or when too many are measured again. Built for any
// processor and for AVX2.
template <bool kFourAtOnce>
[[gnu::always_inline]] inline std::size_t ConfirmLoop(const OffsetLattice& lattice, bool usable,
                                                      const PositionBox& box, CMagRecord* records,
                                                      std::size_t n, StretchPrint& print,
                                                      std::vector<Replaced>* replaced,
                                                      std::atomic<bool>& gaveUp) {
    std::size_t measured = 0;
    StretchPrint part;  // kept in registers
    [[maybe_unused]] unsigned four = 0;
#if KV_AVX2_BUILDS
    [[maybe_unused]] SpanLanes lanes;
    if constexpr (kFourAtOnce) StartLanes(lanes);
#endif
    for (std::size_t i = 0; i < n; ++i) {
        CMagRecord& r = records[i];
        bool holds = false;
#if KV_AVX2_BUILDS
        if constexpr (kFourAtOnce) {
            if (i % 4 == 0) {
                four = usable && i + 4 <= n ? lattice.HoldingFour(&r, box) : 0;
                // Four confirmed readings go into the print together.
                if (four == 0xF) {
                    AddFour(part, lanes, &r);
                    i += 3;
                    continue;
                }
            }
            holds = (four >> (i % 4)) & 1;
        }
#endif
        // The box holds every finite position; the lattice has nothing to say of the others.
        if (!holds && usable && std::isfinite(r.Latitude) && std::isfinite(r.Longitude)) {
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
#if KV_AVX2_BUILDS
    if constexpr (kFourAtOnce) FoldLanes(lanes, part.Span);
#endif
    print = part;
    return measured;
}
std::size_t ConfirmStretch(const OffsetLattice& lattice, bool usable, const PositionBox& box,
                           CMagRecord* records, std::size_t n, StretchPrint& print,
                           std::vector<Replaced>* replaced, std::atomic<bool>& gaveUp) {
    return ConfirmLoop<false>(lattice, usable, box, records, n, print, replaced, gaveUp);
}
KV_TARGET_AVX2 std::size_t ConfirmStretchAvx2(const OffsetLattice& lattice, bool usable,
                                              const PositionBox& box, CMagRecord* records,
                                              std::size_t n, StretchPrint& print,
                                              std::vector<Replaced>* replaced,
                                              std::atomic<bool>& gaveUp) {
    return ConfirmLoop<true>(lattice, usable, box, records, n, print, replaced, gaveUp);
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
    // aircraft survey a degree across a few hundred. A coarse lattice that fails costs a few
    // dozen geodesics.
    OffsetLattice lattice;
    bool usable = false;
    for (const int cells : {2, 8, 32, 128, 256})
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
        ForEachNumberedStretch(acq.Records.size(), parts.size(),
                               [&](std::size_t k, std::size_t from, std::size_t to) {
                                   measured += (avx2 ? ConfirmStretchAvx2 : ConfirmStretch)(
                                       lattice, usable, box, records + from, to - from, parts[k],
                                       guessed ? &replaced[first + k] : nullptr, gaveUp);
                               });
        if (gaveUp) break;
        AddStretches(confirmed, parts);
    }
    if (guessed &&
        (gaveUp || confirmed.CornerLat != box.MinLat || confirmed.CornerLon != box.MinLon)) {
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
