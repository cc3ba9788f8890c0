// The survey's reference corner and the local east/north coordinates of every reading.
#pragma once

#include <cstddef>
#include <optional>

#include "model/MagSurvey.h"

namespace kv {

struct LatLon {
    double Latitude = 0;   // degrees
    double Longitude = 0;  // degrees
};

// An origin off the globe, for latitude and longitude alike, that asks UpdateLocalXY for the
// survey's reference corner; also a start above any coordinate when searching for the smallest.
inline constexpr double kReferenceCornerMarker = 999.0;  // degrees

// South-west corner of the bounding box of all records; nullopt without acquisitions.
std::optional<LatLon> ReferenceCorner(const CMagSurvey& survey);

// Writes LocalX/LocalY of every record from the origin (kReferenceCornerMarker for both: the
// reference corner).
bool UpdateLocalXY(CMagSurvey& survey, double originLat, double originLon);

// Leaves every record's LocalX/LocalY as UpdateLocalXY from the reference corner would, to
// within their single-precision rounding, but measures again only the readings whose stored
// offsets disagree with the corner's geodesics by more than that rounding: offsets read from a
// file, or left by an edit that moved a few readings, are confirmed at a fraction of a geodesic
// each. Returns how many readings were measured again.
std::size_t ConfirmLocalXY(CMagSurvey& survey);

}  // namespace kv
