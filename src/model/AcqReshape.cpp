/*
 * Reshapes a survey's acquisition list: splitting the current acquisition into counted parts,
 * combining all of them, deleting the current one, or cutting at pauses in time. Each new part
 * takes its settings from CopyWithoutRecords and a range of records from AppendFrom. Lines point
 * at acquisitions by address. After acquisitions are inserted or removed, RenumberLineAcqIndex
 * turns those addresses back into list positions. CurrentAcq is a list position, so each operation
 * that moves acquisitions sets it again.
 */
#include "model/AcqReshape.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

namespace kv {

// Example: 10 records in 3 parts gives step 3 and points {0, 3, 6}, then 9 is added: {0, 3, 6, 9}.
// With 2 records in 3 parts the step is 0, giving {0, 0, 0, 1}, so duplicates make one-record
// parts.
std::vector<int> SplitPoints(int recordCount, int parts) {
    std::vector<int> points;
    if (parts <= 0) return points;
    const int step = recordCount / parts;
    points.reserve(static_cast<std::size_t>(parts) + 1);
    for (int k = 0; k < parts; ++k) points.push_back(k * step);
    // With parts > 0 the list is never empty here. With zero records this pushes -1, which the
    // next line removes along with the 0s, leaving no points.
    if (points.back() != recordCount - 1) points.push_back(recordCount - 1);
    std::erase_if(points, [recordCount](int p) { return p < 0 || p >= recordCount; });
    std::sort(points.begin(), points.end());
    return points;
}

void RenumberLineAcqIndex(CMagSurvey& survey) {
    std::unordered_map<const CMagAcq*, int> position;
    int i = 0;
    // Addresses map to list positions, so each line is looked up once instead of searching the
    // list.
    for (const CMagAcq& a : survey.Acquisitions) position.emplace(&a, i++);
    for (SurveyLine& l : survey.Lines) {
        if (!l.Acquisition) continue;
        const auto found = position.find(l.Acquisition);
        // A line whose acquisition is no longer in the list keeps its old AcqIndex.
        if (found != position.end()) l.AcqIndex = found->second;
    }
}

namespace {

// Settings and texts of an acquisition (its UndoList starts empty), without copying its records.
CMagAcq CopyWithoutRecords(CMagAcq& source) {
    // The records are moved out so the copy below does not duplicate them, and are then put back.
    // The clear makes the source empty for the copy, whatever a moved-from RecordArray holds.
    RecordArray parked = std::move(source.Records);
    source.Records.clear();
    CMagAcq copy = source;
    source.Records = std::move(parked);
    return copy;
}

}  // namespace

bool SplitCurrentAcquisition(CMagSurvey& survey, int parts, bool deleteOriginal) {
    CMagAcq* source = survey.Current();
    if (!source || parts <= 0 || parts > kMaxSplitParts) return false;

    const std::vector<int> points = SplitPoints(static_cast<int>(source->Records.size()), parts);
    // Each part is inserted before this fixed position, so the parts follow the source in order
    // Name_1, Name_2, and so on.
    auto insertAt = std::next(survey.Acquisitions.begin(), survey.CurrentAcq + 1);
    for (std::size_t k = 1; k < points.size(); ++k) {
        CMagAcq part = CopyWithoutRecords(*source);
        part.Name = source->Name + "_" + std::to_string(k);
        // The end is points[k] + 1, so both neighbouring parts include the split point. Example:
        // points {0, 3, 6, 9} give the ranges 0..3, 3..6 and 6..9.
        part.Records.AppendFrom(source->Records, static_cast<std::size_t>(points[k - 1]),
                                static_cast<std::size_t>(points[k]) + 1);
        survey.Acquisitions.insert(insertAt, std::move(part));
    }
    RenumberLineAcqIndex(survey);
    // Deleting clears every line and sets CurrentAcq to 0, which is the first acquisition in the
    // list, not the first part.
    if (deleteOriginal) DeleteCurrentAcquisition(survey);
    return true;
}

bool CombineAcquisitions(CMagSurvey& survey) {
    if (survey.Acquisitions.size() < 2) return false;
    std::size_t total = 0;
    // The total lets the combined array be reserved once.
    for (const CMagAcq& a : survey.Acquisitions) total += a.Records.size();

    CMagAcq combined = CopyWithoutRecords(survey.Acquisitions.front());
    combined.HasBase = false;
    combined.Records.reserve(total);
    for (CMagAcq& a : survey.Acquisitions) {
        combined.Records.AppendFrom(a.Records, 0, a.Records.size());
        a.Records.clear();  // each flight's memory goes as soon as it is copied
    }

    // Every line pointed at an acquisition that is removed below.
    survey.Lines.clear();
    survey.Acquisitions.clear();
    survey.Acquisitions.push_back(std::move(combined));
    survey.CurrentAcq = 0;
    return true;
}

void DeleteCurrentAcquisition(CMagSurvey& survey) {
    // Lines are cleared first, so none is left pointing at the erased acquisition.
    survey.Lines.clear();
    if (survey.Current())
        survey.Acquisitions.erase(std::next(survey.Acquisitions.begin(), survey.CurrentAcq));
    survey.CurrentAcq = survey.Acquisitions.empty() ? -1 : 0;
}

namespace {

double SecondsOf(const CMagRecord& r) {
    return static_cast<double>(r.TimeSeconds) + r.Milliseconds / 1000.0;
}

// First record of every part: 0, then each record that follows a pause longer than gapS.
std::vector<std::size_t> GapStarts(const std::vector<CMagRecord>& records, double gapS) {
    // Starts with 0 even for an empty acquisition, so a single start means there is nothing to
    // cut. Example: times 0 s, 10 s and 200 s with a 60 s gap give {0, 2}. A pause exactly equal
    // to gapS does not cut.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < records.size(); ++i)
        if (SecondsOf(records[i]) - SecondsOf(records[i - 1]) > gapS) starts.push_back(i);
    return starts;
}

}  // namespace

int SplitAcquisitionsAtTimeGaps(CMagSurvey& survey, int gapMinutes, bool currentOnly) {
    if (gapMinutes < kMinSplitGapMinutes || gapMinutes > kMaxSplitGapMinutes) return 0;
    const double gapS = 60.0 * gapMinutes;
    const CMagAcq* current = survey.Current();
    const CMagAcq* newCurrent = current;
    int cut = 0;
    for (auto it = survey.Acquisitions.begin(); it != survey.Acquisitions.end();) {
        CMagAcq& source = *it;
        // With currentOnly, other acquisitions get a single start and are passed over.
        const std::vector<std::size_t> starts = currentOnly && &source != current
                                                    ? std::vector<std::size_t>{0}
                                                    : GapStarts(source.Records, gapS);
        if (starts.size() < 2) {
            ++it;
            continue;
        }
        ++cut;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            CMagAcq part = CopyWithoutRecords(source);
            part.Name = source.Name + "_" + std::to_string(k + 1);
            part.UndoList.clear();
            // Ranges are half-open, so unlike SplitCurrentAcquisition the parts share no record.
            // The last part runs to the end.
            const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : source.Records.size();
            part.Records.AppendFrom(source.Records, starts[k], end);
            const auto inserted = survey.Acquisitions.insert(it, std::move(part));
            if (k == 0 && &source == current) newCurrent = &*inserted;
        }
        std::erase_if(survey.Lines, [&](const SurveyLine& l) { return l.Acquisition == &source; });
        // erase returns the acquisition after the source, so the parts just inserted are not
        // examined again.
        it = survey.Acquisitions.erase(it);
    }
    if (cut == 0) return 0;
    RenumberLineAcqIndex(survey);
    // Positions have shifted, so CurrentAcq is found again by address. When the current
    // acquisition was not cut, newCurrent is still the current one.
    int position = 0;
    for (const CMagAcq& a : survey.Acquisitions) {
        if (&a == newCurrent) survey.CurrentAcq = position;
        ++position;
    }
    return cut;
}

bool SetSplitGapMinutes(CMagSurvey& survey, int minutes) {
    if (minutes < kMinSplitGapMinutes || minutes > kMaxSplitGapMinutes) return false;
    survey.SplitGapMinutes = minutes;
    return true;
}

}  // namespace kv
