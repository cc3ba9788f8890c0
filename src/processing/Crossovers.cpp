// Crossovers of survey lines in the local east/north plane.
//
// Method: the lines' tracks are straight segments between consecutive enabled readings (linear
// interpolation, as `x2sys_cross -Il` of GMT, Wessel 2010, "Tools for analyzing intersecting
// tracks: The x2sys package", Computers & Geosciences 36, 348-354). Segments are binned into a
// uniform grid of square cells; two segments can only cross where their cells meet, so each cell
// tests its own segments pairwise. A crossing is reported by the one cell that holds it.
//
// Notation: a segment runs from p to p + r (line A) or q to q + s (line B); the crossing is
// p + t r = q + u s with t, u in [0, 1).
#include "processing/Crossovers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "common/Text.h"
#include "common/TimeStamp.h"
#include "processing/BaseCorrection.h"
#include "processing/SurveyLines.h"

namespace kv {

namespace {

// Cells per segment aimed at when sizing the grid: about one segment per cell keeps every
// cell's pairwise test short without making the cell index large.
constexpr double kCellsPerSegment = 2.0;
// A segment whose bounding box covers more cells than this is binned along its length instead.
constexpr std::int64_t kBoxCellLimit = 64;
// Cancel checks: one per this many cells.
constexpr std::size_t kProgressStride = 1u << 14;

double ReadingTime(const CMagRecord& r) {
    return static_cast<double>(r.TimeSeconds) + r.Milliseconds / 1000.0;
}

bool SourceValue(const CMagAcq& acq, const CMagRecord& r, int source, double offsetNt,
                 double& value) {
    switch (source) {
        case kSourceRaw:
            value = r.Mag;
            return true;
        case kSourceFiltered:
            value = r.FltMag;
            return true;
        case kSourceBaseCorrected:
            if (!HasBaseCorrectedValue(acq)) return false;
            value = BaseCorrectedValue(acq, r, offsetNt);
            return true;
        default:
            return false;
    }
}

struct Segment {
    int Track = 0;
    int Index = 0;  // from reading Index to Index + 1
};

struct Grid {
    double MinE = 0.0, MinN = 0.0, Cell = 1.0;
    std::int64_t Cols = 1, Rows = 1;
    std::int64_t Col(double e) const {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((e - MinE) / Cell)), 0,
                                        Cols - 1);
    }
    std::int64_t Row(double n) const {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((n - MinN) / Cell)), 0,
                                        Rows - 1);
    }
    std::int64_t Of(double e, double n) const { return Row(n) * Cols + Col(e); }
};

Grid MakeGrid(const std::vector<LineTrack>& tracks, std::size_t segments) {
    double minE = std::numeric_limits<double>::max(), minN = minE;
    double maxE = std::numeric_limits<double>::lowest(), maxN = maxE;
    for (const LineTrack& t : tracks) {
        for (std::size_t i = 0; i < t.East.size(); ++i) {
            minE = std::min(minE, t.East[i]);
            maxE = std::max(maxE, t.East[i]);
            minN = std::min(minN, t.North[i]);
            maxN = std::max(maxN, t.North[i]);
        }
    }
    Grid g;
    g.MinE = minE;
    g.MinN = minN;
    const double w = std::max(maxE - minE, 1e-3), h = std::max(maxN - minN, 1e-3);
    g.Cell = std::sqrt(w * h / (kCellsPerSegment * std::max<std::size_t>(segments, 1)));
    // Keep the index within memory for tracks far apart: at most about 2^24 cells.
    g.Cell = std::max({g.Cell, w / 4096.0, h / 4096.0});
    g.Cols = static_cast<std::int64_t>(w / g.Cell) + 1;
    g.Rows = static_cast<std::int64_t>(h / g.Cell) + 1;
    return g;
}

// Cells a segment passes through (a superset): its bounding box, or for a long segment the cells
// around points a quarter cell apart along it.
void SegmentCells(const Grid& g, double e0, double n0, double e1, double n1,
                  std::vector<std::int64_t>& out) {
    out.clear();
    const std::int64_t c0 = g.Col(std::min(e0, e1)), c1 = g.Col(std::max(e0, e1));
    const std::int64_t r0 = g.Row(std::min(n0, n1)), r1 = g.Row(std::max(n0, n1));
    if ((c1 - c0 + 1) * (r1 - r0 + 1) <= kBoxCellLimit) {
        for (std::int64_t r = r0; r <= r1; ++r)
            for (std::int64_t c = c0; c <= c1; ++c) out.push_back(r * g.Cols + c);
        return;
    }
    const double len = std::hypot(e1 - e0, n1 - n0);
    const auto steps = static_cast<std::int64_t>(len / (0.25 * g.Cell)) + 1;
    for (std::int64_t k = 0; k <= steps; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(steps);
        const std::int64_t c = g.Col(e0 + f * (e1 - e0)), r = g.Row(n0 + f * (n1 - n0));
        for (std::int64_t dr = -1; dr <= 1; ++dr)
            for (std::int64_t dc = -1; dc <= 1; ++dc) {
                const std::int64_t rr = r + dr, cc = c + dc;
                if (rr >= 0 && rr < g.Rows && cc >= 0 && cc < g.Cols)
                    out.push_back(rr * g.Cols + cc);
            }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// The crossing of two segments of different lines, when it lies in `cell`.
bool Intersect(const std::vector<LineTrack>& tracks, const Grid& g, std::int64_t cell, Segment a,
               Segment b, Crossover& x) {
    if (tracks[a.Track].Line > tracks[b.Track].Line) std::swap(a, b);
    const LineTrack& ta = tracks[a.Track];
    const LineTrack& tb = tracks[b.Track];
    const int i = a.Index, j = b.Index;
    const double pe = ta.East[i], pn = ta.North[i];
    const double re = ta.East[i + 1] - pe, rn = ta.North[i + 1] - pn;
    const double qe = tb.East[j], qn = tb.North[j];
    const double se = tb.East[j + 1] - qe, sn = tb.North[j + 1] - qn;
    const double denom = re * sn - rn * se;
    if (denom == 0.0) return false;  // parallel or degenerate: no single crossing point
    const double de = qe - pe, dn = qn - pn;
    const double t = (de * sn - dn * se) / denom;
    const double u = (de * rn - dn * re) / denom;
    // Half-open so that a crossing at a reading belongs to one segment; the last one is closed.
    const bool lastA = i + 2 == static_cast<int>(ta.East.size());
    const bool lastB = j + 2 == static_cast<int>(tb.East.size());
    if (t < 0.0 || t > 1.0 || (t == 1.0 && !lastA)) return false;
    if (u < 0.0 || u > 1.0 || (u == 1.0 && !lastB)) return false;
    const double e = pe + t * re, n = pn + t * rn;
    // The owning cell is taken from the point held inside both segments' boxes, which both
    // segments were binned into, whatever the rounding of e and n.
    const double boxE = std::clamp(e, std::max(std::min(pe, pe + re), std::min(qe, qe + se)),
                                   std::min(std::max(pe, pe + re), std::max(qe, qe + se)));
    const double boxN = std::clamp(n, std::max(std::min(pn, pn + rn), std::min(qn, qn + sn)),
                                   std::min(std::max(pn, pn + rn), std::max(qn, qn + sn)));
    if (g.Of(boxE, boxN) != cell) return false;
    auto along = [](const std::vector<double>& v, int k, double f) {
        return v[k] + f * (v[k + 1] - v[k]);
    };
    x.LineA = ta.Line;
    x.LineB = tb.Line;
    x.EastM = e;
    x.NorthM = n;
    x.Latitude = along(ta.Latitude, i, t);
    x.Longitude = along(ta.Longitude, i, t);
    x.TimeA = along(ta.Time, i, t);
    x.TimeB = along(tb.Time, j, u);
    x.ElapsedA = x.TimeA - ta.Time.front();
    x.ElapsedB = x.TimeB - tb.Time.front();
    x.DistA = along(ta.Dist, i, t);
    x.DistB = along(tb.Dist, j, u);
    x.ValueA = along(ta.Value, i, t);
    x.ValueB = along(tb.Value, j, u);
    return true;
}

}  // namespace

LineTracksResult BuildLineTracks(const CMagSurvey& survey, int source) {
    LineTracksResult result;
    for (std::size_t l = 0; l < survey.Lines.size(); ++l) {
        const SurveyLine& line = survey.Lines[l];
        const CMagAcq* acq = LineAcquisition(survey, line);
        if (!acq) continue;
        const int n = static_cast<int>(acq->Records.size());
        const int from = std::max(0, std::min(line.StartIndex, line.EndIndex));
        const int to = std::min(n - 1, std::max(line.StartIndex, line.EndIndex));
        const int lineSource = source == kSourceOfAcquisition ? acq->LevelSource : source;
        LineTrack track;
        track.Line = static_cast<int>(l);
        for (int k = from; k <= to; ++k) {
            const CMagRecord& r = acq->Records[k];
            if (!r.MagValid) continue;
            double value = 0.0;
            if (!SourceValue(*acq, r, lineSource, survey.BaseCorrectedOffset, value)) {
                result.Error = "Line \"" + line.Name + "\": acquisition \"" + acq->Name +
                               "\" has no base-corrected values.";
                result.Tracks.clear();
                return result;
            }
            const double dist = track.East.empty()
                                    ? 0.0
                                    : track.Dist.back() + std::hypot(r.LocalX - track.East.back(),
                                                                     r.LocalY - track.North.back());
            track.East.push_back(r.LocalX);
            track.North.push_back(r.LocalY);
            track.Time.push_back(ReadingTime(r));
            track.Dist.push_back(dist);
            track.Value.push_back(value);
            track.Latitude.push_back(r.Latitude);
            track.Longitude.push_back(r.Longitude);
        }
        if (track.East.size() >= 2) result.Tracks.push_back(std::move(track));
    }
    return result;
}

CrossoversResult FindCrossovers(const std::vector<LineTrack>& tracks, const ProgressFn& progress) {
    CrossoversResult result;
    std::vector<Segment> segments;
    for (std::size_t t = 0; t < tracks.size(); ++t)
        for (std::size_t i = 0; i + 1 < tracks[t].East.size(); ++i)
            segments.push_back({static_cast<int>(t), static_cast<int>(i)});
    if (segments.empty()) return result;
    const Grid g = MakeGrid(tracks, segments.size());

    // (cell, segment) pairs grouped by cell.
    std::vector<std::pair<std::int64_t, std::uint32_t>> binned;
    binned.reserve(segments.size() * 2);
    std::vector<std::int64_t> cells;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const LineTrack& t = tracks[segments[s].Track];
        const int i = segments[s].Index;
        SegmentCells(g, t.East[i], t.North[i], t.East[i + 1], t.North[i + 1], cells);
        for (std::int64_t c : cells) binned.emplace_back(c, static_cast<std::uint32_t>(s));
    }
    std::sort(binned.begin(), binned.end());
    if (!Report(progress, 0.3)) {
        result.Cancelled = true;
        return result;
    }

    Crossover x;
    std::size_t groups = 0;
    for (std::size_t begin = 0; begin < binned.size();) {
        std::size_t end = begin + 1;
        while (end < binned.size() && binned[end].first == binned[begin].first) ++end;
        const std::int64_t cell = binned[begin].first;
        for (std::size_t p = begin; p < end; ++p) {
            const Segment a = segments[binned[p].second];
            for (std::size_t q = p + 1; q < end; ++q) {
                const Segment b = segments[binned[q].second];
                if (a.Track == b.Track) continue;
                if (Intersect(tracks, g, cell, a, b, x)) result.Crossings.push_back(x);
            }
        }
        begin = end;
        if (++groups % kProgressStride == 0 &&
            !Report(progress, 0.3 + 0.7 * static_cast<double>(begin) / binned.size())) {
            result.Crossings.clear();
            result.Cancelled = true;
            return result;
        }
    }
    std::sort(result.Crossings.begin(), result.Crossings.end(),
              [](const Crossover& l, const Crossover& r) {
                  if (l.LineA != r.LineA) return l.LineA < r.LineA;
                  if (l.LineB != r.LineB) return l.LineB < r.LineB;
                  return l.DistA < r.DistA;
              });
    return result;
}

CrossoverTable ComputeCrossoverTable(const CMagSurvey& survey, int source,
                                     const ProgressFn& progress) {
    CrossoverTable table;
    LineTracksResult tracks = BuildLineTracks(survey, source);
    if (!tracks.Error.empty()) {
        table.Error = tracks.Error;
        return table;
    }
    CrossoversResult found = FindCrossovers(tracks.Tracks, progress);
    table.Tracks = std::move(tracks.Tracks);
    table.Crossings = std::move(found.Crossings);
    table.Cancelled = found.Cancelled;
    return table;
}

namespace {

// A name as one CSV field: quoted, quotes doubled, when it holds a comma, quote or line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// "yyyy-mm-dd hh:mm:ss.sss" of a time in seconds since 1970.
std::string FormatCrossingTime(double seconds) {
    const double whole = std::floor(seconds);
    auto ms = static_cast<int>(std::lround((seconds - whole) * 1000.0));
    auto s = static_cast<std::int64_t>(whole);
    if (ms == 1000) {
        ms = 0;
        ++s;
    }
    const std::string timeOfDay = FormatTimeOfDay(s, ms);
    const CalendarDate d = SplitDate(s);
    if (timeOfDay.empty()) return "Invalid Time";
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
    return std::string(date) + " " + timeOfDay;
}

}  // namespace

std::vector<std::string> CrossoverTableLines(const CMagSurvey& survey,
                                             const std::vector<Crossover>& crossings) {
    std::vector<std::string> lines;
    lines.reserve(crossings.size() + 1);
    lines.emplace_back(
        "line_a,line_b,east_m,north_m,latitude,longitude,time_a,time_b,value_a,value_b,mistie_nT");
    auto name = [&](int l) {
        return l >= 0 && l < static_cast<int>(survey.Lines.size()) ? survey.Lines[l].Name
                                                                   : std::string();
    };
    for (const Crossover& x : crossings) {
        lines.push_back(CsvField(name(x.LineA)) + "," + CsvField(name(x.LineB)) + "," +
                        FormatFixed(x.EastM, 3) + "," + FormatFixed(x.NorthM, 3) + "," +
                        FormatFixed(x.Latitude, 8) + "," + FormatFixed(x.Longitude, 8) + "," +
                        FormatCrossingTime(x.TimeA) + "," + FormatCrossingTime(x.TimeB) + "," +
                        FormatFixed(x.ValueA, 4) + "," + FormatFixed(x.ValueB, 4) + "," +
                        FormatFixed(x.Mistie(), 4));
    }
    return lines;
}

std::vector<std::string> LineTrackLines(const CMagSurvey& survey,
                                        const std::vector<LineTrack>& tracks) {
    std::vector<std::string> lines;
    lines.emplace_back("line,east_m,north_m,time_s,value_nT");
    char buf[128];
    for (const LineTrack& t : tracks) {
        const std::string name = CsvField(survey.Lines[t.Line].Name);
        for (std::size_t i = 0; i < t.East.size(); ++i) {
            // Nine significant digits give back the stored single-precision positions exactly.
            std::snprintf(buf, sizeof buf, ",%.9g,%.9g,%.3f,%.6f", t.East[i], t.North[i], t.Time[i],
                          t.Value[i]);
            lines.push_back(name + buf);
        }
    }
    return lines;
}

}  // namespace kv
