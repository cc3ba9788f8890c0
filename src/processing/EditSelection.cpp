// Line edit selection: a selection of readings is cut into segments wherever the recording
// paused for at least gap factor x the median interval; statistics use medians so that single
// outliers in spacing, timing or heading do not decide the cut.
#include "processing/EditSelection.h"

#include <algorithm>
#include <cmath>

#include "common/TimeStamp.h"
#include "model/RecordEdit.h"
#include "processing/SurveyLines.h"

namespace kv {
namespace {

// Middle value, or the mean of the two middle values; 0 for an empty list.
double Median(std::vector<double>& values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct PlanePoint {
    float X, Y;  // LocalX, LocalY, m
};

// The same single-precision arithmetic as LocalDistance.
float PlaneDistance(PlanePoint a, PlanePoint b) {
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return std::sqrt(dx * dx + dy * dy);
}

// Largest distance between two selected readings; the first pair (in selection order) on ties.
// A whole acquisition may be selected, so the positions are copied into a compact array first and
// most first readings are skipped without a pass over the others: a reading whose farthest corner
// of the bounding box is nearer than a pair already known cannot be part of a longer or equal
// pair. The known pair is seeded from the farthest partners of the eight extreme readings (least
// and greatest x, y, x + y, x - y), which for survey patterns lies at or next to the diameter.
// The margin covers single-precision rounding of the distances (relative error below 1e-6).
void FarPair(SelectionSegment& s, const std::vector<CMagRecord>& recs) {
    s.Length = 0.0;
    s.FarFirst = s.FarSecond = -1;
    const size_t n = s.Records.size();
    if (n < 2) return;
    std::vector<PlanePoint> pts(n);
    // Least and greatest x, y, x + y and x - y, with the readings that give them.
    double lowKey[4] = {1e300, 1e300, 1e300, 1e300};
    double highKey[4] = {-1e300, -1e300, -1e300, -1e300};
    size_t extreme[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const CMagRecord& r = recs[static_cast<size_t>(s.Records[i])];
        pts[i] = {r.LocalX, r.LocalY};
        const double x = r.LocalX, y = r.LocalY;
        const double key[4] = {x, y, x + y, x - y};
        for (int k = 0; k < 4; ++k) {
            if (key[k] < lowKey[k]) {
                lowKey[k] = key[k];
                extreme[2 * k] = i;
            }
            if (key[k] > highKey[k]) {
                highKey[k] = key[k];
                extreme[2 * k + 1] = i;
            }
        }
    }
    const double minX = lowKey[0], maxX = highKey[0], minY = lowKey[1], maxY = highKey[1];
    float known = -1.0f;
    for (size_t e : extreme)
        for (size_t j = 0; j < n; ++j) known = std::max(known, PlaneDistance(pts[e], pts[j]));

    // The square root is monotonic: a squared distance not above the largest one seen cannot
    // give a longer distance, so the root is taken only for the rare larger squares.
    float best = -1.0f;
    float bestSquare = -1.0f;
    for (size_t i = 0; i + 1 < n; ++i) {
        const PlanePoint a = pts[i];
        const double fx = std::max(std::abs(a.X - minX), std::abs(maxX - a.X));
        const double fy = std::max(std::abs(a.Y - minY), std::abs(maxY - a.Y));
        const double bound = std::sqrt(fx * fx + fy * fy);
        if (bound * (1.0 + 1e-5) + 1e-6 < std::max(best, known)) continue;
        for (size_t j = i + 1; j < n; ++j) {
            const float dx = a.X - pts[j].X;
            const float dy = a.Y - pts[j].Y;
            const float square = dx * dx + dy * dy;
            if (!(square > bestSquare)) continue;
            bestSquare = square;
            const float d = std::sqrt(square);
            if (d > best) {
                best = d;
                s.FarFirst = s.Records[i];
                s.FarSecond = s.Records[j];
            }
        }
    }
    s.Length = best;
}

}  // namespace

void SegmentStats(SelectionSegment& s) {
    s.MedianSpacing = s.MedianInterval = s.MedianAzimuth = 0.0;
    s.Length = 0.0;
    s.FarFirst = s.FarSecond = -1;
    if (!s.Acquisition) return;
    const auto& recs = s.Acquisition->Records;
    // Indices that name no reading are left out rather than read out of bounds.
    s.Records.erase(std::remove_if(s.Records.begin(), s.Records.end(),
                                   [&](int i) { return i < 0 || i >= int(recs.size()); }),
                    s.Records.end());
    FarPair(s, recs);
    std::vector<double> azimuths, intervals, spacings;
    for (size_t k = 0; k + 1 < s.Records.size(); ++k) {
        const CMagRecord& a = recs[static_cast<size_t>(s.Records[k])];
        const CMagRecord& b = recs[static_cast<size_t>(s.Records[k + 1])];
        azimuths.push_back(a.Track);
        intervals.push_back(std::abs(TimeValue(b) - TimeValue(a)));
        spacings.push_back(LocalDistance(a, b));
    }
    s.MedianAzimuth = Median(azimuths);
    s.MedianInterval = Median(intervals);
    s.MedianSpacing = Median(spacings);
}

void SplitSelection(SelectionSegment& s, bool split) {
    s.SubSegments.clear();
    s.Longest = -1;
    SegmentStats(s);
    if (!s.Acquisition || s.Records.size() < 2) return;
    if (!split) {
        SelectionSegment copy = s;
        copy.SubSegments.clear();
        s.SubSegments.push_back(std::move(copy));
    } else {
        const auto& recs = s.Acquisition->Records;
        const double gap = s.GapFactor * s.MedianInterval;
        SelectionSegment part;
        part.Acquisition = s.Acquisition;
        for (size_t k = 0; k < s.Records.size(); ++k) {
            part.Records.push_back(s.Records[k]);
            const bool end =
                k + 1 == s.Records.size() || std::abs(TimeValue(recs[size_t(s.Records[k + 1])]) -
                                                      TimeValue(recs[size_t(s.Records[k])])) >= gap;
            if (!end) continue;
            SegmentStats(part);
            s.SubSegments.push_back(std::move(part));
            part = SelectionSegment();
            part.Acquisition = s.Acquisition;
        }
    }
    for (size_t i = 0; i < s.SubSegments.size(); ++i)
        if (s.Longest < 0 || s.SubSegments[i].Length > s.SubSegments[size_t(s.Longest)].Length)
            s.Longest = static_cast<int>(i);
}

double SelectionDuration(const SelectionSegment& s) {
    if (!s.Acquisition || s.Records.size() < 2) return 0.0;
    const auto& recs = s.Acquisition->Records;
    const int first = s.Records.front(), last = s.Records.back();
    if (first < 0 || last < 0 || first >= int(recs.size()) || last >= int(recs.size())) return 0.0;
    return TimeValue(recs[size_t(last)]) - TimeValue(recs[size_t(first)]);
}

std::vector<int> ChosenSegments(std::vector<int> rows, int segmentCount) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty() || rows.front() < 1 || rows.back() > segmentCount) return {};
    for (int& r : rows) r -= 1;
    return rows;
}

void ApplySelectionEnable(CMagAcq& acq, const SelectionSegment& s, const std::vector<int>& chosen,
                          bool enable) {
    BeginUndoBatch(acq);
    for (size_t i = 0; i < s.SubSegments.size(); ++i) {
        const bool isChosen =
            chosen.empty() || std::find(chosen.begin(), chosen.end(), int(i)) != chosen.end();
        SetRecordsEnabled(acq, s.SubSegments[i].Records, isChosen ? enable : !enable);
    }
}

int AddSelectionToLine(CMagSurvey& survey, CMagAcq& acq, int acqIndex, const SelectionSegment& s,
                       const std::vector<int>& chosen) {
    int start = s.FarFirst, end = s.FarSecond;
    if (!chosen.empty()) {
        start = end = -1;
        for (int c : chosen) {
            if (c < 0 || c >= static_cast<int>(s.SubSegments.size())) continue;
            const SelectionSegment& sub = s.SubSegments[size_t(c)];
            if (sub.FarFirst < 0) continue;
            start = start < 0 ? sub.FarFirst : std::min(start, sub.FarFirst);
            end = std::max(end, sub.FarSecond);
        }
    }
    if (start < 0 || end < 0) return -1;
    return AddLine(survey, acq, acqIndex, start, end, std::string());
}

}  // namespace kv
