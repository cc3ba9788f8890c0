// Local east/north metres of every reading, measured geodesically from one origin: by default
// the south-west corner of the survey's bounding box.
#include "model/LocalFrame.h"

#include "common/Geodesy.h"
#include "common/Stretches.h"

namespace kv {

std::optional<LatLon> ReferenceCorner(const CMagSurvey& survey) {
    if (survey.Acquisitions.empty()) return std::nullopt;
    // Latitude and longitude are minimised independently: a corner of the box, not a reading.
    LatLon corner{kReferenceCornerMarker, kReferenceCornerMarker};
    for (const CMagAcq& acq : survey.Acquisitions) {
        for (const CMagRecord& r : acq.Records) {
            if (r.Latitude < corner.Latitude) corner.Latitude = r.Latitude;
            if (r.Longitude < corner.Longitude) corner.Longitude = r.Longitude;
        }
    }
    return corner;
}

bool UpdateLocalXY(CMagSurvey& survey, double originLat, double originLon) {
    if (survey.Acquisitions.empty()) return false;
    // An origin off the globe asks for the reference corner.
    if (originLat > 90.0 || originLon > 180.0) {
        const LatLon corner = *ReferenceCorner(survey);
        originLat = corner.Latitude;
        originLon = corner.Longitude;
    }
    // Each reading's offset is its own geodesic: the readings are shared among the cores.
    constexpr std::size_t kReadingsPerStretch = 16384;
    for (CMagAcq& acq : survey.Acquisitions) {
        CMagRecord* records = acq.Records.data();
        ForEachStretch(
            acq.Records.size(), kReadingsPerStretch, [&](std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) {
                    CMagRecord& r = records[i];
                    const LocalXY xy = LocalOffset(originLat, originLon, r.Latitude, r.Longitude);
                    r.LocalX = static_cast<float>(xy.East);
                    r.LocalY = static_cast<float>(xy.North);
                }
            });
    }
    ++survey.PositionGeneration;
    return true;
}

}  // namespace kv
