// The per-reading series of quality control on a flight's enabled readings: the unnormalised
// fourth difference at a constant rate (linear interpolation where the log has jitter) and the
// base field's deviation from the chords of consecutive windows.
#include "processing/QcTrack.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "processing/QualityControl.h"

namespace kv {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Two readings closer in time than this are at the same interpolation node (the logger's
// millisecond stamps are far coarser).
constexpr double kSameTimeS = 1e-6;

double TimeOf(const CMagRecord& r, std::int64_t t0) {
    return static_cast<double>(r.TimeSeconds - t0) + r.Milliseconds / 1000.0;
}

double MedianInterval(const QcTrack& t, std::vector<double>& scratch) {
    if (t.Size() < 2) return 0.0;
    scratch.resize(t.Size() - 1);
    for (std::size_t k = 0; k + 1 < t.Size(); ++k) scratch[k] = t.Time[k + 1] - t.Time[k];
    std::nth_element(scratch.begin(), scratch.begin() + scratch.size() / 2, scratch.end());
    return scratch[scratch.size() / 2];
}

// The field at time t from the enabled readings (linear), walking a cursor forward.
struct Interpolator {
    const QcTrack& T;
    std::size_t K = 0;
    bool At(double t, double& value) {
        const std::vector<double>& time = T.Time;
        const std::size_t n = time.size();
        if (n == 0 || t < time[0] - kSameTimeS || t > time[n - 1] + kSameTimeS) return false;
        while (K > 0 && time[K] > t) --K;
        while (K + 1 < n && time[K + 1] <= t + kSameTimeS) ++K;
        const double tk = time[K];
        if (std::abs(t - tk) <= kSameTimeS || K + 1 == n) {
            value = T.Mag[K];
            return true;
        }
        const double f = (t - tk) / (time[K + 1] - tk);
        value = T.Mag[K] + f * (T.Mag[K + 1] - T.Mag[K]);
        return true;
    }
};

// True when every interval between consecutive enabled readings is dt: the readings are then
// the constant-rate nodes themselves.
bool RegularLog(const QcTrack& t, double dt) {
    for (std::size_t k = 1; k < t.Size(); ++k)
        if (std::abs(t.Time[k] - t.Time[k - 1] - dt) > kSameTimeS) return false;
    return true;
}

// A per-reading series of the track spread over the acquisition's records (NaN elsewhere).
std::vector<double> PerRecord(const CMagAcq& acq, const QcTrack& t, const std::vector<double>& v) {
    std::vector<double> out(acq.Records.size(), kNaN);
    for (std::size_t k = 0; k < t.Size(); ++k) out[t.Record[k]] = v[k];
    return out;
}

}  // namespace

void ReadTrack(const CMagAcq& acq, QcTrack& t) {
    const std::size_t n = acq.Records.size();
    // Sized for every record and cut to the enabled ones after: no growth in the loop, and no
    // allocation at all for a flight no longer than the worker's last.
    t.Record.resize(n);
    t.Time.resize(n);
    for (auto* v : {&t.Mag, &t.Base, &t.X, &t.Y, &t.Altitude}) v->resize(n);
    std::int64_t t0 = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const CMagRecord& r = acq.Records[i];
        if (!r.MagValid) continue;
        if (k == 0) t0 = r.TimeSeconds;
        t.Record[k] = static_cast<int>(i);
        t.Time[k] = TimeOf(r, t0);
        t.Mag[k] = r.Mag;
        t.Base[k] = r.Base;
        t.X[k] = r.LocalX;
        t.Y[k] = r.LocalY;
        t.Altitude[k] = r.Altitude;
        ++k;
    }
    t.Record.resize(k);
    t.Time.resize(k);
    for (auto* v : {&t.Mag, &t.Base, &t.X, &t.Y, &t.Altitude}) v->resize(k);
}

// The fourth difference of each reading of the track (NaN where it has none) into `out`.
void FourthDifferenceOf(const QcTrack& t, std::vector<double>& out, std::vector<double>& scratch) {
    out.assign(t.Size(), kNaN);
    if (t.Size() < 5) return;
    const double dt = MedianInterval(t, scratch);
    if (!(dt > 0.0)) return;
    if (RegularLog(t, dt)) {
        const auto m = [&](std::size_t k) { return static_cast<double>(t.Mag[k]); };
        for (std::size_t k = 2; k + 2 < t.Size(); ++k)
            out[k] = m(k - 2) - 4.0 * m(k - 1) + 6.0 * m(k) - 4.0 * m(k + 1) + m(k + 2);
        return;
    }
    Interpolator at{t};
    static constexpr double kWeights[] = {1.0, -4.0, 6.0, -4.0, 1.0};
    for (std::size_t k = 0; k < t.Size(); ++k) {
        double sum = 0.0;
        bool ok = true;
        // The nodes are visited in time order, so the cursor only steps back by a few readings.
        for (int j = 0; j < 5 && ok; ++j) {
            double v = 0.0;
            ok = at.At(t.Time[k] + (j - 2) * dt, v);
            sum += kWeights[j] * v;
        }
        if (ok) out[k] = sum;
    }
}

// The base field's largest deviation from the chord of each window, for every reading of the
// track, into `out` (NaN everywhere without base values).
void ChordDeviationOf(const CMagAcq& acq, const QcTrack& t, double windowS,
                      std::vector<double>& out) {
    out.assign(t.Size(), kNaN);
    if (!acq.HasBase || !(windowS > 0.0) || t.Size() < 2) return;
    // Consecutive windows from the first reading; the last, shorter one is judged the same way.
    for (std::size_t begin = 0; begin < t.Size();) {
        const double tb = t.Time[begin];
        std::size_t end = begin;
        while (end + 1 < t.Size() && t.Time[end + 1] <= tb + windowS) ++end;
        const double te = t.Time[end];
        const double bb = t.Base[begin], be = t.Base[end];
        double worst = 0.0;
        for (std::size_t k = begin; k <= end; ++k) {
            const double chord = te > tb ? bb + (be - bb) * (t.Time[k] - tb) / (te - tb) : bb;
            worst = std::max(worst, std::abs(t.Base[k] - chord));
        }
        for (std::size_t k = begin; k <= end; ++k) out[k] = worst;
        begin = end + 1;
    }
}

std::vector<double> FourthDifference(const CMagAcq& acq) {
    QcTrack t;
    ReadTrack(acq, t);
    std::vector<double> d4, scratch;
    FourthDifferenceOf(t, d4, scratch);
    return PerRecord(acq, t, d4);
}

std::vector<double> DiurnalChordDeviation(const CMagAcq& acq, double windowS) {
    QcTrack t;
    ReadTrack(acq, t);
    std::vector<double> d;
    ChordDeviationOf(acq, t, windowS, d);
    return PerRecord(acq, t, d);
}

}  // namespace kv
