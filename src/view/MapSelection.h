// Which readings a mouse gesture on the location map selects: a pixel rectangle (data point
// edit) or a band of given width along a dragged segment (advanced edit).
#pragma once

#include <QRect>
#include <vector>

#include "document/DocState.h"

namespace kv {

class CMagAcq;

// Indices (ascending) of the acquisition's readings whose map pixel, in the layout of the last
// drawing, lies inside the rectangle (edges included).
std::vector<int> ReadingsInPixelRect(const MapViewState& view, const CMagAcq& acq,
                                     const QRect& rect);

// The band around the segment from (east1, north1) to (east2, north2), metres: corners 0 and 1
// offset a quarter turn clockwise from the segment's azimuth (to its right), 2 and 3 to its
// left, corner 4 closing on corner 0.
struct SelectionBand {
    std::vector<double> North;  // m, 5 values
    std::vector<double> East;   // m, 5 values
};
SelectionBand BuildSelectionBand(double east1, double north1, double east2, double north2,
                                 double widthM);

// Even-odd test of a point (east, north, m) against a closed polygon.
bool InsidePolygon(const std::vector<double>& east, const std::vector<double>& north,
                   double pointEast, double pointNorth);

// Indices (ascending) of the acquisition's readings inside the band, by LocalX and LocalY.
std::vector<int> ReadingsInBand(const CMagAcq& acq, const SelectionBand& band);

}  // namespace kv
