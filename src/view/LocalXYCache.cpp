/*
 * Skips ConfirmLocalXY when both the survey's key (generation, acquisition addresses, record
 * counts) and its position print match the last confirmed state.
 */
#include "view/LocalXYCache.h"

#include "model/MagSurvey.h"

namespace kv {

LocalXYCache::Key LocalXYCache::KeyOf(const CMagSurvey& survey) {
    Key key;
    key.Generation = survey.PositionGeneration;
    for (const auto& acq : survey.Acquisitions) {
        key.Acquisitions.push_back(&acq);
        key.RecordCounts.push_back(acq.Records.size());
    }
    return key;
}

bool LocalXYCache::Refresh(CMagSurvey& survey) {
    // An equal key is not enough: the fresh print must also match before confirming is skipped.
    if (valid_ && KeyOf(survey) == last_) {
        PositionPrint now = PrintPositions(survey);
        if (now.SamePositions(print_)) {
            print_ = std::move(now);
            return false;
        }
    }
    ConfirmLocalXY(survey, &print_);
    last_ = KeyOf(survey);
    valid_ = true;
    return true;
}

}  // namespace kv
