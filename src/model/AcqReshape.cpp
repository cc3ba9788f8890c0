#include "model/AcqReshape.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

namespace kv {

std::vector<int> SplitPoints(int recordCount, int parts) {
    std::vector<int> points;
    if (parts <= 0) return points;
    const int step = recordCount / parts;
    points.reserve(static_cast<std::size_t>(parts) + 1);
    for (int k = 0; k < parts; ++k) points.push_back(k * step);
    if (points.back() != recordCount - 1) points.push_back(recordCount - 1);
    std::erase_if(points, [recordCount](int p) { return p < 0 || p >= recordCount; });
    std::sort(points.begin(), points.end());
    return points;
}

void RenumberLineAcqIndex(CMagSurvey& survey) {
    std::unordered_map<const CMagAcq*, int> position;
    int i = 0;
    for (const CMagAcq& a : survey.Acquisitions) position.emplace(&a, i++);
    for (SurveyLine& l : survey.Lines) {
        if (!l.Acquisition) continue;
        const auto found = position.find(l.Acquisition);
        if (found != position.end()) l.AcqIndex = found->second;
    }
}

namespace {

// Settings and texts of an acquisition (its UndoList starts empty), without copying its records.
CMagAcq CopyWithoutRecords(CMagAcq& source) {
    std::vector<CMagRecord> parked = std::move(source.Records);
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
    auto insertAt = std::next(survey.Acquisitions.begin(), survey.CurrentAcq + 1);
    for (std::size_t k = 1; k < points.size(); ++k) {
        CMagAcq part = CopyWithoutRecords(*source);
        part.Name = source->Name + "_" + std::to_string(k);
        part.Records.assign(source->Records.begin() + points[k - 1],
                            source->Records.begin() + points[k] + 1);
        survey.Acquisitions.insert(insertAt, std::move(part));
    }
    RenumberLineAcqIndex(survey);
    if (deleteOriginal) DeleteCurrentAcquisition(survey);
    return true;
}

bool CombineAcquisitions(CMagSurvey& survey) {
    if (survey.Acquisitions.size() < 2) return false;
    std::size_t total = 0;
    for (const CMagAcq& a : survey.Acquisitions) total += a.Records.size();

    std::vector<CMagRecord> records;
    records.reserve(total);
    CMagAcq combined = CopyWithoutRecords(survey.Acquisitions.front());
    combined.HasBase = false;
    for (CMagAcq& a : survey.Acquisitions)
        std::move(a.Records.begin(), a.Records.end(), std::back_inserter(records));
    combined.Records = std::move(records);

    survey.Lines.clear();
    survey.Acquisitions.clear();
    survey.Acquisitions.push_back(std::move(combined));
    survey.CurrentAcq = 0;
    return true;
}

void DeleteCurrentAcquisition(CMagSurvey& survey) {
    survey.Lines.clear();
    if (survey.Current())
        survey.Acquisitions.erase(std::next(survey.Acquisitions.begin(), survey.CurrentAcq));
    survey.CurrentAcq = survey.Acquisitions.empty() ? -1 : 0;
}

bool SetSplitGapMinutes(CMagSurvey& survey, int minutes) {
    if (minutes < kMinSplitGapMinutes || minutes > kMaxSplitGapMinutes) return false;
    survey.SplitGapMinutes = minutes;
    return true;
}

}  // namespace kv
