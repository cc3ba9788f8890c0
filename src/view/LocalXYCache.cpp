#include "view/LocalXYCache.h"

#include <algorithm>
#include <bit>

#include "model/LocalFrame.h"
#include "model/MagSurvey.h"

namespace kv {

namespace {

constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

inline std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ v) * kFnvPrime;
}

}  // namespace

LocalXYCache::Key LocalXYCache::Scan(const CMagSurvey& survey) {
    Key key;
    key.Generation = survey.PositionGeneration;
    key.CornerLat = kReferenceCornerMarker;
    key.CornerLon = kReferenceCornerMarker;
    std::uint64_t pos = kFnvOffset;
    std::uint64_t local = kFnvOffset;
    for (const auto& acq : survey.Acquisitions) {
        key.Acquisitions.push_back(&acq);
        key.RecordCounts.push_back(acq.Records.size());
        for (const auto& r : acq.Records) {
            key.CornerLat = std::min(key.CornerLat, r.Latitude);
            key.CornerLon = std::min(key.CornerLon, r.Longitude);
            pos = Mix(pos, std::bit_cast<std::uint64_t>(r.Latitude) ^
                               std::rotl(std::bit_cast<std::uint64_t>(r.Longitude), 29));
            local = Mix(local, (std::uint64_t{std::bit_cast<std::uint32_t>(r.LocalX)} << 32) |
                                   std::bit_cast<std::uint32_t>(r.LocalY));
        }
    }
    key.PositionHash = pos;
    key.LocalHash = local;
    return key;
}

bool LocalXYCache::Refresh(CMagSurvey& survey) {
    if (valid_ && Scan(survey) == last_) return false;
    UpdateLocalXY(survey, kReferenceCornerMarker, kReferenceCornerMarker);
    last_ = Scan(survey);
    valid_ = true;
    return true;
}

}  // namespace kv
