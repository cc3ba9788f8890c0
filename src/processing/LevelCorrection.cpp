// Level correction: levelled values and the automatic correction of lines flown in alternating
// directions (half the mean median difference between neighbouring lines of opposite groups).
#include "processing/LevelCorrection.h"

#include <cmath>

#include "common/Geodesy.h"
#include "common/TimeStamp.h"
#include "processing/BaseCorrection.h"
#include "processing/LineLeveller.h"
#include "processing/SurveyLines.h"

namespace kv {
namespace {

// A folded azimuth of exactly 75 or 105 is not east-west, so it is ordered by MidX.
constexpr double kEastWestLow = 75.0;  // degrees: folded azimuths strictly inside are east-west
constexpr double kEastWestHigh = 105.0;
// Groups are decided only against the first sorted line's azimuth, so every line's group depends
// on that one line.
constexpr double kOppositeGroupDeg = 30.0;  // azimuth gap that puts a line in the other group

// Only a's azimuth chooses the key. For example, an azimuth of 270 folds to 90 and compares by
// MidY. An east-west line against a north-south one can therefore answer differently when the
// arguments are swapped.
bool LineBefore(const SurveyLine& a, const SurveyLine& b) {
    double folded = Wrap360(a.Azimuth);
    if (folded > 180.0) folded -= 180.0;
    if (folded > kEastWestLow && folded < kEastWestHigh) return a.MidY < b.MidY;
    return a.MidX < b.MidX;
}

// Bottom-up merge sort: every comparison stays inside the array whatever the ordering answers
// (std::sort may run past the ends when the ordering is not a strict weak order, as here).
void MergeSort(std::vector<SurveyLine>& lines) {
    const size_t n = lines.size();
    if (n < 2) return;
    std::vector<SurveyLine> buffer(n);
    std::vector<SurveyLine>* from = &lines;
    std::vector<SurveyLine>* to = &buffer;
    // Each pass merges neighbouring sorted runs of length width into runs of twice that. For n = 5
    // the widths are 1, 2 and 4, so there are three passes.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // The right element is taken only when it is strictly before the left one, so
                // equal lines keep their order and the sort is stable.
                if (LineBefore((*from)[j], (*from)[i]))
                    (*to)[k++] = std::move((*from)[j++]);
                else
                    (*to)[k++] = std::move((*from)[i++]);
            }
            while (i < mid) (*to)[k++] = std::move((*from)[i++]);
            while (j < hi) (*to)[k++] = std::move((*from)[j++]);
        }
        // The target of this pass becomes the source of the next one, so `from` always holds the
        // latest merged runs.
        std::swap(from, to);
    }
    // After an odd number of passes the result sits in buffer and is moved back. For n = 5 (three
    // passes) it moves; for n = 3 (two passes) it is already in lines.
    if (from != &lines) lines = std::move(*from);
}

}  // namespace

double LevelledValue(const CMagAcq& acq, const CMagRecord& record, const SurveyLine& line,
                     double offsetNt) {
    return LevelledValueWith(acq, record, line.LevelCorrection, offsetNt);
}

double LevelledValueWith(const CMagAcq& acq, const CMagRecord& record, double correctionNt,
                         double offsetNt) {
    // For the base-corrected source the offset is handed to BaseCorrectedValue rather than
    // subtracted here. Without a base-corrected value the result is 0.
    switch (acq.LevelSource) {
        case kLevelSourceMag:
            return static_cast<double>(record.Mag) + correctionNt - offsetNt;
        case kLevelSourceFiltered:
            return static_cast<double>(record.FltMag) + correctionNt - offsetNt;
        case kLevelSourceBaseCorrected:
            if (HasBaseCorrectedValue(acq))
                return BaseCorrectedValue(acq, record, offsetNt) + correctionNt;
            return 0.0;
        default:
            return 0.0;
    }
}

LevelledSeriesResult LevelledSeries(const CMagSurvey& survey) {
    LevelledSeriesResult out;
    const CMagAcq* current = survey.Current();
    if (!current) return out;
    switch (current->LevelSource) {
        case kLevelSourceMag:
            out.Title = "Lvl by Raw";
            break;
        case kLevelSourceFiltered:
            out.Title = "Lvl by Flt";
            break;
        case kLevelSourceBaseCorrected:
            out.Title = "Lvl by Base";
            break;
        default:
            break;
    }
    // Values come from each line's own acquisition, and the title from the current one.
    for (int index : LinesOfAcquisition(survey, -1)) {
        const SurveyLine& line = survey.Lines[index];
        const CMagAcq* acq = LineAcquisition(survey, line);
        if (!acq) continue;
        const int count = static_cast<int>(acq->Records.size());
        const int first = std::max(line.StartIndex, 0);
        // With StartIndex above EndIndex the loop runs zero times and the line adds no points.
        const int last = std::min(line.EndIndex, count - 1);
        // One leveller per line, so its drift abscissae are found once rather than per record.
        const LineLeveller leveller(*acq, line, survey.BaseCorrectedOffset);
        for (int i = first; i <= last; ++i)
            out.Points.push_back({TimeValue(acq->Records[i]), acq->Records[i].MagValid,
                                  static_cast<float>(leveller.Value(i))});
    }
    return out;
}

void SortLinesForLeveling(std::vector<SurveyLine>& lines) {
    MergeSort(lines);
}

void ComputeLevelCorrections(CMagSurvey& survey, bool removeMedian) {
    // Stored even with fewer than two lines, when nothing else changes.
    survey.RemoveMedian = removeMedian;
    auto& lines = survey.Lines;
    const size_t n = lines.size();
    if (n < 2) return;
    // Sorting first makes neighbours adjacent across the flight direction; NextLineDistance and
    // the opposite-group pairs depend on this order.
    SortLinesForLeveling(lines);

    for (size_t i = 0; i + 1 < n; ++i) {
        const double dx = lines[i].MidX - lines[i + 1].MidX;
        const double dy = lines[i].MidY - lines[i + 1].MidY;
        lines[i].NextLineDistance = std::sqrt(dx * dx + dy * dy);
    }
    lines[n - 1].NextLineDistance = 0.0;

    // The first line is group -1 by definition; a line is +1 when its azimuth differs from the
    // first line's by at least 30 degrees.
    lines[0].DirectionSign = -1;
    for (size_t i = 1; i < n; ++i)
        lines[i].DirectionSign =
            AzimuthGapAtLeast(lines[0].Azimuth, lines[i].Azimuth, kOppositeGroupDeg) ? 1 : -1;

    // Each neighbouring pair of opposite groups: median of the +1 line minus that of the -1 line.
    double sum = 0.0;
    int pairs = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (lines[i].DirectionSign == lines[i + 1].DirectionSign) continue;
        // Because the signs are opposite, this adds the +1 median minus the -1 median. For
        // example, medians of 104 (+1) and 100 (-1) add 4.
        sum += lines[i + 1].DirectionSign * lines[i + 1].MedianMag +
               lines[i].DirectionSign * lines[i].MedianMag;
        ++pairs;
    }
    // Half the mean pair difference, or 0 without opposite pairs. With the single pair above, e =
    // 2.
    const double e = pairs > 0 ? 0.5 * sum / pairs : 0.0;
    for (auto& line : lines) {
        // -sign × e moves the +1 line by −2 to 102 and the −1 line by +2 to 102, so they meet.
        // With removeMedian each line is shifted to median 0 instead. A DriftAxis of 0 makes
        // LineLeveller add no drift.
        line.LevelCorrection = removeMedian ? -line.MedianMag : -line.DirectionSign * e;
        line.DriftAxis = 0;
    }
}

bool ApplyLevelSource(CMagSurvey& survey, int source, bool applyToAll) {
    CMagAcq* current = survey.Current();
    if (!current || source < kLevelSourceMag || source > kLevelSourceBaseCorrected) return false;
    if (applyToAll) {
        // Acquisitions with BaseMode not above none keep their source, the current one included;
        // true is returned even when none changes.
        for (auto& acq : survey.Acquisitions)
            if (acq.BaseMode > kBaseModeNone) acq.LevelSource = source;
    } else {
        current->LevelSource = source;
    }
    return true;
}

}  // namespace kv
