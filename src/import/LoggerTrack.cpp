// Quantities derived from the time-ordered records of a log: flight azimuth from anchor points,
// GNSS values interpolated between the GGA-bearing records, accelerations and the statistics.
// Distances and azimuths are geodesics on the survey ellipsoid (Vincenty inverse, Geodesy.h).
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <numeric>

#include "common/Geodesy.h"
#include "common/Nmea.h"
#include "common/Stretches.h"
#include "common/TimeStamp.h"
#include "import/LoggerCsv.h"

namespace kv {

namespace {

GeodesicInverseResult Inverse(const CMagRecord& from, const CMagRecord& to) {
    return GeodesicInverse(kEllipsoidA, kEllipsoidF, from.Latitude, from.Longitude, to.Latitude,
                           to.Longitude);
}

// Median of the values (mean of the two middle ones for an even count); reorders them.
template <typename T>
double Median(std::vector<T>& v) {
    if (v.empty()) return 0.0;
    const std::size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    const double upper = v[mid];
    if (v.size() % 2 == 1) return upper;
    const double lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2.0;
}

struct Summary {
    double MedianValue = 0.0;
    double Mean = 0.0;
    double Sd = 0.0;  // sample standard deviation; 0 for a single value
};

Summary Summarise(std::vector<float>& v) {
    Summary s;
    if (v.empty()) return s;
    const double n = static_cast<double>(v.size());
    s.Mean = std::accumulate(v.begin(), v.end(), 0.0) / n;
    double squares = 0.0;
    for (const float x : v) squares += (x - s.Mean) * (x - s.Mean);
    s.Sd = v.size() > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;
    s.MedianValue = Median(v);
    return s;
}

}  // namespace

double ComputeFlightAzimuths(std::vector<CMagRecord>& records, double minDistanceM,
                             const std::function<void()>& alongside) {
    for (auto& r : records) r.Track = kNoTrack;
    const std::size_t n = records.size();
    if (n < 2) {
        if (alongside) alongside();
        return 0.0;
    }
    // The anchor scan is one chain from the first record to the last; the spacings and the
    // work alongside (which leaves positions and tracks alone) take the other core meanwhile.
    std::vector<std::size_t> anchors{0};
    std::vector<double> azimuths;
    std::vector<float> spacing(n - 1);
    RunEachOnItsThread(2, [&](std::size_t k) {
        if (k == 0) {
            // Each scan restarts after the newest anchor, so every record is measured once.
            for (std::size_t a = 0, j = 1; j < n; ++j) {
                const GeodesicInverseResult g = Inverse(records[a], records[j]);
                if (g.Distance >= minDistanceM) {
                    azimuths.push_back(g.Azimuth1);
                    anchors.push_back(j);
                    a = j;
                }
            }
            return;
        }
        for (std::size_t i = 0; i + 1 < n; ++i)
            spacing[i] = static_cast<float>(Inverse(records[i], records[i + 1]).Distance);
        if (alongside) alongside();
    });
    if (anchors.size() < 2) return 0.0;

    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const auto track = static_cast<float>(Wrap180(azimuths[k]));
        for (std::size_t i = anchors[k]; i < anchors[k + 1]; ++i) records[i].Track = track;
    }
    const auto lastTrack = static_cast<float>(Wrap180(azimuths.back()));
    for (std::size_t i = anchors.back(); i < n; ++i) records[i].Track = lastTrack;
    return Median(spacing);
}

void InterpolateGnssFields(RecordArray& records) {
    std::vector<std::size_t> gga;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (GgaState(records.GgaSentence(i)) == SentenceState::Usable) gga.push_back(i);
    InterpolateGnssFields(records, gga);
}

void InterpolateGnssFields(std::vector<CMagRecord>& records, const std::vector<std::size_t>& gga) {
    if (gga.empty()) return;
    if (gga.size() == 1) {
        const CMagRecord g = records[gga[0]];
        for (auto& r : records) {
            r.Altitude = g.Altitude;
            r.HeightOverEllipsoid = g.HeightOverEllipsoid;
            r.SpeedOverGround = g.SpeedOverGround;
        }
        return;
    }
    struct Values {
        double Altitude, Height, Speed;
    };
    auto valuesOf = [&](std::size_t i) {
        const CMagRecord& r = records[i];
        return Values{r.Altitude, r.HeightOverEllipsoid, r.SpeedOverGround};
    };
    // A pair's values are those before any record is rewritten. A GGA-bearing record keeps its
    // own aside as it is rewritten, for as long as a pair of a later record may still be it: the
    // pair of a record lies behind it only at the end (and at repeated times).
    struct Kept {
        std::size_t K;
        Values V;
    };
    std::deque<Kept> kept;      // consecutive K
    std::size_t unwritten = 0;  // the first GGA-bearing record not yet rewritten
    auto original = [&](std::size_t k) {
        return k >= unwritten ? valuesOf(gga[k]) : kept[k - kept.front().K].V;
    };
    std::size_t p = 0;  // pair (p, p + 1) of GGA-bearing records
    const std::size_t lastPair = gga.size() - 2;
    for (std::size_t i = 0; i < records.size(); ++i) {
        CMagRecord& r = records[i];
        // Advance while the pair's end lies before the record; the records are in time order.
        while (p < lastPair && TimeLess(records[gga[p + 1]], r)) ++p;
        while (!kept.empty() && kept.front().K < p) kept.pop_front();
        if (unwritten < gga.size() && gga[unwritten] == i) {
            kept.push_back({unwritten, valuesOf(i)});
            ++unwritten;
        }
        const Values a = original(p);
        const Values b = original(p + 1);
        const TimeStamp& t0 = records[gga[p]];  // times are not rewritten
        const TimeStamp& t1 = records[gga[p + 1]];
        r.Altitude = static_cast<float>(InterpolateAtTime(t0, t1, r, a.Altitude, b.Altitude));
        r.HeightOverEllipsoid =
            static_cast<float>(InterpolateAtTime(t0, t1, r, a.Height, b.Height));
        r.SpeedOverGround = static_cast<float>(InterpolateAtTime(t0, t1, r, a.Speed, b.Speed));
    }
}

std::size_t CountWrongChecksums(const RecordArray& records) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        count += (GgaState(records.GgaSentence(i)) == SentenceState::WrongChecksum) +
                 (RmcState(records.RmcSentence(i)) == SentenceState::WrongChecksum);
    return count;
}

std::array<double, 6> ComputeAccelerations(std::vector<CMagRecord>& records) {
    const std::size_t n = records.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto dt = static_cast<float>(TimeValue(records[i + 1]) - TimeValue(records[i]));
        records[i].Acceleration =
            dt <= 0.0f ? 0.0f : (records[i + 1].SpeedOverGround - records[i].SpeedOverGround) / dt;
    }
    if (n == 1) records[0].Acceleration = 0.0f;
    if (n >= 2) records[n - 1].Acceleration = records[n - 2].Acceleration;

    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = records[i].SpeedOverGround;
    const Summary speed = Summarise(values);
    for (std::size_t i = 0; i < n; ++i) values[i] = records[i].Acceleration;
    const Summary accel = Summarise(values);
    return {speed.MedianValue, speed.Mean, speed.Sd, accel.MedianValue, accel.Mean, accel.Sd};
}

}  // namespace kv
