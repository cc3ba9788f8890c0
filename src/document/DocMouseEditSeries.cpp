// Mouse editing on the time series: rectangle edits per panel (levelled curve, base bridging,
// line creation, enabling and disabling) and the manual leveling click.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/TimeStamp.h"
#include "document/DocMouseEdit.h"
#include "document/KelvorateDoc.h"
#include "model/RecordEdit.h"
#include "processing/LevelCorrection.h"
#include "processing/SurveyLines.h"

namespace kv {

namespace {

constexpr std::size_t kMinLinePoints = 10;  // a dragged line needs more readings than this

// Positions of the levelled series (line after line, StartIndex..EndIndex) whose readings get
// the target state; the levelled series keeps no undo entries.
bool EditLevelledPositions(CKelvorateDoc& doc, const std::vector<int>& collected, bool enable) {
    std::vector<int> positions(collected);
    std::sort(positions.begin(), positions.end());
    const CMagSurvey& survey = doc.Survey;
    bool changed = false;
    int position = 0;
    for (int index : LinesOfAcquisition(survey, -1)) {
        const SurveyLine& line = survey.Lines[static_cast<std::size_t>(index)];
        CMagAcq* acq = const_cast<CMagAcq*>(LineAcquisition(survey, line));
        if (!acq) continue;
        const int count = static_cast<int>(acq->Records.size());
        for (int i = std::max(line.StartIndex, 0); i <= std::min(line.EndIndex, count - 1);
             ++i, ++position) {
            if (!std::binary_search(positions.begin(), positions.end(), position)) continue;
            CMagRecord& r = acq->Records[static_cast<std::size_t>(i)];
            changed |= r.MagValid != enable;
            r.MagValid = enable;
        }
    }
    return changed;
}

// Base values lo..hi bridged by the readings on either side of a spike in the base record.
bool BridgeBase(CMagAcq& acq, int lo, int hi) {
    const int n = static_cast<int>(acq.Records.size());
    lo = std::max(lo, 0);
    hi = std::min(hi, n - 1);
    if (lo > hi || (lo == 0 && hi == n - 1)) return false;
    auto& recs = acq.Records;
    if (lo == 0 || hi == n - 1) {
        const float value = recs[static_cast<std::size_t>(lo == 0 ? hi + 1 : lo - 1)].Base;
        for (int i = lo; i <= hi; ++i) recs[static_cast<std::size_t>(i)].Base = value;
        return true;
    }
    const CMagRecord& before = recs[static_cast<std::size_t>(lo - 1)];
    const CMagRecord& after = recs[static_cast<std::size_t>(hi + 1)];
    const double t0 = TimeValue(before), t1 = TimeValue(after);
    for (int i = lo; i <= hi; ++i) {
        CMagRecord& r = recs[static_cast<std::size_t>(i)];
        const double f = t1 != t0 ? (TimeValue(r) - t0) / (t1 - t0) : 0.0;
        r.Base = static_cast<float>(before.Base + f * (after.Base - before.Base));
    }
    return true;
}

// A line from the first to the last collected reading, or the readings given the target state.
bool EditChannelReadings(CKelvorateDoc& doc, CMagAcq& acq, const std::vector<int>& collected,
                         bool enable) {
    if (doc.Hide && enable && collected.size() > kMinLinePoints) {
        const auto [lo, hi] = std::minmax_element(collected.begin(), collected.end());
        SurveyLine line;
        if (ComputeLineStats(line, acq, doc.Survey.CurrentAcq, *lo, *hi, std::string()))
            doc.Survey.Lines.push_back(line);
        SortLinesForLeveling(doc.Survey.Lines);
        return true;
    }
    BeginUndoBatch(acq);
    return SetRecordsEnabled(acq, collected, enable) > 0;
}

}  // namespace

bool TimeSeriesRectangleEdit(CKelvorateDoc& doc, SeriesPanel panel,
                             const std::vector<int>& collected, bool enable) {
    CMagAcq* acq = doc.Survey.Current();
    if (!acq || collected.empty() || doc.Survey.PlotType != 1) return false;
    bool changed = false;
    if (panel == SeriesPanel::Level) {
        changed = EditLevelledPositions(doc, collected, enable);
    } else if (panel == SeriesPanel::Base) {
        const auto [lo, hi] = std::minmax_element(collected.begin(), collected.end());
        changed = BridgeBase(*acq, *lo, *hi);
    } else {
        changed = EditChannelReadings(doc, *acq, collected, enable);
    }
    if (changed) doc.MarkChanged(kChangeData);
    return changed;
}

bool ManualLevelingClick(CKelvorateDoc& doc, double timeS, double valueNt) {
    CMagSurvey& survey = doc.Survey;
    const CMagAcq* acq = survey.Current();
    if (!acq || survey.Lines.empty()) return false;
    const LevelledSeriesResult series = LevelledSeries(survey);
    if (series.Points.empty()) return false;
    // The curve's value at the click: the point nearest in time, the first on ties.
    double nearest = std::numeric_limits<double>::infinity();
    double curve = 0.0;
    for (const LevelledPoint& p : series.Points) {
        const double d = std::abs(p.TimeS - timeS);
        if (d < nearest) {
            nearest = d;
            curve = p.Value;
        }
    }
    // Only this acquisition's lines are shown in the panel, so only they can be under the click.
    const int count = static_cast<int>(acq->Records.size());
    for (int index : LinesOfAcquisition(survey, -1)) {
        SurveyLine& line = survey.Lines[static_cast<std::size_t>(index)];
        if (line.StartIndex < 0 || line.EndIndex < 0 || line.StartIndex >= count ||
            line.EndIndex >= count)
            continue;
        const double first = TimeValue(acq->Records[static_cast<std::size_t>(line.StartIndex)]);
        const double last = TimeValue(acq->Records[static_cast<std::size_t>(line.EndIndex)]);
        if (first <= timeS && timeS <= last) {
            line.LevelCorrection += valueNt - curve;
            doc.MarkChanged(kChangeData);
            return true;
        }
    }
    return false;
}

}  // namespace kv
