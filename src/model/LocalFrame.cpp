// Local east/north metres of every reading, measured geodesically from one origin: by default
// the south-west corner of the survey's bounding box.
#include "model/LocalFrame.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "common/Geodesy.h"
#include "common/Stretches.h"

namespace kv {

namespace {

// The survey's box over every finite position.
struct PositionBox {
    double MinLat = kReferenceCornerMarker, MinLon = kReferenceCornerMarker;
    double MaxLat = -kReferenceCornerMarker, MaxLon = -kReferenceCornerMarker;
    bool Empty() const { return MinLat > MaxLat || MinLon > MaxLon; }
    void Add(const PositionBox& b) {
        MinLat = std::min(MinLat, b.MinLat), MaxLat = std::max(MaxLat, b.MaxLat);
        MinLon = std::min(MinLon, b.MinLon), MaxLon = std::max(MaxLon, b.MaxLon);
    }
};

constexpr std::size_t kReadingsPerStretch = 16384;

PositionBox BoxOf(const CMagSurvey& survey) {
    PositionBox box;
    for (const CMagAcq& acq : survey.Acquisitions) {
        const CMagRecord* records = acq.Records.data();
        std::vector<PositionBox> parts(StretchCount(acq.Records.size(), kReadingsPerStretch));
        ForEachNumberedStretch(acq.Records.size(), parts.size(),
                               [&](std::size_t k, std::size_t from, std::size_t to) {
                                   PositionBox& b = parts[k];
                                   for (std::size_t i = from; i < to; ++i) {
                                       const double lat = records[i].Latitude;
                                       const double lon = records[i].Longitude;
                                       // NaN fails both tests and stays out, as in
                                       // ReferenceCorner.
                                       if (lat < b.MinLat) b.MinLat = lat;
                                       if (lat > b.MaxLat) b.MaxLat = lat;
                                       if (lon < b.MinLon) b.MinLon = lon;
                                       if (lon > b.MaxLon) b.MaxLon = lon;
                                   }
                               });
        for (const PositionBox& b : parts) box.Add(b);
    }
    return box;
}

}  // namespace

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
        nodes_.resize(static_cast<std::size_t>(rows_ + 3) * (cols_ + 3));
        for (int i = -1; i <= rows_ + 1; ++i)
            for (int j = -1; j <= cols_ + 1; ++j)
                nodes_[Index(i, j)] = LocalOffset(originLat, originLon, NodeLat(i), NodeLon(j));
        // The cubic's error peaks about a fifth of a cell from each node and vanishes at the
        // midpoint for a pure third-order bend: every cell is measured at both peaks and the
        // middle of each axis.
        constexpr double kChecks[] = {0.2113, 0.5, 0.7887};
        double worst = 0.0;
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < cols_; ++j)
                for (const double fu : kChecks)
                    for (const double fv : kChecks) {
                        const double lat = NodeLat(i) + fu * dLat_, lon = NodeLon(j) + fv * dLon_;
                        const LocalXY exact = LocalOffset(originLat, originLon, lat, lon);
                        const LocalXY guess = At(lat, lon);
                        const double east = std::fabs(exact.East - guess.East);
                        const double north = std::fabs(exact.North - guess.North);
                        if (!std::isfinite(east) || !std::isfinite(north)) return false;
                        worst = std::max({worst, east, north});
                    }
        // Twice the worst error seen, for the points between the ones measured.
        bound_ = 2.0 * worst + kRoundingAllowance;
        return bound_ <= kMaxBound;
    }

    LocalXY At(double lat, double lon) const {
        const double u = (lat - lat0_) * perLat_, v = (lon - lon0_) * perLon_;
        const int i = std::clamp(static_cast<int>(std::floor(u)), 0, rows_ - 1);
        const int j = std::clamp(static_cast<int>(std::floor(v)), 0, cols_ - 1);
        const std::array<double, 4> wu = CubicWeights(u - i), wv = CubicWeights(v - j);
        LocalXY xy{0.0, 0.0};
        for (int a = 0; a < 4; ++a) {
            const LocalXY* row = &nodes_[Index(i - 1 + a, j - 1)];
            double east = 0.0, north = 0.0;
            for (int b = 0; b < 4; ++b) east += wv[b] * row[b].East, north += wv[b] * row[b].North;
            xy.East += wu[a] * east;
            xy.North += wu[a] * north;
        }
        return xy;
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
    // Nodes run one beyond the box on every side, for the cubic's outer weights.
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(i + 1) * (cols_ + 3) + static_cast<std::size_t>(j + 1);
    }
    // Catmull-Rom weights of the four nodes around a point a fraction t past the second: exact
    // for the offsets' quadratic bend (the meridians' convergence) between nodes.
    static std::array<double, 4> CubicWeights(double t) {
        const double t2 = t * t, t3 = t2 * t;
        return {(-t3 + 2 * t2 - t) / 2, (3 * t3 - 5 * t2 + 2) / 2, (-3 * t3 + 4 * t2 + t) / 2,
                (t3 - t2) / 2};
    }
    double NodeLat(int i) const { return lat0_ + i * dLat_; }
    double NodeLon(int j) const { return lon0_ + j * dLon_; }

    double lat0_ = 0, lon0_ = 0, dLat_ = 1, dLon_ = 1, perLat_ = 1, perLon_ = 1, bound_ = 0;
    int rows_ = 1, cols_ = 1;
    std::vector<LocalXY> nodes_;
};

}  // namespace

std::size_t ConfirmLocalXY(CMagSurvey& survey) {
    if (survey.Acquisitions.empty()) return 0;
    const PositionBox box = BoxOf(survey);
    if (box.Empty()) {
        // Nothing finite to measure from: every offset is whatever the geodesics make of it.
        UpdateLocalXY(survey, kReferenceCornerMarker, kReferenceCornerMarker);
        std::size_t n = 0;
        for (const CMagAcq& acq : survey.Acquisitions) n += acq.Records.size();
        return n;
    }
    OffsetLattice lattice;
    bool usable = false;
    for (const int cells : {64, 256})
        if ((usable = lattice.Build(box.MinLat, box.MinLon, box, cells))) break;
    std::atomic<std::size_t> measured{0};
    for (CMagAcq& acq : survey.Acquisitions) {
        CMagRecord* records = acq.Records.data();
        ForEachStretch(
            acq.Records.size(), kReadingsPerStretch, [&](std::size_t from, std::size_t to) {
                std::size_t n = 0;
                for (std::size_t i = from; i < to; ++i) {
                    CMagRecord& r = records[i];
                    // The box holds every finite position; the lattice has nothing to say of
                    // the others.
                    if (usable && std::isfinite(r.Latitude) && std::isfinite(r.Longitude)) {
                        const LocalXY guess = lattice.At(r.Latitude, r.Longitude);
                        if (lattice.Holds(r.LocalX, guess.East) &&
                            lattice.Holds(r.LocalY, guess.North))
                            continue;
                    }
                    const LocalXY xy = LocalOffset(box.MinLat, box.MinLon, r.Latitude, r.Longitude);
                    r.LocalX = static_cast<float>(xy.East);
                    r.LocalY = static_cast<float>(xy.North);
                    ++n;
                }
                measured += n;
            });
    }
    ++survey.PositionGeneration;
    return measured;
}

}  // namespace kv
