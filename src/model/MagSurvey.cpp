#include "model/MagSurvey.h"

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

CMagAcq* CMagSurvey::Current() { return AcqAt(CurrentAcq); }
const CMagAcq* CMagSurvey::Current() const { return AcqAt(CurrentAcq); }

int CMagSurvey::IndexOf(const CMagAcq* acq) const {
    int i = 0;
    for (const auto& a : Acquisitions) {
        if (&a == acq) return i;
        ++i;
    }
    return -1;
}

const CMagAcq* LineAcquisition(const CMagSurvey& survey, const SurveyLine& line) {
    return line.Acquisition ? line.Acquisition : survey.AcqAt(line.AcqIndex);
}

void SetAllEnabled(CMagAcq& acq, bool enabled) {
    for (auto& r : acq.Records) r.MagValid = enabled;
}

}  // namespace kv
