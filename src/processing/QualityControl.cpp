// Survey quality control.
//
// Methods, as airborne survey contracts specify them (e.g. Reeves 2005, "Aeromagnetic Surveys:
// Principles, Practice and Interpretation", ch. 5, and the Geoscience Australia airborne survey
// guidelines):
// - noise: the fourth difference of the total field, d4(i) = M(i-2) - 4M(i-1) + 6M(i) - 4M(i+1)
//   + M(i+2), unnormalised, on the enabled readings at a constant rate: the field is taken at
//   t_i + k dt (k = -2..2, dt the median interval) by linear interpolation, which gives the
//   readings themselves when the log has no jitter;
// - diurnal: the base-station field's largest deviation from the straight chord joining its
//   values at the ends of consecutive windows of 15 s and 60 s;
// - line spacing: each reading's distance to the straight chords of its neighbour lines (the
//   nearest parallel lines on either side), out of tolerance where it exceeds the nominal
//   spacing (median of the neighbour-line spacings) by more than the threshold (in %);
// - flying height: the deviation of Altitude from the line's median, counted only over stretches
//   longer than a minimum length;
// - ground speed: distance over time between consecutive enabled readings (m/s), outside a band.
// Each check reports readings with a value, readings out of tolerance and the longest
// out-of-tolerance stretch in metres along the track.
#include "processing/QualityControl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

#include "processing/SurveyLines.h"

namespace kv {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Two readings closer in time than this are at the same interpolation node (the logger's
// millisecond stamps are far coarser).
constexpr double kSameTimeS = 1e-6;
// Lines whose directions differ by less than this are parallel neighbours; tie lines cross at
// much larger angles.
constexpr double kParallelDeg = 20.0;

enum Check : int { kFourth, kDiurnal15, kDiurnal60, kSpacing, kHeight, kSpeed, kChecks };

double TimeOf(const CMagRecord& r, std::int64_t t0) {
    return static_cast<double>(r.TimeSeconds - t0) + r.Milliseconds / 1000.0;
}

std::vector<int> EnabledIndices(const CMagAcq& acq) {
    std::vector<int> e;
    for (int i = 0; i < static_cast<int>(acq.Records.size()); ++i)
        if (acq.Records[i].MagValid) e.push_back(i);
    return e;
}

double MedianInterval(const CMagAcq& acq, const std::vector<int>& e, std::int64_t t0) {
    if (e.size() < 2) return 0.0;
    std::vector<double> d(e.size() - 1);
    for (std::size_t k = 0; k + 1 < e.size(); ++k)
        d[k] = TimeOf(acq.Records[e[k + 1]], t0) - TimeOf(acq.Records[e[k]], t0);
    std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
    return d[d.size() / 2];
}

// Per-record state of every check: value present and out of tolerance, one bit each.
struct Flags {
    std::vector<std::uint16_t> Bits;
    void Set(int record, int check, bool out) {
        Bits[record] |= static_cast<std::uint16_t>((1u << check) | (out ? 1u << (8 + check) : 0u));
    }
    bool Has(int record, int check) const { return Bits[record] >> check & 1u; }
    bool Out(int record, int check) const { return Bits[record] >> (8 + check) & 1u; }
};

// The field at time t from the enabled readings (linear), walking a cursor forward.
struct Interpolator {
    const CMagAcq& Acq;
    const std::vector<int>& E;
    std::int64_t T0;
    std::size_t K = 0;
    bool At(double t, double& value) {
        const auto time = [&](std::size_t k) { return TimeOf(Acq.Records[E[k]], T0); };
        if (E.empty() || t < time(0) - kSameTimeS || t > time(E.size() - 1) + kSameTimeS)
            return false;
        while (K > 0 && time(K) > t) --K;
        while (K + 1 < E.size() && time(K + 1) <= t + kSameTimeS) ++K;
        const double tk = time(K);
        if (std::abs(t - tk) <= kSameTimeS || K + 1 == E.size()) {
            value = Acq.Records[E[K]].Mag;
            return true;
        }
        const double f = (t - tk) / (time(K + 1) - tk);
        value = Acq.Records[E[K]].Mag + f * (Acq.Records[E[K + 1]].Mag - Acq.Records[E[K]].Mag);
        return true;
    }
};

}  // namespace

namespace {

// True when every interval between consecutive enabled readings is dt: the readings are then
// the constant-rate nodes themselves.
bool RegularLog(const CMagAcq& acq, const std::vector<int>& e, std::int64_t t0, double dt) {
    for (std::size_t k = 1; k < e.size(); ++k)
        if (std::abs(TimeOf(acq.Records[e[k]], t0) - TimeOf(acq.Records[e[k - 1]], t0) - dt) >
            kSameTimeS)
            return false;
    return true;
}

std::vector<double> FourthDifferenceOf(const CMagAcq& acq, const std::vector<int>& e) {
    std::vector<double> out(acq.Records.size(), kNaN);
    if (e.size() < 5) return out;
    const std::int64_t t0 = acq.Records[e.front()].TimeSeconds;
    const double dt = MedianInterval(acq, e, t0);
    if (!(dt > 0.0)) return out;
    if (RegularLog(acq, e, t0, dt)) {
        const auto m = [&](std::size_t k) { return static_cast<double>(acq.Records[e[k]].Mag); };
        for (std::size_t k = 2; k + 2 < e.size(); ++k)
            out[e[k]] = m(k - 2) - 4.0 * m(k - 1) + 6.0 * m(k) - 4.0 * m(k + 1) + m(k + 2);
        return out;
    }
    Interpolator at{acq, e, t0};
    static constexpr double kWeights[] = {1.0, -4.0, 6.0, -4.0, 1.0};
    for (std::size_t k = 0; k < e.size(); ++k) {
        const double t = TimeOf(acq.Records[e[k]], t0);
        double sum = 0.0;
        bool ok = true;
        // The nodes are visited in time order, so the cursor only steps back by a few readings.
        for (int j = 0; j < 5 && ok; ++j) {
            double v = 0.0;
            ok = at.At(t + (j - 2) * dt, v);
            sum += kWeights[j] * v;
        }
        if (ok) out[e[k]] = sum;
    }
    return out;
}

}  // namespace

std::vector<double> FourthDifference(const CMagAcq& acq) {
    return FourthDifferenceOf(acq, EnabledIndices(acq));
}

std::vector<double> DiurnalChordDeviation(const CMagAcq& acq, double windowS) {
    std::vector<double> out(acq.Records.size(), kNaN);
    if (!acq.HasBase || !(windowS > 0.0)) return out;
    const std::vector<int> e = EnabledIndices(acq);
    if (e.size() < 2) return out;
    const std::int64_t t0 = acq.Records[e.front()].TimeSeconds;
    // Consecutive windows from the first reading; the last, shorter one is judged the same way.
    for (std::size_t begin = 0; begin < e.size();) {
        const double tb = TimeOf(acq.Records[e[begin]], t0);
        std::size_t end = begin;
        while (end + 1 < e.size() && TimeOf(acq.Records[e[end + 1]], t0) <= tb + windowS) ++end;
        const double te = TimeOf(acq.Records[e[end]], t0);
        const double bb = acq.Records[e[begin]].Base, be = acq.Records[e[end]].Base;
        double worst = 0.0;
        for (std::size_t k = begin; k <= end; ++k) {
            const double t = TimeOf(acq.Records[e[k]], t0);
            const double chord = te > tb ? bb + (be - bb) * (t - tb) / (te - tb) : bb;
            worst = std::max(worst, std::abs(acq.Records[e[k]].Base - chord));
        }
        for (std::size_t k = begin; k <= end; ++k) out[e[k]] = worst;
        begin = end + 1;
    }
    return out;
}

namespace {

// Direction of a line folded into [0, 180), degrees.
double Folded(double azimuthDeg) {
    const double a = std::fmod(azimuthDeg, 180.0);
    return a < 0.0 ? a + 180.0 : a;
}

struct Chord {
    double E0 = 0.0, N0 = 0.0, UE = 0.0, UN = 1.0;  // a point and the unit direction
    double Distance(double e, double n) const { return std::abs((e - E0) * UN - (n - N0) * UE); }
};

// Each line's enabled first and last readings and its neighbours across the flight direction.
struct LineGeometry {
    std::vector<Chord> Chords;
    std::vector<std::vector<int>> Neighbours;
    std::vector<int> Parallel;  // the survey lines: the largest set of parallel lines
    double NominalSpacingM = 0.0;
};

LineGeometry Geometry(const CMagSurvey& survey) {
    const int n = static_cast<int>(survey.Lines.size());
    LineGeometry g;
    g.Chords.resize(n);
    g.Neighbours.resize(n);
    std::vector<bool> valid(n, false);
    for (int l = 0; l < n; ++l) {
        const SurveyLine& line = survey.Lines[l];
        const CMagAcq* acq = LineAcquisition(survey, line);
        if (!acq || line.StartIndex < 0 || line.EndIndex >= static_cast<int>(acq->Records.size()))
            continue;
        const CMagRecord& a = acq->Records[std::min(line.StartIndex, line.EndIndex)];
        const CMagRecord& b = acq->Records[std::max(line.StartIndex, line.EndIndex)];
        const double len = std::hypot(b.LocalX - a.LocalX, b.LocalY - a.LocalY);
        if (!(len > 0.0)) continue;
        g.Chords[l] = {a.LocalX, a.LocalY, (b.LocalX - a.LocalX) / len,
                       (b.LocalY - a.LocalY) / len};
        valid[l] = true;
    }
    auto parallel = [&](int a, int b) {
        const double diff =
            std::abs(Folded(survey.Lines[a].Azimuth) - Folded(survey.Lines[b].Azimuth));
        return std::min(diff, 180.0 - diff) <= kParallelDeg;
    };
    // The survey lines are the largest set of parallel lines; tie lines across them (and their
    // own, wider spacing) are not judged against the survey's nominal spacing.
    int survey0 = -1, most = 0;
    for (int l = 0; l < n; ++l) {
        if (!valid[l]) continue;
        int count = 0;
        for (int m = 0; m < n; ++m) count += valid[m] && parallel(l, m);
        if (count > most) {
            most = count;
            survey0 = l;
        }
    }
    // Parallel lines ordered by their offset across their common direction; each line's
    // neighbours are the nearest of that order on either side.
    std::vector<double> spacings;
    for (int l = 0; l < n; ++l) {
        if (!valid[l] || !parallel(l, survey0)) continue;
        g.Parallel.push_back(l);
        const Chord& c = g.Chords[l];
        double below = std::numeric_limits<double>::max(), above = below;
        int lo = -1, hi = -1;
        for (int m = 0; m < n; ++m) {
            if (m == l || !valid[m] || !parallel(l, m)) continue;
            // Signed offset of line m's middle from line l, across l's direction.
            const double off =
                (survey.Lines[m].MidX - c.E0) * c.UN - (survey.Lines[m].MidY - c.N0) * c.UE;
            if (off < 0.0 && -off < below) {
                below = -off;
                lo = m;
            } else if (off > 0.0 && off < above) {
                above = off;
                hi = m;
            }
        }
        for (int m : {lo, hi})
            if (m >= 0) g.Neighbours[l].push_back(m);
        if (hi >= 0) spacings.push_back(above);
    }
    if (!spacings.empty()) {
        std::nth_element(spacings.begin(), spacings.begin() + spacings.size() / 2, spacings.end());
        g.NominalSpacingM = spacings[spacings.size() / 2];
    }
    return g;
}

void AddCheck(QcCheck& to, const QcCheck& from) {
    to.Readings += from.Readings;
    to.OutOfSpec += from.OutOfSpec;
    to.LongestM = std::max(to.LongestM, from.LongestM);
}

// Counts and longest stretch of one check over the enabled records `e` of an acquisition.
QcCheck Tally(const CMagAcq& acq, const std::vector<int>& e, const Flags& f, int check,
              double threshold) {
    QcCheck c;
    c.Threshold = threshold;
    double stretch = 0.0;
    int previous = -1;  // last record of the current out-of-tolerance stretch
    for (int r : e) {
        if (!f.Has(r, check)) {
            previous = -1;
            continue;
        }
        ++c.Readings;
        if (!f.Out(r, check)) {
            previous = -1;
            continue;
        }
        ++c.OutOfSpec;
        stretch =
            previous < 0 ? 0.0 : stretch + LocalDistance(acq.Records[previous], acq.Records[r]);
        previous = r;
        c.LongestM = std::max(c.LongestM, stretch);
    }
    return c;
}

std::vector<double> ThresholdsOf(const QcThresholds& t) {
    return {t.FourthDifferenceNt, t.Diurnal15sNt,     t.Diurnal60sNt,
            t.SpacingPercent,     t.HeightDeviationM, t.SpeedMaxMps};
}

QcFigures TallyAll(const CMagAcq& acq, const std::vector<int>& e, const Flags& f,
                   const QcThresholds& t) {
    QcFigures q;
    q.Readings = static_cast<long long>(e.size());
    const std::vector<double> th = ThresholdsOf(t);
    QcCheck* checks[] = {&q.FourthDifference, &q.Diurnal15s, &q.Diurnal60s,
                         &q.LineSpacing,      &q.Height,     &q.Speed};
    for (int k = 0; k < kChecks; ++k) *checks[k] = Tally(acq, e, f, k, th[k]);
    return q;
}

void AddFigures(QcFigures& to, const QcFigures& from) {
    to.Readings += from.Readings;
    AddCheck(to.FourthDifference, from.FourthDifference);
    AddCheck(to.Diurnal15s, from.Diurnal15s);
    AddCheck(to.Diurnal60s, from.Diurnal60s);
    AddCheck(to.LineSpacing, from.LineSpacing);
    AddCheck(to.Height, from.Height);
    AddCheck(to.Speed, from.Speed);
}

// The enabled records of a line (of the acquisition whose enabled records are `e`).
std::vector<int> LineRecords(const std::vector<int>& e, const SurveyLine& line) {
    const auto lo = std::lower_bound(e.begin(), e.end(), std::min(line.StartIndex, line.EndIndex));
    const auto hi = std::upper_bound(e.begin(), e.end(), std::max(line.StartIndex, line.EndIndex));
    return std::vector<int>(lo, hi);
}

// Height deviations over one line's enabled records, kept only in stretches longer than the
// minimum length.
void FlagHeight(const CMagAcq& acq, const std::vector<int>& lineRecords, const QcThresholds& t,
                Flags& f) {
    if (lineRecords.empty()) return;
    std::vector<double> heights;
    heights.reserve(lineRecords.size());
    for (int r : lineRecords) heights.push_back(acq.Records[r].Altitude);
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const double median = heights[heights.size() / 2];
    std::size_t k = 0;
    while (k < lineRecords.size()) {
        const bool out =
            std::abs(acq.Records[lineRecords[k]].Altitude - median) > t.HeightDeviationM;
        std::size_t end = k;
        double length = 0.0;
        while (end + 1 < lineRecords.size() &&
               (std::abs(acq.Records[lineRecords[end + 1]].Altitude - median) >
                t.HeightDeviationM) == out) {
            length +=
                LocalDistance(acq.Records[lineRecords[end]], acq.Records[lineRecords[end + 1]]);
            ++end;
        }
        for (std::size_t j = k; j <= end; ++j)
            f.Set(lineRecords[j], kHeight, out && length > t.HeightMinLengthM);
        k = end + 1;
    }
}

// Flags of every check for one acquisition; the line checks only on its lines' records.
Flags FlagAcquisition(const CMagSurvey& survey, int acqIndex, const CMagAcq& acq,
                      const std::vector<int>& e, const LineGeometry& g, const QcThresholds& t) {
    Flags f;
    f.Bits.assign(acq.Records.size(), 0);
    const std::vector<double> d4 = FourthDifferenceOf(acq, e);
    const std::vector<double> d15 = DiurnalChordDeviation(acq, 15.0);
    const std::vector<double> d60 = DiurnalChordDeviation(acq, 60.0);
    for (int r : e) {
        if (!std::isnan(d4[r])) f.Set(r, kFourth, std::abs(d4[r]) > t.FourthDifferenceNt);
        if (!std::isnan(d15[r])) f.Set(r, kDiurnal15, d15[r] > t.Diurnal15sNt);
        if (!std::isnan(d60[r])) f.Set(r, kDiurnal60, d60[r] > t.Diurnal60sNt);
    }
    const std::int64_t t0 = e.empty() ? 0 : acq.Records[e.front()].TimeSeconds;
    for (std::size_t k = 1; k < e.size(); ++k) {
        const CMagRecord& a = acq.Records[e[k - 1]];
        const CMagRecord& b = acq.Records[e[k]];
        const double dt = TimeOf(b, t0) - TimeOf(a, t0);
        if (!(dt > 0.0)) continue;
        const double v = LocalDistance(a, b) / dt;
        f.Set(e[k], kSpeed, v < t.SpeedMinMps || v > t.SpeedMaxMps);
    }
    const double limit = g.NominalSpacingM * (1.0 + t.SpacingPercent / 100.0);
    for (int l : LinesOfAcquisition(survey, acqIndex)) {
        const SurveyLine& line = survey.Lines[l];
        const std::vector<int> records = LineRecords(e, line);
        FlagHeight(acq, records, t, f);
        if (g.Neighbours[l].empty() || !(g.NominalSpacingM > 0.0)) continue;
        for (int r : records) {
            double worst = 0.0;
            for (int m : g.Neighbours[l])
                worst = std::max(
                    worst, g.Chords[m].Distance(acq.Records[r].LocalX, acq.Records[r].LocalY));
            f.Set(r, kSpacing, worst > limit);
        }
    }
    return f;
}

}  // namespace

QcReport RunQualityControl(const CMagSurvey& survey, const QcThresholds& thresholds) {
    QcReport report;
    report.Thresholds = thresholds;
    const LineGeometry g = Geometry(survey);
    report.NominalSpacingM = g.NominalSpacingM;
    report.Lines.resize(survey.Lines.size());
    const std::vector<double> th = ThresholdsOf(thresholds);
    QcCheck* checks[] = {&report.Survey.FourthDifference, &report.Survey.Diurnal15s,
                         &report.Survey.Diurnal60s,       &report.Survey.LineSpacing,
                         &report.Survey.Height,           &report.Survey.Speed};
    for (int k = 0; k < kChecks; ++k) checks[k]->Threshold = th[k];
    for (std::size_t l = 0; l < survey.Lines.size(); ++l) {
        report.Lines[l].Line = static_cast<int>(l);
        report.Lines[l].Figures = TallyAll(CMagAcq{}, {}, Flags{}, thresholds);
    }
    // The acquisitions are checked independently, on every core; each line belongs to one
    // acquisition, so the workers write disjoint entries of the report's line list.
    std::vector<const CMagAcq*> acqs;
    for (const CMagAcq& acq : survey.Acquisitions) acqs.push_back(&acq);
    std::vector<QcFigures> figures(acqs.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t a = next++; a < acqs.size(); a = next++) {
            const CMagAcq& acq = *acqs[a];
            const int acqIndex = static_cast<int>(a);
            const std::vector<int> e = EnabledIndices(acq);
            const Flags f = FlagAcquisition(survey, acqIndex, acq, e, g, thresholds);
            figures[a] = TallyAll(acq, e, f, thresholds);
            for (int l : LinesOfAcquisition(survey, acqIndex))
                report.Lines[l].Figures =
                    TallyAll(acq, LineRecords(e, survey.Lines[l]), f, thresholds);
        }
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = acqs.size() > 1 ? std::min(acqs.size(), cores) - 1 : 0;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    for (const QcFigures& f : figures) AddFigures(report.Survey, f);
    return report;
}

LinePattern SurveyLinePattern(const CMagSurvey& survey) {
    const LineGeometry g = Geometry(survey);
    LinePattern p;
    p.Lines = static_cast<int>(g.Parallel.size());
    p.SpacingM = g.NominalSpacingM;
    // Mean of the doubled angles, so that lines flown either way agree; a line without a length
    // (no geographic positions) counts once.
    double c = 0.0, s = 0.0;
    for (int l : g.Parallel) {
        const SurveyLine& line = survey.Lines[l];
        const double a = 2.0 * Folded(line.Azimuth) * 3.141592653589793 / 180.0;
        const double w = line.Length > 0.0 ? line.Length : 1.0;
        c += w * std::cos(a);
        s += w * std::sin(a);
    }
    if (c != 0.0 || s != 0.0) p.AzimuthDeg = Folded(std::atan2(s, c) * 90.0 / 3.141592653589793);
    return p;
}

std::vector<std::vector<int>> OutOfSpecRecords(const CMagSurvey& survey,
                                               const QcThresholds& thresholds) {
    std::vector<std::vector<int>> out;
    const LineGeometry g = Geometry(survey);
    int acqIndex = 0;
    for (const CMagAcq& acq : survey.Acquisitions) {
        const std::vector<int> e = EnabledIndices(acq);
        const Flags f = FlagAcquisition(survey, acqIndex++, acq, e, g, thresholds);
        std::vector<int> records;
        for (int r : e)
            if (f.Bits[r] >> 8) records.push_back(r);
        out.push_back(std::move(records));
    }
    return out;
}

}  // namespace kv
