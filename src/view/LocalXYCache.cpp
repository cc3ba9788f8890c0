#include "view/LocalXYCache.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "common/Stretches.h"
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
    // Each core fingerprints its own stretch of readings; the stretches' prints are chained.
    struct Part {
        double CornerLat = kReferenceCornerMarker, CornerLon = kReferenceCornerMarker;
        std::uint64_t Pos = kFnvOffset, Local = kFnvOffset;
    };
    constexpr std::size_t kReadingsPerStretch = 65536;
    for (const auto& acq : survey.Acquisitions) {
        key.Acquisitions.push_back(&acq);
        key.RecordCounts.push_back(acq.Records.size());
        const CMagRecord* records = acq.Records.data();
        std::vector<Part> parts(StretchCount(acq.Records.size(), kReadingsPerStretch));
        ForEachNumberedStretch(
            acq.Records.size(), parts.size(), [&](std::size_t k, std::size_t from, std::size_t to) {
                Part& p = parts[k];
                for (std::size_t i = from; i < to; ++i) {
                    const CMagRecord& r = records[i];
                    p.CornerLat = std::min(p.CornerLat, r.Latitude);
                    p.CornerLon = std::min(p.CornerLon, r.Longitude);
                    p.Pos =
                        Mix(p.Pos, std::bit_cast<std::uint64_t>(r.Latitude) ^
                                       std::rotl(std::bit_cast<std::uint64_t>(r.Longitude), 29));
                    p.Local =
                        Mix(p.Local, (std::uint64_t{std::bit_cast<std::uint32_t>(r.LocalX)} << 32) |
                                         std::bit_cast<std::uint32_t>(r.LocalY));
                }
            });
        for (const Part& p : parts) {
            key.CornerLat = std::min(key.CornerLat, p.CornerLat);
            key.CornerLon = std::min(key.CornerLon, p.CornerLon);
            pos = Mix(pos, p.Pos);
            local = Mix(local, p.Local);
        }
    }
    key.PositionHash = pos;
    key.LocalHash = local;
    return key;
}

bool LocalXYCache::Refresh(CMagSurvey& survey) {
    if (valid_ && Scan(survey) == last_) return false;
    ConfirmLocalXY(survey);
    last_ = Scan(survey);
    valid_ = true;
    return true;
}

}  // namespace kv
