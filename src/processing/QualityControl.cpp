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

#include "processing/QcTrack.h"
#include "processing/SurveyLines.h"

namespace kv {

namespace {

// Lines whose directions differ by less than this are parallel neighbours; tie lines cross at
// much larger angles.
constexpr double kParallelDeg = 20.0;

enum Check : int { kFourth, kDiurnal15, kDiurnal60, kSpacing, kHeight, kSpeed, kChecks };

// Per-reading state of every check: value present and out of tolerance, one bit each.
struct Flags {
    std::vector<std::uint16_t> Bits;
    void Set(std::size_t k, int check, bool out) {
        Bits[k] |= static_cast<std::uint16_t>((1u << check) | (out ? 1u << (8 + check) : 0u));
    }
};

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

// Readings [Begin, End) of a track.
struct Span {
    std::size_t Begin = 0, End = 0;
};

std::vector<double> ThresholdsOf(const QcThresholds& t) {
    return {t.FourthDifferenceNt, t.Diurnal15sNt,     t.Diurnal60sNt,
            t.SpacingPercent,     t.HeightDeviationM, t.SpeedMaxMps};
}

// Counts and longest out-of-tolerance stretch of every check over a span of the track, in one
// pass over it.
QcFigures TallyAll(const QcTrack& t, Span span, const Flags& f, const QcThresholds& th) {
    QcFigures q;
    q.Readings = static_cast<long long>(span.End - span.Begin);
    const std::vector<double> limits = ThresholdsOf(th);
    QcCheck* checks[] = {&q.FourthDifference, &q.Diurnal15s, &q.Diurnal60s,
                         &q.LineSpacing,      &q.Height,     &q.Speed};
    double stretch[kChecks] = {};
    bool inStretch[kChecks] = {};
    std::size_t previous[kChecks] = {};  // last reading of each check's current stretch
    for (int c = 0; c < kChecks; ++c) checks[c]->Threshold = limits[c];
    for (std::size_t k = span.Begin; k < span.End; ++k) {
        const unsigned bits = f.Bits[k];
        for (int c = 0; c < kChecks; ++c) {
            const bool has = bits >> c & 1u, out = bits >> (8 + c) & 1u;
            if (!has || !out) {
                inStretch[c] = false;
                if (has) ++checks[c]->Readings;
                continue;
            }
            QcCheck& check = *checks[c];
            ++check.Readings;
            ++check.OutOfSpec;
            stretch[c] = inStretch[c] ? stretch[c] + Distance(t, previous[c], k) : 0.0;
            inStretch[c] = true;
            previous[c] = k;
            check.LongestM = std::max(check.LongestM, stretch[c]);
        }
    }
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

// The enabled readings of a line, as a span of its acquisition's track.
Span LineSpan(const QcTrack& t, const SurveyLine& line) {
    const auto lo = std::lower_bound(t.Record.begin(), t.Record.end(),
                                     std::min(line.StartIndex, line.EndIndex));
    const auto hi = std::upper_bound(t.Record.begin(), t.Record.end(),
                                     std::max(line.StartIndex, line.EndIndex));
    return {static_cast<std::size_t>(lo - t.Record.begin()),
            static_cast<std::size_t>(hi - t.Record.begin())};
}

// Height deviations over one line's readings, kept only in stretches longer than the minimum
// length.
void FlagHeight(const QcTrack& t, Span span, const QcThresholds& th, std::vector<double>& heights,
                Flags& f) {
    if (span.Begin == span.End) return;
    heights.assign(t.Altitude.begin() + static_cast<std::ptrdiff_t>(span.Begin),
                   t.Altitude.begin() + static_cast<std::ptrdiff_t>(span.End));
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const double median = heights[heights.size() / 2];
    const auto out = [&](std::size_t k) {
        return std::abs(t.Altitude[k] - median) > th.HeightDeviationM;
    };
    std::size_t k = span.Begin;
    while (k < span.End) {
        const bool deviates = out(k);
        std::size_t end = k;
        double length = 0.0;
        while (end + 1 < span.End && out(end + 1) == deviates) {
            length += Distance(t, end, end + 1);
            ++end;
        }
        for (std::size_t j = k; j <= end; ++j)
            f.Set(j, kHeight, deviates && length > th.HeightMinLengthM);
        k = end + 1;
    }
}

// What a worker reuses from one flight to the next.
struct Workspace {
    QcTrack T;
    Flags F;
    std::vector<double> D4, D15, D60, Scratch;
};

// Flags of every check for one acquisition's track; the line checks only on its lines' readings.
void FlagAcquisition(const CMagSurvey& survey, int acqIndex, const CMagAcq& acq,
                     const LineGeometry& g, const QcThresholds& th, Workspace& w) {
    const QcTrack& t = w.T;
    Flags& f = w.F;
    f.Bits.assign(t.Size(), 0);
    FourthDifferenceOf(t, w.D4, w.Scratch);
    ChordDeviationOf(acq, t, 15.0, w.D15);
    ChordDeviationOf(acq, t, 60.0, w.D60);
    for (std::size_t k = 0; k < t.Size(); ++k) {
        if (!std::isnan(w.D4[k])) f.Set(k, kFourth, std::abs(w.D4[k]) > th.FourthDifferenceNt);
        if (!std::isnan(w.D15[k])) f.Set(k, kDiurnal15, w.D15[k] > th.Diurnal15sNt);
        if (!std::isnan(w.D60[k])) f.Set(k, kDiurnal60, w.D60[k] > th.Diurnal60sNt);
    }
    for (std::size_t k = 1; k < t.Size(); ++k) {
        const double dt = t.Time[k] - t.Time[k - 1];
        if (!(dt > 0.0)) continue;
        const double v = Distance(t, k - 1, k) / dt;
        f.Set(k, kSpeed, v < th.SpeedMinMps || v > th.SpeedMaxMps);
    }
    const double limit = g.NominalSpacingM * (1.0 + th.SpacingPercent / 100.0);
    for (int l : LinesOfAcquisition(survey, acqIndex)) {
        const Span span = LineSpan(t, survey.Lines[l]);
        FlagHeight(t, span, th, w.Scratch, f);
        if (g.Neighbours[l].empty() || !(g.NominalSpacingM > 0.0)) continue;
        for (std::size_t k = span.Begin; k < span.End; ++k) {
            double worst = 0.0;
            for (int m : g.Neighbours[l])
                worst = std::max(worst, g.Chords[m].Distance(t.X[k], t.Y[k]));
            f.Set(k, kSpacing, worst > limit);
        }
    }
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
        report.Lines[l].Figures = TallyAll(QcTrack{}, Span{}, Flags{}, thresholds);
    }
    // The acquisitions are checked independently, on every core; each line belongs to one
    // acquisition, so the workers write disjoint entries of the report's line list.
    std::vector<const CMagAcq*> acqs;
    for (const CMagAcq& acq : survey.Acquisitions) acqs.push_back(&acq);
    std::vector<QcFigures> figures(acqs.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        Workspace w;
        for (std::size_t a = next++; a < acqs.size(); a = next++) {
            const CMagAcq& acq = *acqs[a];
            const int acqIndex = static_cast<int>(a);
            ReadTrack(acq, w.T);
            FlagAcquisition(survey, acqIndex, acq, g, thresholds, w);
            figures[a] = TallyAll(w.T, Span{0, w.T.Size()}, w.F, thresholds);
            for (int l : LinesOfAcquisition(survey, acqIndex))
                report.Lines[l].Figures =
                    TallyAll(w.T, LineSpan(w.T, survey.Lines[l]), w.F, thresholds);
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
    Workspace w;
    for (const CMagAcq& acq : survey.Acquisitions) {
        ReadTrack(acq, w.T);
        FlagAcquisition(survey, acqIndex++, acq, g, thresholds, w);
        std::vector<int> records;
        for (std::size_t k = 0; k < w.T.Size(); ++k)
            if (w.F.Bits[k] >> 8) records.push_back(w.T.Record[k]);
        out.push_back(std::move(records));
    }
    return out;
}

}  // namespace kv
