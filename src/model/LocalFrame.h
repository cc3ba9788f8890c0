// The survey's reference corner and the local east/north coordinates of every reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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

// Where the readings of one acquisition lie, enabled or not. A NaN never replaces a bound; an
// acquisition without a finite value keeps the starting bounds.
inline constexpr double kSpanStart = 1e20;
struct PositionSpan {
    double EastMin = kSpanStart, EastMax = -kSpanStart, NorthMin = kSpanStart,
           NorthMax = -kSpanStart;  // m, from LocalX and LocalY
    double LatMin = kSpanStart, LatMax = -kSpanStart, LonMin = kSpanStart,
           LonMax = -kSpanStart;  // degrees
    void Include(const PositionSpan& other);
};

// One pass over the survey's readings: the reference corner, fingerprints of the positions and
// of the local offsets in reading order, and the span of each acquisition (in list order). Two
// prints with the same corner and fingerprints describe the same positions and offsets.
struct PositionPrint {
    double CornerLat = kReferenceCornerMarker, CornerLon = kReferenceCornerMarker;  // degrees
    std::uint64_t PositionHash = 0, LocalHash = 0;
    std::vector<PositionSpan> Spans;
    bool SamePositions(const PositionPrint& other) const;
};
PositionPrint PrintPositions(const CMagSurvey& survey);

// Leaves every record's LocalX/LocalY as UpdateLocalXY from the reference corner would, to
// within their single-precision rounding, but measures again only the readings whose stored
// offsets disagree with the corner's geodesics by more than that rounding: offsets read from a
// file, or left by an edit that moved a few readings, are confirmed at a fraction of a geodesic
// each. Returns how many readings were measured again. With `print`, also stores the print of
// the confirmed survey, taken in the same pass.
std::size_t ConfirmLocalXY(CMagSurvey& survey, PositionPrint* print = nullptr);

}  // namespace kv
