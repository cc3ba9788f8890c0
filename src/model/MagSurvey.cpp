/*
 * Looks up acquisitions by list position, ties survey lines to the acquisitions holding their
 * records, and copies a survey so its lines point into the copy. AcqAt walks the list from its
 * start, so each lookup costs one step per earlier acquisition. Current, LineAcquisition and
 * ResolveLineAcquisitions all go through it, a negative line position standing for the current
 * acquisition.
 */
#include "model/MagSurvey.h"

#include <unordered_map>

namespace kv {

CMagAcq* CMagSurvey::AcqAt(int index) {
    if (index < 0 || index >= static_cast<int>(Acquisitions.size())) return nullptr;
    auto it = Acquisitions.begin();
    std::advance(it, index);
    return &*it;
}

const CMagAcq* CMagSurvey::AcqAt(int index) const {
    return const_cast<CMagSurvey*>(this)->AcqAt(index);
}

CMagAcq* CMagSurvey::Current() {
    return AcqAt(CurrentAcq);
}
const CMagAcq* CMagSurvey::Current() const {
    return AcqAt(CurrentAcq);
}

int CMagSurvey::IndexOf(const CMagAcq* acq) const {
    int i = 0;
    for (const auto& a : Acquisitions) {
        if (&a == acq) return i;
        ++i;
    }
    return -1;
}

const CMagAcq* LineAcquisition(const CMagSurvey& survey, const SurveyLine& line) {
    if (line.Acquisition) return line.Acquisition;
    return survey.AcqAt(line.AcqIndex < 0 ? survey.CurrentAcq : line.AcqIndex);
}

bool AttachLine(SurveyLine& line, CMagAcq* acq, int index) {
    line.Acquisition = nullptr;
    if (!acq) return false;
    const int count = static_cast<int>(acq->Records.size());
    // A line from record 3 to record 9 needs at least ten records; otherwise it stays unattached,
    // its reference already cleared.
    if (line.StartIndex < 0 || line.StartIndex > line.EndIndex || line.EndIndex >= count)
        return false;
    line.Acquisition = acq;
    line.AcqIndex = index;
    return true;
}

void ResolveLineAcquisitions(CMagSurvey& survey) {
    for (SurveyLine& line : survey.Lines) {
        if (line.Acquisition) continue;
        const int index = line.AcqIndex < 0 ? survey.CurrentAcq : line.AcqIndex;
        AttachLine(line, survey.AcqAt(index), index);
    }
}

CMagSurvey DuplicateSurvey(const CMagSurvey& survey) {
    // The copy's lines still point at the original's acquisitions, and CMagAcq's copy empties
    // UndoList; both are set right below.
    CMagSurvey copy(survey);
    std::unordered_map<const CMagAcq*, CMagAcq*> counterpart;
    auto to = copy.Acquisitions.begin();
    for (const CMagAcq& from : survey.Acquisitions) {
        to->UndoList = from.UndoList;
        counterpart.emplace(&from, &*to);
        ++to;
    }
    for (SurveyLine& line : copy.Lines) {
        if (!line.Acquisition) continue;
        const auto found = counterpart.find(line.Acquisition);
        // A reference to no acquisition of the original becomes none.
        line.Acquisition = found == counterpart.end() ? nullptr : found->second;
    }
    return copy;
}

void SetAllEnabled(CMagAcq& acq, bool enabled) {
    for (auto& r : acq.Records) r.MagValid = enabled;
}

}  // namespace kv
