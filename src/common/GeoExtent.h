// The bounds of a set of readings: local metres from the survey corner and geographic degrees.
#pragma once

namespace kv {

struct GeoExtent {
    double NorthMin = 0, NorthMax = 0, EastMin = 0, EastMax = 0;  // m
    double LatMin = 0, LatMax = 0, LonMin = 0, LonMax = 0;        // degrees
};

}  // namespace kv
