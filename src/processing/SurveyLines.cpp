// Survey line statistics, listing and adding: the rules every creator of lines shares.
#include "processing/SurveyLines.h"

#include <algorithm>
#include <cmath>

#include "common/Geodesy.h"

namespace kv {
namespace {

// The range is inclusive at both ends, so start == end is one record; an empty acquisition fails
// every range.
bool ValidRange(const CMagAcq& acq, int start, int end) {
    return start >= 0 && start <= end && end < static_cast<int>(acq.Records.size());
}

// Ranges overlap when the later-starting one starts strictly before the other ends.
bool Overlap(int a0, int a1, int b0, int b1) {
    if (a0 > a1) std::swap(a0, a1);
    if (b0 > b1) std::swap(b0, b1);
    // Example: [0,5] and [5,9] gives 5 < 5, false, so ranges that share only an end record do not
    // overlap; [0,5] and [4,9] gives 4 < 5, true.
    if (a0 <= b0) return b0 < a1;
    return a0 < b1;
}

}  // namespace

float LocalDistance(const CMagRecord& a, const CMagRecord& b) {
    const float dx = a.LocalX - b.LocalX;
    const float dy = a.LocalY - b.LocalY;
    return std::sqrt(dx * dx + dy * dy);
}

bool ComputeLineStats(SurveyLine& line, CMagAcq& acq, int acqIndex, int start, int end,
                      const std::string& name) {
    if (!ValidRange(acq, start, end)) return false;
    line.Acquisition = &acq;
    line.Name = name;
    line.AcqIndex = acqIndex;
    line.StartIndex = start;
    line.EndIndex = end;
    // Starts as the full record count and loses one for each record without a valid magnetic
    // value.
    line.EnabledCount = end - start + 1;

    const CMagRecord& first = acq.Records[start];
    const CMagRecord& last = acq.Records[end];
    // Length and azimuth run straight between the two end records, not along the flown track.
    const auto inv = GeodesicInverse(kEllipsoidA, kEllipsoidF, first.Latitude, first.Longitude,
                                     last.Latitude, last.Longitude);
    line.Length = inv.Distance;
    line.Azimuth = inv.Azimuth1;

    std::vector<float> values;
    values.reserve(static_cast<size_t>(end - start + 1));
    double sum = 0.0;
    for (int i = start; i <= end; ++i) {
        const CMagRecord& r = acq.Records[i];
        if (r.MagValid) {
            sum += r.Mag;
            values.push_back(r.Mag);
        } else {
            --line.EnabledCount;
        }
    }
    // The midpoint is set before the enabled-count test, so it is filled in even when the call
    // returns false.
    line.MidX = first.LocalX + 0.5 * (last.LocalX - first.LocalX);
    line.MidY = first.LocalY + 0.5 * (last.LocalY - first.LocalY);
    if (line.EnabledCount < 1) return false;

    line.MeanMag = sum / line.EnabledCount;
    // The lower middle value: selecting it equals reading it off the sorted list.
    const auto mid = values.begin() + (line.EnabledCount - 1) / 2;
    std::nth_element(values.begin(), mid, values.end());
    line.MedianMag = *mid;
    return true;
}

std::vector<int> LinesOfAcquisition(const CMagSurvey& survey, int acqIndex) {
    if (acqIndex < 0) acqIndex = survey.CurrentAcq;
    const int lineCount = static_cast<int>(survey.Lines.size());
    std::vector<int> out;
    // Any index at or past the acquisition count lists every line.
    const bool all = acqIndex >= static_cast<int>(survey.Acquisitions.size());
    for (int i = 0; i < lineCount; ++i)
        if (all || survey.Lines[i].AcqIndex == acqIndex) out.push_back(i);
    return out;
}

int AddLine(CMagSurvey& survey, CMagAcq& acq, int acqIndex, int start, int end,
            const std::string& name) {
    if (!ValidRange(acq, start, end)) return -1;
    // Only the first overlapping line is replaced; any further overlapping lines stay in the
    // survey.
    int found = -1;
    for (int i = 0; i < static_cast<int>(survey.Lines.size()); ++i) {
        const SurveyLine& l = survey.Lines[i];
        if (l.AcqIndex == acqIndex && Overlap(l.StartIndex, l.EndIndex, start, end)) {
            found = i;
            break;
        }
    }
    SurveyLine line;
    // The range was validated above, so this fails only when no record is enabled; the line is
    // still stored then.
    ComputeLineStats(line, acq, acqIndex, start, end, name);
    line.LevelCorrection = 0.0;
    line.ResampleSpace = 2.0;
    line.Reversed = false;
    // A replaced line also loses its level correction, resample spacing and reversal.
    if (found >= 0) {
        survey.Lines[found] = line;
        return found;
    }
    survey.Lines.push_back(line);
    return static_cast<int>(survey.Lines.size()) - 1;
}

}  // namespace kv
